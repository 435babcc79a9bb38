// The favourite folders of the open dialog: a text file beside the settings file, named like it with
// ".fav", one folder per line.
//
// Decisions:
// - written as the program's text files are (Windows-1251, CRLF), replaced whole; a folder whose
//   name the code page cannot hold is written in the stored "*"-hex form of file names;
// - read: CR, LF or CRLF line ends, empty lines skipped, "\" read as "/", stored names decoded;
// - a missing or unreadable file is an empty list; a failed write changes nothing and is not shown.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The favourites file of the settings file IniFile ("veldmark.ini" → "veldmark.fav").
QString FavouritesFileName(const QString& IniFile);
// The folders held in the bytes of a favourites file.
QStringList ParseFavourites(const QByteArray& Bytes);
// The bytes of a favourites file holding Folders.
QByteArray FavouritesBytes(const QStringList& Folders);
QStringList ReadFavouritesFile(const QString& FileName);
bool WriteFavouritesFile(const QString& FileName, const QStringList& Folders);
