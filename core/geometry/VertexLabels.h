// Short texts beside the vertices of a polygon or line (boundary point numbers): placed on the
// bisector of the angle at the vertex, outside or inside by the ring's orientation, and pushed so
// that the whole text lies beyond that point as seen from the vertex.
#pragma once

#include <QString>

namespace engine {
class Feature;
class Layer;
class Map;
class RowValues;
class Style;
} // namespace engine

// Adds the text to Layer and gives it back in Label (an empty object first). Part and Vertex count
// from 1; Distance in map units; Kind 3 (a clockwise ring) puts the label on the left of the chord
// across the angle, that is outside a clockwise ring, any other value on the right. Engine failures
// (a missing part or vertex, a layer that refuses the text) are thrown. The map's numeric coordinate
// system is as before when the call returns. Values, when given, are the text's row values, written
// with it (a row is never left blank on the way).
void AddVertexLabel(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Feature, int Part,
                    int Vertex, double Distance, const QString& Text, const engine::Style& Style, int Kind,
                    engine::Feature& Label, const engine::RowValues* Values = nullptr);
