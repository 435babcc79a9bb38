/*
 * Parses picket lines into coordinates, fetches a file's first line as decoded text and builds the
 * table's field list, with the file kind deciding the column order and the extra COD field.
 */
#include "core/PicketFiles.h"

#include "engine/support/Cp1251.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

bool number(QString Text, double& Value)
{
    Text = Text.trimmed();
    Text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    Value = Text.toDouble(&ok);
    return ok && std::isfinite(Value);
}

} // namespace

// In a CSV line the second field is X and the third Y; the blank-separated kind has them swapped,
// so "1 20 30" gives X = 30 and Y = 20.
bool ParsePicketLine(const QString& Line, TPicketFileKind Kind, double& X, double& Y)
{
    X = Y = 0;
    if (Kind == TPicketFileKind::Csv) {
        const QStringList fields = Line.split(QLatin1Char(','));
        return fields.size() >= 3 && number(fields[1], X) && number(fields[2], Y);
    }
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    const QStringList fields = Line.trimmed().split(blanks, Qt::SkipEmptyParts);
    return fields.size() >= 3 && number(fields[2], X) && number(fields[1], Y);
}

QString ReadPicketFirstLine(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The limit keeps a file without line breaks from being read whole.
    QByteArray line = f.readLine(PicketLineMaxBytes);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // A CR alone ends the line too (files from old Macintosh editors).
    if (const qsizetype cr = line.indexOf('\r'); cr >= 0)
        line.truncate(cr);
    return engine::Cp1251Decode(line);
}

engine::Fields PicketTableFields(TPicketFileKind Kind)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("Name"), 50);
    fields.AddFloatField(QStringLiteral("X"));
    fields.AddFloatField(QStringLiteral("Y"));
    fields.AddFloatField(QStringLiteral("Z"));
    if (Kind == TPicketFileKind::Csv)
        fields.AddStringField(QStringLiteral("COD"), 50);
    return fields;
}
