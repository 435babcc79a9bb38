// The Windows-1251 code page (ANSI Cyrillic): the program's own text files, the names inside its
// binary formats and the tables are kept in it. Both directions are table lookups, cheap enough
// for one value at a time (table rows, Chr$ and Asc).
//
// Decisions:
// - every byte decodes to one character; 0x98, which the code page leaves undefined, becomes
//   U+0098, so that a file read and written back is unchanged byte for byte;
// - a character the code page lacks encodes as one "?" (as Windows writes it), a character
//   outside the basic plane (a surrogate pair) included; a lone surrogate is one "?" too;
// - U+0000 is the byte 0.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace engine {

// The character of one code-page byte.
QChar Cp1251ToChar(unsigned char byte);
// The code-page byte of a character; -1 when the code page lacks it.
int CharToCp1251(QChar ch);

// Text of `size` code-page bytes (a null pointer or a size of 0 or less gives an empty text).
QString Cp1251Decode(const char* data, qsizetype size);
QString Cp1251Decode(const QByteArray& bytes);
// Code-page bytes of a text, one byte per character.
QByteArray Cp1251Encode(const QString& text);
// True when every character of the text has a byte of its own.
bool Cp1251CanEncode(const QString& text);

} // namespace engine
