/*
 * Keeps an RTF document in a private working file and draws its first page as a picture. Reading a
 * template fills the working file, the dialog edits a temporary copy of it, and saving or taking a
 * backup passes its name on to the file lines. Render asks PageImage for the picture, which is
 * converted through a PDF and cached until the working file's time or size changes.
 */
#include "templates/objects/TTemplViewer.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/TFormDialog.h"
#include "engine/support/PdfPageImage.h"
#include "platform/office/OfficeRendering.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/ObjectDialog.h"
#include "templates/objects/ObjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

const QString DocumentExtension = QStringLiteral(".rtf");
constexpr int PageDpi = 100;

} // namespace

TTemplViewer::TTemplViewer(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Файл");
    FClassKey = QStringLiteral("TViewer");
    FLeft = FTop = FWidth = FHeight = 50;
    FWorkFile = NewWorkingName(DocumentExtension);
    FBackupFile = BackupNameOf(FWorkFile);
}

// Once a first save has made the working file the stored one, both names are equal and the file
// has to outlive the object.
TTemplViewer::~TTemplViewer()
{
    if (FWorkFile != FFileName)
        DeleteObjectFile(FWorkFile);
}

void TTemplViewer::ReadProperties(TTemplLineReader& F)
{
    // Both file lines fill the same working file, so when a block holds both, the later line
    // decides the content.
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (ReadPlacement(key, value))
            continue;
        if (key == QStringLiteral("File")) {
            FFileName = value;
            CopyObjectFile(value, FWorkFile);
        } else if (key == QStringLiteral("FileBackup")) {
            FBackupFile = value;
            CopyObjectFile(value, FWorkFile);
        }
        // "Scale" is read and has nothing to set.
    }
}

bool TTemplViewer::WriteProperties(TTemplLineWriter& F, bool Backup)
{
    // A fresh name per snapshot keeps earlier backups from being overwritten.
    if (Backup)
        FBackupFile = BackupNameOf(NewWorkingName(DocumentExtension));
    else if (FFileName.isEmpty())
        FFileName = FWorkFile;
    WritePlacement(F, true);
    F.WriteValue(QStringLiteral("Scale"), BoolToYesNo(false));
    WriteObjectFileLines(F, FFileName, FWorkFile, FBackupFile, Backup);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplViewer::EditProperties()
{
    const QString edited = TFormDialog::RichTextFile();
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    d.AddSize(FWidth, FHeight);
    d.AddRichText(QStringLiteral("B4"), QStringLiteral("Файл:\t\tСодержание"));
    // QFile::copy does not overwrite an existing file, so a leftover from an earlier edit would
    // otherwise appear in the dialog.
    QFile::remove(edited);
    const QString work = ObjectFilePath(FWorkFile);
    if (!work.isEmpty() && FileExistsQuiet(work))
        QFile::copy(work, edited);
    const bool confirmed = d.Show();
    if (confirmed) {
        // Copied back before the temporary file is removed below; after a cancel the working file
        // stays untouched.
        CopyToObjectFile(edited, FWorkFile);
        d.TakePlacement(*this, true);
    }
    QFile::remove(edited);
    return confirmed;
}

TTemplObjectPtr TTemplViewer::Clone() const
{
    auto copy = std::make_unique<TTemplViewer>(FTemplate);
    CopyBaseTo(*copy);
    // With a shared working file, destroying one object could delete the document of the other, so
    // the clone gets its own name and a copy of the content.
    copy->FWorkFile = NewWorkingName(DotExtension(FWorkFile));
    copy->FBackupFile = BackupNameOf(copy->FWorkFile);
    CopyObjectFile(FWorkFile, copy->FWorkFile);
    return copy;
}

QImage TTemplViewer::PageImage(QString& Error)
{
    const QString work = ObjectFilePath(FWorkFile);
    const QFileInfo info(work);
    if (work.isEmpty() || !info.isFile()) {
        Error = QStringLiteral("Файл не найден");
        return QImage();
    }
    // Time and size together tell whether the document has changed; the costly conversion runs
    // only when one of them differs.
    if (!FPage.isNull() && FPageStamp == info.lastModified() && FPageSize == info.size())
        return FPage;
    const QString pdf = ObjsPath(QStringLiteral("Temp/_") + RandomDigits(10) + QStringLiteral(".pdf"));
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    QImage page;
    if (platform::office::ExportDocumentAsPdf(work, pdf, Error))
        page = engine::PdfPageImage(pdf, PageDpi, Error);
    QFile::remove(pdf);
    // A failure is not cached: the old stamp stays, and the next call tries again.
    if (page.isNull())
        return page;
    FPage = page;
    FPageStamp = info.lastModified();
    FPageSize = info.size();
    return FPage;
}

void TTemplViewer::Render(QPainter& Canvas)
{
    const QString work = ObjectFilePath(FWorkFile);
    // A missing document draws nothing and stays silent, while a failed conversion below is
    // reported.
    if (work.isEmpty() || !FileExistsQuiet(work))
        return;
    QString error;
    const QImage page = PageImage(error);
    if (page.isNull()) {
        ShowError(QStringLiteral("Загрузка OLE объекта"), error);
        return;
    }
    // Save and restore keep the smoothing hint from reaching objects drawn later on the same
    // canvas.
    Canvas.save();
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    Canvas.drawImage(QRect(FPxLeft, FPxTop, FPxWidth, FPxHeight), page);
    Canvas.restore();
}
