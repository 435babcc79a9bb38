/*
 * Asks for a target table, a symbol style and the node option, then tests the selected regions and
 * polylines of all layers pair by pair. Each crossing point found becomes a new symbol in the
 * target table and, if wanted, a node in both objects of the pair. The choices live in
 * ConstructionParams, so the next run starts from them.
 */
#include "construction/CrossingNodes.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

namespace {

const QString Caption = QStringLiteral("Точки в пересечениях объектов");

// The dialog, filled from and read back into the remembered values; false when cancelled.
bool AskCrossings(MapLayersHost& Window)
{
    TConstructionParams& r = ConstructionParams;
    // The dialog works on a copy of the style; the remembered one changes only after OK, together
    // with the table and the node option.
    engine::Style style = r.CrossingStyle;
    TFormDialog& d = BeginTableDialog(Window, Caption, r.CrossingTable, dfSymbolStyle,
                                      QStringLiteral("Стиль точки"), style);
    d.AddField(dfCheck, QStringLiteral("Создавать узел на месте пересечения"), QStringLiteral("B2"),
               r.CrossingNodes ? QStringLiteral("1") : QStringLiteral("0"), true, true, 200);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    r.CrossingTable = ChosenDialogTable(d);
    r.CrossingStyle = style;
    r.CrossingNodes = d.FieldChecked(QStringLiteral("B2"));
    return true;
}

void CrossingNodes(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (w.SelectionLayerName() == NoLayerName)
        return;
    if (!AskCrossings(w))
        return;
    const TConstructionParams& r = ConstructionParams;
    // The name comes from the dialog and may match no loaded layer, so it is resolved and checked
    // before any object is taken.
    TMapXLayer* target = FindLayerByName(w.LayerRecords(), r.CrossingTable);
    if (!target || !target->Layer) {
        ShowWarning(QStringLiteral("Слой \"") + r.CrossingTable + QStringLiteral("\" не загружен."));
        return;
    }
    if (!LayerAdmitsTool(*target, mtSymbol))
        return;
    engine::Map& map = w.Map();
    const engine::Style style = r.CrossingStyle;
    const bool nodes = r.CrossingNodes;
    RunGuarded(QStringLiteral("Создание точек в пересечениях объектов"), [&] {
        // The list is taken once, before the first symbol is added, so the loops run over a fixed
        // set of objects.
        QList<TTakenObject> objects = TakeObjects(w, TObjectScope::AllLayers, otRegion | otPolyline);
        for (qsizetype i = 0; i < objects.size(); ++i) {
            // Starting at i + 1 visits each pair once and never pairs an object with itself: 4
            // objects make 6 pairs. Symbols are not merged between pairs, so a place reported for
            // three pairs gets three symbols.
            for (qsizetype j = i + 1; j < objects.size(); ++j) {
                const engine::Points crossings =
                    map.FeatureFactory().IntersectionPoints(objects[i].Feature, objects[j].Feature);
                for (const engine::Point& p : crossings.List()) {
                    engine::Feature point =
                        target->Layer->AddFeature(map.FeatureFactory().CreateSymbol(p, style));
                    // The point is set again on the feature that AddFeature returned, and Update
                    // has to come after it to write that position.
                    SetFeaturePoint(point, map, p);
                    point.Update();
                    // Both objects get the very coordinates of the symbol, so the three agree at
                    // this place.
                    if (nodes) {
                        InsertFeatureNode(objects[i].Feature, p.X, p.Y);
                        InsertFeatureNode(objects[j].Feature, p.X, p.Y);
                    }
                }
            }
        }
    });
}

} // namespace

void RegisterCrossingNodes()
{
    RegisterConstruction(moCrossingNodes, CrossingNodes);
}
