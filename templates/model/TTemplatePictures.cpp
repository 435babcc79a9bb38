// Pictures of a template: the current page on the clipboard and every page as a picture file.
#include "templates/model/TTemplate.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/templates/TemplateDrawing.h"
#include "core/templates/TemplateUnits.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <functional>

namespace {

// What the save dialog of the page pictures showed last, for the whole run.
struct PictureDialogState {
    QString Folder;
    QString FileName;
    // Indexes both PictureFilters and PictureExtensions.
    int FilterIndex = 0;
};

// One state serves all templates, so a folder chosen for one is proposed for the next.
PictureDialogState& pictureDialogState()
{
    static PictureDialogState state;
    return state;
}

// The order is shared with PictureExtensions, and SavePageImages picks the encoder by position: 1
// is SVG, 2 is BMP, anything else JPG. A new format has to be added in all three places.
const QStringList PictureFilters{QStringLiteral("JPEG file (*.jpg)"), QStringLiteral("SVG file (*.svg)"),
                                 QStringLiteral("BMP file (*.bmp)")};
const QStringList PictureExtensions{QStringLiteral(".jpg"), QStringLiteral(".svg"), QStringLiteral(".bmp")};

// A white image of W x H with Draw's picture played on it at the image's resolution.
QImage onWhite(int W, int H, const std::function<void(QPainter&)>& Draw)
{
    QImage image(std::max(1, W), std::max(1, H), QImage::Format_RGB888);
    if (image.isNull())
        return image;
    // A new QImage has undefined pixels, and the page need not cover all of them.
    image.fill(Qt::white);
    QPainter p(&image);
    // Divides out the factor by which a played picture would be scaled for this device, so that W
    // and H stay page pixels.
    const QPointF own = PicturePlayScale(&image);
    p.scale(1 / own.x(), 1 / own.y());
    Draw(p);
    return image;
}

QImage onWhite(const QPicture& Picture, int W, int H)
{
    return onWhite(W, H, [&Picture](QPainter& P) { P.drawPicture(0, 0, Picture); });
}

QByteArray encoded(const QImage& Image, const char* Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array stands for failure, which SavePageImages checks before writing.
    if (!Image.save(&buffer, Format))
        return {};
    return bytes;
}

QByteArray svgOf(const QPicture& Picture, int W, int H, const QString& Title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(W, H));
    svg.setViewBox(QRect(0, 0, W, H));
    svg.setTitle(Title);
    QPainter p;
    if (!p.begin(&svg))
        return {};
    const QPointF own = PicturePlayScale(&svg);
    p.scale(1 / own.x(), 1 / own.y());
    p.drawPicture(0, 0, Picture);
    // The generator writes its document when painting ends, so bytes is complete only after this
    // call.
    p.end();
    return bytes;
}

} // namespace

// Plays FPreview as RenderPage last composed it, without zoom, so changes to objects show only
// after a new RenderPage. Inside cuts the margins off: 794 pixels with margins of 38 on both sides
// leave 718.
QImage TTemplate::PageImage(bool Inside) const
{
    const QImage page =
        onWhite(PageWidthPx(false), PageHeightPx(false), [this](QPainter& P) { FPreview.Play(P); });
    if (!Inside || page.isNull())
        return page;
    const QRect inside(MarginLeftPx(false), MarginTopPx(false),
                       PageWidthPx(false) - MarginLeftPx(false) - MarginRightPx(false),
                       PageHeightPx(false) - MarginTopPx(false) - MarginBottomPx(false));
    return page.copy(inside).convertToFormat(QImage::Format_RGB888);
}

void TTemplate::CopyPageToClipboard()
{
    const QImage image = PageImage(true);
    if (image.isNull())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(image);
}

void TTemplate::SavePageImages(const QString& FileName)
{
    PictureDialogState& state = pictureDialogState();
    QFileDialog dialog(FReportsForm, QStringLiteral("Сохранить"));
    dialog.setObjectName(QStringLiteral("SavePicturesDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(PictureFilters);
    if (!state.Folder.isEmpty())
        dialog.setDirectory(state.Folder);
    const QString proposed = FileName.isEmpty() ? state.FileName : FileName;
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    dialog.selectNameFilter(PictureFilters.value(state.FilterIndex, PictureFilters.first()));
    const int result = engine::RunDialog(dialog);
    // Folder, file name and format are remembered even when the dialog is cancelled; only the
    // writing below depends on acceptance.
    state.Folder = dialog.directory().absolutePath();
    state.FilterIndex = std::max(0, int(PictureFilters.indexOf(dialog.selectedNameFilter())));
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) {
        state.Folder = QFileInfo(chosen.first()).absolutePath();
        state.FileName = QFileInfo(chosen.first()).fileName();
    }
    if (result != QDialog::Accepted || chosen.isEmpty())
        return;

    const QFileInfo target(chosen.first());
    const QString folder = target.absolutePath();
    // Drops what follows the last dot, and the chosen filter supplies the extension: "plan.v2.bmp"
    // saved with the JPEG filter becomes "plan.v2.jpg".
    const QString base = target.completeBaseName();
    const QString extension = PictureExtensions.value(state.FilterIndex);
    platform::WaitCursor wait;
    const int remembered = FCurrentPage;
    const int w = PageWidthPx(false), h = PageHeightPx(false);
    QStringList failed;
    for (int p = 1; p <= FPageCount; ++p) {
        // Each page is made current first and then all objects are passed as changed, so that
        // their pictures are recorded for this page and not reused from the one before.
        SetCurrentPage(p);
        QPicture page;
        {
            // The inner block ends the painter, which completes the recording before the picture
            // is played.
            QPainter canvas(&page);
            const QList<TTemplCustomObject*> all = ObjectList();
            drawObjects(canvas, &all);
        }
        // A picture's own bounds follow what was drawn; the whole page is set instead.
        page.setBoundingRect(QRect(0, 0, w, h));
        // Page 7 of 12 saved as "report" gives "report007"; a single page keeps the plain name.
        const QString suffix =
            FPageCount > 1 ? QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')) : QString();
        const QString file = folder + QLatin1Char('/') + base + suffix + extension;
        QByteArray bytes;
        if (state.FilterIndex == 1)
            bytes = svgOf(page, w, h, FDescription);
        else
            bytes = encoded(onWhite(page, w, h), state.FilterIndex == 2 ? "BMP" : "JPG");
        // A failure does not stop the loop: the other pages are still written, and the failed
        // names are shown together at the end.
        if (bytes.isEmpty() || !WriteWholeFile(file, bytes))
            failed << file;
    }
    // Has to come before RedrawAll, which records the pictures for the current page.
    SetCurrentPage(remembered);
    // The pictures hold the last page's texts now: the page shown gets its own back.
    RedrawAll();
    ShowPreview();
    if (!failed.isEmpty())
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Не удается записать файл:\r") + failed.join(QLatin1Char('\r')));
}
