/*
 * Finds or creates the raster table for an image or a registration file. Both entry points check
 * that the file exists, return a table already beside it, and otherwise read the registration and
 * hand its points to WriteRasterTable. Failures leave as engine::MapEngineError, so a returned
 * path is either a table or, for an image without registration, the image itself.
 */
#include "core/raster/RegisteredRaster.h"

#include "core/base/Files.h"
#include "core/raster/ImageSize.h"
#include "core/raster/KatFile.h"
#include "core/tables/TableFiles.h"
#include "core/raster/WorldFile.h"
#include "engine/MapEngineError.h"

#include <QFileInfo>

namespace {

const QStringList WorldFileExtensions = {QStringLiteral(".tfw"), QStringLiteral(".tifw"),
                                         QStringLiteral(".tfwx"), QStringLiteral(".sdw")};

bool exists(const QString& Path)
{
    return QFileInfo(Path).isFile();
}

[[noreturn]] void failRegistration(const char* Kind)
{
    throw engine::MapEngineError(QStringLiteral("Ошибка обработки файла привязки \"") + QLatin1String(Kind) +
                                 QLatin1Char('"'));
}

void requireFile(const QString& FileName)
{
    if (!exists(FileName))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + FileName + QLatin1Char('"'));
}

} // namespace

QString PrepareWorldFileRaster(const QString& FileName)
{
    requireFile(FileName);
    // The list holds lower-case extensions with their dot, so "A.TFW" is compared as ".tfw".
    // Whatever is not in the list, a name without an extension included, is treated as an image.
    const QString ext = QFileInfo(FileName).suffix().toLower().prepend(QLatin1Char('.'));
    QString image, world;
    if (!WorldFileExtensions.contains(ext)) {
        image = FileName;
        // There is no break here: a later candidate overwrites an earlier one, whereas the image
        // search below stops at its first hit.
        for (const QString& e : WorldFileExtensions)
            if (const QString candidate = FindTableFile(image, e); exists(candidate))
                world = candidate;
    } else {
        world = FileName;
        for (const char* e : {".tif", ".tiff", ".sid"})
            if (const QString candidate = FindTableFile(world, QLatin1String(e)); exists(candidate)) {
                image = candidate;
                break;
            }
        if (image.isEmpty())
            throw engine::MapEngineError(QStringLiteral("Не найдено изображение. Ожидалось ") +
                                         QFileInfo(FileName).completeBaseName().toLower() +
                                         QStringLiteral(".tif(.sid)"));
    }
    // Tested before the world file, so an existing table is used even when the image has no world
    // file.
    const QString table = FindTableFile(image, QStringLiteral(".tab"));
    if (exists(table))
        return table;
    if (world.isEmpty())
        return image;
    TWorldFile values;
    int width = 0, height = 0;
    TRasterTablePoints points;
    // Each step feeds the next and || stops at the first failure, so writing starts only after the
    // world file, the image size and the points have all been obtained.
    if (!ReadWorldFile(world, values) || !GetImageSize(image, width, height) ||
        !WorldFileControlPoints(values, width, height, points) ||
        !WriteRasterTable(table, QFileInfo(image).fileName(), points))
        failRegistration("tfw");
    return table;
}

QString PrepareKatRaster(const QString& FileName)
{
    requireFile(FileName);
    const QString table = FindTableFile(FileName, QStringLiteral(".tab"));
    if (exists(table))
        return table;
    TKatFile kat;
    if (!ReadKatFile(FileName, kat) || !WriteRasterTable(table, kat.ImageName, kat.Points))
        failRegistration("kat");
    return table;
}
