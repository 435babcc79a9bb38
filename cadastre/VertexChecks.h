// The two vertex checks of objects that enter the catalogue or update a plot in it: consecutive
// vertices closer than the duplicate radius, and vertices not rounded to the catalogue precision.
//
// Decisions:
// - Every part is checked: for a part of c points, vertex j against vertex j + 1 for j = 1 .. c - 1
//   (parts of regions are stored closed, so the closing side is among them); equal vertices that
//   are not consecutive are not found.
// - Distances are measured by the map in metres between the vertices cut by TruncCoord.
// - A coordinate is unrounded when its text with the precision mask followed by "###" differs from
//   its text with the mask alone ("0.000" for 3 digits, "0.0000" for 4, else "0.00"); vertices
//   1 .. c - 1 are looked at, raw.
#pragma once

namespace engine {
class Feature;
class Map;
} // namespace engine

bool HasCloseVertices(const engine::Feature& Feature, engine::Map& Map, double Radius);
bool HasUnroundedVertices(const engine::Feature& Feature, int Digits);
