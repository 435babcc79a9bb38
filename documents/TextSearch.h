// The match rule of the text searches over attribute values (the table window's "Поиск" and
// "Поиск и замена") and the two edits of "Поиск и замена".
//
// Decisions:
// - "*" matches any non-empty value; "Слово целиком" the whole value; otherwise the text anywhere
//   in the value; an empty text only an empty value. Without "Учитывать регистр" both sides are
//   compared in lower case.
// - Replacing changes every occurrence of the text regardless of case (the search alone honours
//   the case); an empty text replaces nothing.
#pragma once

#include <QString>

class TTextSearch {
public:
    TTextSearch(const QString& Text, bool WholeWord, bool CaseSensitive);
    bool Matches(const QString& Value) const;

private:
    QString Needle_;
    bool WholeWord_;
    bool CaseSensitive_;
};

// Value with every occurrence of Text, in any case, replaced by Replacement.
QString ReplaceIgnoringCase(const QString& Value, const QString& Text, const QString& Replacement);
// Value without Length characters from position Start (1-based); unchanged when Start lies outside
// Value or Length is not positive.
QString DeleteCharacters(const QString& Value, int Start, int Length);
