// The exchange-file object of a template: its place on the printable area, the text it composes of
// its two blocks, the continuation pages of a long text and the lines each page shows, its block in
// the template file, its copy and its property dialog.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "core/gui/TFormDialog.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplOutputFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace templtest;

namespace {

// The template owns the object once it is moved in, so the plain pointer is taken before the move
// and is good only while T keeps the object.
TTemplOutputFile* AddOutputFile(TTemplate& T)
{
    auto o = std::make_unique<TTemplOutputFile>(&T);
    TTemplOutputFile* raw = o.get();
    T.AddObject(std::move(o));
    return raw;
}

// Count lines "строка 0", "строка 1", ... joined by carriage returns.
QString Lines(int Count)
{
    // Returns stand only between the lines, none at the end: Lines(3) is "строка 0\rстрока
    // 1\rстрока 2", and a Count of 0 gives an empty string.
    QStringList lines;
    for (int i = 0; i < Count; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    return lines.join(QLatin1Char('\r'));
}

// A measure of how much is drawn, not of what is drawn: tests compare two counts or compare one
// with zero, so they don't depend on the exact glyphs. Two counts compare fairly only for images
// of the same size.
int DarkPixels(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Dark(Image, x, y) ? 1 : 0;
    return n;
}

// Puts a dialog of its own in the global FormDialog for one test. The destructor's body runs
// before the members go, so the global has its earlier value back before Dialog is destroyed.
// Declare it ahead of whatever uses FormDialog in the test.
class DialogScope {
public:
    DialogScope() : saved_(FormDialog) { FormDialog = &Dialog; }
    ~DialogScope() { FormDialog = saved_; }
    TFormDialog Dialog;

private:
    QPointer<TFormDialog> saved_;
};

} // namespace

TEST(TemplateOutputFile, ANewObjectCoversThePrintableAreaOfEveryPage)
{
    TTemplate t;
    t.Clear(); // 210 x 297 mm, margins of 25 mm
    TTemplOutputFile o(&t);
    // The rectangle holds edges, not sizes: right is 210 - 25 = 185 and bottom is 297 - 25 = 272.
    EXPECT_EQ(o.GetBounds(), (TRect{25, 25, 185, 272}));
    EXPECT_TRUE(o.FAllPages);
    EXPECT_TRUE(o.FPaginated);
    EXPECT_EQ(o.FFileExt, QStringLiteral("txt"));
    // Before the first rebuild the text is a single return; the next test shows that rebuilding
    // with both blocks empty leaves an empty string.
    EXPECT_EQ(o.FOutputText, QStringLiteral("\r"));
    EXPECT_EQ(o.FFont.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(o.FFont.pointSize(), 12);

    // A new page setup moves it with the margins.
    t.FMarginLeft = 10;
    t.FMarginRight = 20;
    // Changing the margin fields is not enough, the object is told by this call. Right becomes 210
    // - 20 = 190, while top and bottom keep their 25 mm margins.
    o.PageSetupChanged();
    EXPECT_EQ(o.GetBounds(), (TRect{10, 25, 190, 272}));
}

TEST(TemplateOutputFile, TheTextIsTheCaptionBlockThenTheDataBlock)
{
    const UnitsScope units(2.0);
    // The return after the caption depends on the caption alone: it is there even with no data
    // after it, and an empty caption leaves no blank first line.
    const struct {
        const char* Caption;
        const char* Data;
        const char* Text;
    } cases[] = {
        {"", "первая\rвторая", "первая\rвторая"},
        {"Заголовок", "", "Заголовок\r"},
        {"Заголовок", "данные", "Заголовок\rданные"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TTemplate t;
        t.Clear();
        TTemplOutputFile* o = AddOutputFile(t);
        o->FCaptionTempl = QString::fromUtf8(c.Caption);
        o->FDataTempl = QString::fromUtf8(c.Data);
        o->RebuildMetafile();
        EXPECT_EQ(o->FOutputText, QString::fromUtf8(c.Text));
        EXPECT_EQ(t.FPageCount, 1);
    }
}

TEST(TemplateOutputFile, ALongTextGetsContinuationPagesThatShowTheFollowingLines)
{
    const UnitsScope units(2.0);
    TTemplate t;
    t.Clear();
    TTemplOutputFile* o = AddOutputFile(t);
    // FLinesPerPage is read after a rebuild, so a one-character text is paged first. The number
    // depends on the font's metrics, hence the test measures it instead of fixing it.
    o->FDataTempl = QStringLiteral("x");
    o->RebuildMetafile();
    const int perPage = o->FLinesPerPage;
    // With at least 6 lines a page the integer division below gives at least one line for the
    // third page (6 * 3 / 10 = 1). With 40 lines a page the count is 80 + 12 = 92.
    ASSERT_GT(perPage, 5);

    // 2.3 pages of lines.
    const int count = perPage * 2 + perPage * 3 / 10;
    o->FDataTempl = Lines(count);
    o->RebuildMetafile();
    EXPECT_EQ(t.FPageCount, 3);
    // Names are separated by "|" and the first page's name is empty, so three pages give a string
    // that begins with the separator.
    EXPECT_EQ(t.FPageNames, QStringLiteral("|<Продолжение>|<Продолжение>"));
    // The lines of all pages are kept together, not just those of the current page; a page change
    // picks its share from here.
    EXPECT_EQ(o->FPageLines.size(), count);
    EXPECT_TRUE(o->CurrentPageText().startsWith(QStringLiteral("строка 0\r")));
    const QSize size = o->MetafileSize();
    const QImage first = Play(*o->FMetafile, size.width(), size.height());

    t.SetCurrentPage(3); // the page change draws the page's lines from what was paged
    const QString third = o->CurrentPageText();
    // The return in the pattern pins the whole number: without it "строка 80" would also match
    // "строка 800".
    EXPECT_TRUE(third.startsWith(QStringLiteral("строка %1\r").arg(perPage * 2)));
    // The page's text ends each line with a return, its last one too, although the source text has
    // none at its end.
    EXPECT_TRUE(third.endsWith(QStringLiteral("строка %1\r").arg(count - 1)));
    const QImage shown = Play(*o->FMetafile, size.width(), size.height());
    // The lower bound matters as much as the comparison after it: an empty drawing would also be
    // darker than nothing and lighter than the full page.
    EXPECT_GT(DarkPixels(shown), 0);
    EXPECT_LT(DarkPixels(shown), DarkPixels(first)); // three tenths of a page against a full one

    t.SetCurrentPage(2);
    EXPECT_TRUE(o->CurrentPageText().startsWith(QStringLiteral("строка %1\r").arg(perPage)));

    // A shorter text takes the extra pages away again.
    t.SetCurrentPage(1);
    // Three lines fit on one page, as more than 5 do, so the rebuild must take back both the page
    // count and the continuation names it added.
    o->FDataTempl = Lines(3);
    o->RebuildMetafile();
    EXPECT_EQ(t.FPageCount, 1);
    EXPECT_EQ(t.FPageNames, QString());
}

TEST(TemplateOutputFile, NothingIsDrawnOnAPageBeforeItsOwn)
{
    const UnitsScope units(2.0);
    TTemplate t;
    t.Clear();
    // The second page is made by hand, so that the object can start on it while page 1 is shown.
    t.FPageCount = 2;
    TTemplOutputFile* o = AddOutputFile(t);
    o->FPage = 2;
    o->FDataTempl = Lines(4);
    t.SetCurrentPage(1);
    o->RebuildMetafile();
    EXPECT_EQ(o->CurrentPageText(), QString());
    // The metafile exists on the earlier page too and is simply blank, so it can be played without
    // a check.
    EXPECT_EQ(DarkPixels(Play(*o->FMetafile, o->FPxWidth, o->FPxHeight)), 0);
    // No rebuild follows: the page change alone has to bring the four lines into the metafile.
    t.SetCurrentPage(2);
    EXPECT_GT(DarkPixels(Play(*o->FMetafile, o->FPxWidth, o->FPxHeight)), 0);
}

TEST(TemplateOutputFile, AnObjectLowerThanALinePaginatesALineAPage)
{
    const UnitsScope units(2.0);
    TTemplate t;
    t.Clear();
    TTemplOutputFile* o = AddOutputFile(t);
    // 2 mm is less than the height of a 12 point line (about 4.2 mm), so no whole line fits. The
    // count must still be 1, not 0, for paging to move on; three lines then take three pages.
    o->FHeight = 2;
    o->FDataTempl = Lines(3);
    EXPECT_NO_THROW(o->RebuildMetafile());
    EXPECT_EQ(o->FLinesPerPage, 1);
    EXPECT_EQ(t.FPageCount, 3);
}

TEST(TemplateOutputFile, ItsBlockKeepsTheExpressionsOnOneLineEachAndReadsBack)
{
    TTemplate t;
    t.Clear();
    TTemplOutputFile o(&t);
    o.FFileExt = QStringLiteral("xls");
    o.FFileNameTempl = QStringLiteral("[ИНФО Номер участка]");
    o.FCaptionTempl = QStringLiteral("Номер\tПлощадь\rгектары");
    o.FDataTempl = QStringLiteral("[БД A]\r[БД B]");
    o.FFont.setBold(true);
    o.FFont.setPointSize(10);
    // The colour's low byte is red, so 0x0000FF is written as clRed below.
    o.FFontColor = 0x0000FF;
    TTemplLineWriter w;
    ASSERT_TRUE(o.WriteProperties(w, false));
    // The block ends with a line break, so the split leaves an empty string at the end, which is
    // dropped before comparing.
    QStringList written = engine::Cp1251Decode(w.Bytes()).split(QStringLiteral("\r\n"));
    written.removeLast();
    // The order of the lines is checked too. Returns inside the caption and data are written as a
    // backslash and "n", which keeps each expression on one line; the tab stays as it is.
    EXPECT_EQ(written, (QStringList{
                           QStringLiteral("Object = TOutputFile"),
                           QStringLiteral("Page = 1"),
                           QStringLiteral("Left = 25"),
                           QStringLiteral("Top = 25"),
                           QStringLiteral("Width = 160"),
                           QStringLiteral("Height = 247"),
                           QStringLiteral("Font.Color = clRed"),
                           QStringLiteral("Font.Size = 10"),
                           QStringLiteral("Font.Name = Times New Roman"),
                           QStringLiteral("Font.Bold = Да"),
                           QStringLiteral("Font.Italic = Нет"),
                           QStringLiteral("Font.StrikeOut = Нет"),
                           QStringLiteral("Font.UnderLine = Нет"),
                           QStringLiteral("FileExt = xls"),
                           QStringLiteral("FileNameTempl = [ИНФО Номер участка]"),
                           QStringLiteral("CaptionTempl = Номер\tПлощадь\\nгектары"),
                           QStringLiteral("DataTempl = [БД A]\\n[БД B]"),
                           QStringLiteral("End Object"),
                       }));

    TTemplLineReader r(w.Bytes());
    QString key, value;
    // The first line is read by the caller: its value, TOutputFile, tells ReadObject which class
    // to make, and the reader then stands at the properties.
    ASSERT_TRUE(r.Next(key, value));
    ASSERT_TRUE(t.ReadObject(value, r));
    // The object read is added at the end of the template's list.
    auto* read = dynamic_cast<TTemplOutputFile*>(t.FObjects.back().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FFileExt, o.FFileExt);
    EXPECT_EQ(read->FFileNameTempl, o.FFileNameTempl);
    EXPECT_EQ(read->FCaptionTempl, o.FCaptionTempl);
    EXPECT_EQ(read->FDataTempl, o.FDataTempl);
    EXPECT_TRUE(read->FFont.bold());
    EXPECT_EQ(read->FFont.pointSize(), 10);
    EXPECT_EQ(read->FFontColor, 0x0000FF);
    EXPECT_EQ(read->GetBounds(), o.GetBounds());
}

TEST(TemplateOutputFile, ACopyHasTheSameExpressionsAndFont)
{
    TTemplate t;
    t.Clear();
    t.FPageCount = 2;
    TTemplOutputFile o(&t);
    o.FFileExt = QStringLiteral("csv");
    o.FFileNameTempl = QStringLiteral("имя");
    o.FCaptionTempl = QStringLiteral("заголовок");
    o.FDataTempl = QStringLiteral("данные");
    o.FFont.setItalic(true);
    o.FFont.setFamily(QStringLiteral("Arial"));
    // The copy goes on the page current when it is made: o was created before this change, yet the
    // copy's FPage is 2.
    t.FCurrentPage = 2;
    const TTemplObjectPtr copy = o.Clone();
    auto* c = dynamic_cast<TTemplOutputFile*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FClassKey, QStringLiteral("TOutputFile"));
    EXPECT_EQ(c->FFileExt, o.FFileExt);
    EXPECT_EQ(c->FFileNameTempl, o.FFileNameTempl);
    EXPECT_EQ(c->FCaptionTempl, o.FCaptionTempl);
    EXPECT_EQ(c->FDataTempl, o.FDataTempl);
    EXPECT_EQ(c->FFont, o.FFont);
    EXPECT_EQ(c->GetBounds(), o.GetBounds());
    EXPECT_EQ(c->FPage, 2);
}

TEST(TemplateOutputFile, TheDialogStoresTheFileNameExpressionAsOneLine)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    TTemplate t;
    t.Clear();
    TTemplOutputFile o(&t);
    QString note;
    // The script is queued before EditProperties because that call runs the dialog and returns
    // after the script has pressed a button. The note is copied out while the dialog is open.
    scripts.Then([&](QDialog&) {
        note = FormDialog->FieldLabel(QStringLiteral("B5"))->text();
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))
            ->setText(QStringLiteral("xls"));
        // The return typed into the name is dropped with nothing in its place: "участок_" and the
        // bracketed expression end up joined.
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")))
            ->setText(QStringLiteral("участок_\r[ИНФО Номер участка]"));
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B3")))
            ->setText(QStringLiteral("[БД A]"));
        FormDialog->BSave->click();
    });
    ASSERT_TRUE(o.EditProperties());
    EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Объект - Обменный файл"));
    EXPECT_TRUE(note.contains(QStringLiteral("MS Excel")));
    EXPECT_EQ(o.FFileExt, QStringLiteral("xls"));
    EXPECT_EQ(o.FFileNameTempl, QStringLiteral("участок_[ИНФО Номер участка]"));
    EXPECT_EQ(o.FDataTempl, QStringLiteral("[БД A]"));

    // Cancel returns false and leaves the object as it was, so the extension stays "xls" although
    // the field said "doc".
    scripts.Then([&](QDialog&) {
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))
            ->setText(QStringLiteral("doc"));
        FormDialog->BCancel->click();
    });
    EXPECT_FALSE(o.EditProperties());
    EXPECT_EQ(o.FFileExt, QStringLiteral("xls"));
}

// The dialog's font field shows the font's colour and gives back the one set there; Cancel keeps it.
TEST(TemplateOutputFile, TheDialogsFontFieldCarriesTheFontsColour)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    TTemplate t;
    t.Clear();
    TTemplOutputFile o(&t);
    o.FFontColor = 0x008000; // green
    QColor shown;
    scripts.Then([&](QDialog&) {
        const auto* sample = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B4")));
        shown = sample->palette().color(QPalette::Text);
        // The colour button belongs to the field's entry, found through the index of its key.
        EXPECT_NE(FormDialog->Fields[size_t(FormDialog->FieldIndex(QStringLiteral("B4")))].ColorButton,
                  nullptr);
        FormDialog->SetFieldFontColor(QStringLiteral("B4"), 0x0000FF);
        FormDialog->BSave->click();
    });
    ASSERT_TRUE(o.EditProperties());
    EXPECT_EQ(shown, QColor(0, 128, 0));
    EXPECT_EQ(o.FFontColor, 0x0000FF);

    // Blue is set and then cancelled, so the red saved before must stay, both in the object and in
    // the block written below.
    scripts.Then([&](QDialog&) {
        FormDialog->SetFieldFontColor(QStringLiteral("B4"), 0xFF0000);
        FormDialog->BCancel->click();
    });
    EXPECT_FALSE(o.EditProperties());
    EXPECT_EQ(o.FFontColor, 0x0000FF);
    TTemplLineWriter w;
    ASSERT_TRUE(o.WriteProperties(w, false));
    // The line breaks on both sides make this match a whole line.
    EXPECT_TRUE(engine::Cp1251Decode(w.Bytes()).contains(QStringLiteral("\r\nFont.Color = clRed\r\n")));
}
