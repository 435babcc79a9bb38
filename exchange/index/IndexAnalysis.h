// The analysis of selected plots for the index map: every plot whose cadastral number is valid is
// copied into the analysis table, coloured by its zone (key zone + ":000") or by its zone and
// quarter (key zone + ":" + quarter), with its codes in the copy's row.
//
// Decisions:
// - the number is the plot's value of Field (made the plot layer's key field), its ":" removed;
//   only a valid number counts (IsValidCadastralNumber: 19 digits, the last nine not all "0"); the
//   others are skipped without a word.
// - KOATUU = characters 1-10, zone = 11-12, quarter = 13-15; zones write KOATUU and zone, quarters
//   all three.
// - a key met for the first time draws a palette colour (PickPaletteColor) and keeps it for the run.
// - engine failures are thrown (engine::MapEngineError); the copies made before stay.
#pragma once

#include "engine/Features.h"
#include "engine/Style.h"

#include <QString>

namespace engine {
class Layer;
}

struct TIndexAnalysisRequest {
    QString Field;
    bool Zones = false;  // else quarters
    engine::Style Style; // the zone or quarter style
};

// The number of distinct keys among the plots copied. Step, when given, is called after each plot
// and ends the run when it answers false.
int AnalysePlots(engine::Layer& PlotLayer, const engine::Features& Plots, engine::Layer& Target,
                 const TIndexAnalysisRequest& Request, const std::function<bool()>& Step = {});
