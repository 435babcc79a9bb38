/*
 * Finds the sides or nodes of an object that touch a small circle around a click, then asks the
 * user about each candidate. The circle from SnapCircle goes into SidesNear or NodesNear, and the
 * list they return goes into OfferSides or OfferNodes, whose result is an index into that same
 * list. An empty list means nothing was near, which ShowNothingNear can report. The features built
 * for the touch tests are not added to a layer; just the markers are stored while a question is
 * open.
 */
#include "construction/SidePick.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/MouseConstruction.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <exception>

namespace {

using engine::Point;

constexpr int SnapCircleSegments = 32;

// Throws when the map has no cosmetic layer, so offering a non-empty list then fails before the
// first question appears.
engine::Layer& CosmeticLayer(MapWindowContext& Window)
{
    engine::Layer* layer = Window.Map().Layers().Find(CosmeticLayerName);
    if (!layer)
        throw engine::MapEngineError(QStringLiteral("Нет слоя \"") + CosmeticLayerName +
                                     QStringLiteral("\"."));
    return *layer;
}

// A marker on the cosmetic layer while the question about it is open.
class TMarker {
public:
    TMarker(engine::Layer& Layer, const engine::Feature& Marker)
        : Layer_(Layer), Stored_(Layer.AddFeature(Marker))
    {
    }
    // Tying the removal to the object's lifetime takes the marker away even when the question
    // throws. Exceptions must stop here, because one that leaves a destructor ends the program.
    ~TMarker()
    {
        try {
            Layer_.DeleteFeature(Stored_);
        } catch (const std::exception&) {
            // A marker already gone is no failure.
        }
    }
    TMarker(const TMarker&) = delete;
    TMarker& operator=(const TMarker&) = delete;

private:
    engine::Layer& Layer_;
    engine::Feature Stored_;
};

// Shape must fit the kind of probe: two points for a line, or three or four points, possibly
// enclosing no area, for a region.
bool Touches(MapWindowContext& Window, const engine::Points& Shape, bool AsLine,
             const engine::Feature& Circle)
{
    const engine::FeatureFactory& factory = Window.Map().FeatureFactory();
    const engine::Feature probe = AsLine ? factory.CreateLine(Shape) : factory.CreateRegion(Shape);
    return factory.IntersectionTest(probe, Circle, 1);
}

QString PointText(const Point& P)
{
    return FloatToStrGeneral(P.X) + QLatin1Char(',') + FloatToStrGeneral(P.Y);
}

bool Accepted(const QString& Question)
{
    return AskConfirmation(Question, mbOKCancel) == mrOk;
}

} // namespace

engine::Feature SnapCircle(MapWindowContext& Window, const engine::Point& P)
{
    engine::Map& map = Window.Map();
    return map.FeatureFactory().CreateCircularRegion(0, P, Window.SnapRadius(), map.MapUnit(),
                                                     SnapCircleSegments, CurrentStyle);
}

QList<TPickedSide> SidesNear(MapWindowContext& Window, const engine::Feature& Target,
                             const engine::Feature& Circle, bool AsLine)
{
    QList<TPickedSide> sides;
    const bool region = Target.Type() == engine::FeatureType::Region;
    for (int p = 1; p <= Target.Parts().Count(); ++p) {
        const int n = RingPointCount(Target, p);
        // With n = 4 a region gives the sides 1-2, 2-3, 3-4 and 4-1, while a polyline gives just
        // the first three.
        const int last = region ? n : n - 1;
        for (int i = 1; i <= last; ++i) {
            TPickedSide side;
            side.Part = p;
            side.Vertex = i;
            side.Next = i < n ? i + 1 : 1;
            side.A = CutVertex(Target, p, side.Vertex);
            side.B = CutVertex(Target, p, side.Next);
            engine::Points shape;
            shape.Add(side.A);
            shape.Add(side.B);
            if (!AsLine) {
                shape.Add(side.B);
                shape.Add(side.A);
            }
            if (Touches(Window, shape, AsLine, Circle)) {
                sides << side;
                break;
            }
        }
    }
    return sides;
}

QList<TPickedNode> NodesNear(MapWindowContext& Window, const engine::Feature& Target,
                             const engine::Feature& Circle)
{
    QList<TPickedNode> nodes;
    for (int p = 1; p <= Target.Parts().Count(); ++p) {
        // This is the part's own point count, where SidesNear uses RingPointCount. If a region's
        // closing point is stored, it is walked too, but vertex 1 has the same position and is
        // reported first.
        const int n = Target.Parts().Item(p).Count();
        for (int i = 1; i <= n; ++i) {
            TPickedNode node;
            node.Part = p;
            node.Vertex = i;
            node.P = CutVertex(Target, p, i);
            engine::Points shape;
            for (int k = 0; k < 3; ++k)
                shape.Add(node.P);
            if (Touches(Window, shape, false, Circle)) {
                nodes << node;
                break;
            }
        }
    }
    return nodes;
}

// An acceptance does not stop the loop: later sides are still offered, and accepting indexes 0 and
// 2 returns 2. The marker is local to the loop body, so one line is removed before the next is
// drawn.
int OfferSides(MapWindowContext& Window, const QList<TPickedSide>& Sides)
{
    int accepted = -1;
    for (int k = 0; k < Sides.size(); ++k) {
        const TPickedSide& side = Sides.at(k);
        engine::Points line;
        line.Add(side.A);
        line.Add(side.B);
        const TMarker marker(CosmeticLayer(Window),
                             Window.Map().FeatureFactory().CreateLine(line, Window.ConstructionStyle()));
        if (Accepted(QStringLiteral("Использовать сторону: ") + PointText(side.A) + QStringLiteral("; ") +
                     PointText(side.B) + QStringLiteral(" ?")))
            accepted = k;
    }
    return accepted;
}

int OfferNodes(MapWindowContext& Window, const QList<TPickedNode>& Nodes)
{
    return OfferNodes(Window, Nodes, Window.ConstructionStyle(), {});
}

int OfferNodes(MapWindowContext& Window, const QList<TPickedNode>& Nodes, const engine::Style& MarkerStyle,
               const std::function<bool(const TPickedNode&)>& Takes)
{
    int accepted = -1;
    for (int k = 0; k < Nodes.size(); ++k) {
        const TPickedNode& node = Nodes.at(k);
        // Declared outside the inner block because the end of that block removes the marker. Takes
        // therefore runs with the marker gone and can change the object or show its own message.
        bool yes = false;
        {
            const TMarker marker(CosmeticLayer(Window),
                                 Window.Map().FeatureFactory().CreateSymbol(node.P, MarkerStyle));
            yes = Accepted(QStringLiteral("Использовать узел: ") + PointText(node.P) + QStringLiteral(" ?"));
        }
        // The emptiness test comes first because calling an empty std::function throws. A node
        // that Takes declines leaves the earlier answer standing.
        if (yes && (!Takes || Takes(node)))
            accepted = k;
    }
    return accepted;
}

void ShowNothingNear(const QString& Text)
{
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, nullptr);
}

QString SideNotFoundText()
{
    return QStringLiteral("Сторона не обнаружена. В пределах ") + QString::number(SnapToNodeRadius) +
           QStringLiteral(" мм.");
}

QString NodeNotFoundText()
{
    return QStringLiteral("Узел не обнаружен. В пределах ") + QString::number(SnapToNodeRadius) +
           QStringLiteral(" мм.");
}
