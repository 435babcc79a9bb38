// Bringing a corrected plot outline into the catalogue: the writes that take the plot, its quarter,
// land uses and restrictions, node marks, length and area labels, numbered points and adjoining
// owners along, planned from the tables before the first write and then applied as one unit.
//
//   PlotUpdateCascade cascade(Layers, Context, Plot, NewGeometry);   // the map window or plain layers
//   cascade.Plan();                 // reads every row concerned; throws PlotUpdateError
//   CatalogueRowKeeper keeper(map); cascade.Apply(keeper);   // writes; the engine's errors pass on
//
// Decisions:
// - The tables are the catalogue's own ("dilanka_cdb" ...); a table not open in the window is
//   skipped; one that has rows to write but is open read-only stops the plan.
// - Only contour 1 of the plot is paired. The plot takes the new contour vertex by vertex; obj_sq
//   and obj_perim are those of the whole new geometry.
// - The quarter, land uses and restrictions move every vertex whose "0.0000" texts equal those of
//   a vertex of the old contour to that vertex's new place (the last equal vertex wins; the
//   closing vertex and vertex 1 coincide) and take their own new area and perimeter. A quarter
//   holds many plots, so it never takes the plot's outline.
// - Node marks and "len" labels: the first n rows in stored order pair with vertices and sides 1 to
//   n; rows beyond stay. A "len" label moves with the first vertex of its side and shows the new
//   side length ("0.00"). The "sq" label keeps its place and shows the plot's new area as the area
//   labels show it (GetSqStrBefore, hectares with GetSqDigital decimals, GetSqStrAfter).
// - Numbered points of the plot pair by parent_node "1_k" (k = 1 .. n); their stored texts make the
//   old point list. Points of the quarter, land uses and restrictions whose stored texts equal an
//   entry of that list take the entry's new texts and move by its vertex's displacement (the last
//   equal entry wins, one move).
// - Adjoining owners are rebuilt from the node numbers of their "pts" rows; a node number that is
//   not an integer of 1 .. n + 1 stops the plan. "let" rows count as "le1" when an owner has no
//   "le1" row.
// - Ids read from the tables reach the searches only as bound values (CatalogueQueries).
#pragma once

#include "cadastre/CatalogueQueries.h"
#include "engine/Feature.h"
#include "engine/RowValues.h"
#include "engine/geometry/GeometryData.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

class CatalogueRowKeeper;
class MapLayersHost;
class TMapXLayer;

// A reason the cascade cannot be carried out, in the program's words (shown after
// "Ошибка обновления: ").
class PlotUpdateError : public std::runtime_error {
public:
    explicit PlotUpdateError(const QString& Text) : std::runtime_error(Text.toStdString()), text_(Text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// What every step reads: the two contours of part 1 (cut by TruncCoord, closing point included,
// n + 1 points each, vertex k of one matching vertex k of the other) and the plot's ids.
struct PlotUpdateContext {
    engine::PointList OldContour;
    engine::PointList NewContour;
    QString PlotId;
    QString ParentId; // "0": no quarter
    TIdCondition LandUses;
    TIdCondition Restrictions;

    int Corners() const { return int(OldContour.size()) - 1; }
    // Vertex Node (1 .. n + 1) of the new contour minus that of the old one.
    engine::Point Displacement(int Node) const;
};

// One planned write: the stored object with its new geometry, style and caption, and the whole new
// row when values change.
struct PlannedWrite {
    engine::Feature Object;
    std::optional<engine::RowValues> Values;
};

class PlotUpdateCascade {
public:
    PlotUpdateCascade(MapLayersHost& Layers, PlotUpdateContext Context, const engine::Feature& Plot,
                      const engine::Feature& NewGeometry);

    // Reads every row concerned and computes its new state, writing nothing. Throws PlotUpdateError,
    // or the engine's error of a failed read.
    void Plan();
    // Writes the plan in order through Keeper (which keeps what it overwrites).
    void Apply(CatalogueRowKeeper& Keeper);

    const QList<PlannedWrite>& Writes() const { return writes_; }
    const PlotUpdateContext& Context() const { return context_; }

private:
    TMapXLayer* table(const QString& Name) const;
    void planPlot();
    void planQuarter();
    void planByVertices(const QString& Table, TIdCondition* Ids);
    void planNodeMarks();
    void planLengthLabels();
    void planNumberedPoints();
    void planAdjoiners();
    void planAdjoiner(TMapXLayer& Layer, const QString& OwnerId);
    void add(TMapXLayer& Layer, const engine::Feature& Object, const engine::RowValues* Values);
    // Object's point moved by the displacement of Node.
    void shiftPoint(engine::Feature& Object, int Node);
    QString coordText(double Value) const;

    MapLayersHost& layers_;
    PlotUpdateContext context_;
    engine::Feature plot_;
    engine::Feature newGeometry_;
    engine::Feature updatedPlot_;
    QList<PlannedWrite> writes_;
};
