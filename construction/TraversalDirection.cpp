/*
 * Rewrites the stored points of region and polyline parts in another order, either reversed or
 * starting at a picked vertex. ChangeDirection does its work in one run: it checks the taken
 * objects, asks for a mode and then goes through them part by part. Choosing the first vertex
 * takes two operations, because SetFirstNode only starts the wait and SetFirstNodeClick later
 * reads the cursor and the operation target from the window. Both ways cut the coordinates with
 * TruncCoord, write through SetPartPoints and finish with Update. The window's marked features
 * carry the arrows from one run to the next, so that they can be found and deleted.
 */
#include "construction/TraversalDirection.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "construction/SidePick.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/geometry/MathOp.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <exception>

namespace {

// The values double as the positions of the combo items in AskMode: the chosen index is stored and
// used as a mode without translation, so the two orders must change together.
enum TTraversalMode : int { tmInvert = 0, tmClockwise = 1, tmCounterClockwise = 2 };

// Arrow length in paper centimetres and the half width of its base as a share of the length.
constexpr double ArrowLengthCm = 0.2;
// An arrow of length 10 has a base reaching 4 to either side, 8 across.
constexpr double ArrowHalfWidth = 0.4;

// Gives null when the map has no such layer; both callers test for that.
engine::Layer* Cosmetic(MapWindowContext& Window)
{
    return Window.Map().Layers().Find(CosmeticLayerName);
}

// The arrows of the previous run go; failures change nothing for the user.
void RemoveArrows(MapWindowContext& Window)
{
    engine::Layer* cosmetic = Cosmetic(Window);
    // The try block sits inside the loop, so an arrow that cannot be deleted does not keep the
    // others from being removed.
    for (const engine::Feature& arrow : Window.MarkedFeatures().Items) {
        try {
            if (cosmetic)
                cosmetic->DeleteFeature(arrow);
        } catch (const std::exception&) {
        }
    }
    // Cleared even after a failed deletion or without a cosmetic layer, so the next run does not
    // try the same features again.
    Window.MarkedFeatures().Clear();
}

// Returns false on cancel and leaves the stored mode alone. On OK the mode goes into
// ConstructionParams, which is also where the next dialog takes its preselected item from.
bool AskMode()
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Параметры"));
    d.AddField(dfCombo, QStringLiteral("Направление"), QStringLiteral("B0"), QString(), true, true, 200);
    d.AddComboItems(QStringLiteral("B0"), {QStringLiteral("Инвертировать"), QStringLiteral("По часовой"),
                                           QStringLiteral("Против часовой")});
    d.SetComboIndex(QStringLiteral("B0"), ConstructionParams.TraversalMode);
    if (d.ShowModal() != mrOk)
        return false;
    ConstructionParams.TraversalMode = d.FieldItemIndex(QStringLiteral("B0"));
    return true;
}

// The stored points of the part from the last to the first, each cut to four decimals, written
// back over the part.
void ReversePart(engine::Feature& Feature, engine::Map& Map, int Part)
{
    // Point numbers start at 1. A ring stored as A B C A becomes A C B A and so keeps its first
    // vertex, while an open line A B C becomes C B A and starts at its former end.
    const engine::Points stored = Feature.Parts().Item(Part);
    engine::Points reversed;
    for (int i = stored.Count(); i >= 1; --i)
        reversed.AddXY(TruncCoord(stored.X(i)), TruncCoord(stored.Y(i)));
    SetPartPoints(Feature, Map, reversed, Part);
    Feature.Update();
}

// One red arrow per stored side, its tip at the side's middle pointing along the traversal.
void DrawArrows(MapWindowContext& Window, const engine::Points& Points, double Size)
{
    engine::Layer* cosmetic = Cosmetic(Window);
    if (!cosmetic)
        return;
    const engine::FeatureFactory& factory = Window.Map().FeatureFactory();
    try {
        // Five stored points give four arrows; a part with fewer than two points gives none.
        for (int k = 1; k < Points.Count(); ++k) {
            const engine::Point a = Points.Item(k);
            const engine::Point b = Points.Item(k + 1);
            const engine::Point m((a.X + b.X) / 2, (a.Y + b.Y) / 2);
            engine::Point c, l, r;
            // The tip is m, c is the middle of the base, and l and r are the base corners. For a
            // side from (0,0) to (10,0) and Size 2, m is (5,0), c is (3,0) and the corners lie 0.8
            // to either side of c.
            OffsetPointAlong(2, c.X, c.Y, b.X, b.Y, a.X, a.Y, m.X, m.Y, Size);
            OffsetPointSideways(1, l.X, l.Y, b.X, b.Y, a.X, a.Y, c.X, c.Y, ArrowHalfWidth * Size);
            OffsetPointSideways(2, r.X, r.Y, b.X, b.Y, a.X, a.Y, c.X, c.Y, ArrowHalfWidth * Size);
            engine::Points outline;
            // The tip is added again at the end to close the outline.
            for (const engine::Point& p : {m, l, r, m})
                outline.Add(p);
            engine::Feature arrow =
                cosmetic->AddFeature(factory.CreateRegion(outline, Window.RedFillStyle()));
            arrow.Update();
            // Marked one by one, so that if a later side fails, the arrows already drawn are still
            // known to RemoveArrows.
            Window.MarkedFeatures().Add(arrow);
        }
    } catch (const std::exception&) {
        // Arrows only show the result; the part is reversed already.
    }
}

// The two directed modes test for inequality, so whatever PartOrientation answers other than the
// wanted direction leads to a reversal. Inverting does not look at the orientation.
bool PartNeedsReversal(const engine::Feature& Feature, int Part, int Mode)
{
    switch (Mode) {
    case tmClockwise:
        return PartOrientation(Feature, Part) != tsClockwiseByAngles;
    case tmCounterClockwise:
        return PartOrientation(Feature, Part) != tsCounterClockwiseByAngles;
    default:
        return true;
    }
}

} // namespace

void ChangeDirection(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* layer = EditableLayerRecord(Run.Layers);
    if (!layer)
        return;
    const QList<TTakenObject> taken =
        TakeObjects(Run.Layers, TObjectScope::EditableLayer, otRegion | otPolyline);
    // The whole selection is checked before anything is written: one object the layer does not
    // admit stops the run, rather than leaving some objects reversed and others not. Only regions
    // and polylines were taken, so what is not a region is tested as a line.
    for (const TTakenObject& t : taken)
        if (!LayerAdmitsTool(*layer, t.Feature.Type() == engine::FeatureType::Region ? mtPolygon : mtLine))
            return;
    if (taken.isEmpty()) {
        ShowWarning(
            QStringLiteral("На редактируемом слое нет подходящих объектов.\rСделайте слой редактируемым или "
                           "измените выделение объектов.\rИзменить направление можно для: ломаной, "
                           "многоугольника."));
        return;
    }
    // Placed after the checks, so a run that ends in one of them leaves the earlier arrows on the
    // map.
    RemoveArrows(w);
    // Map units for the paper length at the present scale: with 500 units per centimetre the
    // arrows are 100 units long.
    const double size = w.DistancePerCm() * ArrowLengthCm;
    if (!AskMode())
        return;
    const int mode = ConstructionParams.TraversalMode;
    engine::Map& map = w.Map();
    TNumericSysScope numeric(w.Map());
    RunGuarded(Run.Stage, [&] {
        for (const TTakenObject& t : taken) {
            engine::Feature f = t.Feature;
            // Each part is judged by itself. In a directed mode one object may have some parts
            // reversed and others left, and all of them end up running the same way.
            for (int p = 1; p <= f.Parts().Count(); ++p) {
                if (!PartNeedsReversal(f, p, mode))
                    continue;
                ReversePart(f, map, p);
                numeric.Restore();
                // The part is read again after the write, so the arrows follow the new order of
                // points and not the old one.
                if (mode == tmInvert)
                    DrawArrows(w, f.Parts().Item(p), size);
            }
        }
    });
}

void SetFirstNode(TOperationRun& Run)
{
    BeginPolygonNodeClick(Run.Window(), moSetFirstNode,
                          QStringLiteral("Выделенный объект не является ломаной или многоугольником."),
                          QStringLiteral("Щелкните мышкой возле узла,\rс которого надо начать отчет точек."));
}

void SetFirstNodeClick(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    // Part numbers start at 1, so 0 means that no node was picked.
    int part = 0;
    int vertex = 0;
    const bool searched = RunGuarded(QStringLiteral("Поиск узла фигуры"), [&] {
        const engine::Feature circle = SnapCircle(w, engine::Point(w.CursorX(), w.CursorY()));
        const QList<TPickedNode> nodes = NodesNear(w, *w.OperationTarget(), circle);
        if (nodes.isEmpty()) {
            ShowNothingNear(NodeNotFoundText());
            return;
        }
        // Vertex 1 is refused because the part already starts there. The wait for a click ends
        // only with an accepted node; finding nothing nearby or refusing the first node does not
        // end it here.
        const int picked = OfferNodes(w, nodes, w.NodeStyle(), [&w](const TPickedNode& Node) {
            if (Node.Vertex == 1) {
                ShowWarning(QStringLiteral("Задан первый узел. Изменять объект не нужно."));
                return false;
            }
            EndClickWait(w);
            return true;
        });
        if (picked >= 0) {
            part = nodes.at(picked).Part;
            vertex = nodes.at(picked).Vertex;
        }
    });
    // The target is written only after a search that ran without failure and gave a node. The
    // write has its own guard, so an error in it is reported under its own stage name.
    if (!searched || part == 0)
        return;
    RunGuarded(QStringLiteral("Изменение первой точки"), [&] {
        engine::Feature& target = *w.OperationTarget();
        TDinArrayOfPoints ring;
        PointsToArray(target.Parts().Item(part), ring, false, true, false);
        const int n = static_cast<int>(ring.size());
        // Leaves the target unwritten when the number lies beyond the array. This also covers an
        // empty array, so the remainder below never has a zero divisor.
        if (vertex > n)
            return;
        engine::Points rotated;
        // Runs n + 1 times, so the starting vertex is written again as the closing point. With n =
        // 4 and vertex 3 the indexes are 2, 3, 0, 1, 2, that is vertices 3, 4, 1, 2, 3.
        for (int k = 0; k <= n; ++k) {
            const TMapPoint& p = ring.at((vertex - 1 + k) % n);
            rotated.AddXY(TruncCoord(p.X), TruncCoord(p.Y));
        }
        SetPartPoints(target, w.Map(), rotated, part);
        target.Update();
    });
}

void RegisterTraversalDirection()
{
    // The start and the click have separate codes because control returns to the user between
    // them.
    RegisterGisOperation(moChangeDirection, ChangeDirection);
    RegisterGisOperation(moSetFirstNode, SetFirstNode);
    RegisterGisOperation(moSetFirstNodeClick, SetFirstNodeClick);
}
