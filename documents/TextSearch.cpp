#include "documents/TextSearch.h"

QString ReplaceIgnoringCase(const QString& Value, const QString& Text, const QString& Replacement)
{
    // QString::replace with an empty text would insert the replacement between every character.
    if (Text.isEmpty())
        return Value;
    QString result = Value;
    return result.replace(Text, Replacement, Qt::CaseInsensitive);
}

QString DeleteCharacters(const QString& Value, int Start, int Length)
{
    if (Start < 1 || Start > Value.size() || Length <= 0)
        return Value;
    QString result = Value;
    return result.remove(Start - 1, Length);
}
