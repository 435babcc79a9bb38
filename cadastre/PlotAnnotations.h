// Node marks, side-length labels and area labels of catalogue plots for their plans ("Создать
// точки в узлах участка", "Проставить расстояния участка", "Проставить площади участка"), written
// to uzly and dliny of the catalogue or of the working set in the order in which the plot update
// cascade pairs them: vertex by vertex and side by side, part by part, without the closing vertex.
//
// Decisions:
// - A plot's node marks are replaced, never doubled: its marks in stored order move to its vertices
//   in order and take NodeStyle, missing ones are added after them, surplus ones deleted.
// - Length labels: the plot's "len" rows in stored order are matched to its sides in writing order
//   over all contours (contour 1 first, sides of no length skipped); a matched label only takes the
//   new caption (position and style stay), sides beyond get new labels, surplus rows stay as they
//   are. An area label is never taken for a side.
// - The area label: the plot's "sq" rows take the new caption in place; a label is added only when
//   the plot has none.
// - Ids reach the searches only as bound values.
// - A part whose direction cannot be told gets the error box and no labels; the labels of the parts
//   before it stay and the run goes on with the next plot.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MapLayersHost;
class TMapXLayer;
namespace engine {
class Feature;
}

// The commands: the selected plots of "dilanka_cdb" or "dilanka"; warnings for a wrong selection.
void CreateNodeMarksForSelection(MapLayersHost& Window);
void CreateLengthLabelsForSelection(MapLayersHost& Window);
void CreateAreaLabelsForSelection(MapLayersHost& Window);

// The runs over plots (ids and objects in the same order) into "uzly" or "dliny" + CatalogueSuffix:
// a missing or read-only target is a warning; the first plot that fails ends the run. True when
// every plot was done.
bool CreateNodeMarksForPlots(MapLayersHost& Layers, const QStringList& PlotIds,
                             const QList<engine::Feature>& Plots);
bool CreateLengthLabelsForPlots(MapLayersHost& Layers, const QStringList& PlotIds,
                                const QList<engine::Feature>& Plots);
bool CreateAreaLabelsForPlots(MapLayersHost& Layers, const QStringList& PlotIds,
                              const QList<engine::Feature>& Plots);

// One plot into Layer (the target table); an engine failure shows the error box and gives false.
bool CreateNodeMarksForPlot(MapLayersHost& Layers, const QString& ObjId, const engine::Feature& Feature,
                            TMapXLayer& Layer);
bool CreateLengthLabelsForPlot(MapLayersHost& Layers, const QString& ObjId, const engine::Feature& Feature,
                               TMapXLayer& Layer);
bool CreateAreaLabelsForPlot(MapLayersHost& Layers, const QString& ObjId, const engine::Feature& Feature,
                             TMapXLayer& Layer);
