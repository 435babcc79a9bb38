// "Автоматизация": the selected polygons of an ordinary table (one plot each, its number in the
// table's first column) entered into the cadastral catalogue in one run. Each polygon becomes a
// quarter, a plot and a land use with its outline; then, as the options form (TFormCadAuto) asks,
// the adjoining owners come from the neighbouring polygons, the restrictions from the open zone
// layers, the points are numbered, the nodes marked, the sides labelled, and a workspace is written
// per plot for printing.
//
// Decisions:
// - Every layer the run writes is checked before anything changes (kvartal_cdb, dilanka_cdb,
//   ugodie_cdb, "cadastre", and ogranichenie_cdb when restrictions are asked for and a zone layer
//   holds objects): a missing one stops the run with "Слой: \"<name>\" не загружен.".
// - The three numbers of every polygon are reserved in one block before the first object is made and
//   handed out quarter, plot, land use, polygon by polygon. The owner sections of every plot are
//   derived before the first is stored and their numbers reserved in a second block, handed out in
//   the order of the stores (TAdjoinerNumberBlock); restrictions take theirs one at a time. The
//   numbers are those of taking them one by one; a stop half-way leaves the numbers not used unused,
//   and the counter is never lowered.
// - A restriction piece is written all or nothing (AddRestrictionPiece). Pieces of the tenth zone
//   kind ("др_ограничения") carry the info "Другое" and empty code, name and law.
// - Names made from plot numbers are file names only (SafePlotFileName) and the workspace and the
//   plot's folder are checked to lie inside the workspace folder. A workspace is written beside its
//   place and renamed over it, so a failure never leaves half a file.
// - What fails without stopping the run (an adjoiner, a restriction piece, an extra table, a
//   workspace, a plot with more owner sections than letters) is listed once in a warning at the end.
// - The final step runs on every way out once the catalogue is being changed: the update bracket
//   closed, the source and catalogue layers shown, the main window told of the layers.
#pragma once

#include <QString>

class MapWindowContext;

// The command of ACT_CAD_AUTO on a map window (MapWindowHooks().RunCadastreAutomation).
void RunCadastreAutomation(MapWindowContext& Window);

// A plot's name as the name of its workspace and folder: MakeSafeFileName, control characters as
// "_", blanks at either end removed, a name made only of dots with "_" for each dot; "_" for a name
// left empty.
QString SafePlotFileName(const QString& Name);
