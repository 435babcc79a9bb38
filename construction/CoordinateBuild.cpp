/*
 * Asks for an object kind and a list of coordinates, then builds one symbol, line or region from
 * them in the editable layer. The dialog's choices go into the shared ConstructionParams and are
 * offered again next time. The object is first added to the layer, then its stored points are set
 * through the rounding routines and written, and finally the map moves to it.
 * RegisterCoordinateBuild ties the routine to its operation code.
 */
#include "construction/CoordinateBuild.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/TFormGeoBuildManual.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapTools.h"
#include "core/layers/MapViewRoutines.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QComboBox>

namespace {

// The drawing tool of each object kind of the dialog.
constexpr int KindTools[4] = {mtSymbol, mtLine, mtLine, mtPolygon};

void BuildByCoordinates(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* layer = EditableLayerRecord(Run.Layers);
    if (!layer)
        return;
    TConstructionParams& r = ConstructionParams;
    QList<engine::Point> typed;
    {
        TFormGeoBuildManual d(w.DialogParent()->window());
        // FLoading is raised while the combo boxes are preset and lowered before the dialog runs,
        // which sets these index changes apart from the user's own.
        d.FLoading = true;
        d.ComboBoxAction->setCurrentIndex(r.ManualBuildKind);
        d.ComboBoxCoordType->setCurrentIndex(r.ManualBuildCoordType);
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        r.ManualBuildKind = d.ComboBoxAction->currentIndex();
        r.ManualBuildCoordType = d.ComboBoxCoordType->currentIndex();
        // The points are copied out here because the dialog is destroyed at the end of this block.
        typed = d.MapPoints();
    }
    const int kind = r.ManualBuildKind;
    // The range test must stand before KindTools[kind]: a combo box without a choice gives -1,
    // which would index outside the four entries.
    if (kind < 0 || kind > 3 || typed.isEmpty() || !LayerAdmitsTool(*layer, KindTools[kind]))
        return;

    engine::Map& map = w.Map();
    RunGuarded(QStringLiteral("Создание нового объекта"), [&] {
        const engine::FeatureFactory& factory = map.FeatureFactory();
        engine::Points points(typed);
        engine::Feature made;
        if (kind == 0) {
            made = factory.CreateSymbol(typed.first(), CurrentStyle);
        } else if (kind == 3) {
            // Done on the list itself, because the same points serve twice: to create the region
            // and later in SetPartPoints.
            ClosePointRing(int(engine::FeatureType::Region), points);
            made = factory.CreateRegion(points, CurrentStyle);
        } else {
            made = factory.CreateLine(points, CurrentStyle);
        }
        engine::Feature added = layer->Layer->AddFeature(made);
        TNumericSysScope numeric(w.Map());
        if (kind == 0)
            SetFeaturePoint(added, map, typed.first());
        else
            SetPartPoints(added, map, points, 1);
        // The window's own numeric system has to be back before Update writes the object; the
        // destructor would restore it too late.
        numeric.Restore();
        added.Update();
        // A point only re-centres the map.
        const engine::Point p = typed.first();
        ZoomToRect(map, kind == 0 ? engine::Rectangle(p.X, p.Y, p.X, p.Y) : added.Bounds());
    });
}

} // namespace

void RegisterCoordinateBuild()
{
    RegisterConstruction(moBuildByCoordinates, BuildByCoordinates);
}
