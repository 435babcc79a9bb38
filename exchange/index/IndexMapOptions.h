// The run-wide options of "Создать инд.кад.карту на основе IN4" (never saved; the dialog starts
// from the last use): the table file is ExchangeParams.IndexMapTable, the projection
// ExchangeParams.IndexMapProjection; the two file-name options are kept here.
#pragma once

#include "exchange/index/In4IndexMapRun.h"

TIndexMapCodeSource& IndexMapCodeOptions();
// Back to the start values (both off); the program's start runs it.
void ResetIndexMapOptions();
