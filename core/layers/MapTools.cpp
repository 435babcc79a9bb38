/*
 * Sorts tool numbers into classes by ranges of the enum. The tool table, IsObjectTool, ToolKind
 * and ToolFitsLayer each spell out their own ranges, so a new or renumbered tool has to be checked
 * against all four. They keep no state apart from the table, which is built on the first call and
 * then shared.
 */
#include "core/layers/MapTools.h"

#include "core/layers/MapXLayer.h"

namespace {

// Both ends are included.
bool Between(int Tool, int First, int Last)
{
    return Tool >= First && Tool <= Last;
}

} // namespace

const QList<TCustomToolDef>& CustomToolDefs()
{
    static const QList<TCustomToolDef> defs = [] {
        QList<TCustomToolDef> d;
        auto add = [&d](int number, int type, int cursor) { d.append({number, type, cursor}); };
        add(mtInfo, 0, 36);
        add(mtRuler, 4, 36);
        add(mtClickWait, 0, 18);
        add(mtSymbol, 0, 36);
        add(mtLine, 1, 36);
        add(mtPolyline, 0, 36);
        add(mtArc, 1, 36);
        add(mtChord, 0, 36);
        add(mtRect, 1, 36);
        add(mtCircle, 1, 36);
        add(mtEllipse, 1, 36);
        add(mtPolygon, 0, 36);
        add(mtText, 0, 3);
        // These loops rely on the enum values between the two names being consecutive; a number
        // inserted there gets a tool automatically.
        for (int n = ctMiddlePoint; n <= ctCircleAtNode; ++n)
            add(n, 0, 36);
        add(mtOrtho, 0, 36);
        for (int n = ctRecalcShift; n <= ctPointsAtDistance; ++n)
            add(n, 0, 36);
        add(mtMiddleLine, 0, 36);
        // Stops at 47, and the next tool added is 49, which is how 48 stays without a custom tool.
        for (int n = mtZoneLep; n <= mtZoneVodoohr; ++n)
            add(n, 0, 36);
        add(mtZoneOther, 0, 36);
        add(mtRotateText, 0, 2);
        // Kept after 50, apart from the other construction tools, because the list runs in
        // increasing number.
        add(ctPerpendicularToLine, 0, 36);
        add(mtMoveGoogle, 4, 36);
        add(mtMovePublic, 4, 36);
        return d;
    }();
    return defs;
}

bool IsObjectTool(int ToolId)
{
    return Between(ToolId, mtSymbol, mtMiddleLine) || Between(ToolId, mtZoneLep, mtZoneVodoohr) ||
           Between(ToolId, mtZoneOther, mtMovePublic);
}

// Anything unmatched counts as Drawing, including 48 and the built-in 1001 to 1011, so Drawing
// alone does not prove that a tool makes objects; IsObjectTool answers that.
TMapToolKind ToolKind(int ToolId)
{
    if (Between(ToolId, ctMiddlePoint, ctCircleAtNode) ||
        Between(ToolId, ctRecalcShift, ctPointsAtDistance) || ToolId == ctPerpendicularToLine)
        return TMapToolKind::Construction;
    if (Between(ToolId, mtZoneLep, mtZoneVodoohr) || ToolId == mtZoneOther)
        return TMapToolKind::RestrictionZone;
    if (ToolId == mtRotateText)
        return TMapToolKind::TextRotation;
    if (ToolId == mtMoveGoogle || ToolId == mtMovePublic)
        return TMapToolKind::SnapshotMove;
    return TMapToolKind::Drawing;
}

// Construction, text rotation and snapshot tools belong to none of the shapes below, so only a
// layer of kind All admits them. Tool 16 is refused on a Line layer, while tool 7 is accepted
// there and refused on a Polygon layer.
bool ToolFitsLayer(int ToolId, const TMapXLayer& Layer)
{
    // A zone's region is built from a drawn line, so zones fit line and region layers alike.
    const bool zone = ToolKind(ToolId) == TMapToolKind::RestrictionZone;
    const bool line = Between(ToolId, mtLine, mtChord) || ToolId == mtMiddleLine;
    const bool region = Between(ToolId, mtRect, mtPolygon) || ToolId == mtOrtho;
    switch (static_cast<TObjectKind>(Layer.PreferredKind)) {
    case TObjectKind::All:
        return true;
    case TObjectKind::Symbol:
        return ToolId == mtSymbol;
    case TObjectKind::Line:
        return line || zone;
    case TObjectKind::Polygon:
        return region || zone;
    case TObjectKind::Text:
        return ToolId == mtText;
    case TObjectKind::LineOrPolygon:
        return line || region || zone;
    }
    // PreferredKind is cast from a plain value, so a number outside the enum matches no case and
    // ends here.
    return false;
}
