/*
 * Turns the loops of selected polygons into separate rings by geometry alone: the polygon is
 * erased from a slightly larger frame, and the rings of what remains, less the frame's, become its
 * new parts. ConvertLoopsToHoles picks the regions with repeated nodes, RebuildFromComplement
 * rewrites each of them, and KeepsMeasures decides once per run whether area and perimeter go into
 * the row as well. The notices wait until the loop over the objects is done.
 */
#include "construction/LoopsToHoles.h"

#include "cadastre/CatalogueMeasures.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/coords/Units.h"
#include "platform/MessageService.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// The tables whose objects keep their area and perimeter in the row, by the layer's exact name.
const char* const MeasuredTables[] = {"kvartal_cdb", "kvartal", "dilanka_cdb",      "dilanka",
                                      "ugodie_cdb",  "ugodie",  "ogranichenie_cdb", "ogranichenie"};

// False without a dataset, so a true result lets ConvertLoopsToHoles use GetDataset() without a
// test of its own. The names compare case-sensitively.
bool KeepsMeasures(const TMapXLayer& Layer)
{
    bool named = false;
    for (const char* name : MeasuredTables)
        named = named || Layer.Name == QLatin1String(name);
    const engine::Dataset* dataset = Layer.GetDataset();
    return named && dataset && DatasetHasField(*dataset, QStringLiteral("obj_perim"));
}

// The ring of the frame: its area equals the frame's (the engine may start it at another corner).
bool IsFrameRing(double Area, double FrameArea)
{
    // The tolerance is relative: for a frame of 10000 square metres the areas may differ by
    // 0.00001.
    return std::abs(Area - FrameArea) <= 1e-9 * FrameArea;
}

// Region := the rings of the complement of Region within a frame 1 m beyond its bounds, the frame's
// own ring left out: the outer boundary, each loop as a ring of its own and the holes.
void RebuildFromComplement(engine::Feature& Region, engine::Map& Map)
{
    engine::FeatureFactory& factory = Map.FeatureFactory();
    const engine::Rectangle b = Region.Bounds();
    engine::Points corners;
    // Bounds of 100 to 200 give a frame from 99 to 201. The margin keeps the polygon off the
    // frame, so that its outer boundary comes back as a ring separate from the frame's; the fifth
    // corner repeats the first to close the ring.
    corners.AddXY(b.XMin - 1, b.YMin - 1);
    corners.AddXY(b.XMin - 1, b.YMax + 1);
    corners.AddXY(b.XMax + 1, b.YMax + 1);
    corners.AddXY(b.XMax + 1, b.YMin - 1);
    corners.AddXY(b.XMin - 1, b.YMin - 1);
    const engine::Feature frame = factory.CreateRegion(corners);
    const engine::Feature complement = factory.EraseFeature(frame, Region);
    const double frameArea = FeatureArea(frame, Map, engine::unit::SquareMeter);
    // Emptied only now, because the complement above is computed from these very parts.
    Region.Parts().RemoveAll();
    for (int k = 1; k <= complement.Parts().Count(); ++k) {
        const engine::Points& ring = complement.Parts().Item(k);
        if (IsFrameRing(FeatureArea(factory.CreateRegion(ring), Map, engine::unit::SquareMeter), frameArea))
            continue;
        Region.Parts().Add(ring);
        SetPartPoints(Region, Map, ring, Region.Parts().Count());
        Region.Update();
    }
}

} // namespace

void ConvertLoopsToHoles(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* layer = EditableLayerRecord(w);
    if (!layer)
        return;
    QList<TTakenObject> selected = TakeObjects(w, TObjectScope::EditableLayer, 0);
    if (selected.isEmpty()) {
        ShowWarning(
            QStringLiteral("На редактируемом слое нет выделенных объектов.\rСделайте слой редактируемым или "
                           "измените выделение объектов."));
        return;
    }
    engine::Map& map = w.Map();
    const engine::CoordSys numeric = map.NumericCoordSys();
    const bool measured = KeepsMeasures(*layer);
    int converted = 0;
    bool catalogueChanged = false;
    for (TTakenObject& object : selected) {
        engine::Feature& f = object.Feature;
        // Objects skipped here are not counted in converted, which brings up the closing message.
        if (f.Type() != engine::FeatureType::Region || !HasDuplicateNodes(f))
            continue;
        map.SetNumericCoordSys(numeric);
        RebuildFromComplement(f, map);
        // Put back before the measures are taken, so that a numeric system set during the rebuild
        // does not carry over into them.
        map.SetNumericCoordSys(numeric);
        if (measured) {
            // Comes after the rebuild, since area and perimeter must describe the new rings.
            engine::RowValues values = layer->GetDataset()->RowValues(f);
            values.Item(QStringLiteral("obj_sq")).SetValue(CatalogueAreaText(f, map));
            values.Item(QStringLiteral("obj_perim")).SetValue(CataloguePerimeterText(f, map));
            f.Update(values);
            catalogueChanged = true;
        }
        ++converted;
    }
    if (catalogueChanged) {
        const QString caption =
            GlobalVar.Title.isEmpty() ? QCoreApplication::applicationName() : GlobalVar.Title;
        platform::CurrentMessageService().ShowMessage(
            platform::MessageKind::Information, caption,
            QStringLiteral(
                "Для кадастрового объекта были обновлены площадь/периметр.\r\rВам требуется переделать "
                "нумерацию (удалить-пронумеровать)."));
    }
    // With 5 objects selected and 3 rebuilt the message appears; with all 5 rebuilt it does not.
    if (converted != selected.size())
        ShowError(QStringLiteral("Сообщение"),
                  QStringLiteral("Операция: Преобразование петлей\rНекоторые объекты не "
                                 "были преобразованы, т.к. не содержали петлей."));
}

void RegisterLoopsToHoles()
{
    RegisterGisOperation(moLoopsToHoles, ConvertLoopsToHoles);
}
