/*
 * Stays 0 until a token sets it, which counts as 1000.
 */
#include "templates/expressions/ReportBlockLines.h"

int ReportBlockLines = 0;
