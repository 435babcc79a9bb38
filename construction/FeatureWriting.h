// How an operation writes a computed object: into a stored object (attributes stay) or as a new
// object of a layer, every coordinate through the program's point rounding, in one write.
//
// Decisions:
// - The rounding runs in the local plan system of each point; the window's numeric system is put
//   back before the write, so the table takes the values in the system they were read in.
#pragma once

#include "engine/Feature.h"

namespace engine {
class Layer;
class Map;
class RowValues;
} // namespace engine

// Stored := Source's geometry and style, coordinates rounded; written to its row.
void WriteFeatureFrom(engine::Map& Map, engine::Feature& Stored, const engine::Feature& Source);
// Source with rounded coordinates added to Layer (with Values when given); the stored object.
engine::Feature AddFeatureRounded(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Source,
                                  const engine::RowValues* Values = nullptr);
// The points of a part with every coordinate cut to four decimals (TruncCoord).
engine::Points CutPoints(const engine::Points& Points);
