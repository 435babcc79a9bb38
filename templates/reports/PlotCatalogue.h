// The coordinate catalogues of one plot, land use or restriction outline as the printed forms have
// them (templates/reports/CatalogueSheet.h): the vertices of every ring, numbered on through the
// rings, named and placed by the plot's numbered points of the points table when it is given.
//
// Decisions:
// - The plot's numbered points are found by its obj_id as a bound value of the engine's search,
//   never pasted into a condition text: an obj_id that is not an integer text finds none.
// - Coordinates are those of the vertices cut and rounded to the catalogue's precision
//   (CoordPrecision, 2 when it is 0), replaced by those of the vertex's numbered point.
// - Failures show their error box (only LastMessage in silent mode): an object that is not a region
//   gives an empty text; a failed search of the points gives the catalogue without them; a failure
//   while the rows are made keeps the rows made so far, closed by the bottom line.
#pragma once

#include "templates/reports/NamedPoints.h"

#include <QString>

class TMapXLayer;
namespace engine {
class Feature;
}

// The numbered points of the plot Feature (parent_id = its obj_id) in PointsLayer's order; none
// without a points layer. A failed search shows "Запрос нумерации" and gives none; a failure
// reading the rows found passes on.
TNamedPointIndex ReadPlotNamedPoints(const engine::Feature& Feature, TMapXLayer* PointsLayer);
// Text := the catalogue Kind (104, 105, 107, 110; another kind gives "") of Feature, lines joined by
// carriage returns. ReportBlockLines below 1 becomes 1000, CoordPrecision 0 becomes 2.
void BuildPlotCatalogue(const engine::Feature& Feature, TMapXLayer* PointsLayer, int Kind, QString& Text);
QString PlotCatalogueText(const engine::Feature& Feature, TMapXLayer* PointsLayer, int Kind);
