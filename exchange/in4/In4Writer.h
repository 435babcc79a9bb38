// The text of one IN4 file for one plot outline: the header comment, then a quarter, a plot and a
// land-use block, each with the same outline, in Windows-1251 with CR LF.
//
//   TIn4PlotText plot;  plot.CadNumber = "3220880000010020015";  plot.Rings = {ring};
//   QByteArray bytes = In4FileText(plot);
//
// Decisions:
// - line layout: the header "##" + organisation + "#" + date has no line end of its own; every
//   block begins with CR LF and its comment line ("# Квартал", "# Дiлянка", "# Угiддя", the "i"
//   Latin); one item per line; the last attribute item of a block gets a "," when a point line
//   follows; every point line but the last of its block ends with ","; one CR LF ends the file.
// - the cadastral number is used only when valid (IsValidCadastralNumber: 19 digits once ":" are
//   removed, the last nine not all "0"); otherwise DS, SD, BC and SC are "-". Empty values are "-".
// - points: per ring its vertices without the closing one (equal to the first in four decimals),
//   numbered from 1; each coordinate cut to four decimals (TruncCoord) and written with Digits
//   decimals; X is the map y (northing), Y the map x.
// - area in hectares with 4 decimals, perimeter in metres with 2.
#pragma once

#include "engine/Points.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// What one IN4 file says of one plot.
struct TIn4PlotText {
    QString Organisation; // ExportOrganizacia
    QDate Date;
    QString CadNumber; // as read; "" or an invalid number writes "-" items
    QString Address;   // AD (",-,-,-" is added)
    QString Owner;     // NM
    QString Purpose;   // TX
    double AreaHectares = 0;
    double PerimeterMetres = 0;
    int Digits = 2; // decimals of the coordinates
    QList<engine::Points> Rings;
};

// The stages of the writing, as the export names them in its messages ("Экспорт квартала", ...).
enum class TIn4Stage {
    QuarterBlock,
    QuarterItems,
    QuarterPoints,
    PlotBlock,
    PlotItems,
    PlotPoints,
    LandUseBlock,
    LandUseItems,
    LandUsePoints
};
QString In4StageText(TIn4Stage Stage);

// The whole file. Stage, when given, follows the writing (the stage reached when it throws).
QByteArray In4FileText(const TIn4PlotText& Plot, TIn4Stage* Stage = nullptr);

// The number of decimals ExportPrecision asks for: the count of its "0" characters.
int In4PrecisionDigits(const QString& Precision);
