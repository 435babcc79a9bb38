/*
 * Stores a query's table name and condition in one section of a settings file and reads them back.
 * The two conversion functions fold the condition's lines into one value and unfold them, since
 * such a value takes up a single line. Reading checks VERSION first, so another kind of file is
 * refused before Query is touched.
 */
#include "documents/QueryFiles.h"

#include "core/base/IniFiles.h"
#include "core/base/Messages.h"

namespace {
const QString Section = QStringLiteral("QUERY");
} // namespace

QString QueryConditionToLine(const QStringList& Lines)
{
    // The lines "A > 1" and "and B < 2" become "A > 1\nand B < 2", with a backslash and the letter
    // n between them.
    return Lines.join(QStringLiteral("\\n"));
}

QStringList QueryConditionFromLine(const QString& Line)
{
    QString text = Line;
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    // An empty value still gives one empty line, not an empty list.
    return text.split(QStringLiteral("\\n"));
}

bool ReadQueryFile(const QString& FileName, TSavedQuery& Query)
{
    if (IniReadString(FileName, Section, QStringLiteral("VERSION"), QString()) != QStringLiteral("1.0")) {
        LastMessage = QStringLiteral("Файл: \"") + FileName + QStringLiteral("\" не содержит запрос.");
        return false;
    }
    Query.TableName = IniReadString(FileName, Section, QStringLiteral("TABLENAME"), QString());
    Query.Lines =
        QueryConditionFromLine(IniReadString(FileName, Section, QStringLiteral("CONDITION"), QString()));
    return true;
}

bool WriteQueryFile(const QString& FileName, const TSavedQuery& Query)
{
    if (!IniWriteString(FileName, Section, QStringLiteral("VERSION"), QStringLiteral("1.0"))) {
        LastMessage = QStringLiteral("Записи в файл: \"") + FileName + QStringLiteral("\".");
        return false;
    }
    if (!IniWriteString(FileName, Section, QStringLiteral("TABLENAME"), Query.TableName) ||
        !IniWriteString(FileName, Section, QStringLiteral("CONDITION"), QueryConditionToLine(Query.Lines))) {
        LastMessage = QStringLiteral("Записи в файл: \"") + FileName + QStringLiteral("\".");
        return false;
    }
    return true;
}
