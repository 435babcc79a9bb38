/*
 * Turns the plots' land uses and restrictions into text tables. For the land-use tables
 * landUseSums first adds every area to the code list lines it belongs to, and each writer then
 * turns the lines with a sum into rows in list order. The real estate and restriction tables need
 * no code list and follow the order of the plots. Rows are joined by addRow, and without any row
 * the result stays empty, with no total line.
 */
#include "templates/evaluators/Explications.h"

#include "cadastre/Codebooks.h"
#include "core/base/Strings.h"

#include <QFile>

#include <vector>

namespace {

const QString AreaMask = QStringLiteral("0.0000");
const QChar Tab = QLatin1Char('\t');
const QChar Cr = QLatin1Char('\r');
const QString NoValue = QStringLiteral("-1");
const QString Total = QStringLiteral("Усього:");

QString area(double Value)
{
    return FormatFloatMask(AreaMask, Value);
}

// Leaf sums the uses whose own code is the line's, Group those whose group is. The writers look at
// Leaf first, so a line with both is written as a leaf.
struct LineSums {
    double Leaf = 0;
    double Group = 0;
};

// The leaf and group sums of every list line; the plots' own areas in Total.
std::vector<LineSums> landUseSums(const QStringList& CodeList, const TExplicationPlots& Plots, bool Groups,
                                  double& PlotsTotal)
{
    std::vector<LineSums> sums(size_t(CodeList.size()));
    PlotsTotal = 0;
    for (const TExplicationPlot& plot : Plots) {
        // The plot's own area counts even when it has no land uses, so the total can differ from
        // the sum of the rows.
        PlotsTotal += plot.Area;
        for (const TExplicationLandUse& use : plot.LandUses) {
            if (use.Area == 0)
                continue;
            // Only the use's own code is made comparable; the group is matched as it stands.
            const QString code = ExplicationMatchCode(use.Code);
            for (qsizetype i = 0; i < CodeList.size(); ++i) {
                if (CodeLineBelongsTo(CodeList.at(i), code))
                    sums[size_t(i)].Leaf += use.Area;
                if (Groups && CodeLineBelongsTo(CodeList.at(i), use.Group))
                    sums[size_t(i)].Group += use.Area;
            }
        }
    }
    return sums;
}

void addRow(QString& Result, const QString& Row)
{
    if (!Result.isEmpty())
        Result += Cr;
    Result += Row;
}

// Only the first "=" parts code and name: "10=a=b" with two spaces becomes "10  a=b".
QString lineWith(const QString& Line, const QString& Separator)
{
    QString l = Line;
    const qsizetype eq = l.indexOf(QLatin1Char('='));
    if (eq >= 0)
        l.replace(eq, 1, Separator);
    return l;
}

} // namespace

bool ReadExplicationCodeList(const QString& FileName, QStringList& Lines)
{
    Lines.clear();
    if (!QFile::exists(FileName))
        return false;
    QFile f(FileName);
    // The trial opening tells an unreadable file, which gives false, from a readable one without
    // lines, which gives true and an empty list. The reading itself goes by name, after the file
    // is closed.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    Lines = ReadCodebookLines(FileName);
    for (QString& l : Lines)
        l.remove(QLatin1Char('*'));
    return true;
}

// "35.1" becomes "35.1." and "010" becomes "10". "01.1" becomes "01.1." and keeps its zero because
// it has a point. Only one zero is removed: "001" gives "01".
QString ExplicationMatchCode(const QString& Code)
{
    QString c = Code;
    if (c.indexOf(QLatin1Char('.')) == 2 && !c.endsWith(QLatin1Char('.')))
        c += QLatin1Char('.');
    if (c.startsWith(QLatin1Char('0')) && !c.contains(QLatin1Char('.')))
        c.remove(0, 1);
    return c;
}

bool CodeLineBelongsTo(const QString& Line, const QString& Code)
{
    // The "=" must follow directly, so code "10" takes "10=..." but not "101=...". The size is
    // compared first, which keeps at() within the line.
    return Line.size() > Code.size() && Line.startsWith(Code) && Line.at(Code.size()) == QLatin1Char('=');
}

QString LandUseExplicationLines(const QStringList& CodeList, const TExplicationPlots& Plots)
{
    double plotsTotal = 0;
    const std::vector<LineSums> sums = landUseSums(CodeList, Plots, true, plotsTotal);
    QString result;
    int number = 0;
    for (qsizetype i = 0; i < CodeList.size(); ++i) {
        const LineSums& s = sums[size_t(i)];
        const QString line = lineWith(CodeList.at(i), QStringLiteral("  "));
        // Only leaf lines advance the number, so numbering runs on across the group lines between
        // them.
        if (s.Leaf > 0)
            addRow(result, QString::number(++number) + QStringLiteral(".  ") + line + QStringLiteral(" - ") +
                               area(s.Leaf) + QStringLiteral(" га"));
        else if (s.Group > 0)
            addRow(result, line + QLatin1Char(':'));
    }
    return result;
}

QString LandUseExplicationColumns(const QStringList& CodeList, const TExplicationPlots& Plots)
{
    double plotsTotal = 0;
    const std::vector<LineSums> sums = landUseSums(CodeList, Plots, true, plotsTotal);
    QString result;
    for (qsizetype i = 0; i < CodeList.size(); ++i) {
        const LineSums& s = sums[size_t(i)];
        const QString line = lineWith(CodeList.at(i), QStringLiteral("  "));
        if (s.Leaf > 0)
            addRow(result, line + Tab + area(s.Leaf) + Tab + NoValue);
        else if (s.Group > 0)
            addRow(result, line + Tab + NoValue + Tab + area(s.Group));
    }
    // The total is added only below other rows; otherwise a set without matching uses would show a
    // lone total.
    if (!result.isEmpty())
        addRow(result, Total + Tab + area(plotsTotal));
    return result;
}

QString LandUseExplicationSecondList(const QStringList& CodeList, const TExplicationPlots& Plots)
{
    double plotsTotal = 0;
    // Group sums are not needed here, since a line without a leaf sum is left out.
    const std::vector<LineSums> sums = landUseSums(CodeList, Plots, false, plotsTotal);
    QString result;
    for (qsizetype i = 0; i < CodeList.size(); ++i)
        if (sums[size_t(i)].Leaf > 0)
            addRow(result, lineWith(CodeList.at(i), QString(Tab)) + Tab + area(sums[size_t(i)].Leaf));
    // The leading tab leaves the code column empty and puts the label under the names.
    if (!result.isEmpty())
        addRow(result, Tab + Total + Tab + area(plotsTotal));
    return result;
}

QString RealEstateExplication(const TExplicationPlots& Plots)
{
    QString result;
    double total = 0;
    for (const TExplicationPlot& plot : Plots)
        for (const TExplicationLandUse& use : plot.LandUses) {
            const QString letter = ExtractField(use.Info, QStringLiteral("|"), QString(), 1, false);
            QString kind = ExtractField(use.Info, QStringLiteral("|"), QString(), 2, false);
            // A missing kind is filled in from the code as stored, without ExplicationMatchCode; a
            // kind given in the info text is kept.
            if (kind.isEmpty() && use.Code == QStringLiteral("35.1."))
                kind = QStringLiteral("Капітальна");
            else if (kind.isEmpty() && use.Code == QStringLiteral("35.2."))
                kind = QStringLiteral("Тимчасова");
            // A use with neither letter nor kind is left out of the rows and of the total alike.
            if (letter.isEmpty() && kind.isEmpty())
                continue;
            addRow(result, letter + Tab + kind + Tab + use.AreaText);
            total += use.Area;
        }
    if (!result.isEmpty())
        addRow(result, NoValue + Tab + Total + Tab + area(total));
    return result;
}

QString RestrictionExplication(const TExplicationPlots& Plots)
{
    struct Key {
        QString Text, Name;
        double Sum = 0;
    };
    QList<Key> keys;
    for (const TExplicationPlot& plot : Plots)
        for (const TExplicationRestriction& r : plot.Restrictions) {
            if (r.Area == 0 || r.Info.isEmpty())
                continue;
            // The joined text is both the key and the first two columns of the row. Areas 0.1 and
            // 0.25 under one key make a single row with 0.3500, placed where the key first
            // occurred and with the name found there.
            const QString key = r.Info + Tab + r.Code;
            auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.Text == key; });
            if (it != keys.end())
                it->Sum += r.Area;
            else
                keys.append({key, r.Name, r.Area});
        }
    QString result;
    for (const Key& k : keys)
        addRow(result, k.Text + Tab + k.Name + Tab + area(k.Sum));
    return result;
}
