// Picking a side or a node of an object near a click: the snap circle of SnapToNodeRadius screen
// millimetres around the click, the walks over the sides or nodes that touch it (the first one of
// each part, in vertex order), and the offer of each with a red marker on the cosmetic layer.
//
// Decisions:
// - The snap circle is a 32-segment circular region of the window's snap radius in the map's
//   distance unit, the figure the status bar shows after "1см = " taken per millimetre.
// - A side runs from a vertex to the next one around the part; a region's closing point starts no
//   side, so its last side ends at the first vertex. A polyline has no side from its last vertex
//   back to its first.
// - The marker goes from the cosmetic layer whatever the answer; a failure to remove it is ignored.
#pragma once

#include "engine/Feature.h"
#include "engine/geometry/Point.h"

#include <QList>
#include <QString>
#include <functional>

class MapWindowContext;

struct TPickedSide {
    int Part = 0, Vertex = 0, Next = 0; // 1-based
    engine::Point A, B;                 // the ends, cut to four decimals
};

struct TPickedNode {
    int Part = 0, Vertex = 0; // 1-based
    engine::Point P;          // cut to four decimals
};

// The snap circle around P.
engine::Feature SnapCircle(MapWindowContext& Window, const engine::Point& P);

// The first side of each part of Target that touches Circle. AsLine tests each side as a two-point
// line, otherwise as the degenerate region of its ends i, next, next, i.
QList<TPickedSide> SidesNear(MapWindowContext& Window, const engine::Feature& Target,
                             const engine::Feature& Circle, bool AsLine);
// The first node of each part of Target that touches Circle (tested as a region of the point taken
// three times).
QList<TPickedNode> NodesNear(MapWindowContext& Window, const engine::Feature& Target,
                             const engine::Feature& Circle);

// Offers each side with the question "Использовать сторону: ..." while its red line is on the
// cosmetic layer; the index of the last side accepted, -1 when none was.
int OfferSides(MapWindowContext& Window, const QList<TPickedSide>& Sides);
// The same for nodes: "Использовать узел: X,Y ?" with a red symbol at the node.
int OfferNodes(MapWindowContext& Window, const QList<TPickedNode>& Nodes);
// OfferNodes with the marker in MarkerStyle; Takes is asked about each node accepted, and only a
// node it takes can be the answer.
int OfferNodes(MapWindowContext& Window, const QList<TPickedNode>& Nodes, const engine::Style& MarkerStyle,
               const std::function<bool(const TPickedNode&)>& Takes);

// The warning balloon "Предупреждение" at the mouse when nothing was near, with one of the texts
// "Сторона не обнаружена. В пределах N мм." and "Узел не обнаружен. В пределах N мм.".
void ShowNothingNear(const QString& Text);
QString SideNotFoundText();
QString NodeNotFoundText();
