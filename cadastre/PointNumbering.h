// Numbering the boundary points of catalogue plots into "tohki" + CatalogueSuffix: each plot with
// its conditional plots and, on request, its quarter, land uses and restrictions; one number per
// point shared by these objects (the first object reaching it shows it, later ones hide it).
//
// Decisions:
// - Rows are written in vertex order, part by part, without a region's closing vertex, in the row
//   format of NumberedPoints.h (the plot update cascade pairs them by it).
// - "Продолжить нумерацию" starts after the largest integer name among the selected plots' rows
//   (the first dialog proposes that number + 2) and never proposes or issues a name in use: the
//   names of the selected plots' rows, of the rows of their quarters, land uses, restrictions and
//   conditional plots, and those issued in the run are stepped over. A point matching an entry of
//   the numbering list still takes that entry's name.
// - Ids reach the searches ("parent_id=", "obj_id=", "erase_id=") only as bound values.
// - With CanBlock on, the numbering layer is held in one write batch for the run (its files are
//   brought up to date once at the end, also after "Отменить" or an error: what was written stays).
// - The map's numeric coordinate system is put back after every run.
#pragma once

#include "engine/Feature.h"

#include <QList>
#include <QStringList>

class MapLayersHost;
class MapWindowContext;

// Numbers the plots whose obj_id texts stand in PlotIds (Plots[i] is the map object of PlotIds[i]).
// Without Automatic each plot's existing rows are read first and the dialog "Нумерация" is shown;
// with Automatic no dialog, every plot from 1 with the object and its dependants, existing rows not
// read. True when every plot was gone through.
bool BeginPointNumbering(MapLayersHost& Layers, const QStringList& PlotIds,
                         const QList<engine::Feature>& Plots, bool Automatic);
// Numbers the same way, continuing after the highest number the selected plots already carry, with
// one numbering list for the whole run.
bool ContinuePointNumbering(MapLayersHost& Layers, const QStringList& PlotIds,
                            const QList<engine::Feature>& Plots);

// The commands "Начать нумерацию" and "Продолжить нумерацию" on the plots selected in Window.
void BeginNumberingForSelection(MapWindowContext& Window);
void ContinueNumberingForSelection(MapWindowContext& Window);
