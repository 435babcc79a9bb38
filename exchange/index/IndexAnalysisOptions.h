// The run-wide options of "Анализировать икк по участкам" (never saved; the dialog starts from the
// last use): the table file, the cadastral-number field and the projection are
// ExchangeParams.IndexAnalysisTable, IndexAnalysisField and IndexAnalysisProjection; what is
// built and the styles of the copies are kept here.
#pragma once

#include "engine/Style.h"

struct TIndexAnalysisOptions {
    bool BuildZones = false;   // "Отстроить зоны"
    bool BuildQuarters = true; // "Отстроить кварталы"
    engine::Style ZoneStyle;
    engine::Style QuarterStyle;
};

TIndexAnalysisOptions& IndexAnalysisOptions();
// The start style of both kinds of copies: fill pattern 2 in white, a solid black border 1 pixel wide.
engine::Style IndexAnalysisStyleStart();
// Back to the start values; the program's start runs it.
void ResetIndexAnalysisOptions();
