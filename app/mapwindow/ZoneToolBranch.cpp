/*
 * Draws a restriction as two objects built from one set of points: a line in one layer and its
 * zone in a companion layer. Begin starts only when both layers are open and writable, then
 * prepares a service layer and two preview features, which MouseMove reshapes as the points
 * change. Finish looks both layers up again, builds and rounds both objects, and writes the zone
 * before the line. The current tool selects the layers and the style throughout, so it must stay
 * the same from Begin to Finish.
 */
#include "app/mapwindow/ZoneToolBranch.h"

#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/ToolFeatures.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"

#include <exception>

namespace {

// The tool's kind indexes ZoneLayerNames: kind 2 gives ZoneLayerNames[2] for the line layer, and
// the same name after "зона_" for the zone layer. A tool without a kind gives an empty name.
QString LineLayerName(int Tool)
{
    const int kind = ZoneKindOfTool(Tool);
    return kind >= 0 ? ZoneLayerNames[kind] : QString();
}

const engine::Style& ZoneStyle(int Tool)
{
    const int kind = ZoneKindOfTool(Tool);
    return OgranichenieStyles[kind >= 0 ? kind : okOTHER];
}

// The record of an open layer that can take objects; warns and gives nullptr otherwise.
TMapXLayer* WritableLayer(TFormMainMap& W, const QString& Name)
{
    TMapXLayer* rec = FindLayerByName(W.FLayers, Name);
    if (!rec || !rec->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + Name + QStringLiteral("\" не открыт."));
        return nullptr;
    }
    if (rec->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой: \"") + Name + QStringLiteral("\" открыт для чтения."));
        return nullptr;
    }
    return rec;
}

// The record at the finish: still open and writable.
TMapXLayer* StillWritable(TFormMainMap& W, const QString& Name)
{
    TMapXLayer* rec = FindLayerByName(W.FLayers, Name);
    return rec && rec->Layer && !rec->IsReadOnly() ? rec : nullptr;
}

// The shape follows Tool but the style follows the current tool, so the mtPolyline preview matches
// its zone. When no feature can be made, the slot is left as it was.
void Preview(TFormMainMap& W, int Tool, const engine::Points& Points, std::optional<engine::Feature>& Slot)
{
    try {
        // CreateToolFeature gets a copy, so both previews of one mouse move start from the same
        // points.
        engine::Points points = Points;
        engine::Feature made;
        if (CreateToolFeature(Tool, W.Map(), points, ZoneStyle(CurrentMapTool), true, made))
            W.UpdatePreview(Slot, made);
    } catch (const std::exception&) {
        // The preview keeps its last shape.
    }
}

} // namespace

QString ZoneLayerNameOfTool(int Tool)
{
    return QStringLiteral("зона_") + LineLayerName(Tool);
}

bool TZoneToolBranch::Begin(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const int tool = CurrentMapTool;
    TMapXLayer* zone = nullptr;
    // The line layer is tested first and a failure ends the test, so the user gets one warning
    // even when both layers are unusable.
    if (!WritableLayer(Window, LineLayerName(tool)) ||
        !(zone = WritableLayer(Window, ZoneLayerNameOfTool(tool)))) {
        Window.SendObjectEvent(TFormMainMap::oeCancel);
        return false;
    }
    Window.CreateServiceLayer(ObjProcessCreateLayerName, 0, zone->Layer.get());
    try {
        // One placeholder symbol at 0,0 goes into both preview slots until MouseMove has real
        // shapes for them.
        const engine::Feature blank =
            Window.Map().FeatureFactory().CreateSymbol(engine::Point(0, 0), Window.FDraftStyle);
        Window.AddPreview(Window.FQueryMarker, blank);
        Window.AddPreview(Window.FDraftFeature, blank);
    } catch (const std::exception&) {
        // No previews; the drawing goes on.
    }
    return true;
}

void TZoneToolBranch::ToolUsed(MapWindowContext& /*Window*/)
{
    // The line ends by a key or a double click.
}

void TZoneToolBranch::MouseMove(MapWindowContext& Context, engine::Points& Points)
{
    TFormMainMap& Window = MapFormOf(Context);
    Preview(Window, mtPolyline, Points, Window.FQueryMarker);
    Preview(Window, CurrentMapTool, Points, Window.FDraftFeature);
}

void TZoneToolBranch::Finish(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const int tool = CurrentMapTool;
    engine::Map& map = Window.Map();
    // Looked up again because a layer may have been closed or become read-only since Begin.
    TMapXLayer* lineRec = StillWritable(Window, LineLayerName(tool));
    TMapXLayer* zoneRec = StillWritable(Window, ZoneLayerNameOfTool(tool));
    if (!lineRec || !zoneRec) {
        Window.SendObjectEvent(TFormMainMap::oeCancel);
        ShowWarning(QStringLiteral("Слой ограничений потерян."));
        return;
    }
    // The window's own numeric system for the writes; the rounding switches it point by point.
    const engine::CoordSys windowCoordSys = map.NumericCoordSys();
    const engine::Style& style = ZoneStyle(tool);

    // Both objects made and rounded before either is written.
    engine::Points ring;
    ArrayToPoints(Window.FPoints, ring);
    engine::Feature zone;
    if (!CreateToolFeature(tool, map, ring, style, false, zone)) {
        Window.SendObjectEvent(TFormMainMap::oeCancel);
        return;
    }
    engine::Points linePoints;
    // Filled from the window's points again, not copied from ring, which has already passed
    // through CreateToolFeature.
    ArrayToPoints(Window.FPoints, linePoints);
    engine::Feature line;
    if (!CreateToolFeature(mtPolyline, map, linePoints, style, false, line)) {
        Window.SendObjectEvent(TFormMainMap::oeCancel);
        return;
    }
    SetPartPoints(zone, map, ring, 1);
    SetPartPoints(line, map, linePoints, 1);
    // Must come before the writes below, since the rounding may have left another numeric system
    // set.
    map.SetNumericCoordSys(windowCoordSys);

    TZoneAttributes texts;
    if (MapWindowHooks().ZoneAttributes)
        texts = MapWindowHooks().ZoneAttributes();
    engine::Feature storedZone;
    if (const engine::Dataset* dataset = zoneRec->GetDataset()) {
        engine::RowValues values(dataset->Fields());
        const std::pair<const char*, const QString*> fields[] = {
            {"code_ogr", &texts.Code},  {"code_pi", &texts.CodePI},   {"termin_pi", &texts.TerminPI},
            {"date_pi", &texts.DatePI}, {"nomer_pi", &texts.NomerPI}, {"inn_pi", &texts.INNPI}};
        // A column the table lacks is skipped, so the zone is still stored with the others.
        for (const auto& [field, text] : fields)
            if (DatasetHasField(*dataset, QString::fromLatin1(field)))
                SetRowValue(*dataset, values, QString::fromLatin1(field), *text);
        storedZone = zoneRec->Layer->AddFeature(zone, values);
    } else {
        storedZone = zoneRec->Layer->AddFeature(zone);
    }
    try {
        lineRec->Layer->AddFeature(line);
    } catch (const std::exception&) {
        // Neither object stays when the line cannot be written.
        try {
            // An error from this deletion is swallowed so that the throw below passes on the
            // line's own failure.
            zoneRec->Layer->DeleteFeature(storedZone);
        } catch (const std::exception&) {
        }
        throw;
    }
}

void InstallZoneToolBranch()
{
    MapWindowHooks().ZoneBranch = std::make_shared<TZoneToolBranch>();
}
