// The residual land use: what a plot's land uses leave uncovered becomes one more land use of the
// plot, for each selected plot of the catalogue or of the working set. Variant 0 splices every
// land use into the plot's outline as a hole joined by a bridge (code "35.3."), variant 1 erases
// the land uses from the plot (code "007.01").
//
// Decisions:
// - A residual land use is made whole or not at all: its number comes from IssueObjectNumber, and
//   when the number or the row cannot be written the region just added is removed again.
// - A residual land use is made only when the plot's area exceeds the sum of its land uses' areas
//   by more than 2 m².
#pragma once

#include <QList>
#include <QStringList>

class MapLayersHost;
namespace engine {
class Feature;
}

// "Выделение остаточного угодья" (Variant 0) and "Выделение остаточного угодья2" (Variant 1) on the
// selected plots.
void ExtractResidualLandUse(MapLayersHost& Layers, int Variant);
// One residual land use for each plot of Plots (PlotIds their obj_id) on the land-use layer
// "ugodie" + CatalogueSuffix; true when every plot was handled (also without anything made).
bool CreateResidualLandUses(MapLayersHost& Layers, const QStringList& PlotIds,
                            const QList<engine::Feature>& Plots, int Variant);
