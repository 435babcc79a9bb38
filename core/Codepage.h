// Windows-1251 (ANSI Cyrillic) text: every file the program writes in its own text formats and every
// 8-bit name inside its binary formats goes through these two conversions.
#pragma once

#include <QByteArray>
#include <QString>

// Bytes in Windows-1251 to text. Every byte maps to one character; the one byte the code page leaves
// undefined (0x98) becomes U+0098, so reading and writing back never changes a file.
QString Cp1251Decode(const QByteArray& Bytes);
QString Cp1251Decode(const char* Data, qsizetype Size);

// Text to Windows-1251 bytes; a character the code page lacks becomes "?" (as Windows writes it).
QByteArray Cp1251Encode(const QString& Text);

// True when every character of Text has a byte of its own in Windows-1251.
bool Cp1251CanEncode(const QString& Text);
