// The code lists of the land-use explications and their code matching: the first line of the input
// holds land-use codes parted by "|", the rest is written as "code_6zem.txt" and read back the way
// the explications read it. Reading never fails; no list line keeps a "*"; every leaf row of the
// second-list explication is a list line that a land-use code matches; the column explication ends
// with the total of the plots.
#include "TemplateFuzzSetup.h"
#include "engine/support/Cp1251.h"
#include "templates/evaluators/Explications.h"
#include "templates/reports/PlotAttributeText.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir dir = TemplateFuzzSetup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString codes = engine::Cp1251Decode(cut < 0 ? bytes : bytes.left(cut));
    const QString file = dir.filePath(QStringLiteral("code_6zem.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(cut < 0 ? QByteArray() : bytes.mid(cut + 1));
    }
    QStringList list;
    if (!ReadExplicationCodeList(CodeListFile(QStringLiteral("code_6zem.txt")), list))
        std::abort();
    for (const QString& line : list)
        if (line.contains(QLatin1Char('*')))
            std::abort();

    TExplicationPlot plot;
    plot.Area = 2;
    for (const QString& code : codes.split(QLatin1Char('|')))
        plot.LandUses.append({code, LandUseCodeGroup(code), code, 1, QStringLiteral("1.0000")});
    const TExplicationPlots plots{plot};
    (void)LandUseExplicationLines(list, plots);
    (void)RealEstateExplication(plots);

    const QString columns = LandUseExplicationColumns(list, plots);
    if (!columns.isEmpty() && !columns.endsWith(QStringLiteral("Усього:\t2.0000")))
        std::abort();

    // A leaf row of the second list: the line with its first "=" made a tab, a tab and a sum.
    const QString second = LandUseExplicationSecondList(list, plots);
    if (second.isEmpty())
        return 0;
    QStringList rows = second.split(QLatin1Char('\r'));
    if (rows.takeLast() != QStringLiteral("\tУсього:\t2.0000"))
        std::abort();
    for (const QString& row : rows) {
        bool matched = false;
        for (const QString& line : list) {
            for (const TExplicationLandUse& use : plot.LandUses)
                if (CodeLineBelongsTo(line, ExplicationMatchCode(use.Code)) &&
                    row.startsWith(
                        QString(line).replace(line.indexOf(QLatin1Char('=')), 1, QLatin1Char('\t'))))
                    matched = true;
        }
        if (!matched)
            std::abort();
    }
    return 0;
}
