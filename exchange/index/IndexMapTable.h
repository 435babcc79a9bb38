// The tables of the index cadastral map: the index map itself (one region per quarter with its
// codes) and the analysis of selected plots, which carries the same code fields.
#pragma once

#include "engine/Fields.h"

// "код" 20, "код_коатуу" 10, "код_зоны" 2, "код_квартала" 3, "район" 50, "совет" 50, "нас_пункт" 50:
// character fields, not indexed.
engine::Fields IndexMapFields();
// "код_коатуу" 10, "код_зоны" 2, "код_квартала" 3.
engine::Fields IndexAnalysisFields();

// The names of the three code fields.
inline const QString IndexKoatuuField = QStringLiteral("код_коатуу");
inline const QString IndexZoneField = QStringLiteral("код_зоны");
inline const QString IndexQuarterField = QStringLiteral("код_квартала");
