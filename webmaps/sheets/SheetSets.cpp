/*
 * Keeps sheet sets and sheet folders as numbered keys in ini sections and turns sheet names into
 * table paths. Both lists are read from number 0 up to the first empty entry and written by
 * replacing their whole section, so a shorter list leaves no old keys behind. Stored paths pass
 * through storedPath on reading, not on writing.
 */
#include "webmaps/sheets/SheetSets.h"

#include "core/base/IniFiles.h"

#include <QDir>

namespace {

const QString SetsSection = QStringLiteral("WndPlanshet");
const QString FoldersSection = QStringLiteral("PLANSHET");

// A path as stored on Windows, read here: "\" as "/", no trailing separator.
QString storedPath(QString Path)
{
    // "D:\Sheets\" becomes "D:/Sheets"; the size test keeps a lone "/" from being emptied.
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
        Path.chop(1);
    return Path;
}

} // namespace

QString SheetSetsFile()
{
    return IniFilePath(QStringLiteral("WndPlanshet.ini"));
}

TPrePlanshetInfo ReadSheetSet(const QString& File, int Index)
{
    // Builds numbered keys such as "Description3"; a missing key reads as empty.
    const auto key = [&](const char* Name) {
        return IniReadString(File, SetsSection, QLatin1String(Name) + QString::number(Index), QString());
    };
    TPrePlanshetInfo set;
    set.Description = key("Description");
    set.SetkaFileName = storedPath(key("SetkaFileName"));
    set.PlanshetPath = storedPath(key("PlanshetPath"));
    set.ShowGrid = key("ShowGrid");
    return set;
}

QList<TPrePlanshetInfo> ReadSheetSets(const QString& File)
{
    QList<TPrePlanshetInfo> sets;
    for (int n = 0; n < MaxSheetSetCount; ++n) {
        TPrePlanshetInfo set = ReadSheetSet(File, n);
        // An empty description ends the list, so a set saved without one hides itself and all sets
        // after it.
        if (set.Description.isEmpty())
            break;
        sets << set;
    }
    return sets;
}

bool WriteSheetSets(const QString& File, const QList<TPrePlanshetInfo>& Sets)
{
    QList<QPair<QString, QString>> values;
    for (int n = 0; n < Sets.size(); ++n) {
        const QString i = QString::number(n);
        values << qMakePair(QStringLiteral("Description") + i, Sets[n].Description)
               << qMakePair(QStringLiteral("SetkaFileName") + i, Sets[n].SetkaFileName)
               << qMakePair(QStringLiteral("PlanshetPath") + i, Sets[n].PlanshetPath)
               << qMakePair(QStringLiteral("ShowGrid") + i, Sets[n].ShowGrid);
    }
    return IniReplaceSection(File, SetsSection, values);
}

QStringList ReadSheetFolders(const QString& SettingsFile)
{
    QStringList folders;
    for (int n = 0;; ++n) {
        const QString folder =
            IniReadString(SettingsFile, FoldersSection, QStringLiteral("Item") + QString::number(n), QString());
        // No upper limit applies here, unlike the sets; a gap in the numbering ends the list.
        if (folder.isEmpty())
            break;
        folders << storedPath(folder);
    }
    return folders;
}

bool WriteSheetFolders(const QString& SettingsFile, const QStringList& Folders)
{
    QList<QPair<QString, QString>> values;
    for (int n = 0; n < Folders.size(); ++n)
        values << qMakePair(QStringLiteral("Item") + QString::number(n), Folders[n]);
    return IniReplaceSection(SettingsFile, FoldersSection, values);
}

QString SheetFolderAlias(const QString& Folder)
{
    const QString path = storedPath(Folder);
    const int last = path.lastIndexOf(QLatin1Char('/'));
    // Also keeps the next search from starting at -1, which Qt takes as the end of the string.
    if (last <= 0)
        return Folder;
    const int secondLast = path.lastIndexOf(QLatin1Char('/'), last - 1);
    if (secondLast < 0)
        return Folder;
    // "D:\Maps\Sheets\2000" gives "Sheets/2000", while "D:\Sheets" has only one separator and is
    // returned as passed in.
    return path.mid(secondLast + 1);
}

QString SheetNameOfGridValue(const QString& Value)
{
    QString name = Value.toLower();
    for (const char* ext : {".tiff", ".tif", ".sid"})
        if (name.endsWith(QLatin1String(ext))) {
            name.chop(int(qstrlen(ext)));
            // One extension at most is removed: "A.SID.TIF" gives "a.sid".
            break;
        }
    return name;
}

QString SheetTablePath(const QString& Folder, const QString& Name)
{
    QString name = Name;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || Folder.isEmpty() || name.startsWith(QLatin1Char('/')))
        return {};
    const QString root = QDir::cleanPath(storedPath(Folder));
    // Cleaning resolves ".." before the comparison: "..\S2\x" under "D:/S" becomes "D:/S2/x.tab"
    // and is refused.
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + name + QStringLiteral(".tab"));
    // The closing "/" is what makes "D:/S2" differ from a path inside "D:/S".
    const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(inside))
        return {};
    return path;
}
