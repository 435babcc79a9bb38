// A text beside the middle of a polygon's or line's side (side lengths on plans): set off the side
// by a distance, turned along the side or level, and pushed so that its whole box lies beyond its
// anchor as seen from the side's middle, so that it never covers the side.
//
// Decisions:
// - A label along its side reads from 270 to 450 degrees, never upside down: the rotation comes from
//   the side's reverse direction folded below 180 degrees (SideLabelRotation).
// - The style given is copied and scaled by the map distance per screen centimetre; the caller's
//   style is never changed.
#pragma once

#include "core/base/Types.h"

#include <QString>

namespace engine {
class Feature;
class Layer;
class Map;
class RowValues;
class Style;
} // namespace engine

// The whole-degree text rotation of a label along the side A -> B.
int SideLabelRotation(const TMapPoint& A, const TMapPoint& B);

// Adds Text as a label of the side A -> B to Layer and returns the stored object: anchored Offset
// map units beside the side's middle on Side (OffsetPointSideways' code: 1 left, 2 right), in a
// copy of Style scaled by DistancePerCm (CopyStyleScaled); the text is then moved so that its box
// lies beyond that anchor point, touching it, on the side away from the side's middle, its point
// rounded as every written point (SetFeaturePoint). Values, when given, go to the new
// row. The engine's failures are thrown; the map's numeric system is as before when the call
// returns.
engine::Feature AddSideLabel(engine::Map& Map, engine::Layer& Layer, const TMapPoint& A, const TMapPoint& B,
                             int Side, double Offset, const QString& Text, const engine::Style& Style,
                             double DistancePerCm, const engine::RowValues* Values = nullptr);
