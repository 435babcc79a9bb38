/*
 * Turns registration text into an image name and four control points. ReadKatFile decodes the
 * bytes and passes them to ParseKatText, which takes each value through KatLineValue and fills Kat
 * only after everything has been accepted, so a refused text leaves it unchanged.
 */
#include "core/raster/KatFile.h"

#include "core/base/Strings.h"
#include "core/raster/WorldFile.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

bool usableImageName(const QString& Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (QChar c : Name)
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace

QString KatLineValue(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    // A second "=" ends the value: "a=b=c" gives "b".
    const qsizetype next = Line.indexOf(QLatin1Char('='), eq + 1);
    const QString value = next < 0 ? Line.mid(eq + 1) : Line.mid(eq + 1, next - eq - 1);
    return TrimCharSet(value, QStringLiteral("\x07\t\n\r "));
}

bool ParseKatText(const QString& Text, TKatFile& Kat)
{
    // CR LF stands first in the pattern so that it counts as one line end, not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = Text.split(lineEnd);
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 13)
        return false;
    QString name = KatLineValue(lines[0]);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The name is tested after the folder is cut, so "maps\.." and a path ending in a slash are
    // refused.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!usableImageName(name))
        return false;
    // Indexes follow the file's line numbers from 2 to 13, hence lines[i - 1] below.
    double v[14] = {};
    for (int i = 2; i <= 13; ++i) {
        bool ok = false;
        v[i] = RegistrationValue(KatLineValue(lines[i - 1]), &ok);
        if (!ok || !std::isfinite(v[i]))
            return false;
    }
    Kat.ImageName = name;
    // Lines 2-9 hold the pixels of A, B, D, C in this order.
    Kat.Points = {{v[11], v[10], v[2], v[3]},
                  {v[11], v[12], v[4], v[5]},
                  {v[13], v[12], v[8], v[9]},
                  {v[13], v[10], v[6], v[7]}};
    return true;
}

bool ReadKatFile(const QString& FileName, TKatFile& Kat)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ParseKatText(engine::Cp1251Decode(f.read(WorldFileMaxBytes)), Kat);
}
