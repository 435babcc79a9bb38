/*
 * Sets up a map view with the custom tools and the global map settings, and answers the questions
 * other code has about tools, captions and name lists. The tool table drives the creation of tools
 * in SetupMapControl, while the classifying functions at the end work on the tool numbers
 * themselves, so a new tool number has to be entered in both places. The layer lists pair each
 * layer of the map with its program record by name and test the two together. Apart from the setup
 * and the colour functions, the code only reads what it is given.
 */
#include "core/MapControlSetup.h"

#include "core/CodeTables.h"
#include "core/Files.h"
#include "core/LayerLookup.h"
#include "core/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Style.h"
#include "engine/view/MapView.h"

#include <QRandomGenerator>

namespace {

constexpr int CaptionLimit = 100;

// The limit applies to the text before the dots: 100 characters stay as they are, while 101 become
// 100 plus "...", 103 in all.
QString CutCaption(const QString& Caption)
{
    if (Caption.size() > CaptionLimit)
        return Caption.left(CaptionLimit) + QStringLiteral("...");
    return Caption;
}

// A uniformly drawn palette colour; a second draw when the first equals Current.
bool DrawPaletteColor(int Current, int& Color)
{
    if (PaletteColours.isEmpty())
        return false;
    auto draw = [] {
        const int i = static_cast<int>(QRandomGenerator::global()->bounded(PaletteColours.size()));
        return PaletteColours.at(i).toInt();
    };
    // The second draw is not checked again, so Current can still come back, and with a palette of
    // one colour it must. This also keeps the function from looping forever.
    Color = draw();
    if (Color == Current)
        Color = draw();
    return true;
}

// Bits that are not set are skipped, so Flags of 0 lets every layer through. Bits add conditions
// and never alternatives: lfNormal together with lfRaster passes nothing, as a layer has one type.
bool PassesFilter(const engine::Layer& Layer, const TMapXLayer& Record, TLayerFilter Flags)
{
    const QString name = Layer.Name();
    const int type = Layer.Type();
    const bool cosmetic = name == CosmeticLayerName;
    if ((Flags & lfNoCosmetic) && cosmetic)
        return false;
    if ((Flags & lfWithData) && (type == engine::Layer::Raster || cosmetic || Layer.Datasets().isEmpty()))
        return false;
    if ((Flags & lfModified) && !Record.Modified)
        return false;
    // Asks whether the layer could be edited, by its type and the record's ReadOnly, and not
    // whether editing is switched on now.
    if ((Flags & lfEditable) &&
        !((type == engine::Layer::Normal || type == engine::Layer::Seamless) && !Record.ReadOnly))
        return false;
    if ((Flags & lfWorkCopy) && Record.WorkFile.isEmpty())
        return false;
    if ((Flags & lfNormal) && type != engine::Layer::Normal)
        return false;
    if ((Flags & lfSelected) && Layer.Selection().Count() == 0)
        return false;
    // The extension is compared in lower case, so "PLAN.TAB" passes as well.
    if ((Flags & lfTabFile) && !(type == engine::Layer::Normal && !cosmetic &&
                                 DecodeFileName(Record.FileName).toLower().endsWith(QStringLiteral(".tab"))))
        return false;
    if ((Flags & lfRaster) && type != engine::Layer::Raster)
        return false;
    return true;
}

} // namespace

const QList<TCustomToolDef>& CustomToolDefs()
{
    // The list is filled once, on the first call, and later calls return the same one.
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
        // The loops rely on the enum values being consecutive: this one makes tools 15 to 24. A
        // number inserted into such a range would get a tool too.
        for (int n = ctMiddlePoint; n <= ctCircleAtNode; ++n)
            add(n, 0, 36);
        add(mtOrtho, 0, 36);
        for (int n = ctRecalcShift; n <= ctPointsAtDistance; ++n)
            add(n, 0, 36);
        add(mtMiddleLine, 0, 36);
        // Ends at 47, which leaves out 48; 49 is added separately.
        for (int n = mtZoneLep; n <= mtZoneVodoohr; ++n)
            add(n, 0, 36);
        add(mtZoneOther, 0, 36);
        add(mtRotateText, 0, 2);
        add(ctPerpendicularToLine, 0, 36);
        add(mtMoveGoogle, 4, 36);
        add(mtMovePublic, 4, 36);
        return d;
    }();
    return defs;
}

void SetupMapControl(engine::MapView& View)
{
    // One cursor number serves all three cursor arguments.
    for (const TCustomToolDef& t : CustomToolDefs())
        View.CreateCustomTool(t.Number, t.ToolType, t.Cursor, t.Cursor, t.Cursor, false);
    engine::Map& map = View.Map();
    map.SetDefaultStyle(CurrentStyle.Clone());
    map.SetMapUnit(MapUnit);
    map.SetAreaUnit(AreaUnit);
    map.SetPaperUnit(PaperUnit);
    map.SetDefaultConversionResolution(ConversionResolution);
    map.SetSnapToNodeSupport(SnapNode);
    map.SetSnapTolerance(SnapNodeInterval);
    map.SetFeatureEditMode(DefaultFeatureEditMode);
    // The select tool, not CurrentMapTool: the window applies that when the tool broadcast reaches it.
    View.SetCurrentTool(mtSelectPoint);
    map.SetNumericCoordSys(
        engine::CoordSys::NonEarth(7, engine::Rectangle(-10000000.0, -10000000.0, 10000000.0, 10000000.0)));
}

void RandomPaletteColor(int& Color)
{
    // Drawn into a separate variable, so Color keeps its value when the palette is empty.
    int drawn = 0;
    if (DrawPaletteColor(Color, drawn))
        Color = drawn;
}

void SetRandomPaletteColor(engine::Style& Style)
{
    int drawn = 0;
    if (DrawPaletteColor(Style.RegionColor(), drawn))
        Style.SetRegionColor(drawn);
}

QString MapWindowCaption(const engine::Map& Map)
{
    return CutCaption(QStringLiteral("Карта :: ") + MapLayerNamesText(Map));
}

QString TableWindowCaption(const TMapXLayer& Layer)
{
    QString caption = CutCaption(QStringLiteral("Данные :: ") + Layer.Name);
    // Added after the cut, so a long layer name cannot push the read-only mark out of the caption.
    if (Layer.IsReadOnly())
        caption += QStringLiteral(" [только чтение]");
    return caption;
}

QString SurfaceWindowCaption(const QString& FileName)
{
    return CutCaption(QStringLiteral("3D поверхность :: ") + RemoveFileExt(FileName));
}

QString MapLayerNamesText(const engine::Map& Map)
{
    QStringList names;
    for (const auto& layer : Map.Layers()) {
        const QString name = layer->Name();
        if (name == CosmeticLayerName || IsObjProcessLayerName(name) ||
            name.startsWith(QStringLiteral("GEOCONTAINER:")))
            continue;
        names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

QStringList ListMapLayers(const engine::Map* Map, const TMapXLayerList& Layers, TLayerFilter Flags)
{
    QStringList result;
    if (!Map)
        return result;
    QString editable;
    for (const auto& layer : Map->Layers()) {
        // A layer without a record is skipped even when Flags is 0, since the filter needs both.
        TMapXLayer* record = FindLayerByName(Layers, layer->Name());
        if (!record || !PassesFilter(*layer, *record, Flags))
            continue;
        result.append(layer->Name());
        // Only layers that passed the filter get here, and the first editable one among them is
        // remembered.
        if (record->GetEditable() && editable.isEmpty())
            editable = layer->Name();
    }
    // Moved after the loop so that the others keep their order: A, B, C with B editable becomes B,
    // A, C.
    if ((Flags & lfEditable) && !editable.isEmpty()) {
        result.removeOne(editable);
        result.prepend(editable);
    }
    return result;
}

// No layer or no dataset gives an empty list, the same answer as an error, so a caller cannot tell
// these cases apart.
QStringList ListLayerFields(const TMapXLayer* Layer, bool AddObject, bool /*AllFields*/, bool WithTypes)
{
    QStringList result;
    if (!Layer)
        return result;
    try {
        const engine::Dataset* ds = Layer->GetDataset();
        if (!ds)
            return result;
        const engine::Fields fields = ds->Fields();
        // Field numbers start at 1, hence the inclusive upper bound.
        for (int i = 1; i <= fields.Count(); ++i) {
            const engine::Field& f = fields.Item(i);
            QString item = f.Name();
            if (WithTypes)
                item += QStringLiteral(" - ") + FieldTypeName(f.TypeCode());
            result.append(item);
        }
        if (AddObject && !result.isEmpty())
            result.append(WithTypes ? QStringLiteral("obj - Объект") : QStringLiteral("obj"));
    } catch (...) {
        // Drops the names gathered before the error, so that a partial list is not taken for the
        // full one.
        result.clear();
    }
    return result;
}

bool IsObjectTool(int ToolId)
{
    // The gaps matter: 30 to 39 and 48 give false, as do the view's built-in tools from 1001.
    return (ToolId >= 5 && ToolId <= 29) || (ToolId >= 40 && ToolId <= 47) || (ToolId >= 49 && ToolId <= 53);
}

// Numbers outside the ranges fall through to 0, object tools included: 25 makes objects by
// IsObjectTool but has kind 0.
int ToolKind(int ToolId)
{
    if ((ToolId >= 15 && ToolId <= 24) || (ToolId >= 26 && ToolId <= 28) || ToolId == 51)
        return 1;
    if ((ToolId >= 40 && ToolId <= 47) || ToolId == 49)
        return 2;
    if (ToolId == 50)
        return 3;
    if (ToolId == 52 || ToolId == 53)
        return 4;
    return 0;
}

bool ToolFitsLayer(int ToolId, const TMapXLayer& Layer)
{
    // The same numbers as kind 2 in ToolKind; the two tests must be changed together.
    const bool zone = (ToolId >= 40 && ToolId <= 47) || ToolId == 49;
    // Kind 10 admits exactly what kinds 2 and 3 admit together. Tool 7 fits kinds 0, 2 and 10 but
    // not 3, and the construction tools 15 to 24 fit kind 0 alone. A kind not listed here refuses
    // every tool.
    switch (Layer.PreferredKind) {
    case 0:
        return true;
    case 1:
        return ToolId == mtSymbol;
    case 2:
        return (ToolId >= 6 && ToolId <= 9) || ToolId == mtMiddleLine || zone;
    case 3:
        return (ToolId >= 10 && ToolId <= 13) || ToolId == mtOrtho || zone;
    case 4:
        return ToolId == mtText;
    case 10:
        return (ToolId >= 6 && ToolId <= 13) || ToolId == mtOrtho || ToolId == mtMiddleLine || zone;
    default:
        return false;
    }
}
