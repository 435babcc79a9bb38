/*
 * Draws a picture from a working copy whose name, FWorkFile, is the root of all its side files:
 * the SVG cache and, for a metafile, a PNG conversion. LoadPicture and ReadProperties fill the
 * working copy; a screen pass of Render decodes it, draws it and renews the cache, which the other
 * passes replay. The side files are found by name only, so code that changes FWorkFile has to
 * remove those of the old name first. The stored file FFileName may be the working file itself,
 * which is why deletions compare the two names.
 */
#include "templates/objects/TTemplPicture.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/templates/TemplateUnits.h"
#include "engine/view/EngineDialog.h"
#include "platform/office/OfficeRendering.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateRects.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/ObjectDialog.h"
#include "templates/objects/ObjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

namespace {

// Goes by the extension alone, so a working copy has to keep the extension of its source.
bool isMetafile(const QString& Path)
{
    const QString ext = QFileInfo(Path).suffix().toLower();
    return ext == QStringLiteral("wmf") || ext == QStringLiteral("emf");
}

// "Картинки|*.bmp;*.jpg;...|Все файлы|*.*" as Qt's file dialog filters.
QStringList pictureFilters()
{
    QStringList masks;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        masks << QStringLiteral("*.") + QString::fromLatin1(format);
    masks << QStringLiteral("*.wmf") << QStringLiteral("*.emf");
    // The image readers may already have listed a mask that is added by hand above.
    masks.removeDuplicates();
    return {QStringLiteral("Картинки (%1)").arg(masks.join(QLatin1Char(' '))),
            QStringLiteral("Все файлы (*)")};
}

} // namespace

TTemplPicture::TTemplPicture(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Картинка");
    FClassKey = QStringLiteral("TPicture");
    FLeft = FTop = FWidth = FHeight = 50;
    // The extension is provisional; loading or reading a picture replaces it with that of the file
    // and keeps the random part.
    FWorkFile = NewWorkingName(QStringLiteral(".bmp"));
    FBackupFile = BackupNameOf(FWorkFile);
}

TTemplPicture::~TTemplPicture()
{
    DeleteObjectFile(CacheNameOf(FWorkFile));
    DeleteObjectFile(convertedName());
    // After a first save under no other name FFileName equals FWorkFile, and deleting it would
    // take the picture away from the saved template.
    if (FWorkFile != FFileName)
        DeleteObjectFile(FWorkFile);
}

QString TTemplPicture::CacheNameOf(const QString& WorkingName)
{
    // The second argument only lends its extension: "12.bmp" becomes "_12.svg".
    return QLatin1Char('_') + WithExtensionOf(WorkingName, QStringLiteral("x.svg"));
}

QString TTemplPicture::convertedName() const
{
    // The full name is kept, extension included, so "12.emf" gives "_12.emf.png".
    return QLatin1Char('_') + FWorkFile + QStringLiteral(".png");
}

QImage TTemplPicture::DecodePicture(const QString& Path, const QString& Converted, QString& Error)
{
    if (!QFileInfo(Path).isFile()) {
        Error = QStringLiteral("Файл не найден");
        return QImage();
    }
    if (isMetafile(Path)) {
        const QString target =
            Converted.isEmpty()
                ? ObjsPath(QStringLiteral("Temp/_") + RandomDigits(10) + QStringLiteral(".png"))
                : Converted;
        const QFileInfo made(target);
        // An existing conversion is used again unless it is older than the metafile, which spares
        // the office filter at every screen pass. Equal times count as up to date.
        if (!made.isFile() || made.lastModified() < QFileInfo(Path).lastModified()) {
            QDir().mkpath(made.absolutePath());
            if (!platform::office::ConvertGraphicFile(Path, target, QStringLiteral("image/png"), Error))
                return QImage();
        }
        QImage image(target);
        // The pixels are already in memory, so the temporary file can go even though the image is
        // returned.
        if (Converted.isEmpty())
            QFile::remove(target);
        if (image.isNull())
            Error = QStringLiteral("Метафайл не преобразован");
        return image;
    }
    QImageReader reader(Path);
    // The content decides, not the extension, so a PNG file named ".bmp" still decodes.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        Error = reader.errorString();
    return image;
}

QImage TTemplPicture::decodeWorkFile()
{
    const QString work = ObjectFilePath(FWorkFile);
    if (work.isEmpty() || !FileExistsQuiet(work))
        return QImage();
    // The reason is dropped, since the callers simply draw nothing when the image is null.
    QString error;
    return DecodePicture(work, ObjectFilePath(convertedName()), error);
}

bool TTemplPicture::LoadPicture(const QString& FileName)
{
    LastMessage.clear();
    QString file = FileName;
    if (file.isEmpty()) {
        QFileDialog dialog(nullptr, QStringLiteral("Открыть файл"));
        dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(pictureFilters());
        dialog.setDefaultSuffix(QStringLiteral("bmp"));
        if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            LastMessage = QStringLiteral("Прервано пользователем.");
            return false;
        }
        file = dialog.selectedFiles().constFirst();
    }
    QString error;
    // Decoding comes before any field is touched, so a file that cannot be read leaves the object
    // with its former picture and size.
    const QImage image = DecodePicture(file, QString(), error);
    if (image.isNull()) {
        LastMessage = QStringLiteral("Файл поврежден или имеет не поддерживаемый формат.\r(") + error +
                      QLatin1Char(')');
        return false;
    }
    FWidth = PxToMmX(image.width());
    FHeight = PxToMmY(image.height());
    FRight = FLeft + FWidth;
    FBottom = FTop + FHeight;
    // The name can change with the extension: loading "a.png" over "12.bmp" makes the working name
    // "12.png", and the old name is needed below to remove its files.
    const QString oldWork = FWorkFile;
    FWorkFile = WithExtensionOf(FWorkFile, file);
    FBackupFile = WithExtensionOf(FBackupFile, file);
    if (!CopyToObjectFile(file, FWorkFile)) {
        LastMessage = QStringLiteral("Ошибка копирования файла: \"%1\"").arg(file);
        return false;
    }
    // The pictures of the former content go with it.
    DeleteObjectFile(CacheNameOf(oldWork));
    // If the name stays the same, a leftover conversion newer than the fresh working copy would
    // pass the time check in DecodePicture and show the former picture.
    DeleteObjectFile(QLatin1Char('_') + oldWork + QStringLiteral(".png"));
    // An unchanged name now holds the new picture, and FFileName may be the file a saved template
    // refers to.
    if (oldWork != FWorkFile && oldWork != FFileName)
        DeleteObjectFile(oldWork);
    return true;
}

void TTemplPicture::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (ReadPlacement(key, value))
            continue;
        if (key == QStringLiteral("Proportion")) {
            FProportion = YesNoToBool(value, false);
        } else if (key == QStringLiteral("File")) {
            FFileName = value;
            FWorkFile = WithExtensionOf(FWorkFile, value);
            FBackupFile = WithExtensionOf(FBackupFile, value);
            CopyObjectFile(value, FWorkFile);
        } else if (key == QStringLiteral("FileBackup")) {
            // Both keys copy into the same working file, so the later successful copy decides what
            // is shown.
            FBackupFile = value;
            CopyObjectFile(value, FWorkFile);
        }
        // "Stretch" is read and has nothing to set.
    }
}

bool TTemplPicture::WriteProperties(TTemplLineWriter& F, bool Backup)
{
    WritePlacement(F, true);
    F.WriteValue(QStringLiteral("Proportion"), BoolToYesNo(FProportion));
    // The first real save adopts the working name as the stored one. A snapshot does not, so
    // taking one never ties the object to a file name.
    if (!Backup && FFileName.isEmpty())
        FFileName = FWorkFile;
    WriteObjectFileLines(F, FFileName, FWorkFile, FBackupFile, Backup);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplPicture::EditProperties()
{
    const QString ext = QFileInfo(FWorkFile).suffix().toUpper();
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    d.AddSize(FWidth, FHeight);
    d.AddYesNo(QStringLiteral("B4"), QStringLiteral("\t\tСохранять пропорции"), FProportion, 50);
    d.AddLabel(QStringLiteral("B5"),
               QStringLiteral("Оригинальный размер: %1 на %2;  Формат: %3")
                   .arg(FOriginalWidth)
                   .arg(FOriginalHeight)
                   .arg(ext.isEmpty() ? QStringLiteral("[Unknown]") : ext),
               300);
    if (!d.Show())
        return false;
    d.TakePlacement(*this, true);
    FProportion = YesNoToBool(d.Text(QStringLiteral("B4")), false);
    return true;
}

TTemplObjectPtr TTemplPicture::Clone() const
{
    auto copy = std::make_unique<TTemplPicture>(FTemplate);
    CopyBaseTo(*copy);
    // Each object deletes its working file when destroyed, so the copy needs a file of its own.
    // FFileName is left empty and the copy picks its own stored name at its first save.
    copy->FWorkFile = NewWorkingName(DotExtension(FWorkFile));
    copy->FBackupFile = BackupNameOf(copy->FWorkFile);
    CopyObjectFile(FWorkFile, copy->FWorkFile);
    copy->FProportion = FProportion;
    copy->FOriginalWidth = FOriginalWidth;
    copy->FOriginalHeight = FOriginalHeight;
    return copy;
}

void TTemplPicture::drawFitted(QPainter& Canvas, const QImage& Image, int Left, int Top) const
{
    // The rectangle is relative to the object's corner, and Left and Top move it: Render passes
    // the place on the page, writeCache passes 0, 0 because the SVG has its own origin.
    TRect t = MakeTRect(0, 0, FPxWidth, FPxHeight);
    if (FProportion)
        FitRect(Image.width(), Image.height(), FPxWidth, FPxHeight, t);
    Canvas.save();
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    Canvas.drawImage(QRect(Left + t.Left, Top + t.Top, RectWidth(t), RectHeight(t)), Image);
    Canvas.restore();
}

bool TTemplPicture::writeCache(const QImage& Image)
{
    FCacheFile = CacheNameOf(FWorkFile);
    const QString cache = ObjectFilePath(FCacheFile);
    if (cache.isEmpty() || FPxWidth <= 0 || FPxHeight <= 0)
        return false;
    // Written under a side name first, so that an SVG broken off halfway does not appear under the
    // cache name.
    const QString part = cache + QStringLiteral(".part");
    {
        // The block ends the generator's life, and with it its hold on the file, before the rename
        // below.
        QSvgGenerator svg;
        svg.setFileName(part);
        svg.setSize(QSize(FPxWidth, FPxHeight));
        svg.setViewBox(QRect(0, 0, FPxWidth, FPxHeight));
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        drawFitted(painter, Image, 0, 0);
        painter.end();
    }
    // QFile::rename does not overwrite an existing file, so the old cache has to go first.
    QFile::remove(cache);
    if (!QFile::rename(part, cache)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

void TTemplPicture::Render(QPainter& Canvas)
{
    const QString work = ObjectFilePath(FWorkFile);
    if (work.isEmpty() || !FileExistsQuiet(work))
        return;
    if (FToScreen) {
        const QImage image = decodeWorkFile();
        if (image.isNull())
            return;
        FOriginalWidth = PxToMmX(image.width());
        FOriginalHeight = PxToMmY(image.height());
        drawFitted(Canvas, image, FPxLeft, FPxTop);
        // The result is not checked because the picture is already on the canvas.
        writeCache(image);
        return;
    }
    const QRect r(FPxLeft, FPxTop, FPxWidth, FPxHeight);
    QString cache = ObjectFilePath(CacheNameOf(FWorkFile));
    if (cache.isEmpty())
        return;
    if (!FileExistsQuiet(cache)) {
        // The cache went (the editor's clean-up deletes such files): drawn anew from the working copy.
        const QImage image = decodeWorkFile();
        if (image.isNull())
            return;
        // In this pass the pixel fields hold the size of the output device, while the cache is
        // kept at the size of the cached picture. They are swapped because writeCache and
        // drawFitted read them: with 200 x 100 cached and 1200 x 600 printed, the cache is built
        // at 200 x 100 and stretched below.
        const QSize cached = MetafileSize();
        const int w = FPxWidth, h = FPxHeight;
        if (cached.isValid() && !cached.isEmpty()) {
            FPxWidth = cached.width();
            FPxHeight = cached.height();
        }
        const bool written = writeCache(image);
        // Restored before the fallback, which has to draw at the size of this pass.
        FPxWidth = w;
        FPxHeight = h;
        if (!written) {
            drawFitted(Canvas, image, FPxLeft, FPxTop);
            return;
        }
    }
    QSvgRenderer svg(cache);
    // The cache covers the object's whole area with the proportions already fitted inside it, so
    // it is stretched to the full rectangle without another fit.
    if (svg.isValid())
        svg.render(&Canvas, r);
}
