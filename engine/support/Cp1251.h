// The Windows-1251 code page as a table: the tables and files of the program are kept in it.
// Used where a value at a time is converted (table rows, Chr$/Asc), where iconv would be slow.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace engine {

// Unicode of the bytes 0x80..0xFF (0x98, undefined in the code page, maps to U+0098).
extern const char16_t kCp1251High[128];

// The character of one code-page byte.
inline QChar Cp1251ToChar(unsigned char c)
{
    return c < 0x80 ? QChar(char16_t(c)) : QChar(kCp1251High[c - 0x80]);
}

// The code-page byte of a character; -1 when the code page lacks it.
int CharToCp1251(QChar ch);

// Text of `n` code-page bytes (a null pointer or n <= 0 gives an empty text).
QString Cp1251ToString(const char* s, qsizetype n);
inline QString Cp1251ToString(const QByteArray& bytes)
{
    return Cp1251ToString(bytes.constData(), bytes.size());
}
// Code-page bytes of a text; characters the code page lacks become '?'.
QByteArray StringToCp1251(const QString& s);

} // namespace engine
