#include "documents/TextSearch.h"

TTextSearch::TTextSearch(const QString& Text, bool WholeWord, bool CaseSensitive)
    : Needle_(CaseSensitive ? Text : Text.toLower()), WholeWord_(WholeWord), CaseSensitive_(CaseSensitive)
{
}

bool TTextSearch::Matches(const QString& Value) const
{
    const QString haystack = CaseSensitive_ ? Value : Value.toLower();
    if (Needle_ == QStringLiteral("*"))
        return !haystack.isEmpty();
    if (WholeWord_)
        return haystack == Needle_;
    if (!Needle_.isEmpty())
        return haystack.contains(Needle_);
    return haystack.isEmpty();
}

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
