// The match rule of the text searches over attribute values (the table window's "Поиск" and
// "Поиск и замена"). It lives with the tables so that a table can run it on the bytes it keeps.
//
// Decisions:
// - "*" matches any non-empty value; "Слово целиком" the whole value; otherwise the text anywhere
//   in the value; an empty text only an empty value. Without "Учитывать регистр" both sides are
//   compared in lower case.
#pragma once

#include <QString>

namespace engine {

class TextSearch {
public:
    TextSearch(const QString& Text, bool WholeWord, bool CaseSensitive);
    bool Matches(const QString& Value) const;

    // The text looked for, in lower case unless the case counts.
    const QString& Needle() const { return Needle_; }
    bool WholeWord() const { return WholeWord_; }
    bool CaseSensitive() const { return CaseSensitive_; }
    // "*": any value that is not empty.
    bool AnyValue() const { return Needle_ == QStringLiteral("*"); }

private:
    QString Needle_;
    bool WholeWord_;
    bool CaseSensitive_;
};

} // namespace engine

namespace engine {

// The search run on a text value's stored bytes (Windows-1251 or UTF-8) before they are decoded:
// MayMatch is false only where Matches on the decoded text is false as well, so that a table
// decodes only the values it lets through. Exact for "*", the empty text and every Windows-1251
// search; a UTF-8 value with other than ASCII bytes always passes when the case does not count.
class StoredTextFilter {
public:
    StoredTextFilter(const TextSearch& Search, bool Utf8);
    bool MayMatch(const char* Bytes, qsizetype Size) const;

private:
    enum class Mode { Any, Empty, Never, Bytes, Everything };
    bool foldedAt(const unsigned char* Hay, qsizetype At) const;

    Mode mode_ = Mode::Everything;
    QByteArray needle_; // in the value's encoding, lower case unless the case counts
    bool whole_ = false;
    bool fold_ = false; // compares the value's bytes in lower case
    bool utf8_ = false;
    unsigned char lower_[256] = {}; // a byte's lower case (Windows-1251, or ASCII for UTF-8)
};

} // namespace engine
