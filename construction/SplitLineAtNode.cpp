/*
 * Cuts a polyline in two at a node, in two steps joined by the window's click wait. The command
 * step checks the layers and the selection, stores the line in OperationTarget and starts the
 * wait. The click step collects the nodes near the cursor and offers them to the user. The cut
 * runs inside the callback given to OfferNodes, which also refuses unsuitable nodes and ends the
 * wait after a cut.
 */
#include "construction/SplitLineAtNode.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "construction/SidePick.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/MapTools.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"

namespace {

// The tail from node Vertex of part Part becomes a new line on Layer; the part then ends at the node.
void SplitAt(MapWindowContext& Window, engine::Feature& Line, TMapXLayer& Layer, int Part, int Vertex,
             const engine::Style& Style)
{
    engine::Map& map = Window.Map();
    engine::Points& points = Line.Parts().Item(Part);
    const int n = points.Count();
    engine::Points tail;
    // The tail is copied before anything is removed from the part. For n = 5 and Vertex = 3 it
    // takes nodes 3, 4 and 5, so node 3 ends up in both lines.
    for (int i = Vertex; i <= n; ++i)
        tail.AddXY(TruncCoord(points.X(i)), TruncCoord(points.Y(i)));
    TNumericSysScope numeric(Window.Map());
    if (tail.Count() > 1) {
        engine::Feature added = Layer.Layer->AddFeature(map.FeatureFactory().CreateLine(tail, Style));
        SetPartPoints(added, map, tail, 1);
        added.Update();
        numeric.Restore();
    }
    // Removing from the end keeps the remaining indexes valid. In the same example nodes 5 and 4
    // go, and 1 to 3 stay.
    for (int i = n; i > Vertex; --i)
        points.Remove(i);
    Line.Update();
}

} // namespace

void SplitLineAtNode(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (w.WaitingForClick()) {
        EndClickWait(w);
        return;
    }
    TMapXLayer* selection = SelectionLayerRecord(Run.Layers);
    if (!EditableLayerRecord(Run.Layers) || !selection)
        return;
    if (!LayerAdmitsTool(*selection, mtLine))
        return;
    const QList<TTakenObject> lines = TakeObjects(Run.Layers, TObjectScope::SelectionLayer, otPolyline);
    if (lines.size() != 1) {
        ShowWarning(QStringLiteral("На редактируемом слое нет выделенной одной полилинии."));
        return;
    }
    if (lines.first().Feature.Parts().Count() == 0) {
        ShowWarning(QStringLiteral("Неправильная геометрия линии - узлов не найдено."));
        return;
    }
    ShowLearnHint(w, QStringLiteral("Щелкните мышкой возле узла,\rпо которому разъединить линию."));
    // The click step returns without doing anything when OperationTarget is empty, so the line
    // must be stored for the wait to have an effect.
    w.OperationTarget() = lines.first().Feature;
    BeginClickWait(w, moSplitLineAtNode);
}

void SplitLineAtNodeClick(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* editable = EditableLayerRecord(Run.Layers);
    if (!editable) {
        ShowWarning(QStringLiteral("Потерян слой редактирования."));
        return;
    }
    if (!w.OperationTarget())
        return;
    engine::Feature& line = *w.OperationTarget();
    const engine::Style style = line.Style();
    const engine::Feature circle = SnapCircle(w, engine::Point(w.CursorX(), w.CursorY()));
    const QList<TPickedNode> nodes = NodesNear(w, line, circle);
    if (nodes.isEmpty()) {
        ShowNothingNear(NodeNotFoundText());
        return;
    }
    const int parts = line.Parts().Count();
    // The returned index is not needed, since the callback does the work itself. Returning false
    // makes OfferNodes go on to the next candidate.
    OfferNodes(w, nodes, w.ConstructionStyle(), [&](const TPickedNode& Node) {
        if (Node.Vertex == line.Parts().Item(Node.Part).Count()) {
            ShowWarning(QStringLiteral("Узел является последним и линия не может быть разделена по нему."));
            return false;
        }
        // Cutting a single part at node 1 would move the whole line into the tail and leave one
        // node behind.
        if (Node.Vertex == 1 && parts == 1) {
            ShowWarning(QStringLiteral(
                "Узел является первым в единственном полигоне и линия не может быть разделена по нему."));
            return false;
        }
        SplitAt(w, line, *editable, Node.Part, Node.Vertex, style);
        EndClickWait(w);
        return true;
    });
}

void RegisterSplitLineAtNode()
{
    RegisterGisOperation(moSplitLineAtNode, SplitLineAtNode);
    RegisterGisOperation(moSplitLineAtNodeClick, SplitLineAtNodeClick);
}
