/*
 * Turns text lines of survey points into records and supplies the column layout of the table that
 * holds them. ReadPicketLine does the parsing: it splits a line by file kind, picks fields by
 * position and passes the numeric ones through one finite-number check. ParsePicketLine is a
 * narrower view of the same parser, so both accept exactly the same lines. No state is kept
 * between calls.
 */
#include "core/tables/PicketFiles.h"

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

// The Index-th field (from 0), empty when the line has fewer.
QString field(const QStringList& Fields, int Index)
{
    return Index < Fields.size() ? Fields[Index] : QString();
}

} // namespace

bool ReadPicketLine(const QString& Line, TPicketFileKind Kind, TPicketRecord& Record)
{
    Record = TPicketRecord();
    QStringList fields;
    // Text files have the two coordinates swapped: "P1 500 300" gives X = 300 and Y = 500.
    int xAt = 1, yAt = 2;
    if (Kind == TPicketFileKind::Csv) {
        fields = Line.split(QLatin1Char(','));
    } else {
        // Tabs and runs of blanks separate; a decimal comma is a point.
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        QString normal = Line.trimmed();
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        fields = normal.split(blanks, Qt::SkipEmptyParts);
        xAt = 2;
        yAt = 1;
    }
    // X may already be stored when Y fails, hence the reset: a rejected line leaves no half-filled
    // record.
    if (!number(field(fields, xAt), Record.X) || !number(field(fields, yAt), Record.Y)) {
        Record = TPicketRecord();
        return false;
    }
    // "inf" or "nan" is written to Z before being rejected, so the zero must be set here.
    if (!number(field(fields, 3), Record.Z))
        Record.Z = 0;
    Record.Name = field(fields, 0).trimmed();
    if (Kind == TPicketFileKind::Csv)
        Record.Remark = field(fields, 4).trimmed();
    return true;
}

bool ParsePicketLine(const QString& Line, TPicketFileKind Kind, double& X, double& Y)
{
    TPicketRecord record;
    // On failure the record comes back cleared, so X and Y become 0.
    const bool ok = ReadPicketLine(Line, Kind, record);
    X = record.X;
    Y = record.Y;
    return ok;
}

QString ReadPicketFirstLine(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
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
