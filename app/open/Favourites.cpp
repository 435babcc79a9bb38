/*
 * Converts the list of favourite folders to and from the bytes of a small text file. Parsing and
 * building work on bytes alone, and the read and write functions add the file access around them.
 * A name that plain text could not carry back unchanged is written encoded, and its leading "*"
 * tells the reader to decode it.
 */
#include "app/open/Favourites.h"

#include "core/base/Files.h"
#include "engine/support/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QString FavouritesFileName(const QString& IniFile)
{
    const QFileInfo info(IniFile);
    // Only the last suffix is replaced: "a.b.ini" gives "a.b.fav".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".fav"));
}

QStringList ParseFavourites(const QByteArray& Bytes)
{
    QStringList folders;
    const QString text = engine::Cp1251Decode(Bytes);
    // CRLF comes first among the alternatives so that it matches as one break, not two.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.isEmpty())
            continue;
        // Folders written on Windows come with "\\"; a stored name holds the bytes as they are.
        const QString folder = line.startsWith(QLatin1Char('*'))
                                   ? DecodeFileName(line)
                                   : QString(line).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Checked again because decoding may leave nothing of a line that was not empty.
        if (!folder.isEmpty())
            folders << folder;
    }
    return folders;
}

QByteArray FavouritesBytes(const QStringList& Folders)
{
    QByteArray bytes;
    for (const QString& folder : Folders) {
        if (folder.isEmpty())
            continue;
        // A line break inside a name would split it into two favourites, "\\" would read as "/", and
        // "*" starts a stored name: such names are stored.
        const bool plain = engine::Cp1251CanEncode(folder) && !folder.contains(QLatin1Char('\r')) &&
                           !folder.contains(QLatin1Char('\n')) && !folder.contains(QLatin1Char('\\')) &&
                           !folder.startsWith(QLatin1Char('*'));
        bytes += engine::Cp1251Encode(plain ? folder : EncodeFileName(folder)) + "\r\n";
    }
    return bytes;
}

QStringList ReadFavouritesFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseFavourites(file.readAll());
}

bool WriteFavouritesFile(const QString& FileName, const QStringList& Folders)
{
    const QByteArray bytes = FavouritesBytes(Folders);
    QSaveFile file(FileName);
    // The steps stop at the first failure; without commit() the QSaveFile discards its data and
    // the old file stays.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
