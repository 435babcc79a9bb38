/*
 * Puts the running number of each vertex as a text object into a table chosen in a dialog.
 * NumberNodes needs a usable selection first, then AskLabels stores the table, text style and
 * distance in the remembered parameters, and only then is the target layer looked up by that name.
 * The labels are made in groups of neighbouring objects from the same source layer, each group in
 * its own guarded step and batch on the target.
 */
#include "construction/NodeNumberLabels.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/VertexLabels.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/MapEngineError.h"

#include <cmath>

namespace {

// The dialog; false when it was cancelled. The answers become the remembered parameters.
bool AskLabels(MapLayersHost& Window)
{
    TConstructionParams& r = ConstructionParams;
    // The dialog edits this local copy, so a cancel leaves the remembered style untouched.
    engine::Style style = RememberedParams.VertexNumberTextStyle;
    TFormDialog& d = BeginTableDialog(Window, QStringLiteral("Нумерация узлов объектов"), r.TargetLayerName,
                                      dfTextStyle, QStringLiteral("Стиль текста"), style);
    d.AddField(dfEdit, QStringLiteral("Расстояние до надписи (в м.)"), QStringLiteral("B2"),
               FloatToStrGeneral(r.NodeNumberDistance), true, true, 50);
    d.SetEditFilter(QStringLiteral("B2"), 1);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    // Table and style are stored before the distance is read: text that is no number raises the
    // exception with those two already remembered and the old distance kept.
    r.TargetLayerName = ChosenDialogTable(d);
    RememberedParams.VertexNumberTextStyle = style;
    QString distanceText;
    d.GetFieldText(QStringLiteral("B2"), distanceText);
    double distance = 0;
    if (!ReadTypedNumber(distanceText, distance))
        throw engine::MapEngineError(QStringLiteral("\"") + distanceText +
                                     QStringLiteral("\" не является числом."));
    r.NodeNumberDistance = distance;
    return true;
}

} // namespace

void NumberNodes(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (!SelectionLayerRecord(w))
        return;
    if (!AskLabels(w))
        return;
    const TConstructionParams& r = ConstructionParams;
    TMapXLayer* target = TargetLayerRecord(w, r.TargetLayerName, mtText);
    if (!target)
        return;
    const QList<TTakenObject> taken = TakeObjects(w, TObjectScope::AllLayers, otRegion | otPolyline);
    engine::Map& map = w.Map();
    // Layer by layer: a failure ends the run, the labels made before stay.
    for (qsizetype i = 0; i < taken.size();) {
        const TMapXLayer* layer = taken.at(i).Layer;
        // The group is the half-open range from i to end. With objects from layers A, A, B the
        // first pass covers 0 and 1, the second covers 2. The object at i matches its own layer,
        // so end passes i and the outer loop advances.
        qsizetype end = i;
        while (end < taken.size() && taken.at(end).Layer == layer)
            ++end;
        const bool done = RunGuarded(Run.Stage, [&] {
            TBatchAccess batch(target, 1);
            for (qsizetype k = i; k < end; ++k) {
                const engine::Feature& f = taken.at(k).Feature;
                for (int p = 1; p <= f.Parts().Count(); ++p) {
                    const int side = PartOrientation(f, p);
                    const int n = f.Parts().Item(p).Count();
                    for (int j = 1; j <= n; ++j) {
                        // A square stored as five points with the last repeating the first gets
                        // the numbers 1 to 4; an open line of five points gets 1 to 5.
                        if (j == n && IsPartClosed(p, n, f))
                            continue;
                        engine::Feature label;
                        AddVertexLabel(map, *target->Layer, f, p, j, r.NodeNumberDistance, QString::number(j),
                                       RememberedParams.VertexNumberTextStyle, side, label);
                    }
                }
            }
        });
        // A failed group stops the run only if it left a message; without one the next group is
        // still tried.
        if (!done && !LastMessage.isEmpty())
            return;
        i = end;
    }
}

void RegisterNodeNumberLabels()
{
    RegisterGisOperation(moNumberNodes, NumberNodes);
}
