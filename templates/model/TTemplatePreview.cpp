// The page picture of the template on the screen: composing the current page from the objects'
// cached pictures, the printer's sheets and tiles over it, the zoomed preview, the rulers, the zoom
// steps and the page menu.
#include "templates/model/TTemplate.h"

#include "core/base/Messages.h"
#include "core/templates/TemplateDrawing.h"
#include "core/templates/TemplateUnits.h"
#include "platform/MessageService.h"
#include "templates/expressions/DbFieldMessages.h"
#include "templates/model/PageMenuGrid.h"
#include "templates/objects/TTemplText.h"
#include "templates/objects/TTemplUserObject.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Composes the current page and shows it. RenderPage records the page in FPreview as ground,
// object pictures and guide lines, in unzoomed pixels, and works out the printer tiles;
// ShowPreview then plays that recording at the current zoom, so a change of content needs both, in
// this order. Objects keep their recorded pictures, and callers name those to record anew: a null
// list reuses them all. The rulers are drawn once into bitmaps, over which the selection and mouse
// marks are laid. The page menu leads back into the same two steps through GoToPage.
constexpr int MinZoom = 10;
constexpr int MaxZoom = 400;
constexpr int PageMenuItems = 36;

QColor buttonFaceColour()
{
    return QGuiApplication::palette().color(QPalette::Button);
}

QColor windowColour()
{
    return QGuiApplication::palette().color(QPalette::Base);
}

QPen dottedPen(const QColor& Colour)
{
    QPen pen(Colour);
    pen.setStyle(Qt::DotLine);
    // Width 0 is a cosmetic pen: one pixel wide at any painter scale.
    pen.setWidth(0);
    return pen;
}

// The boundaries of the sheets along one side of the page, in pixels: from 0, a sheet wide each,
// the first shortened by First and every later one by Later, unless less than Keep would remain.
QList<int> sheetBoundaries(int Length, int Sheet, int First, int Later, int Keep)
{
    QList<int> ends;
    if (Sheet <= 0) { // no sheet size: the page is one piece
        if (Length > 0)
            ends << Length;
        return ends;
    }
    int x = 0;
    while (x < Length) {
        int e = x + Sheet;
        // With Length 740, Sheet 700 and Keep 57 only 40 would remain, so the first sheet stays at
        // 700 and the second ends at 740.
        if (Length - e >= Keep)
            e -= ends.isEmpty() ? First : Later;
        // Each boundary moves on by at least one pixel, even if the shortening exceeds the sheet,
        // so the loop ends; the last one falls exactly on Length.
        e = std::min(std::max(e, x + 1), Length);
        ends << e;
        x = e;
    }
    return ends;
}

// A text object, or a library object or group with one among its members.
bool showsText(const TTemplCustomObject& Obj)
{
    if (dynamic_cast<const TTemplText*>(&Obj))
        return true;
    // Groups may hold groups, so the search goes down through the members until it meets a text.
    if (const auto* composite = dynamic_cast<const TTemplUserObject*>(&Obj))
        for (const TTemplObjectPtr& m : composite->FMembers)
            if (showsText(*m))
                return true;
    return false;
}

// Records Obj's picture anew, a library object's or group's after its members'.
void rebuildWithMembers(TTemplCustomObject& Obj)
{
    if (auto* composite = dynamic_cast<TTemplUserObject*>(&Obj))
        composite->RebuildMembers();
    Obj.RebuildMetafile();
}

} // namespace

// The pointers are borrowed from FObjects and keep its order. Passed as Changed, the list asks for
// every object to be recorded anew.
QList<TTemplCustomObject*> TTemplate::ObjectList() const
{
    QList<TTemplCustomObject*> list;
    list.reserve(int(FObjects.size()));
    for (const TTemplObjectPtr& o : FObjects)
        list << o.get();
    return list;
}

// Turns an exception of the recording into false and a message in Error; on success Error is left
// alone.
bool TTemplate::rebuildPicture(TTemplCustomObject& Obj, QString& Error)
{
    try {
        rebuildWithMembers(Obj);
        return true;
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
    } catch (...) {
        Error = QStringLiteral("Неизвестная ошибка");
    }
    return false;
}

// Leaves Page as the current page, so the caller has to restore its own. Exceptions pass through,
// unlike in rebuildPicture: the print job catches them and stops the job.
void TTemplate::RebuildPagePictures(int Page, bool TextsOnly)
{
    SetCurrentPage(Page);
    for (const TTemplObjectPtr& o : FObjects) {
        if (o->PageOf(true) != Page || (TextsOnly && !showsText(*o)))
            continue;
        rebuildWithMembers(*o);
    }
}

// Objects outside Changed keep the picture they have. A failure is shown to the user and the
// drawing goes on with the next step.
void TTemplate::rebuildChanged(TTemplCustomObject& Obj, const QList<TTemplCustomObject*>* Changed)
{
    if (!Changed || !Changed->contains(&Obj))
        return;
    QString error;
    if (!rebuildPicture(Obj, error))
        ShowError(QStringLiteral("Отрисовка"), QStringLiteral("Ошибка создания изображения:\r") + error);
}

void TTemplate::drawObjects(QPainter& Canvas, const QList<TTemplCustomObject*>* Changed)
{
    // DrawCached takes no painter, so the target is passed through FCanvas for the length of the
    // loop and then put back.
    QPainter* saved = FCanvas;
    FCanvas = &Canvas;
    for (const TTemplObjectPtr& o : FObjects) {
        rebuildChanged(*o, Changed);
        o->DrawCached(MmRectToPx(o->GetBounds()));
    }
    FCanvas = saved;
}

// Only composes the page; the control shows the result after ShowPreview.
void TTemplate::RedrawAll()
{
    const QList<TTemplCustomObject*> all = ObjectList();
    RenderPage(&all);
}

void TTemplate::RenderPage(const QList<TTemplCustomObject*>* Changed)
{
    std::optional<DbFieldMessageRun> run; // a drawing that evaluates texts
    if (Changed && !Changed->isEmpty())
        run.emplace();
    // Starts from empty layers, since the painters below record into them, and drops the zoomed
    // bitmap of the old page.
    FPreview = TPagePicture();
    FPreviewBitmap = QImage();
    const int w = PageWidthPx(false), h = PageHeightPx(false);
    {
        QPainter ground(&FPreview.Ground);
        if (FBackground.isNull()) {
            ground.fillRect(QRect(0, 0, w, h), buttonFaceColour());
            // Without a background picture the margins stay in the button colour and only the
            // printable rectangle gets the window colour.
            const TRect r = PrintableRectPx(false);
            ground.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), windowColour());
        } else {
            ground.drawImage(QRect(0, 0, w, h), FBackground);
        }
    }
    // The objects' own pictures, shared: the page is drawn from them wherever it is shown.
    for (const TTemplObjectPtr& o : FObjects) {
        rebuildChanged(*o, Changed);
        // An object that gives no picture for the page is left out. The position is kept beside
        // the picture, so moving an object needs no new recording.
        if (const QPicture* shown = o->PagePicture()) {
            const TRect at = MmRectToPx(o->GetBounds());
            FPreview.Objects.emplace_back(QPoint(at.Left, at.Top), *shown);
        }
    }
    QPainter canvas(&FPreview.Lines);
    if (FShowGrid) {
        canvas.setPen(dottedPen(Qt::blue));
        // Blue lines mark whole printer sheets, without the shortening for glue. The tests for a
        // positive size keep a zero step from looping forever.
        const int sheetW = MmToPxX(PrinterPageWidthMm()), sheetH = MmToPxY(PrinterPageHeightMm());
        for (int x = sheetW; sheetW > 0 && x < w; x += sheetW)
            canvas.drawLine(x, 0, x, h);
        for (int y = sheetH; sheetH > 0 && y < h; y += sheetH)
            canvas.drawLine(0, y, w, y);
    }
    // Runs even with the grid off, because the print job reads the tiles too, and before the red
    // lines, which are drawn from them.
    ComputeTiles();
    if (FShowGrid) {
        canvas.setPen(dottedPen(Qt::red));
        for (int c = 1; c < FTileCols + 1 && FTileCount > 0; ++c) {
            // The first row of tiles gives the right edge of each column.
            const int x = MmToPxX(FTiles.value(c - 1).Right);
            canvas.drawLine(x, 0, x, h);
        }
        for (int r = 1; r < FTileRows + 1 && FTileCount > 0; ++r) {
            // Tiles are stored row by row, so the first tile of row r is at (r - 1) * FTileCols:
            // with 3 columns, row 2 starts at index 3.
            const int y = MmToPxY(FTiles.value((r - 1) * FTileCols).Bottom);
            canvas.drawLine(0, y, w, y);
        }
    }
    // The recording of the lines has to be closed before FPreview is played.
    canvas.end();
    FPreview.Bounds = QRect(0, 0, w, h);
}

// Splits the page into the pieces one sheet can carry. On sheets 200 mm wide a 420 mm page is cut
// at about 190 and 375 mm, leaving a last piece of 45. The 10 and 15 mm belong to the print job's
// layout, where a later piece starts 5 mm in and ends 10 mm before the sheet's edge; change them
// together.
void TTemplate::ComputeTiles()
{
    const int w = PageWidthPx(false), h = PageHeightPx(false);
    const QList<int> cols =
        sheetBoundaries(w, MmToPxX(PrinterPageWidthMm()), MmToPxX(10), MmToPxX(15), MmToPxX(15));
    const QList<int> rows =
        sheetBoundaries(h, MmToPxY(PrinterPageHeightMm()), MmToPxY(10), MmToPxY(15), MmToPxY(15));
    // The leading 0 gives one more edge than there are tiles, so neighbours share an edge and
    // leave no gap after rounding to millimetres.
    QList<int> colMm{0}, rowMm{0};
    for (int e : cols)
        colMm << PxToMmX(e);
    for (int e : rows)
        rowMm << PxToMmY(e);
    FTileCols = int(cols.size());
    FTileRows = int(rows.size());
    FTiles.clear();
    // The print job and its dialog address tiles by this row-by-row index.
    for (int r = 0; r < FTileRows; ++r)
        for (int c = 0; c < FTileCols; ++c)
            FTiles << TRect{colMm[c], rowMm[r], colMm[c + 1], rowMm[r + 1]};
    FTileCount = FTileRows > 0 ? FTileCols * FTileRows : FTileCols;
}

void TTemplate::ShowPreview()
{
    // The ruler bitmaps are reused until FRulersBuilt is cleared.
    if (!FRulersBuilt)
        BuildRulers();
    if (!FPreviewImage)
        return;
    const int w = PageWidthPx(true), h = PageHeightPx(true);
    FPreviewBitmap = w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB888) : QImage();
    if (FPreviewBitmap.isNull()) { // too large or nothing to show: the control stays empty
        FPreviewImage->setPixmap(QPixmap());
        return;
    }
    FPreviewBitmap.fill(Qt::white);
    QPainter painter(&FPreviewBitmap);
    if (FSmoothPreview)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
    const QPointF own = PicturePlayScale(&FPreviewBitmap);
    // Zoom is applied here only: the recording holds page pixels, so another zoom needs no new
    // RenderPage.
    painter.scale(FZoom / 100.0 / own.x(), FZoom / 100.0 / own.y());
    FPreview.Play(painter);
    painter.end();
    FPreviewImage->setPixmap(QPixmap::fromImage(FPreviewBitmap));
    FPreviewImage->resize(w, h);
}

// The smaller the zoom, the wider the step, which keeps the marks apart: 10 mm below 26 percent, 5
// mm up to 75, 1 mm above.
int TTemplate::RulerStepMm() const
{
    if (FZoom < 26)
        return 10;
    return FZoom <= 75 ? 5 : 1;
}

void TTemplate::BuildRulers()
{
    const int step = RulerStepMm();
    const int size = std::max(1, FRulerSize);
    // The last pixel row of the ruler; marks grow from it towards 0.
    const int d = FRulerSize - 1;
    const int w = std::max(1, PageWidthPx(true)), h = std::max(1, PageHeightPx(true));
    QFont font(QStringLiteral("Arial"), 7);

    // The transparent ground lets DrawRulers put its own colour behind the marks.
    FRulerTopBitmap = QImage(w, size, QImage::Format_ARGB32_Premultiplied);
    FRulerTopBitmap.fill(Qt::transparent);
    {
        QPainter p(&FRulerTopBitmap);
        p.setPen(Qt::black);
        p.setFont(font);
        for (int i = 0; i <= FPageWidth; ++i) {
            if (i % step != 0)
                continue;
            const int x = ZoomValue(MmToPxX(i));
            // Every tenth step gets a full-length mark with its centimetres. At zoom 50 the step
            // is 5 mm, so the mark at 150 mm is long and labelled 15, and the one at 145 is short.
            if (i % (10 * step) != 0) {
                p.drawLine(x, d, x, RoundHalfEven(d / 2.0));
            } else {
                p.drawLine(x, d, x, 0);
                p.drawText(QRect(x + RoundHalfEven(d / 7.0), 0, 100, size), Qt::AlignLeft | Qt::AlignTop,
                           QString::number(i / 10));
            }
        }
    }
    FRulerLeftBitmap = QImage(size, h, QImage::Format_ARGB32_Premultiplied);
    FRulerLeftBitmap.fill(Qt::transparent);
    {
        QPainter p(&FRulerLeftBitmap);
        p.setPen(Qt::black);
        p.setFont(font);
        for (int i = 0; i <= FPageHeight; ++i) {
            if (i % step != 0)
                continue;
            // Same marks as on the top ruler, with the axes swapped.
            const int y = ZoomValue(MmToPxY(i));
            if (i % (10 * step) != 0) {
                p.drawLine(d, y, RoundHalfEven(d / 2.0), y);
            } else {
                p.drawLine(d, y, 0, y);
                p.drawText(QRect(0, y + RoundHalfEven(d / 7.0), size, 100), Qt::AlignLeft | Qt::AlignTop,
                           QString::number(i / 10));
            }
        }
    }
    FRulersBuilt = true;
}

// Builds fresh images on every call and leaves the ruler bitmaps untouched, so old selection and
// mouse marks need no erasing.
void TTemplate::DrawRulers(int ScrollX, int ScrollY, int MouseX, int MouseY, TTemplCustomObject* Selected)
{
    // Without a ruler size the images below would be null.
    if (FRulerSize < 1)
        return;
    TRect sel{};
    if (Selected) {
        sel = ZoomRect(MmRectToPx(Selected->GetBounds()));
        // Goes from zoomed page pixels to the visible part by taking off the scroll offset, as the
        // ruler bitmap itself is shifted.
        sel = TRect{sel.Left - ScrollX, sel.Top - ScrollY, sel.Right - ScrollX, sel.Bottom - ScrollY};
    }
    QPen red(Qt::red);
    red.setWidth(2);
    QPen mouse = dottedPen(Qt::black);
    mouse.setWidth(1);

    QImage top(std::max(1, PageWidthPx(true)), FRulerSize, QImage::Format_RGB888);
    top.fill(buttonFaceColour());
    {
        QPainter p(&top);
        p.drawImage(-ScrollX, 0, FRulerTopBitmap);
        if (Selected) {
            p.setPen(red);
            p.drawLine(sel.Left, 0, sel.Left, FRulerSize);
            p.drawLine(sel.Right, 0, sel.Right, FRulerSize);
        }
        // A mouse position one pixel before the scroll offset means that no mouse line is drawn.
        if (MouseX != ScrollX - 1) {
            p.setPen(mouse);
            p.drawLine(MouseX - ScrollX, 0, MouseX - ScrollX, FRulerSize);
        }
    }
    if (FRulerTopImage)
        FRulerTopImage->setPixmap(QPixmap::fromImage(top));

    QImage left(FRulerSize, std::max(1, PageHeightPx(true)), QImage::Format_RGB888);
    left.fill(buttonFaceColour());
    {
        QPainter p(&left);
        p.drawImage(0, -ScrollY, FRulerLeftBitmap);
        if (Selected) {
            p.setPen(red);
            p.drawLine(0, sel.Top, FRulerSize, sel.Top);
            p.drawLine(0, sel.Bottom, FRulerSize, sel.Bottom);
        }
        if (MouseY != ScrollY - 1) {
            p.setPen(mouse);
            p.drawLine(0, MouseY - ScrollY, FRulerSize, MouseY - ScrollY);
        }
    }
    if (FRulerLeftImage)
        FRulerLeftImage->setPixmap(QPixmap::fromImage(left));
}

void TTemplate::ZoomToWidth(int Width, int Height)
{
    const int pw = MmToPxX(FPageWidth), ph = MmToPxY(FPageHeight);
    if (pw <= 0 || ph <= 0)
        return;
    // If the page at this width would be higher than the view, 20 pixels of width are given up.
    // For a page of 800 x 1000 in a view of 805 x 600, the height 995 does not fit, so a is 785
    // and the zoom 98 - 1 = 97.
    const int a = Height < RoundHalfEven(double(Width - 5) * ph / pw) - 5 ? Width - 20 : Width;
    // Rounding may go up by half a percent; taking one off keeps the page within the width.
    SetZoom(RoundHalfEven(a * 100.0 / pw) - 1);
}

void TTemplate::ZoomToHeight(int Width, int Height)
{
    const int pw = MmToPxX(FPageWidth), ph = MmToPxY(FPageHeight);
    if (pw <= 0 || ph <= 0)
        return;
    // The counterpart of ZoomToWidth, giving up 40 pixels of height when the width does not fit:
    // 800 x 1000 in 600 x 1005 gives 965, then 96.5 rounded to 96, less 1.
    const int a = Width < RoundHalfEven(double(Height - 5) * pw / ph) - 5 ? Height - 40 : Height;
    SetZoom(RoundHalfEven(a * 100.0 / ph) - 1);
}

void TTemplate::ZoomIn()
{
    if (FZoom < MaxZoom)
        SetZoom(FZoom + 1);
}

void TTemplate::ZoomOut()
{
    if (FZoom > MinZoom)
        SetZoom(FZoom - 1);
}

void TTemplate::FillPageMenu(QMenu* Menu, const std::function<void(QAction*)>& OnClick)
{
    if (!Menu)
        return;
    TPageMenuGrid* grid = ResetPageMenuGrid(Menu);
    const int count = std::min(FPageCount, PageMenuItems);
    for (int i = 1; i <= count; ++i) {
        // From 36 pages on, the last cell opens the page question instead of naming a page, so
        // pages 1 to 35 have cells of their own.
        const bool more = i == PageMenuItems;
        auto* item = new QAction(more ? QStringLiteral("Больше...") : PageCaption(i), grid);
        // GoToPage reads this value: a page number, or -1 for asking the user.
        item->setData(more ? -1 : i);
        item->setCheckable(true);
        item->setChecked(!more && i == FCurrentPage);
        grid->AddItem(item);
        // OnClick is copied into the connection and outlives this call. The menu is hidden first,
        // so it is not in the way of a dialog the handler may open.
        QObject::connect(item, &QAction::triggered, Menu, [Menu, OnClick, item] {
            Menu->hide();
            if (OnClick)
                OnClick(item);
        });
    }
}

// Returns true only if another page is now shown; a missing item, a cancelled question and the
// current page all give false.
bool TTemplate::GoToPage(QAction* Item)
{
    if (!Item)
        return false;
    int page = Item->data().toInt();
    if (page == -1) {
        platform::TextQuestionRequest request;
        request.Caption = QStringLiteral("Переход на страницу");
        request.Prompt = QStringLiteral("Введите № страницы (до %1)").arg(FPageCount);
        request.Value = QString::number(FCurrentPage);
        for (;;) {
            const std::optional<QString> answer = platform::CurrentMessageService().AskText(request);
            if (!answer)
                return false;
            bool ok = false;
            const int n = answer->trimmed().toInt(&ok);
            if (ok && n >= 1 && n <= FPageCount) {
                page = n;
                break;
            }
            // A wrong answer is offered again for correction; the loop ends with a valid page or a
            // cancel.
            request.Value = *answer;
        }
        // The item now carries the page chosen instead of -1, for whoever reads its data
        // afterwards.
        Item->setData(page);
    }
    if (page == FCurrentPage)
        return false;
    SetCurrentPage(page);
    // Composes from the pictures the objects already have; none is recorded anew for the change of
    // page.
    RenderPage(nullptr);
    ShowPreview();
    return true;
}
