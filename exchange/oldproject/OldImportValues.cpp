/*
 * Turns the texts of the old tables into numbers and builds the wording of report entries; a text
 * that does not parse throws StageFailure with the text quoted.
 */
#include "exchange/oldproject/OldImportValues.h"

#include "core/base/Strings.h"

namespace oldproject {

QString Quoted(const QString& S)
{
    return QLatin1Char('"') + S + QLatin1Char('"');
}

QString Reason(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

int IntegerValue(const QString& Text)
{
    const QString t = Text.trimmed();
    if (!IsIntegerText(t))
        throw StageFailure(Quoted(Text) + QStringLiteral(" не является целым числом."));
    bool ok = false;
    const int value = t.toInt(&ok);
    // toInt also refuses values beyond the range of int, such as 3000000000, so an overflow throws
    // instead of passing as 0.
    if (!ok)
        throw StageFailure(Quoted(Text) + QStringLiteral(" не является целым числом."));
    return value;
}

double NumberValue(const QString& Text)
{
    bool ok = false;
    const double value = QString(Text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw StageFailure(Quoted(Text) + QStringLiteral(" не является числом."));
    return value;
}

} // namespace oldproject
