// The explications of a working set: land-use areas by the lines of a code list (numbered lines,
// tab-separated columns with group lines and a total, or by a second list), buildings by their letter
// and kind, and restrictions summed by their kind and code. Rows are parted by carriage returns,
// columns by tabs; "-1" stands in a column that a row of its kind leaves without a value.
//
// Decisions:
// - A code list is read afresh at every call with every "*" removed from its lines; a list that
//   cannot be read gives an empty explication.
// - A land use is matched to a list line by its code made comparable (TExplicationCodes): a code
//   whose first "." is its third character and that does not end in "." gets one; a code beginning
//   with "0" without any "." loses its first character ("010" is the line of "10").
// - An area that is not a number counts as 0; land uses of area 0 take no part in the land-use sums.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The areas and codes of one plot of the working set, read once for every explication.
struct TExplicationLandUse {
    QString Code;  // code_6zem as stored
    QString Group; // its group (templates/reports/PlotAttributeText.h)
    QString Info;  // info: building letter, building kind and code, separated by "|"
    double Area = 0;
    QString AreaText; // the area in hectares as the attribute text has it ("0.0000")
};
struct TExplicationRestriction {
    QString Code, Name, Info;
    double Area = 0;
};
struct TExplicationPlot {
    double Area = 0;
    QList<TExplicationLandUse> LandUses;
    QList<TExplicationRestriction> Restrictions;
};
using TExplicationPlots = QList<TExplicationPlot>;

// The lines of a code list file with every "*" removed; nothing when it cannot be read.
bool ReadExplicationCodeList(const QString& FileName, QStringList& Lines);
// The land-use code as the list lines are matched with it.
QString ExplicationMatchCode(const QString& Code);
// The list line belongs to Code: it begins with Code followed by "=".
bool CodeLineBelongsTo(const QString& Line, const QString& Code);

// "Угодья - Экспликация": group lines "code  name:" and numbered leaf lines "n.  code  name - area га".
QString LandUseExplicationLines(const QStringList& CodeList, const TExplicationPlots& Plots);
// "Экспликация - Угодья": "code  name" TAB leaf sum TAB "-1", or TAB "-1" TAB group sum; "Усього:".
QString LandUseExplicationColumns(const QStringList& CodeList, const TExplicationPlots& Plots);
// "Экспликация - Угодья2": code TAB name TAB leaf sum; TAB "Усього:" TAB the plots' total.
QString LandUseExplicationSecondList(const QStringList& CodeList, const TExplicationPlots& Plots);
// "Экспликация - Недвижимость": letter TAB kind TAB area; "-1" TAB "Усього:" TAB the total.
QString RealEstateExplication(const TExplicationPlots& Plots);
// "Экспликация - Ограничения": info TAB code TAB name TAB summed area, per info and code.
QString RestrictionExplication(const TExplicationPlots& Plots);
