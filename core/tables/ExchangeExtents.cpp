/*
 * Reads coordinates out of an exchange file and picks a round window that holds them.
 * BoundsOfExchangeFile chooses a scanner by extension; the scanner feeds numbers into an Extent,
 * and window() tries ever larger windows until one holds it. RoundedExtentRect enters at window()
 * with a known extent and a coarser grid. The two PlanCoordSys functions only put the resulting
 * rectangle into text. Axis 1 is the window's X and axis 2 its Y, whatever the file calls them.
 */
#include "core/tables/ExchangeExtents.h"

#include "core/base/Files.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr double kFixed = 10000000.0;
// Beyond the fixed window the plan bounds grow to this; no exchange file of ours holds more.
constexpr double kWidest = 1000000000.0;

// Starts inverted: an axis that got no number keeps Min above Max, which holds() takes as "nothing
// to hold".
struct Extent {
    double Min1 = kFixed, Max1 = -kFixed, Min2 = kFixed, Max2 = -kFixed;
    void add1(double v)
    {
        Min1 = std::min(Min1, v);
        Max1 = std::max(Max1, v);
    }
    void add2(double v)
    {
        Min2 = std::min(Min2, v);
        Max2 = std::max(Max2, v);
    }
};

// A number with "." as the decimal separator; anything else is skipped.
bool parseNumber(const QString& s, double& v)
{
    bool ok = false;
    v = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

void feed1(Extent& e, const QString& s)
{
    double v;
    if (parseNumber(s, v))
        e.add1(v);
}

void feed2(Extent& e, const QString& s)
{
    double v;
    if (parseNumber(s, v))
        e.add2(v);
}

// The text after Key up to the next "," or the end of the line (a point line may end right after
// its last value).
bool valueAfter(const QString& line, const QString& key, QString& value)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype start = at + key.size();
    const qsizetype comma = line.indexOf(u',', start);
    // Without a comma the length is -1, which makes mid() take the rest of the line.
    value = line.mid(start, comma < 0 ? -1 : comma - start);
    return true;
}

QStringList fileLines(const QByteArray& bytes)
{
    // "\r\n" stands first so that a Windows line end counts as one break and not as two with an
    // empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return engine::Cp1251Decode(bytes).split(lineBreak);
}

void scanIn4(const QByteArray& bytes, Extent& e)
{
    for (const QString& raw : fileLines(bytes)) {
        const QString line = raw.trimmed().toUpper();
        if (!line.startsWith(QStringLiteral("N=")))
            continue;
        QString v;
        // The file's Y goes to axis 1 and its X to axis 2: survey coordinates have X pointing
        // north, while the window's X runs east. scanXml and scanTxt swap in the same way.
        if (valueAfter(line, QStringLiteral("Y="), v))
            feed1(e, v);
        if (valueAfter(line, QStringLiteral("X="), v))
            feed2(e, v);
    }
}

void scanXml(const QByteArray& bytes, Extent& e)
{
    for (const QString& raw : fileLines(bytes)) {
        const QString line = raw.trimmed().toUpper();
        // "<Y>12.5</Y>" loses its first three characters and its last four, leaving "12.5". The
        // min keeps chopped() within the text on a line too short for a closing tag: "<Y>1" gives
        // "", which parseNumber refuses.
        if (line.startsWith(QStringLiteral("<Y>")))
            feed1(e, line.mid(3).chopped(std::min<qsizetype>(4, line.size() - 3)));
        else if (line.startsWith(QStringLiteral("<X>")))
            feed2(e, line.mid(3).chopped(std::min<qsizetype>(4, line.size() - 3)));
    }
}

void scanJson(const QByteArray& bytes, Extent& e)
{
    QString s = engine::Cp1251Decode(bytes);
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    for (qsizetype i = s.indexOf(u'['); i >= 0 && i + 1 < s.size(); i = s.indexOf(u'[', i + 1)) {
        // Only a bracket directly followed by a digit opens a pair; in "[[1,2],[3,4]]" the outer
        // one is passed over. This test needs the blanks removed beforehand.
        if (!s[i + 1].isDigit())
            continue;
        const qsizetype close = s.indexOf(u']', i + 1);
        if (close < 0)
            break;
        const QString pair = s.mid(i + 1, close - i - 1);
        const qsizetype c1 = pair.indexOf(u',');
        if (c1 < 0) {
            feed1(e, pair);
            feed2(e, pair);
            continue;
        }
        feed1(e, pair.left(c1));
        // A third number is left out: in "10,20,30" the commas are at 2 and 5, so axis 2 gets the
        // two characters from 3, "20".
        const qsizetype c2 = pair.indexOf(u',', c1 + 1);
        feed2(e, c2 < 0 ? pair.mid(c1 + 1) : pair.mid(c1 + 1, c2 - c1 - 1));
    }
}

void scanCsv(const QByteArray& bytes, Extent& e)
{
    for (const QString& line : fileLines(bytes)) {
        // The first column is not read as a coordinate. A heading line does no harm, as
        // parseNumber skips what is not a number.
        const QStringList f = line.split(u',');
        if (f.size() > 1)
            feed1(e, f[1]);
        if (f.size() > 2)
            feed2(e, f[2]);
    }
}

void scanTxt(const QByteArray& bytes, Extent& e)
{
    static const QRegularExpression blanks(QStringLiteral(" +"));
    for (QString line : fileLines(bytes)) {
        // Tabs become blanks before runs of blanks are joined, so mixed separators still give one
        // column break. "1 6000000,5 2500000" feeds 6000000.5 to axis 2 and 2500000 to axis 1.
        line.replace(u'\t', u' ');
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
        line.replace(u',', u'.');
        const QStringList f = line.split(u' ');
        if (f.size() > 2)
            feed1(e, f[2]);
        if (f.size() > 1)
            feed2(e, f[1]);
    }
}

struct Grid {
    double T1, T2, C1, C2;
};

// The cell of size c that holds m, with the quotient truncated toward zero.
double cellIndex(double m, double c)
{
    // -30,000 with cells of 50,000 gives 0, not -1, so for a negative middle the cell may lie
    // beside it. window() therefore tests each candidate with fits() before taking it.
    return std::trunc(std::trunc(m) / c);
}

bool holds(double lo, double hi, double min, double max)
{
    return min > max || (lo <= min && max <= hi);
}

// Min..Max widened to whole thousands of kilometres, never empty: all values on one whole
// thousand still give a window a thousand kilometres wide (or wider, where that is lost in the
// size of the numbers), and the ends stay finite.
void wholeMillions(double Min, double Max, double& Low, double& High)
{
    constexpr double c = 1e6;
    constexpr double largest = std::numeric_limits<double>::max();
    // The clamps keep the ends finite when rounding outward would pass the largest double.
    Low = std::max(std::floor(Min / c) * c, -largest);
    High = std::min(std::ceil(Max / c) * c, largest);
    if (High > Low)
        return;
    // If both ends are 2,000,000, High becomes 3,000,000. For huge values a million would vanish
    // in rounding, so the step grows to a millionth of the value.
    const double step = std::max(c, std::abs(Low) * 1e-6);
    // Near the largest double there is no room above, so the window is widened downward instead.
    if (Low <= largest - step)
        High = Low + step;
    else
        Low = High - step;
}

// The round window for an extent; the window always holds the extent: where the grid's window
// would cut it, the next larger window is taken.
engine::Rectangle window(const Extent& e, const Grid& g)
{
    // Scanned files cannot bring in infinities or NaN, since parseNumber refuses them, but callers
    // of RoundedExtentRect can.
    if (!(std::isfinite(e.Min1) && std::isfinite(e.Max1) && std::isfinite(e.Min2) && std::isfinite(e.Max2)))
        return {-kFixed, -kFixed, kFixed, kFixed};
    // An empty axis has a span of -20,000,000 and a middle of 0, so the other axis decides the
    // size.
    const double s = std::max(e.Max1 - e.Min1, e.Max2 - e.Min2);
    const double m1 = (e.Min1 + e.Max1) / 2, m2 = (e.Min2 + e.Max2) / 2;
    auto fits = [&](const engine::Rectangle& r) {
        return holds(r.XMin, r.XMax, e.Min1, e.Max1) && holds(r.YMin, r.YMax, e.Min2, e.Max2);
    };
    // Two cells around the middle. With cells of 50,000, an axis from 1,310,000 to 1,340,000 has
    // its middle at 1,325,000, index 26, and gets 1,250,000 to 1,350,000.
    if (s < g.T1) {
        const double k1 = cellIndex(m1, g.C1), k2 = cellIndex(m2, g.C1);
        const engine::Rectangle small((k1 - 1) * g.C1, (k2 - 1) * g.C1, (k1 + 1) * g.C1, (k2 + 1) * g.C1);
        if (fits(small))
            return small;
    }
    // One large cell. With cells of 500,000, 1,100,000 to 1,400,000 gets 1,000,000 to 1,500,000,
    // but 1,400,000 to 1,600,000 crosses a cell border and goes on to the fixed window.
    if (s < g.T2) {
        const double k1 = cellIndex(m1, g.C2), k2 = cellIndex(m2, g.C2);
        const engine::Rectangle middle(k1 * g.C2, k2 * g.C2, (k1 + 1) * g.C2, (k2 + 1) * g.C2);
        if (fits(middle))
            return middle;
    }
    const engine::Rectangle fixed(-kFixed, -kFixed, kFixed, kFixed);
    if (fits(fixed))
        return fixed;
    const engine::Rectangle widest(-kWidest, -kWidest, kWidest, kWidest);
    if (fits(widest))
        return widest;
    // Further out still: the extent itself, widened to whole thousands of kilometres.
    double x0, x1, y0, y1;
    wholeMillions(e.Min1, e.Max1, x0, x1);
    wholeMillions(e.Min2, e.Max2, y0, y1);
    return {x0, y0, x1, y1};
}

QString shortest(double v)
{
    // Negative zero compares equal to 0 and would otherwise be written "-0"; rounding -500,000 up
    // to a whole million yields one.
    if (v == 0.0)
        return QStringLiteral("0");
    char buf[512];
    // The fixed form is asked for because the shortest form of 10000000 would be "1e+07".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString planText(const engine::Rectangle& r)
{
    return QStringLiteral("0,7,%1,%2,%3,%4")
        .arg(shortest(r.XMin), shortest(r.YMin), shortest(r.XMax), shortest(r.YMax));
}

} // namespace

void BoundsOfExchangeFile(const QString& FileName, engine::Rectangle& Rect)
{
    Extent e;
    QFile f(DecodeFileName(FileName));
    if (!f.open(QIODevice::ReadOnly)) {
        // A full fixed extent makes window() return the fixed window. A read that breaks off below
        // does the same, so a partly read file never sets a window from half its points.
        e.Min1 = e.Min2 = -kFixed;
        e.Max1 = e.Max2 = kFixed;
    } else {
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            e.Min1 = e.Min2 = -kFixed;
            e.Max1 = e.Max2 = kFixed;
        } else {
            // An extension without a branch, or a file without usable numbers, leaves the extent
            // empty; window() then gives -50,000 to 50,000 on both axes.
            const QString ext = FileExtLower(FileName);
            if (ext == u".in4")
                scanIn4(bytes, e);
            else if (ext == u".xml")
                scanXml(bytes, e);
            else if (ext == u".json")
                scanJson(bytes, e);
            else if (ext == u".csv")
                scanCsv(bytes, e);
            else if (ext == u".txt")
                scanTxt(bytes, e);
        }
    }
    // The order is T1, T2, C1, C2: spans under 100,000 try cells of 50,000, spans under 1,000,000
    // cells of 500,000.
    Rect = window(e, {100000, 1000000, 50000, 500000});
}

void PlanCoordSysOfExchangeFile(const QString& FileName, QString& Text)
{
    engine::Rectangle r;
    BoundsOfExchangeFile(FileName, r);
    Text = planText(r);
}

void RoundedExtentRect(engine::Rectangle& Rect, double MinX, double MaxX, double MinY, double MaxY)
{
    Extent e;
    e.Min1 = MinX;
    e.Max1 = MaxX;
    e.Min2 = MinY;
    e.Max2 = MaxY;
    // An axis from 4,300,000 to 4,450,000 first tries 4,200,000 to 4,400,000, which would cut it,
    // and so gets 4,000,000 to 5,000,000.
    Rect = window(e, {200000, 1000000, 100000, 1000000});
}

void PlanCoordSysOfExtent(QString& Text, double MinX, double MaxX, double MinY, double MaxY)
{
    engine::Rectangle r;
    RoundedExtentRect(r, MinX, MaxX, MinY, MaxY);
    Text = planText(r);
}
