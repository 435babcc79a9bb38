/*
 * Adds a point symbol to a chosen table for each node of the selected polygons and polylines.
 * NodesToPoints checks the selection, lets AskPoints store the table and symbol style in the
 * remembered settings, looks up the target layer by that stored name and then walks objects, parts
 * and points. No error is caught here, so an exception ends the run and leaves the points added
 * before it to the caller.
 */
#include "construction/NodePoints.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

namespace {

// The dialog, filled from and read back into the remembered values; false when cancelled.
bool AskPoints(MapLayersHost& Window)
{
    TNodePointSettings& s = ConstructionParams.NodePointSettings;
    // A working copy for the dialog; the remembered style changes only after OK.
    engine::Style style = s.Style;
    TFormDialog& d = BeginTableDialog(Window, QStringLiteral("Выделение узлов объектов"), s.Table,
                                      dfSymbolStyle, QStringLiteral("Стиль точки"), style);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    s.Table = ChosenDialogTable(d);
    s.Style = style;
    return true;
}

} // namespace

void NodesToPoints(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (!SelectionLayerRecord(w))
        return;
    if (!AskPoints(w))
        return;
    const TNodePointSettings& s = ConstructionParams.NodePointSettings;
    // The lookup has to follow the dialog, since the name comes from the answer just stored.
    TMapXLayer* target = TargetLayerRecord(w, s.Table, mtSymbol);
    if (!target)
        return;
    const QList<TTakenObject> taken = TakeObjects(w, TObjectScope::AllLayers, otRegion | otPolyline);
    engine::Map& map = w.Map();
    for (const TTakenObject& object : taken) {
        const engine::Feature& f = object.Feature;
        for (int p = 1; p <= f.Parts().Count(); ++p) {
            const engine::Points& points = f.Parts().Item(p);
            const int n = points.Count();
            for (int j = 1; j <= n; ++j) {
                // A region part's closing point is the node it closes on.
                if (j == n && IsPartClosed(p, n, f))
                    continue;
                // The cut coordinates serve both the creation and the later positioning, so the
                // two cannot differ. A ring of five stored points with a repeated end yields four
                // symbols.
                const engine::Point at(TruncCoord(points.X(j)), TruncCoord(points.Y(j)));
                engine::Feature point =
                    target->Layer->AddFeature(map.FeatureFactory().CreateSymbol(at, s.Style));
                // The position is set again on the feature that the layer returned, and Update
                // comes last so that it covers this change.
                SetFeaturePoint(point, map, at);
                point.Update();
            }
        }
    }
}

void RegisterNodePoints()
{
    RegisterGisOperation(moNodesToPoints, NodesToPoints);
}
