// "tifw to tab": every world file of a folder tree becomes the raster table beside it.
//
// Decisions:
// - existing raster tables are replaced only when the user agrees (asked once for all of them; No
//   converts only the others);
// - the run ends with what happened: the count made, the count failed and the world files that failed.
#include "documents/TableTools.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/open/TFormOpenDir.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/raster/ImageSize.h"
#include "core/raster/RasterTableWriter.h"
#include "core/raster/WorldFile.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "documents/DocumentSettings.h"
#include "documents/TableToolSupport.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Only the last suffix is dropped, so "plan.v2.tfw" gives "plan.v2.tab" in the same folder.
QString rasterTableOf(const QString& WorldFile)
{
    const QFileInfo info(WorldFile);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".tab"));
}

} // namespace

// Works through a chain of steps, each feeding the next: world file, image, pixel size, control
// points, table. A step that fails returns false at once, and since writing comes last, an earlier
// failure leaves an existing table untouched.
bool ConvertWorldFileToTab(const QString& WorldFile)
{
    TWorldFile world;
    if (!ReadWorldFile(WorldFile, world))
        return false;
    QString image;
    // The order sets the preference: with both a .tif and a .sid beside the world file, the .tif
    // is taken. A candidate counts only if it is an existing file.
    for (const char* ext : {".tif", ".tiff", ".sid"})
        if (const QString candidate = FindTableFile(WorldFile, QLatin1String(ext));
            QFileInfo(candidate).isFile()) {
            image = candidate;
            break;
        }
    if (image.isEmpty())
        return false;
    int width = 0, height = 0;
    // A zero width or height is refused even when the size was read, because the control points
    // are worked out from both.
    if (!GetImageSize(image, width, height) || width == 0 || height == 0)
        return false;
    TRasterTablePoints points;
    if (!WorldFileControlPoints(world, width, height, points))
        return false;
    // The image is passed by file name alone, without its folder.
    return WriteRasterTable(rasterTableOf(WorldFile), QFileInfo(image).fileName(), points);
}

// Asks all its questions before the first table is written, so a cancel at any of them changes no
// table.
void WorldFilesToTabExecute(MainWindowContext& Main)
{
    QString folder = TifwToTabSrcDir;
    if (!SelectFolder(folder, QStringLiteral("Выберите каталог c tifw")))
        return;
    // Stored only after the dialog is accepted, so a cancelled choice keeps the previous folder as
    // the next starting point.
    TifwToTabSrcDir = folder;
    const QStringList files =
        FindFilesRecursive(folder, QStringLiteral("*.tifw;*.sdw;*.tfw"), QString(), true);
    if (files.isEmpty()) {
        ShowWarning(QStringLiteral("Нет файлов tifw|sdw|tfw."));
        return;
    }
    if (AskConfirmation(QStringLiteral("Найдено файлов: ") + QString::number(files.size()) +
                            QStringLiteral(". Начать добавление?"),
                        mbOKCancel) != mrOk)
        return;
    // Holds the world files, not their tables, so that the list can be compared directly with the
    // found files below.
    QStringList existing;
    for (const QString& f : files)
        if (QFileInfo(FindTableFile(rasterTableOf(f), QStringLiteral(".tab"))).isFile())
            existing << f;
    bool replace = false;
    if (!existing.isEmpty()) {
        const int answer =
            AskConfirmation(QStringLiteral("Найдено существующих таблиц привязки: ") +
                                QString::number(existing.size()) + QStringLiteral(". Перезаписать их?"),
                            mbYesNoCancel);
        // Only an explicit No continues without replacing; Cancel ends the whole run.
        if (answer != mrYes && answer != mrNo)
            return;
        replace = answer == mrYes;
    }
    QStringList toConvert;
    // With 10 world files of which 3 have tables, Yes converts 10 and No converts 7.
    for (const QString& f : files)
        if (replace || !existing.contains(f))
            toConvert << f;
    // Has to come before the conversion, which rewrites these tables. If the release fails the run
    // stops with nothing converted; after No, no listed table is rewritten and the step is not
    // needed.
    if (replace) {
        QStringList tables;
        for (const QString& f : existing)
            tables << FindTableFile(rasterTableOf(f), QStringLiteral(".tab"));
        if (!ReleaseTablesForRewrite(Main, tables))
            return;
    }
    int made = 0;
    QStringList failed;
    {
        // The inner block destroys the wait cursor before the closing message is shown.
        platform::WaitCursor cursor;
        for (const QString& f : toConvert) {
            // A failed file is noted and the loop goes on, so one bad image does not stop the
            // rest.
            if (ConvertWorldFileToTab(f))
                ++made;
            else
                failed << f;
        }
    }
    // Both counts cover only the converted list; files left out after No appear in neither.
    QString text = QStringLiteral("Завершено.\rСоздано: ") + QString::number(made) +
                   QStringLiteral("\rНе удалось: ") + QString::number(failed.size());
    for (const QString& f : failed)
        text += QStringLiteral("\r") + f;
    ShowInfo(text);
}
