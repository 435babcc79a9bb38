/*
 * Turns the chosen files into the list to read, either passing them through in their given order
 * or searching the first one's folder.
 */
#include "exchange/import/ExchangeImportFiles.h"

#include "core/base/Files.h"

#include <QFileInfo>
#include <algorithm>

QStringList ExchangeFilesToImport(const QStringList& Files, const QString& Mask, bool AllInFolder,
                                  bool Subfolders)
{
    if (!AllInFolder || Files.isEmpty())
        return Files;
    const QString folder = QFileInfo(Files.first()).absolutePath();
    QStringList found =
        Subfolders ? FindFilesRecursive(folder, Mask, QString(), true) : ListFolderFiles(folder, Mask, true);
    // Paths that compare equal without case keep the order in which the search returned them.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return found;
}
