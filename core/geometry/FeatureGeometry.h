// Measures and inspections of map objects (area and length in a chosen unit, closed rings, repeated
// vertices, orientation, inserting a vertex, buffers) and the conversions between point lists of
// the engine, snapshot parts and the program's point arrays. Vertices compare in the four-decimal
// form of TruncCoord.
#pragma once

#include "core/geometry/MathOp.h"
#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Map.h"
#include "engine/Points.h"
#include "engine/geometry/Rectangle.h"

#include <memory>

class TMapXParts;
class TMapXFeature;

// ---- Measures (the map's area or distance unit is set for the call and always restored) ----

// Area of a region in AreaUnit; 0 for other types and for a region whose first part has fewer than
// 4 points.
double FeatureArea(const engine::Feature& Feature, engine::Map& Map, int AreaUnit);
// Area of the polygon of elements 1..Count of Points (element 0 unused), closed if open.
double PointsArea(const TDinArrayOfPoints& Points, int Count, engine::Map& Map, int AreaUnit);
// Perimeter of a region or length of a polyline in Unit; 0 for other types.
double FeatureLength(const engine::Feature& Feature, engine::Map& Map, int Unit);

// ---- Rings and points (engine point lists from 1) ----

bool IsPointRepeatedNext(const engine::Points& Points, int Index);
bool IsClosingPoint(int Count, int Index, double X, double Y, double FirstX, double FirstY);
bool IsPartClosed(int Part, int Count, const engine::Feature& Feature);
// A region (type 0) of at least 3 points whose last point differs from its first gets a copy of
// the first point appended.
void ClosePointRing(int FeatureType, engine::Points& Points);
int NextDistinctPoint(int Start, int Ref, const engine::Points& Points);
int PrevDistinctPoint(int Start, int Ref, const engine::Points& Points);
// Two equal vertices within one part of a region (its closing point left out) or polyline.
bool HasDuplicateNodes(const engine::Feature& Feature);
// 3 clockwise, 4 counter-clockwise, 0 undetermined or not a region or polyline.
TTurnSide PartOrientation(const engine::Feature& Feature, int Part);
// Inserts (TruncCoord(X), TruncCoord(Y)) into the segment nearest to it (distance to the segment,
// not its line; an open polyline has no closing segment; a part on one of whose vertices the point
// lies is left alone). A stored feature is updated in its layer. False, with Feature unchanged, when
// no segment fits or the feature is not a region or polyline.
bool InsertFeatureNode(engine::Feature& Feature, double X, double Y);
bool RectContainsPoint(const engine::Rectangle& Rect, double X, double Y);

// ---- Conversions ----

void PointsToArray(const engine::Points& Points, TDinArrayOfPoints& Arr, bool SkipRepeats, bool DropClosing,
                   bool RoundCoords);
void PointsToRoundedArray(const engine::Points& Points, TDinArrayOfPoints& Arr);
void ArrayToPoints(const TDinArrayOfPoints& Arr, engine::Points& Points);
// The points of part Index of a snapshot (empty when there is no such part).
void PartToPoints(const TMapXParts& Parts, int Index, engine::Points& Points);
void ReversePointOrder(TDinArrayOfPoints& Arr, int N);
void PrependEmptyPoint(TDinArrayOfPoints& Arr);

// The buffer region around Features at Distance (in distance unit Units), Resolution segments per
// circle, computed with the work map's factory (the work map is left as it was); nullptr when
// nothing was made.
std::unique_ptr<TMapXFeature> BufferFeatures(const engine::Features& Features, int Units, int Resolution,
                                             double Distance);
