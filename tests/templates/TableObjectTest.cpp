// The table object of a template: its paging over continuation pages, the rows each page draws, its
// block in the template file, the refused copy, the page number under it, the clipping at its right
// edge when printed and its property dialog.
#include "RecordingPaintDevice.h"
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "core/gui/TFormDialog.h"
#include "platform/RecordingMessageService.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace templtest;

namespace {

const QString Continued = QStringLiteral("<Продолжение таблицы>");

// A grid of Rows rows "r<row>c<column>" under two columns of Widths mm.
std::vector<TTemplGridRow> GridRows(int Rows)
{
    std::vector<TTemplGridRow> rows;
    for (int i = 0; i < Rows; ++i)
        rows.push_back({{QStringLiteral("r%1c0").arg(i), QStringLiteral("r%1c1").arg(i)}});
    return rows;
}

// A table on page 1 of T, Height mm high, added to T's objects.
TTemplTable* AddTable(TTemplate& T, int Height, int Page = 1)
{
    auto table = std::make_unique<TTemplTable>(&T);
    // FStartPage is where the table begins and FPage the page it is shown on. They start out
    // equal; SetCurrentPage later moves FPage along the table's pages.
    table->FPage = table->FStartPage = Page;
    table->FHeight = Height;
    // The raw pointer is taken before the move empties the unique_ptr. T owns the table from then
    // on, so the pointer is good as long as T keeps the object.
    TTemplTable* raw = table.get();
    T.AddObject(std::move(table));
    return raw;
}

QStringList PageNames(const TTemplate& T)
{
    return T.FPageNames.split(QLatin1Char('|'));
}

// Makes Dialog the parameter dialog that EditProperties and the scripts find through FormDialog,
// and puts the earlier one back at the end of the test, before Dialog itself is destroyed.
class DialogScope {
public:
    DialogScope() : saved_(FormDialog) { FormDialog = &Dialog; }
    ~DialogScope() { FormDialog = saved_; }
    TFormDialog Dialog;

private:
    QPointer<TFormDialog> saved_;
};

} // namespace

TEST(TemplateTable, RowsArePagedOverContinuationPagesOfAtMostTenPages)
{
    // A page holds (Height - HeaderHeight) / RowHeight whole rows: (50 - 4) / 4 gives 11, so 25
    // rows are split 11, 11, 3. At 7 mm high, 3 mm are left for rows of 4, so the single page has
    // none. The limit of ten counts the template's pages together: of 200 rows 110 are placed, and
    // a template of nine pages gets one more, which places 22 of 30.
    const struct {
        const char* Name;
        int TemplatePages;
        int Height, HeaderHeight, RowHeight, Rows;
        QList<int> PageRows;
        int TemplatePagesAfter;
    } cases[] = {
        {"25 rows of 11 a page", 1, 50, 4, 4, 25, {11, 11, 3}, 3},
        {"exactly one page", 1, 50, 4, 4, 11, {11}, 1},
        {"lower than header and one row", 1, 7, 4, 4, 5, {0}, 1},
        {"200 rows stop at ten pages", 1, 50, 4, 4, 200, QList<int>(10, 11), 10},
        {"nine pages leave room for one more", 9, 50, 4, 4, 30, {11, 11}, 10},
        {"no rows at all", 1, 50, 4, 4, 0, {0}, 1},
        {"a row height of 0 puts every row on the first page", 1, 50, 4, 0, 30, {30}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTemplate t;
        t.Clear();
        t.FPageCount = c.TemplatePages;
        TTemplTable* table = AddTable(t, c.Height);
        table->FHeaderHeight = c.HeaderHeight;
        table->FRowHeight = c.RowHeight;
        // SetGrid pages the table, so the heights and the template's page count have to be set
        // before it.
        table->SetGrid({20, 20}, {QStringLiteral("А"), QStringLiteral("Б")}, GridRows(c.Rows));
        EXPECT_EQ(table->FPageRows, c.PageRows);
        EXPECT_EQ(table->FTablePageCount, c.PageRows.size());
        EXPECT_EQ(t.FPageCount, c.TemplatePagesAfter);
        const QStringList names = PageNames(t);
        // The table starts on page 1, so the continuation names begin with page 2, found at index
        // p - 1 because the list counts from 0.
        for (int p = 2; p <= c.PageRows.size(); ++p)
            EXPECT_EQ(names.value(p - 1), Continued) << "page " << p;
        EXPECT_EQ(table->FPage, 1);
    }
}

TEST(TemplateTable, AShorterGridRemovesTheContinuationPagesAndMovesLaterObjectsBack)
{
    TTemplate t;
    t.Clear();
    t.FPageCount = 2;
    // Names are joined by "|", so the empty part before it is the name of page 1 and "Вторая" that
    // of page 2.
    t.FPageNames = QStringLiteral("|Вторая");
    TTemplTable* table = AddTable(t, 50);
    auto rect = std::make_unique<TTemplRect>(&t);
    rect->FPage = 2;
    TTemplCustomObject* later = rect.get();
    t.AddObject(std::move(rect));
    // 25 rows take three pages, so two are inserted behind page 1: the count goes from 2 to 4, and
    // the rectangle on page 2 has to move along to page 4.
    table->SetGrid({20}, {QStringLiteral("А")}, GridRows(25));
    EXPECT_EQ(t.FPageCount, 4);
    EXPECT_EQ(later->FPage, 4);

    // The table shown on its last page, then made shorter: it goes back to its start page.
    t.SetCurrentPage(3);
    EXPECT_EQ(table->FPage, 3);
    // Five rows fit one page. The two inserted pages go, the rectangle comes back from 4 to 2 and
    // "Вторая" is page 2 again, while the table, shown on the removed page 3, must return to page
    // 1.
    table->SetGrid({20}, {QStringLiteral("А")}, GridRows(5));
    EXPECT_EQ(t.FPageCount, 2);
    EXPECT_EQ(PageNames(t), (QStringList{QString(), QStringLiteral("Вторая")}));
    EXPECT_EQ(later->FPage, 2);
    EXPECT_EQ(table->FPage, 1);
}

TEST(TemplateTable, EachPageDrawsItsOwnRowsUnderTheHeader)
{
    const UnitsScope units(4.0);
    TTemplate t;
    t.Clear();
    TTemplTable* table = AddTable(t, 50);
    table->SetGrid({20, 20}, {QStringLiteral("Номер"), QStringLiteral("Длина")}, GridRows(25));
    // With 11 rows a page, page n starts at row 11 * (n - 1): r0, r11 and r22.
    const struct {
        int Page;
        QStringList Texts;
    } cases[] = {
        {1,
         {QStringLiteral("Номер"), QStringLiteral("Длина"), QStringLiteral("r0c0"), QStringLiteral("r0c1")}},
        {2,
         {QStringLiteral("Номер"), QStringLiteral("Длина"), QStringLiteral("r11c0"),
          QStringLiteral("r11c1")}},
        {3,
         {QStringLiteral("Номер"), QStringLiteral("Длина"), QStringLiteral("r22c0"),
          QStringLiteral("r22c1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        t.SetCurrentPage(c.Page);
        table->UpdateDeviceSize();
        RecordingPaintDevice device(400, 400);
        {
            QPainter p(&device);
            table->Render(p);
        }
        const QStringList texts = device.Texts();
        const int rows = c.Page == 3 ? 3 : 11;
        // Two header texts come on each page and two for each row: 24 on the first two pages, 8 on
        // the third.
        ASSERT_EQ(texts.size(), 2 + 2 * rows);
        EXPECT_EQ(texts.mid(0, 4), c.Texts);
        // The data grid: a line over every row and one under the last, two header lines.
        int horizontal = 0;
        for (const PaintRecord& r : device.Of(PaintRecord::Line))
            if (r.LineAt.y1() == r.LineAt.y2())
                ++horizontal;
        EXPECT_EQ(horizontal, rows + 1 + 2);
    }
    // A page of the template that is not the table's keeps the last page it was shown on.
    t.FPageCount = 4;
    t.SetCurrentPage(4);
    EXPECT_EQ(table->FPage, 3);
}

TEST(TemplateTable, ItsBlockHoldsOnlyThePlacementAndReadsBackWithTheDefaults)
{
    TTemplate t;
    t.Clear();
    t.FPageCount = 3;
    TTemplTable table(&t);
    // The block has to name this page and not FPage, or a table saved while its second page is
    // shown would start a page too late when read again.
    table.FStartPage = 2;
    table.FPage = 3; // shown on a continuation page when saved
    table.FLeft = 12;
    table.FTop = 34;
    table.FWidth = 120;
    table.FHeight = 80;
    // This and the next two settings are not in the block. They are given values other than the
    // defaults, so that 9, true or 20 coming back below would show that they had been saved.
    table.FHeaderHeight = 9;
    table.FShowPageNumbers = true;
    table.FBodyFont.setPointSize(20);
    TTemplLineWriter w;
    ASSERT_TRUE(table.WriteProperties(w, false));
    EXPECT_EQ(w.Bytes(), FileBytes({QStringLiteral("Object = TTable"), QStringLiteral("Page = 2"),
                                    QStringLiteral("Left = 12"), QStringLiteral("Top = 34"),
                                    QStringLiteral("Width = 120"), QStringLiteral("Height = 80"),
                                    QStringLiteral("End Object")}));

    TTemplLineReader r(w.Bytes());
    QString key, value;
    ASSERT_TRUE(r.Next(key, value)); // "Object = TTable": the reader of the file takes the class from it
    ASSERT_TRUE(t.ReadObject(value, r));
    auto* read = dynamic_cast<TTemplTable*>(t.FObjects.back().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBounds(), (TRect{12, 34, 132, 114}));
    EXPECT_EQ(read->FStartPage, 2);
    EXPECT_EQ(read->FPage, 2);
    EXPECT_EQ(read->FHeaderHeight, 4);
    EXPECT_EQ(read->FRowHeight, 4);
    EXPECT_FALSE(read->FShowPageNumbers);
    EXPECT_TRUE(read->FHeaderUseBackground);
    EXPECT_EQ(read->FHeaderBackground, 0xF0F0F0);
    EXPECT_FALSE(read->FBodyUseBackground);
    EXPECT_EQ(read->FHeaderFont.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(read->FHeaderFont.pointSize(), 9);
    EXPECT_TRUE(read->FHeaderFont.bold());
    EXPECT_EQ(read->FBodyFont.pointSize(), 8);
    EXPECT_FALSE(read->FBodyFont.bold());
    EXPECT_EQ(read->FGridBorder.Color, 0);
    EXPECT_EQ(read->FGridBorder.Width, 0.0);
    EXPECT_EQ(read->FHeaderBorder.Style, 0);
    // No grid comes with the block; a table just read has no columns or rows until SetGrid is
    // called.
    EXPECT_EQ(read->ColumnCount(), 0);
    EXPECT_EQ(read->RowCount(), 0);
}

TEST(TemplateTable, CopyingATableIsRefusedWithAWarning)
{
    platform::RecordingMessageService messages;
    TTemplate t;
    t.Clear();
    TTemplTable* table = AddTable(t, 50);
    EXPECT_EQ(table->Clone(), nullptr);
    EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Таблицу нельзя скопировать.")});
    TTemplObjectList copies;
    // The refused copy is left out of the list, not put in as a null entry, so users of the copies
    // need no check for it.
    CloneObjectList(t.FObjects, copies);
    EXPECT_TRUE(copies.empty());
}

TEST(TemplateTable, ThePageNumberStandsUnderTheTableEndingAMillimetreLeftOfItsEdge)
{
    const UnitsScope units(4.0);
    TTemplate t;
    t.Clear();
    t.FPageCount = 1;
    TTemplTable* table = AddTable(t, 50);
    table->FShowPageNumbers = true;
    table->SetGrid({30, 30}, {QStringLiteral("А"), QStringLiteral("Б")}, GridRows(25));
    t.SetCurrentPage(2);
    table->UpdateDeviceSize();
    RecordingPaintDevice device(400, 400);
    {
        QPainter p(&device);
        table->Render(p);
    }
    QList<PaintRecord> numbers;
    for (const PaintRecord& r : device.Of(PaintRecord::Text))
        if (r.Content.startsWith(QStringLiteral("Страница")))
            numbers << r;
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0].Content, QStringLiteral("Страница 2"));
    EXPECT_EQ(numbers[0].Font.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(numbers[0].Font.pointSize(), 10);
    const QRectF box = numbers[0].Box;
    const double right = 50 * 4.0, bottom = 50 * 4.0; // the object's rectangle at 4 px/mm
    // The number has to lie 6 to 11 mm under the table: from 200 + 24 to 200 + 44 pixels, with a
    // pixel of tolerance at both ends. Its right end is expected at 200 - 4 = 196.
    EXPECT_GE(box.top(), bottom + 6 * 4.0 - 1);
    EXPECT_LE(box.bottom(), bottom + 11 * 4.0 + 1);
    EXPECT_NEAR(box.right(), right - 1 * 4.0, 2.0);
    EXPECT_GT(box.width(), 4.0);

    // Without page numbers nothing stands under the table.
    table->FShowPageNumbers = false;
    RecordingPaintDevice plain(400, 400);
    {
        QPainter p(&plain);
        table->Render(p);
    }
    for (const PaintRecord& r : plain.Of(PaintRecord::Text))
        EXPECT_LE(r.Box.bottom(), bottom + 1) << r.Content.toStdString();
}

TEST(TemplateTable, APrintedTableIsClippedAtItsOwnRightEdgeAwayFromTheLeftOfThePage)
{
    const UnitsScope units(4.0);
    TTemplate t;
    t.Clear();
    TTemplTable* table = AddTable(t, 20);
    table->FLeft = 60;
    table->FTop = 10;
    table->FWidth = 30; // the columns ask for 25 + 25 mm: the table ends at 30 mm
    table->FHeaderUseBackground = false;
    const QString wide = QStringLiteral("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ");
    // The header and two rows of 4 mm each make the 12 mm used for bottom below, and two header
    // texts with four cells make the six texts expected.
    table->SetGrid({25, 25}, {wide, wide}, {{{wide, wide}}, {{wide, wide}}});
    QImage page(600, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        table->PrintAt(p, 8, 4);
    }
    // The 8 and 4 given to PrintAt are pixels added to the table's position: left 248, right 368,
    // top 44, bottom 92.
    const int left = 8 + 60 * 4, right = left + 30 * 4, top = 4 + 10 * 4, bottom = top + 12 * 4;
    int inside = 0, outside = 0;
    // Whole pixel rows of the page are scanned, not just the table's width, so text running past
    // either edge is counted as outside; one pixel on each side is allowed for the border.
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Dark(page, x, y))
                ++(x < left - 1 || x > right + 1 ? outside : inside);
    // A page left white would also have nothing outside, so the count inside has to show that the
    // table was printed at all.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // The second column shows a cut text that ends in an ellipsis, not the whole word.
    RecordingPaintDevice device(600, 200);
    {
        QPainter p(&device);
        table->PrintAt(p, 8, 4);
    }
    const QStringList texts = device.Texts();
    ASSERT_EQ(texts.size(), 6);
    for (const QString& text : texts)
        EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
}

TEST(TemplateTable, TheDialogAppliesItsFieldsAndPagesTheTableAgain)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    TTemplate t;
    t.Clear();
    TTemplTable* table = AddTable(t, 50);
    table->SetGrid({20}, {QStringLiteral("А")}, GridRows(25));
    ASSERT_EQ(t.FPageCount, 3);
    QStringList names;
    bool positionEnabled = true;
    scripts.Then([&](QDialog&) {
        // A heading has no control, so the text of its label stands in for the object name;
        // reading the name without the check would use a null pointer.
        for (int i = 0; i < FormDialog->FieldCount; ++i)
            names << (FormDialog->Fields[size_t(i)].Control
                          ? FormDialog->Fields[size_t(i)].Control->objectName()
                          : FormDialog->Fields[size_t(i)].LabelCtl->text());
        positionEnabled = FormDialog->FieldControl(QStringLiteral("B8"))->isEnabled();
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B2")))
            ->setText(QStringLiteral("0.5"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B4")))
            ->setCurrentText(QStringLiteral("Нет"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B17")))
            ->setCurrentText(QStringLiteral("Справа"));
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B10")))
            ->setText(QStringLiteral("6"));
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B21")))
            ->setText(QStringLiteral("2"));
        qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B23")))->setChecked(true);
        FormDialog->BSave->click();
    });
    ASSERT_TRUE(table->EditProperties());
    EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Объект - Таблица"));
    // Three headings stand among the 24 fields, at 0, 11 and 22. The size is asserted first
    // because names[23] is read below.
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names[0], QStringLiteral("ЗАГОЛОВОК:"));
    EXPECT_EQ(names[11], QStringLiteral("ДАННЫЕ:"));
    EXPECT_EQ(names[22], QStringLiteral("ОБЩИЕ:"));
    EXPECT_EQ(names[23], QStringLiteral("B23"));
    EXPECT_FALSE(positionEnabled);
    EXPECT_EQ(table->FHeaderBorder.Width, 0.5);
    EXPECT_FALSE(table->FHeaderUseBackground);
    EXPECT_EQ(table->FBodyAlign, 2);
    EXPECT_EQ(table->FHeaderHeight, 6);
    EXPECT_EQ(table->FRowHeight, 2);
    EXPECT_TRUE(table->FShowPageNumbers);
    // (50 - 6) / 2 = 22 rows a page: 25 rows need two pages now.
    EXPECT_EQ(table->FPageRows, (QList<int>{22, 3}));
    // The continuation page that is no longer needed leaves the template, just as with a shorter
    // grid, so the count falls from 3 to 2.
    EXPECT_EQ(t.FPageCount, 2);
}
