// The row of a numbered boundary point in "tohki" + CatalogueSuffix: its fields, the text form of
// its coordinates and node key, reading a row, and writing one (a shown number as a text beside
// the vertex, a hidden one as an invisible point exactly at the vertex).
//
// Decisions:
// - pt_x and pt_y are the vertex cut after the fourth decimal (TruncCoord), then written with the
//   catalogue precision CoordPrecision ("." separator); two vertices are the same point when both
//   texts are equal. The plot update cascade pairs rows by these texts and by parent_node "1_k".
// - parent_node is "j_k": the 1-based contour and the 1-based vertex in it; a region's closing
//   vertex is never numbered.
// - pt_vis is the catalogue's logical value ("1" shown, "0" hidden); pt_name is kept as stored
//   (a name taken over from another row is copied unchanged, whatever its text).
// - A row's object is added with its values (a row is never blank on the way, so the table's id
//   index stays fresh): a hidden row's point is made directly, a shown row's text by AddVertexLabel.
#pragma once

#include "core/geometry/MathOp.h"
#include "engine/Feature.h"

#include <QString>

namespace engine {
class Dataset;
class Layer;
class Map;
class RowValues;
} // namespace engine

namespace numbered_points {
inline const QString ParentId = QStringLiteral("parent_id");
inline const QString ParentNode = QStringLiteral("parent_node");
inline const QString Vis = QStringLiteral("pt_vis");
inline const QString Name = QStringLiteral("pt_name");
inline const QString X = QStringLiteral("pt_x");
inline const QString Y = QStringLiteral("pt_y");
} // namespace numbered_points

// One numbered point as the table holds it, every value as text (trimmed when read).
struct TNumberedPointRow {
    QString ParentId;   // obj_id of the object whose vertex it is
    QString ParentNode; // "j_k"
    bool Visible = true;
    QString Name;
    QString X;
    QString Y;
};

// The text of a coordinate as pt_x and pt_y hold it.
QString NumberedPointCoordText(double Value);
// "j_k".
QString NumberedPointNode(int Part, int Vertex);
// Part and Vertex of a "j_k" text; false (both 0) for anything else.
bool ParseNumberedPointNode(const QString& Node, int& Part, int& Vertex);

// The row of a stored object of the numbering layer (values read through Dataset).
TNumberedPointRow ReadNumberedPointRow(const engine::Dataset& Dataset, const engine::Feature& Object);
// Values := Row written into the six fields (the other fields of Values are left as they are).
// Throws the engine's error for a value the field refuses.
void SetNumberedPointValues(engine::RowValues& Values, const TNumberedPointRow& Row);

// The object of a hidden row: a point at (X, Y) in CadastreParams.InvisibleStyle, not stored.
engine::Feature NumberedPointHiddenObject(engine::Map& Map, const engine::Point& At);
// Adds the object of a shown row to Layer: the text Name beside vertex Vertex of part Part of
// Object, NumericLengthToLetter from it on the side Orientation gives (PartOrientation), in
// NumericFontStyle scaled to the map, with Values when given (blank values otherwise). The stored
// text comes back.
engine::Feature AddNumberedPointLabel(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Object,
                                      int Part, int Vertex, TTurnSide Orientation, const QString& Name,
                                      const engine::RowValues* Values = nullptr);

// Writes the row of vertex (Part, Vertex) of Object to Layer (read through Dataset): a shown row as
// AddNumberedPointLabel's text, a hidden one as the point at the cut vertex; then its values. The
// stored object comes back. The engine's errors pass on; the map's numeric system is as before.
engine::Feature WriteNumberedPoint(engine::Map& Map, engine::Layer& Layer, const engine::Dataset& Dataset,
                                   const engine::Feature& Object, int Part, int Vertex, TTurnSide Orientation,
                                   const TNumberedPointRow& Row);
