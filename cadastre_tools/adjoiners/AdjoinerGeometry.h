// Where the rows of an adjoining owner lie, from the stretch's points and the strip's two edges:
// the strip polygon with its ends, the leaders, the letters, the name and its angle, the nodes.
// Plane geometry only (X east, Y north, metres); the store writes what these give.
//
// Decisions:
// - The stretch P[0] .. P[n-1] is the outer end of the first leader, the nodes in walking order and
//   the outer end of the last leader when leaders are used, else only the nodes.
// - Strip kinds: 0 left of the walking direction ("Слева"), 1 right ("Справа"), 2 both ("По обеим").
//   The edge without a strip repeats the stretch.
// - With leaders the strip's ends are cut back along the leaders (kinds 0 and 1 move the offset
//   edge's end points by the width towards the stretch's inside); kind 2 ends in a point at each
//   leader end.
#pragma once

#include "core/base/Types.h"

#include <QList>

namespace engine {
class Points;
}

// Grows the edges Left and Right by the segment from Points[Count-2] to Points[Count-1] (Count the
// points now in Points); nothing while there are fewer than two points.
void GrowAdjoinerStrip(const TDinArrayOfPoints& Points, int Kind, double Width, TDinArrayOfPoints& Left,
                       TDinArrayOfPoints& Right);
// The edges' ends cut back along the leaders (only used with leaders).
void CutAdjoinerStripEnds(int Kind, double Width, TDinArrayOfPoints& Left, TDinArrayOfPoints& Right);
// The strip polygon: Right in order, then Left reversed, closed by its first point.
engine::Points AdjoinerStripOutline(const TDinArrayOfPoints& Left, const TDinArrayOfPoints& Right);
// The place of the first (Second false) or second letter: beyond the stretch's first (last) point by
// Width + 3 on the line from the neighbouring point.
TMapPoint AdjoinerLetterPlace(const TDinArrayOfPoints& Points, bool Second, double Width);
// The name's place beside the first node (P[1] with leaders, else P[0]), Width across the side to
// the next point: left for kinds 0 and 2, right for kind 1; Rotation := its text angle in whole
// degrees counter-clockwise, 0 .. 359, so that it reads along that side.
TMapPoint AdjoinerNamePlace(const TDinArrayOfPoints& Points, bool Leaders, int Kind, double Width,
                            int& Rotation);
// The indexes of the stretch's nodes (the leader ends left out).
QList<int> AdjoinerNodeIndexes(int PointCount, bool Leaders);
// The 1-based position of the first of PlotNodes with exactly P's coordinates; 0 when none has.
int PlotNodePosition(const TDinArrayOfPoints& PlotNodes, const TMapPoint& P);
