// Copies of the selected objects with recalculated coordinates: code 68 shifts and turns them into
// one table, a new table or beside their sources; code 69 cuts the leading (zone) digit of every
// coordinate into a new table. The sources stay as they were; attributes go over by position.
//
// Decisions:
// - The leading digit of a negative coordinate is cut too: the digits of the integer part are
//   counted without the minus sign (-5412345.5 gives -412345.5).
// - A new table never replaces a table open in the window: the selection layer's own file is
//   refused with "Исходная и новая таблицы не могут совпадать.", any other open one with
//   "Таблица "<file>" открыта в окне карты. Выберите другой файл."; an existing closed file is
//   replaced only after the overwrite question of the dialog.
#pragma once

#include "core/coords/Projections.h"

#include <QString>

// The parameters remembered for the run (start values as the program starts).
struct TCoordCopyParams {
    double OffsetX = 0, OffsetY = 0, Angle = 0, CenterX = 0, CenterY = 0;
    int Mode = 2;
    QString TableName;
    QString NewFile;
    mxProjection NewProjection = DefaultProjection;
    mxProjection CutProjection = DefaultProjection;
};
TCoordCopyParams& CoordCopyParams();

// Value cut to four decimals without its leading integer digit, cut to four decimals again.
double CutLeadingDigit(double Value);

void RegisterCoordinateCopies();
