/*
 * Turns the OPEN TABLE lines of a workspace into table files with their aliases. ReadMapInfoTables
 * takes the lines in order, has MapInfoOpenTableLine build each path, and looks the file up with
 * Check or FindMapInfoTableFile. Only a file that is not found goes to Missing, whose answer
 * replaces it, drops it or ends the reading.
 */
#include "documents/MapInfoTables.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "C:/..." or "C:" alone: a Windows drive, absolute where it was written.
bool hasDriveLetter(const QString& Path)
{
    return Path.size() >= 2 && Path[1] == u':' && Path[0].isLetter() && Path[0].unicode() < 128 &&
           (Path.size() == 2 || Path[2] == u'/');
}

} // namespace

std::optional<MapInfoTableFile> MapInfoOpenTableLine(const QString& Line, const QString& Folder)
{
    const QString line = Line.trimmed();
    if (line.isEmpty() || line.startsWith(QChar('!')))
        return std::nullopt;
    TDinArray words;
    int count = 0;
    TokenizeQuoted(line, words, count);
    if (count < 3 || words[0].compare(QStringLiteral("OPEN"), Qt::CaseInsensitive) != 0 ||
        words[1].compare(QStringLiteral("TABLE"), Qt::CaseInsensitive) != 0 || words[2].isEmpty())
        return std::nullopt;
    QString file = words[2];
    file.replace(QChar('\\'), QChar('/'));
    if (!file.endsWith(QStringLiteral(".tab"), Qt::CaseInsensitive))
        file += QStringLiteral(".tab");
    // A drive path counts as relative on a platform without drives, hence the second test; without
    // it the folder would be put in front. In folder /data/ws, "..\base\plots" becomes
    // /data/base/plots.tab.
    if (QDir::isRelativePath(file) && !hasDriveLetter(file))
        file = QDir::cleanPath(RemoveTrailingBackslash(Folder) + QLatin1Char('/') + file);
    return MapInfoTableFile{file, count >= 5 ? words[4] : QString()};
}

QString FindMapInfoTableFile(const QString& File)
{
    // An exact match saves the search through the folder.
    if (FileExistsQuiet(File))
        return File;
    const QFileInfo info(File);
    const QString found = engine::FindFileNoCase(info.path(), info.fileName());
    return FileExistsQuiet(found) ? found : QString();
}

bool ReadMapInfoTables(const QStringList& Lines, const QString& Folder, QList<MapInfoTableFile>& Tables,
                       const MapInfoMissingTable& Missing, const MapInfoTableCheck& Check)
{
    for (const QString& line : Lines) {
        std::optional<MapInfoTableFile> table = MapInfoOpenTableLine(line, Folder);
        if (!table)
            continue;
        const QString found = Check ? Check(table->File) : FindMapInfoTableFile(table->File);
        if (!found.isEmpty()) {
            table->File = found;
        } else {
            // With no Missing given, a table that is not found is passed over. A file chosen with
            // mrYes is stored without another check and keeps the declared alias.
            QString chosen;
            const int answer = Missing ? Missing(table->File, chosen) : int(mrIgnore);
            if (answer == mrIgnore)
                continue;
            if (answer != mrYes)
                return false;
            table->File = chosen;
        }
        Tables.append(*table);
    }
    return true;
}
