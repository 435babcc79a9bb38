/*
 * Splits a grid of texts over several template pages and draws the part that belongs to the page
 * in view. SetGrid stores columns, header and rows, and Repaginate turns them into FPageRows, one
 * row count per page, and asks the sheet for the pages. PageChanged then moves FPage along with
 * the sheet's current page, and Render takes FPage - FStartPage as the index into FPageRows to
 * find its rows. FStartPage is where the table begins and is what gets saved, while FPage wanders.
 * Whatever changes the rows or the heights has to be followed by Repaginate, or the counts go
 * stale.
 */
#include "templates/objects/TTemplTable.h"

#include "core/base/Messages.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateNames.h"
#include "core/templates/TemplateUnits.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/names/TextLayoutNames.h"
#include "templates/objects/DialogCombos.h"
#include "templates/objects/ObjectDialog.h"
#include "templates/objects/TemplateSheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// The alignment flags of a cell: centred for 1, right for 2, left for the others (justified is drawn
// as left); always from the top, tabs expanded.
int cellFlags(int Align)
{
    const int horizontal = Align == taCenter  ? Qt::AlignHCenter
                           : Align == taRight ? Qt::AlignRight
                                              : Qt::AlignLeft;
    return horizontal | Qt::AlignTop | Qt::TextExpandTabs;
}

// The lines a cell shows of Text: its own lines, wrapped at Width when Wrap, each cut with an
// ellipsis where it does not fit the width.
QStringList cellLines(const QString& Text, const QFont& Font, QPaintDevice* Device, int Width, bool Wrap)
{
    QString text = Text;
    // The pair is folded before the lone '\r'; the other way round "a\r\nb" would become three
    // lines with an empty one in the middle.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Measured for the painter's device, so that widths in print are counted in the printer's
    // pixels and not the screen's.
    const QFontMetrics metrics(Font, Device);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // An empty paragraph is passed on as it is, which keeps blank lines in their place.
        if (!Wrap || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, Font, Device);
        QTextOption option;
        // Breaks between words, and inside a word only when the word alone is wider than the cell.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how many characters the line takes, so it is set before textStart
            // and textLength are read and before the next createLine. At least 1 keeps the width
            // positive.
            line.setLineWidth(std::max(1, Width));
            // Trimming drops the space left at the break, which would otherwise push centred and
            // right-aligned lines aside.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, std::max(0, Width), Qt::TextExpandTabs);
    return lines;
}

// Draws Text into Cell, clipped to it.
void drawCellText(QPainter& Canvas, const QRect& Cell, const QString& Text, int Flags, bool Wrap)
{
    if (Text.isEmpty() || Cell.width() <= 0 || Cell.height() <= 0)
        return;
    const QStringList lines = cellLines(Text, Canvas.font(), Canvas.device(), Cell.width(), Wrap);
    Canvas.save();
    // A clip already set on the painter is narrowed, not replaced, so a cell cannot draw outside
    // the caller's area. The save and restore around it end the clip with the cell.
    Canvas.setClipRect(Cell, Canvas.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // The lines are already broken and Flags carries no word wrap, so Qt does not break them a
    // second time.
    Canvas.drawText(Cell, Flags, lines.join(QLatin1Char('\n')));
    Canvas.restore();
}

void drawHorizontal(QPainter& Canvas, int Left, int Right, int Y)
{
    if (Right > Left)
        Canvas.drawLine(Left, Y, Right, Y);
}

void drawVertical(QPainter& Canvas, int X, int Top, int Bottom)
{
    if (Bottom > Top)
        Canvas.drawLine(X, Top, X, Bottom);
}

} // namespace

TTemplTable::TTemplTable(TTemplateSheet* Template)
    : TTemplCustomObject(Template), FHeaderFont(QStringLiteral("Times New Roman"), 9),
      FBodyFont(QStringLiteral("Times New Roman"), 8)
{
    FCaption = QStringLiteral("Таблица");
    FClassKey = QStringLiteral("TTable");
    FLeft = FTop = FWidth = FHeight = 50;
    FHeaderFont.setBold(true);
    FStartPage = FPage;
}

void TTemplTable::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        ReadPlacement(key, value);
    }
    // Taken after the loop because the page may come with any of the placement lines.
    FStartPage = FPage;
}

bool TTemplTable::WriteProperties(TTemplLineWriter& F, bool)
{
    F.WriteValue(QStringLiteral("Object"), FClassKey);
    // The start page is written, not FPage: a table that begins on page 2 and is being viewed on
    // page 4 must load again at page 2.
    F.WriteValue(QStringLiteral("Page"), FStartPage);
    F.WriteValue(QStringLiteral("Left"), FLeft);
    F.WriteValue(QStringLiteral("Top"), FTop);
    F.WriteValue(QStringLiteral("Width"), FWidth);
    F.WriteValue(QStringLiteral("Height"), FHeight);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

TTemplObjectPtr TTemplTable::Clone() const
{
    // The user is told and the caller gets a null pointer, so code that clones objects has to
    // check the result.
    ShowWarning(QStringLiteral("Таблицу нельзя скопировать."));
    return nullptr;
}

bool TTemplTable::EditProperties()
{
    const QStringList aligns = DialogComboItems(dckAligns);
    const QStringList positions = DialogComboItems(dckPositions);
    // Each row is known by its id, and the same id must be used when the value is taken after
    // Show. B0, B11 and B22 are headings and carry no value.
    TObjectDialog d(FCaption);
    d.AddLabel(QStringLiteral("B0"), QStringLiteral("ЗАГОЛОВОК:"), 50);
    d.AddColor(QStringLiteral("B1"), QStringLiteral("Граница: Цвет"), FHeaderBorder.Color);
    d.AddReal(QStringLiteral("B2"), QStringLiteral("Граница: Толщина (mm)"), FHeaderBorder.Width);
    d.AddPenStyle(QStringLiteral("B3"), QStringLiteral("Граница: Стиль"), FHeaderBorder.Style, 100);
    d.AddYesNo(QStringLiteral("B4"), QStringLiteral("Шрифт: Использовать фон?"), FHeaderUseBackground, 50);
    d.AddColor(QStringLiteral("B5"), QStringLiteral("Шрифт: Фон: Цвет"), FHeaderBackground);
    d.AddList(QStringLiteral("B6"), QStringLiteral("Шрифт: Выравнивание текста"), AlignName(FHeaderAlign),
              aligns, 100);
    d.AddYesNo(QStringLiteral("B7"), QStringLiteral("Шрифт: Перенос по словам"), FHeaderWrap, 50);
    d.AddList(QStringLiteral("B8"), QStringLiteral("Шрифт: Положение текста"), PositionName(FHeaderPosition),
              positions, 100);
    // The text position is listed but disabled; the cells are drawn horizontally whatever it
    // holds. The body's B19 is treated alike.
    d.Disable(QStringLiteral("B8"));
    d.AddFont(QStringLiteral("B9"), QStringLiteral("Шрифт: Шрифт"), FHeaderFont, 50);
    d.AddInteger(QStringLiteral("B10"), QStringLiteral("Высота (mm)"), FHeaderHeight, false, false);
    d.AddLabel(QStringLiteral("B11"), QStringLiteral("ДАННЫЕ:"), 50);
    d.AddColor(QStringLiteral("B12"), QStringLiteral("Граница: Цвет"), FGridBorder.Color);
    d.AddReal(QStringLiteral("B13"), QStringLiteral("Граница: Толщина (mm)"), FGridBorder.Width);
    d.AddPenStyle(QStringLiteral("B14"), QStringLiteral("Граница: Стиль"), FGridBorder.Style, 100);
    d.AddYesNo(QStringLiteral("B15"), QStringLiteral("Шрифт: Использовать фон?"), FBodyUseBackground, 50);
    d.AddColor(QStringLiteral("B16"), QStringLiteral("Шрифт: Фон: Цвет"), FBodyBackground);
    d.AddList(QStringLiteral("B17"), QStringLiteral("Шрифт: Выравнивание текста"), AlignName(FBodyAlign),
              aligns, 100);
    d.AddYesNo(QStringLiteral("B18"), QStringLiteral("Шрифт: Перенос по словам"), FBodyWrap, 50);
    d.AddList(QStringLiteral("B19"), QStringLiteral("Шрифт: Положение текста"), PositionName(FBodyPosition),
              positions, 100);
    d.Disable(QStringLiteral("B19"));
    d.AddFont(QStringLiteral("B20"), QStringLiteral("Шрифт: Шрифт"), FBodyFont, 50);
    d.AddInteger(QStringLiteral("B21"), QStringLiteral("Высота (mm)"), FRowHeight, false, false);
    d.AddLabel(QStringLiteral("B22"), QStringLiteral("ОБЩИЕ:"), 50);
    d.AddCheck(QStringLiteral("B23"), QStringLiteral("Показывать номера страниц"), FShowPageNumbers, 100);
    // Cancelling returns before a field is assigned, and without paging the table again.
    if (!d.Show())
        return false;
    d.TakeBorder(FHeaderBorder, QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"));
    FHeaderUseBackground = YesNoToBool(d.Text(QStringLiteral("B4")), false);
    FHeaderBackground = d.Color(QStringLiteral("B5"));
    FHeaderAlign = quint8(AlignFromName(d.Text(QStringLiteral("B6")), 0));
    FHeaderWrap = YesNoToBool(d.Text(QStringLiteral("B7")), false);
    FHeaderPosition = quint8(PositionFromName(d.Text(QStringLiteral("B8")), 0));
    FHeaderFont = d.Font(QStringLiteral("B9"));
    FHeaderHeight = d.Integer(QStringLiteral("B10"));
    d.TakeBorder(FGridBorder, QStringLiteral("B12"), QStringLiteral("B13"), QStringLiteral("B14"));
    FBodyUseBackground = YesNoToBool(d.Text(QStringLiteral("B15")), false);
    FBodyBackground = d.Color(QStringLiteral("B16"));
    FBodyAlign = quint8(AlignFromName(d.Text(QStringLiteral("B17")), 0));
    FBodyWrap = YesNoToBool(d.Text(QStringLiteral("B18")), false);
    FBodyPosition = quint8(PositionFromName(d.Text(QStringLiteral("B19")), 0));
    FBodyFont = d.Font(QStringLiteral("B20"));
    FRowHeight = d.Integer(QStringLiteral("B21"));
    FShowPageNumbers = d.Checked(QStringLiteral("B23"));
    // The header and row heights may have changed, and with them the number of rows a page holds.
    BoundsChanged();
    return true;
}

void TTemplTable::SetGrid(const QList<int>& ColumnWidths, const QStringList& HeaderTexts,
                          const std::vector<TTemplGridRow>& Rows)
{
    // ColumnWidths alone sets the number of columns: a surplus text is not drawn, and a missing
    // one leaves its cell empty. All three parts are in place before Repaginate counts the rows.
    FColumnWidths = ColumnWidths;
    FHeaderTexts = HeaderTexts;
    FRows = Rows;
    Repaginate();
}

int TTemplTable::RowsOnPage(int Index) const
{
    // A page before the table gives a negative Index, which counts as no rows.
    return Index >= 0 && Index < FPageRows.size() && Index < FTablePageCount ? FPageRows[Index] : 0;
}

void TTemplTable::Repaginate()
{
    // Remembered so that the table can stay on the page in view if that page is still one of its
    // own.
    const int saved = FPage;
    FPage = FStartPage; // the pages inserted below must not move the table itself
    FTablePageCount = 1;
    FPageRows.clear();
    // The rows one page holds under its header band: the largest k with header + k rows <= height.
    const int room = FHeight - FHeaderHeight;
    // Whole rows only: a height of 50 mm with a 4 mm header leaves 46 mm, which is 11 rows of 4
    // mm. A header taller than the table gives 0.
    const int perPage = room < 0 ? 0 : FRowHeight > 0 ? room / FRowHeight : RowCount();
    int left = RowCount();
    const int first = std::min(perPage, left);
    // The first page gets an entry even when it holds no rows, so FPageRows is never empty here.
    // With 30 rows and 11 to a page the list becomes 11, 11, 8.
    FPageRows << first;
    left -= first;
    // With perPage at 0 the remainder would never shrink, and the loop would add empty pages up to
    // the limit.
    while (left > 0 && perPage > 0 && FTablePageCount < MaxTablePages) {
        const int rows = std::min(perPage, left);
        FPageRows << rows;
        left -= rows;
        ++FTablePageCount;
    }
    // Without a sheet the rows are still shared out, only no pages are asked for.
    if (FTemplate)
        FTemplate->InsertTablePages(FStartPage, FTablePageCount);
    // Keeps the list no longer than the page count as it stands after the sheet has been asked for
    // pages.
    FPageRows = FPageRows.mid(0, FTablePageCount);
    // The end is exclusive: with start page 2 and three pages, 2 to 4 are kept, and 5 goes back to
    // 2.
    FPage = saved >= FStartPage && saved < FStartPage + FTablePageCount ? saved : FStartPage;
}

void TTemplTable::PageChanged()
{
    if (!FTemplate)
        return;
    const int page = FTemplate->FCurrentPage;
    // On a page outside the table's own range FPage keeps its last value.
    if (page >= FStartPage && page < FStartPage + FTablePageCount)
        FPage = page;
}

void TTemplTable::BoundsChanged()
{
    // FHeight decides how many rows fit, so new bounds call for new paging.
    Repaginate();
}

void TTemplTable::PageSetupChanged()
{
    Repaginate();
}

void TTemplTable::drawCells(QPainter& Canvas, int Left, int Top, int Bottom, int Right,
                            const QStringList& Texts, int Flags, bool Wrap) const
{
    const int inset = MmToPxX(0.2);
    int x = Left;
    for (int i = 0; i < ColumnCount() && x < Right; ++i) {
        // The last visible column is cut at Right: two columns of 100 pixels in a band of 150 give
        // cells of 100 and 50, and a third is not drawn.
        const int cellRight = std::min(x + MmToPxX(FColumnWidths[i]), Right);
        // A QRect built from two points includes both of them, hence the - 1 on the right and
        // bottom.
        const QRect cell(QPoint(x + inset, Top), QPoint(cellRight - inset - 1, Bottom - 1));
        if (i < Texts.size())
            drawCellText(Canvas, cell, Texts[i], Flags, Wrap);
        // Moves on even when the column has no text, so later cells stay under their headers.
        x = cellRight;
    }
}

void TTemplTable::drawGrid(QPainter& Canvas, int Left, int Right, const QList<int>& Horizontal, int Top,
                           int Bottom) const
{
    for (int y : Horizontal)
        drawHorizontal(Canvas, Left, Right, y);
    int x = Left;
    for (int i = 0; i < ColumnCount() && x < Right; ++i) {
        drawVertical(Canvas, x, Top, Bottom);
        // Adds up the same rounded widths as drawCells, so that the lines fall exactly on the cell
        // edges. The loop stops before Right, whose line is drawn once below.
        x += MmToPxX(FColumnWidths[i]);
    }
    if (Right > Left)
        drawVertical(Canvas, Right, Top, Bottom);
}

void TTemplTable::Render(QPainter& Canvas)
{
    Canvas.save();
    const int left = FPxLeft, top = FPxTop;
    int width = 0;
    for (int w : FColumnWidths)
        width += MmToPxX(w);
    // The table is as wide as its columns but not wider than the object. The inner max keeps the
    // upper bound from dropping below 0, which std::clamp does not allow. Without columns right
    // equals left, and no band, text or grid line appears.
    const int right = left + std::clamp(width, 0, std::max(0, FPxWidth));
    const int headerBottom = top + MmToPxY(FHeaderHeight);

    // Header band.
    Canvas.setFont(FHeaderFont);
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setPen(QPen(Qt::black));
    const QColor headerBackground = TemplateQColor(FHeaderBackground);
    if (FHeaderUseBackground && headerBackground.isValid() && right > left)
        Canvas.fillRect(QRect(QPoint(left, top), QPoint(right - 1, headerBottom - 1)), headerBackground);
    drawCells(Canvas, left, top, headerBottom, right, FHeaderTexts, cellFlags(FHeaderAlign), FHeaderWrap);

    // The rows of this page.
    const int index = FPage - FStartPage;
    const int rows = RowsOnPage(index);
    int firstRow = 0;
    // Adds the rows of the earlier pages: with 11, 11, 8 the third page starts at row 22 and shows
    // rows 22 to 29.
    for (int i = 0; i < index && i < FPageRows.size(); ++i)
        firstRow += FPageRows[i];
    const int rowHeight = MmToPxY(FRowHeight);
    // One rounded row height is multiplied, so every row is equally tall and the background ends
    // on the last grid line.
    const int bodyBottom = headerBottom + rows * rowHeight;
    if (rows > 0) {
        Canvas.setFont(FBodyFont);
        Canvas.setPen(QPen(Qt::black));
        const QColor bodyBackground = TemplateQColor(FBodyBackground);
        if (FBodyUseBackground && bodyBackground.isValid() && right > left && bodyBottom > headerBottom)
            Canvas.fillRect(QRect(QPoint(left, headerBottom), QPoint(right - 1, bodyBottom - 1)),
                            bodyBackground);
        QList<int> lines;
        for (int r = 0; r < rows; ++r) {
            const int rowTop = headerBottom + r * rowHeight;
            lines << rowTop;
            const size_t row = size_t(firstRow + r);
            // FRows is public and can be changed without Repaginate; a count that is too high then
            // leaves blank rows instead of reading past the end.
            if (row < FRows.size())
                drawCells(Canvas, left, rowTop, rowTop + rowHeight, right, FRows[row].Cells,
                          cellFlags(FBodyAlign), FBodyWrap);
        }
        lines << bodyBottom;
        // The grid comes after background and texts, which would otherwise cover the lines.
        Canvas.setPen(TemplBorderPen(FGridBorder));
        drawGrid(Canvas, left, right, lines, headerBottom, bodyBottom);
    }

    // Header grid.
    Canvas.setPen(TemplBorderPen(FHeaderBorder));
    // Drawn after the body grid, so the header's pen wins on the line that both share at
    // headerBottom.
    drawGrid(Canvas, left, right, {top, headerBottom}, top, headerBottom);

    if (FShowPageNumbers && FTemplate) {
        QFont font(QStringLiteral("Times New Roman"), 10);
        Canvas.setFont(font);
        Canvas.setPen(QPen(Qt::black));
        Canvas.setBrush(Qt::NoBrush);
        const int objectRight = FPxLeft + FPxWidth, objectBottom = FPxTop + FPxHeight;
        // A box 50 mm wide that ends 1 mm inside the object's right edge and lies 6 to 11 mm below
        // its bottom, outside the object's rectangle. It follows the object's width, not that of
        // the columns.
        const QRect box(QPoint(objectRight - MmToPxX(51), objectBottom + MmToPxY(6)),
                        QPoint(objectRight - MmToPxX(1) - 1, objectBottom + MmToPxY(11) - 1));
        // The number is the sheet's current page, not a count within the table: a table that
        // starts on page 3 begins with 3.
        Canvas.drawText(box, Qt::AlignRight | Qt::AlignTop,
                        QStringLiteral("Страница ") + QString::number(FTemplate->FCurrentPage));
    }
    Canvas.restore();
}
