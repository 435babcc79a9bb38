/*
 * Moves the map coordinates in a raster table while keeping the rest of its text.
 * ShiftRasterTableFile reads and decodes the file, ShiftRasterControlText cuts it into lines and
 * ShiftControlPointLine edits one line at a time. The changed flag travels back up and decides
 * whether the file is written at all.
 */
#include "core/raster/RasterControlShift.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

const QString NumberMask = QStringLiteral("0.0#######");

// A plain decimal as the table writes it: optional sign, digits, optional point and digits.
bool parsePlainNumber(const QString& Text, double& Value)
{
    if (Text.isEmpty())
        return false;
    qsizetype i = 0;
    if (Text[0] == QLatin1Char('-') || Text[0] == QLatin1Char('+'))
        ++i;
    bool digits = false, point = false;
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    bool ok = false;
    Value = Text.toDouble(&ok);
    return ok && std::isfinite(Value);
}

bool isWhite(QChar C)
{
    return C.isSpace();
}

} // namespace

// With Dx 1 and Dy -0.25 the line "(100.5,200.25) (10,20) Label" becomes "(101.5,200.0) (10,20)
// Label". Line is written only at the last step, after every test has passed.
bool ShiftControlPointLine(QString& Line, double Dx, double Dy)
{
    qsizetype lead = 0;
    while (lead < Line.size() && isWhite(Line[lead]))
        ++lead;
    if (lead >= Line.size() || Line[lead] != QLatin1Char('('))
        return false;
    const qsizetype label = Line.indexOf(QStringLiteral("label"), lead, Qt::CaseInsensitive);
    if (label < 0)
        return false;
    // The map pair: from the opening bracket up to the first blank before "Label".
    qsizetype end = lead;
    // A blank inside the map pair ends it early: "(1.0, 2.0)" yields "(1.0,", whose Y text is
    // empty, and the line is left alone.
    while (end < label && !isWhite(Line[end]))
        ++end;
    const QString pair = Line.mid(lead, end - lead);
    QString inner = pair;
    // Two pairs without a blank between them, "(1,2)(3,4)", become "1,23,4"; the Y text "23,4"
    // then fails the number test.
    inner.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const qsizetype comma = inner.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString xText = inner.left(comma).trimmed();
    const QString yText = inner.mid(comma + 1).trimmed();
    double x = 0, y = 0;
    if (!parsePlainNumber(xText, x) || !parsePlainNumber(yText, y))
        return false;
    const double newX = x + Dx, newY = y + Dy;
    if (!std::isfinite(newX) || !std::isfinite(newY))
        return false;
    const QString newXText = FormatFloatMask(NumberMask, newX);
    const QString newYText = FormatFloatMask(NumberMask, newY);
    // The texts are compared, not the numbers, so a move too small to show in the written digits
    // counts as no change.
    if (newXText == xText && newYText == yText)
        return false;
    Line.replace(lead, end - lead,
                 QLatin1Char('(') + newXText + QLatin1Char(',') + newYText + QLatin1Char(')'));
    return true;
}

QString ShiftRasterControlText(const QString& Text, double Dx, double Dy, bool& Changed)
{
    Changed = false;
    QString result;
    result.reserve(Text.size() + 64);
    qsizetype start = 0;
    while (start < Text.size()) {
        qsizetype stop = start;
        while (stop < Text.size() && Text[stop] != QLatin1Char('\r') && Text[stop] != QLatin1Char('\n'))
            ++stop;
        QString line = Text.mid(start, stop - start);
        if (ShiftControlPointLine(line, Dx, Dy))
            Changed = true;
        result += line;
        // The line end as it was: CR LF, CR or LF.
        qsizetype next = stop;
        // Both tests run in turn, so CR LF is taken as one end. An empty line still advances by
        // its line end, and a last line without one finishes the loop.
        if (next < Text.size() && Text[next] == QLatin1Char('\r'))
            ++next;
        if (next < Text.size() && Text[next] == QLatin1Char('\n'))
            ++next;
        result += Text.mid(stop, next - stop);
        start = next;
    }
    return result;
}

bool ShiftRasterTableFile(const QString& TabFile, double Dx, double Dy, bool& Changed)
{
    Changed = false;
    LastMessage.clear();
    QFile in(TabFile);
    if (!in.open(QIODevice::ReadOnly)) {
        LastMessage = QStringLiteral("Ошибка чтения файла: \"") + TabFile + QStringLiteral("\".");
        return false;
    }
    const QByteArray bytes = in.readAll();
    // readAll returns what it got before an error; going on would write a shortened table over the
    // whole one.
    if (in.error() != QFileDevice::NoError) {
        LastMessage = QStringLiteral("Ошибка чтения файла: \"") + TabFile + QStringLiteral("\".");
        return false;
    }
    // Closed before the new file is renamed over this one, which an open handle can prevent on
    // Windows.
    in.close();
    // A local flag, because the caller's Changed may become true only once the new file is in
    // place.
    bool changed = false;
    const QString shifted = ShiftRasterControlText(engine::Cp1251Decode(bytes), Dx, Dy, changed);
    if (!changed)
        return true;
    // A file marked read-only stays so, also for a user whom the system would let write it.
    const QFileDevice::Permissions perms = QFile::permissions(TabFile);
    // Refused only when none of the three write bits is set.
    if (!(perms & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        LastMessage = QStringLiteral("Файл \"") + TabFile + QStringLiteral("\" доступен только для чтения.");
        return false;
    }
    QSaveFile out(TabFile);
    const QByteArray encoded = engine::Cp1251Encode(shifted);
    // The tests stop at the first failure. Without a successful commit QSaveFile drops its
    // temporary file and the table keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(encoded) != encoded.size() || !out.commit()) {
        LastMessage = QStringLiteral("Ошибка записи файла: \"") + TabFile + QStringLiteral("\".");
        return false;
    }
    Changed = true;
    return true;
}
