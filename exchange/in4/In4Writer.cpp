/*
 * Turns one plot's attributes and rings into the bytes of a complete IN4 file. In4FileText formats
 * the number, area, perimeter and point lines once, and its quarter, plot and land-use blocks
 * share those results, so they cannot disagree. Attribute items travel as QString and are encoded
 * to Windows-1251 when a block is joined, while point lines are bytes from the start. Each block
 * opens with its own line end and leaves its last line open, so the order of appending matters.
 * The stage is reported before the work it names, so that after an exception the caller still
 * holds the stage that was reached.
 */
#include "exchange/in4/In4Writer.h"

#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "engine/support/Cp1251.h"

#include <QStringList>

namespace {

const QString Eol = QStringLiteral("\r\n");
const QString Dash = QStringLiteral("-");

struct StageName {
    TIn4Stage Stage;
    const char* Text;
};
const StageName StageNames[] = {
    {TIn4Stage::QuarterBlock, "Экспорт квартала"},
    {TIn4Stage::QuarterItems, "Заполнение квартала...семантика"},
    {TIn4Stage::QuarterPoints, "Заполнение квартала ...запись координат"},
    {TIn4Stage::PlotBlock, "Экспорт участка"},
    {TIn4Stage::PlotItems, "Заполнение участка ...семантика"},
    {TIn4Stage::PlotPoints, "Заполнение участка ...запись координат"},
    {TIn4Stage::LandUseBlock, "Экспорт угодий"},
    {TIn4Stage::LandUseItems, "Заполнение угодья ...семантика"},
    {TIn4Stage::LandUsePoints, "Заполнение угодья ...запись координат"},
};

// The plot items that are always dashes, in the order they are written.
const char* const FixedPlotItems[] = {
    "PF=\"-\",",         "VP=\"-\",",       "AU=\"-,-,-,-,-,-,-,-,-\",",
    "KZ=\"-\",",         "CM=\"-\",",       "KF=\"-\",",
    "KU=\"-\",",         "PV=\"-,-\",",     "PZ=\"-,-,-,-\",",
    "CV=\"-\",",         "TD=\"-,-,-,-\",", "PP=\"-,-,-\",",
    "GA=\"В,-,-,-,-\",", "MP=\"0\",",
};

// A value as a quoted item text: "-" for an empty one; a quote written as the reader takes it
// back (\"), and a line break (which would end the item) as a blank.
QString quoted(const QString& Key, QString Value)
{
    if (Value.isEmpty())
        Value = Dash;
    // Runs before the outer quotes are added, otherwise those would be escaped too: a "b" c
    // becomes a \"b\" c.
    Value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Each character is replaced by itself, so a CR LF pair becomes two blanks.
    for (QChar& c : Value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return Key + QStringLiteral("=\"") + Value + QStringLiteral("\",");
}

QString coordinate(double Value, int Digits)
{
    // Cut first, then formatted: Digits only sets how the already cut number is printed.
    return FloatToStrFixed(Digits, TruncCoord(Value));
}

// The vertices of a ring that the file holds: the closing repeat of the first one left out.
QList<engine::Point> openRing(const engine::Points& Ring)
{
    QList<engine::Point> points(Ring.List().begin(), Ring.List().end());
    // A ring of one vertex is its own first and last point; without this test it would be written
    // empty.
    if (points.size() > 1) {
        const engine::Point& a = points.first();
        const engine::Point& b = points.last();
        // Compared as cut, not as stored, because the file holds cut values: 10.00001 and 10.00004
        // both become 10.0000 and count as the same vertex. At most one closing point is dropped.
        if (TruncCoord(a.X) == TruncCoord(b.X) && TruncCoord(a.Y) == TruncCoord(b.Y))
            points.removeLast();
    }
    return points;
}

// The point lines of the rings joined by line ends, in bytes: the numbers are ASCII, the same
// bytes in the code page, made once for the three blocks that share them.
QByteArray pointLines(const QList<engine::Points>& Rings, int Digits)
{
    QByteArray out;
    // Keeps only the low byte of each character, so it may be given nothing but ASCII text.
    const auto appendAscii = [&](const QString& Text) {
        for (const QChar c : Text)
            out += char(c.unicode());
    };
    for (const engine::Points& ring : Rings) {
        // Numbering restarts with each ring, and nothing else separates rings: an outline of four
        // vertices and a second ring of three give N=1,2,3,4,1,2,3.
        int n = 0;
        for (const engine::Point& p : openRing(ring)) {
            ++n;
            if (!out.isEmpty())
                out += "\r\n";
            const QByteArray number = QByteArray::number(n);
            out += "N=";
            out += number;
            out += ",NP=\"";
            out += number;
            out += "\",X=";
            // The axes are swapped here: the file's X takes the map y. In4PointOfLine swaps them
            // back on reading.
            appendAscii(coordinate(p.Y, Digits));
            out += ",Y=";
            appendAscii(coordinate(p.X, Digits));
            out += ",MX=0.00,MY=0.00,";
        }
    }
    // Drops the comma after the last point's MY=0.00; without any points there is nothing to drop.
    if (!out.isEmpty())
        out.chop(1);
    return out;
}

// One block: its line end, comment and start, the items (the last one without its comma unless
// points follow), then the points.
QByteArray block(const char* Comment, const char* Start, QStringList Items, const QByteArray& Points)
{
    // Without points the last item ends the block, so PB=120.00, is written as PB=120.00 there.
    if (Points.isEmpty() && !Items.isEmpty() && Items.last().endsWith(QLatin1Char(',')))
        Items.last().chop(1);
    QStringList lines{QString::fromUtf8(Comment), QString::fromLatin1(Start)};
    lines << Items;
    // The leading line end closes whatever was written before, be it the header or the previous
    // block.
    QByteArray out = engine::Cp1251Encode(Eol + lines.join(Eol));
    if (!Points.isEmpty()) {
        out += "\r\n";
        out += Points;
    }
    return out;
}

// Stage may be null, when the caller does not follow the progress.
void reach(TIn4Stage* Stage, TIn4Stage Reached)
{
    if (Stage)
        *Stage = Reached;
}

} // namespace

// A value missing from the table gives a null string.
QString In4StageText(TIn4Stage Stage)
{
    for (const StageName& s : StageNames)
        if (s.Stage == Stage)
            return QString::fromUtf8(s.Text);
    return {};
}

int In4PrecisionDigits(const QString& Precision)
{
    // Every zero counts, the one before the decimal separator too: "0.00" gives 3, and an empty
    // string gives 0.
    return int(Precision.count(QLatin1Char('0')));
}

QByteArray In4FileText(const TIn4PlotText& Plot, TIn4Stage* Stage)
{
    // An invalid number leaves this empty; the mid() calls below then return empty strings, which
    // quoted() writes as dashes.
    const QString number =
        IsValidCadastralNumber(Plot.CadNumber) ? QString(Plot.CadNumber).remove(QLatin1Char(':')) : QString();
    const QString area = FloatToStrFixed(4, Plot.AreaHectares);
    const QString perimeter = FloatToStrFixed(2, Plot.PerimeterMetres);

    QByteArray text = engine::Cp1251Encode(QStringLiteral("##") + Plot.Organisation + QStringLiteral("#") +
                                           Plot.Date.toString(QStringLiteral("dd.MM.yyyy")));

    reach(Stage, TIn4Stage::QuarterBlock);
    reach(Stage, TIn4Stage::QuarterItems);
    // 3220880000010020015 splits into DS 3220880000, SD 01 and BC 002.
    QStringList items{quoted(QStringLiteral("DS"), number.mid(0, 10)),
                      quoted(QStringLiteral("SD"), number.mid(10, 2)),
                      quoted(QStringLiteral("BC"), number.mid(12, 3)),
                      QStringLiteral("SZ=\"га.\","),
                      QStringLiteral("CS=\"2,Х\","),
                      QStringLiteral("HS=\"2\","),
                      QStringLiteral("GL=\"-\","),
                      QStringLiteral("ZM=\"-\","),
                      QStringLiteral("AB=") + area + QLatin1Char(','),
                      QStringLiteral("PB=") + perimeter + QLatin1Char(',')};
    reach(Stage, TIn4Stage::QuarterPoints);
    // Coordinates are formatted only here, so an exception from that is reported as QuarterPoints,
    // even though the later blocks use the same bytes.
    const QByteArray points = pointLines(Plot.Rings, Plot.Digits);
    text += block("# Квартал", "BL,", items, points);

    reach(Stage, TIn4Stage::PlotBlock);
    reach(Stage, TIn4Stage::PlotItems);
    // SC starts at the same position as BC and repeats its three digits before the last four:
    // 0020015 for the number above. An empty address gives AD the value -,-,-,-.
    items = QStringList{quoted(QStringLiteral("SC"), number.mid(12, 7)),
                        quoted(QStringLiteral("AD"),
                               (Plot.Address.isEmpty() ? Dash : Plot.Address) + QStringLiteral(",-,-,-")),
                        quoted(QStringLiteral("NM"), Plot.Owner), quoted(QStringLiteral("TX"), Plot.Purpose)};
    for (const char* item : FixedPlotItems)
        items << QString::fromUtf8(item);
    items << QStringLiteral("AS=") + area + QLatin1Char(',')
          << QStringLiteral("PS=") + perimeter + QLatin1Char(',');
    reach(Stage, TIn4Stage::PlotPoints);
    text += block("# Дiлянка", "SR,", items, points);

    reach(Stage, TIn4Stage::LandUseBlock);
    reach(Stage, TIn4Stage::LandUseItems);
    items = QStringList{QStringLiteral("CI=1,"), QStringLiteral("LC=\"000:00\","),
                        QStringLiteral("CN=\"-\","), QStringLiteral("AL=") + area + QLatin1Char(','),
                        QStringLiteral("PL=") + perimeter + QLatin1Char(',')};
    reach(Stage, TIn4Stage::LandUsePoints);
    text += block("# Угiддя", "CL,", items, points);
    // The last block leaves its final line open; this ends it.
    text += "\r\n";
    return text;
}
