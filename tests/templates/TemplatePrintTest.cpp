// Printing templates into a 600-dpi PDF on A4: the tiles of a page larger than a sheet and their
// glued pieces, the footer line, the page ranges, "Стоп" and print failures, and the template as
// it was after the job. The PDF is read back with poppler's tools.
#include "PrintTestSupport.h"

#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"

#include <QDate>
#include <QFile>
#include <stdexcept>

using namespace templtest;
using platform::MessageKind;

namespace {

// The resolution at which the finished PDF is turned into images for probing, not that of the
// print: one pixel is one PDF point, about 0.35 mm.
constexpr int Dpi = 72;

// Grey from 60 to 200 counts neither as white nor as black, so a probe on a blurred edge fails
// both ways instead of passing by chance.
bool white(QRgb P)
{
    return qGray(P) > 200;
}

bool black(QRgb P)
{
    return qGray(P) < 60;
}

// A text object that does something of the test's while it prints.
class HookedText : public TTemplText {
public:
    HookedText(TTemplate* T, std::function<void()> Hook) : TTemplText(T), Hook_(std::move(Hook)) {}
    void PrintAt(QPainter& Canvas, int OffsetX, int OffsetY) override
    {
        // The text is drawn before the hook runs, so it is already on the page when the hook stops
        // the job or throws.
        TTemplText::PrintAt(Canvas, OffsetX, OffsetY);
        Hook_();
    }

private:
    std::function<void()> Hook_;
};

// The top of the first word Word of a PDF page in millimetres from the top (pdftotext -bbox); -1
// when it is not there.
double wordTopMm(const QString& Pdf, const QString& Word)
{
    // The tool gives positions in points, 1/72 inch, measured from the top: a yMin of 813.5
    // becomes 813.5 * 25.4 / 72 = 287 mm.
    const QString html =
        Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    // The only group captures yMin. The word is escaped so that its punctuation is not read as a
    // pattern.
    const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>") +
                                  QRegularExpression::escape(Word) + QStringLiteral("</word>"));
    const auto m = word.match(html);
    return m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72.0 : -1;
}

} // namespace

class TemplatePrint : public PrintingTest {};

TEST_F(TemplatePrint, TilesOfAPageFollowThePrinterSheet)
{
    // A tile gives left, top, right and bottom in millimetres. On the 420 mm page the first ends
    // at 210 - 10 = 200, the second adds a full sheet up to 410, and the rest is 10 mm. A page
    // that fits one sheet is not shortened.
    const struct {
        int W, H;
        QList<TRect> Tiles;
        int Cols, Rows;
    } cases[] = {
        {420, 297, {{0, 0, 200, 297}, {200, 0, 410, 297}, {410, 0, 420, 297}}, 3, 1},
        {210, 297, {{0, 0, 210, 297}}, 1, 1},
        // two sheets high: the first row is shortened by 10 mm
        {200, 400, {{0, 0, 200, 287}, {0, 287, 200, 400}}, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.W * 1000 + c.H);
        NewPage(*Engine, c.W, c.H);
        // The tiles are worked out while the page is rendered; no printing is needed for them.
        Engine->RenderPage(nullptr);
        EXPECT_EQ(Engine->FTiles, c.Tiles);
        EXPECT_EQ(Engine->FTileCols, c.Cols);
        EXPECT_EQ(Engine->FTileRows, c.Rows);
        EXPECT_EQ(Engine->FTileCount, c.Cols * c.Rows);
    }
}

TEST_F(TemplatePrint, AWidePageComesOutInGluedPiecesOneSheetPerTile)
{
    NewPage(*Engine, 420, 297);
    // The region covers the whole page, so white on a sheet can only lie outside the glue lines or
    // beyond the page's end.
    AddBlack(*Engine, 1, 0, 0, 420, 297);
    testsupport::DialogScripts dialogs;
    // The scripts are queued in the order in which the dialogs come: the print dialog first, then
    // the question about the tiles.
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    AcceptTiling(dialogs);
    Engine->Print();
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_EQ(PdfPages(Pdf), 3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage sheet = PdfPageImage(Pdf, page, Dpi);
        ASSERT_FALSE(sheet.isNull());
        // outside the glue lines (5 mm left and top, 10 mm right and bottom) nothing is printed
        EXPECT_TRUE(white(PixelAtMm(sheet, 3, 150, Dpi)));
        // Probing at 10 mm across suits the third sheet too, whose strip runs only from 5 to 15
        // mm.
        EXPECT_TRUE(white(PixelAtMm(sheet, 10, 3, Dpi)));
        EXPECT_TRUE(white(PixelAtMm(sheet, 207, 150, Dpi)));
        EXPECT_TRUE(white(PixelAtMm(sheet, 10, 293, Dpi)));
        EXPECT_TRUE(black(PixelAtMm(sheet, 7, 150, Dpi)));
        EXPECT_TRUE(black(PixelAtMm(sheet, 10, 7, Dpi)));
        // The lower glue line is at 297 - 10 = 287 mm, so 284 is still printed.
        EXPECT_TRUE(black(PixelAtMm(sheet, 10, 284, Dpi)));
    }
    // The right glue line is at 210 - 10 = 200 mm. The third sheet is left out because its piece
    // ends long before that.
    for (int page : {1, 2})
        EXPECT_TRUE(black(PixelAtMm(PdfPageImage(Pdf, page, Dpi), 198, 150, Dpi))) << page;
    // the third sheet holds the last 10 mm of the page, from its glue line on
    const QImage last = PdfPageImage(Pdf, 3, Dpi);
    // The strip starts at the glue line and is 10 mm wide, so it ends at 15 mm, between the two
    // probes.
    EXPECT_TRUE(black(PixelAtMm(last, 13, 150, Dpi)));
    EXPECT_TRUE(white(PixelAtMm(last, 18, 150, Dpi)));
}

TEST_F(TemplatePrint, TheFooterIsOnEverySheetWhoseTileOverlapsIt)
{
    const struct {
        int W, H;
        QList<bool> Footer; // per sheet
    } cases[] = {
        // one row of three pieces, each over the footer's strip; the line's letters lie in the first
        {420, 250, {true, false, false}},
        {200, 500, {false, true}}, // two rows: the strip lies in the lower one only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.H);
        // Without this, a print that wrote nothing would be judged by the file of the case before.
        QFile::remove(Pdf);
        NewPage(*Engine, c.W, c.H);
        Engine->FShowCopyrights = true;
        AddText(*Engine, 1, QStringLiteral("Лист"), 20, 20);
        Engine->RedrawAll();
        testsupport::DialogScripts dialogs;
        AnswerPrintDialog(dialogs, QPrinter::AllPages);
        AcceptTiling(dialogs);
        Engine->Print();
        EXPECT_EQ(dialogs.Pending(), 0);
        ASSERT_EQ(PdfPages(Pdf), c.Footer.size());
        for (int page = 1; page <= c.Footer.size(); ++page)
            EXPECT_EQ(PdfText(Pdf, page).contains(QStringLiteral("Отчет сгенерирован")), c.Footer[page - 1])
                << page;
        // The text stands 20 mm from the page's corner, inside the first tile in both cases, so it
        // may come out on the first sheet only.
        EXPECT_TRUE(PdfText(Pdf, 1).contains(QStringLiteral("Лист")));
        EXPECT_FALSE(PdfText(Pdf, 2).contains(QStringLiteral("Лист")));
        // The footer joins the objects just for the job, and afterwards only the text is left.
        EXPECT_EQ(Engine->FObjects.size(), 1u);
    }
}

TEST_F(TemplatePrint, TheFixtureTemplatePrintsOnePageAndTheFooterOnlyWhenAsked)
{
    const QByteArray fixture = testsupport::readBytes(testsupport::fixturePath("templates/test.pet"));
    // The fixture is copied among the test's own objects, where LoadFromFile finds it by its bare
    // name.
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("test.pet")), fixture));
    // the text object draws a double quote as two apostrophes
    const QString footer = QStringLiteral("Отчет сгенерирован программой ''") + GlobalVar.Title +
                           QStringLiteral("'' v") + GlobalVar.Version + QStringLiteral(", ") +
                           QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    for (bool copyrights : {false, true}) {
        SCOPED_TRACE(copyrights);
        QFile::remove(Pdf);
        // The template is loaded anew in each round, so the second starts without traces of the
        // first print.
        Engine->Clear();
        ASSERT_TRUE(Engine->LoadFromFile(QStringLiteral("test.pet"))) << LastMessage.toStdString();
        UsePdfPrinter(*Engine, Pdf);
        Engine->FShowCopyrights = copyrights;
        Engine->RedrawAll();
        // Counted after the redraw and before the print, so a footer left behind would raise the
        // number.
        const size_t objects = Engine->FObjects.size();
        testsupport::DialogScripts dialogs;
        AnswerPrintDialog(dialogs, QPrinter::AllPages);
        Engine->Print();
        EXPECT_EQ(PdfPages(Pdf), 1);
        // Line breaks and runs of spaces depend on the text extraction, so both sides are reduced
        // to single spaces before they are compared.
        const QString text = PdfText(Pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из 1"))) << text.toStdString();
        EXPECT_EQ(text.contains(footer.simplified()), copyrights) << text.toStdString();
        if (copyrights) {
            // 287 mm is 10 mm above the lower edge of the 297 mm page.
            EXPECT_NEAR(wordTopMm(Pdf, QStringLiteral("Отчет")), 287, 2);
        }
        // the template as it was: no footer, the screen's scale and pictures
        EXPECT_EQ(Engine->FObjects.size(), objects);
        // Printing at 600 dpi works with 600 / 25.4 = 23.6 pixels per millimetre. The screen's
        // 3.78 must be back, because the picture sizes checked below follow from it.
        EXPECT_DOUBLE_EQ(TemplateUnits().PxPerMmX, 96 / 25.4);
        for (const auto& o : Engine->FObjects)
            EXPECT_EQ(o->MetafileSize(), QSize(MmToPxX(o->FWidth), MmToPxY(o->FHeight)));
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(TemplatePrint, PageRangesChooseThePagesPrinted)
{
    NewPage(*Engine, 210, 297, 3);
    for (int p = 1; p <= 3; ++p)
        AddText(*Engine, p, QStringLiteral("Лист%1").arg(p));
    // Page 2 is neither the first nor the last, so the selection case cannot pass by a default,
    // and a job that forgot to return to it would show.
    Engine->SetCurrentPage(2);
    Engine->RedrawAll();
    // The limits matter only for the range case; the other two leave them at 0.
    const struct {
        const char* What;
        QPrinter::PrintRange Range;
        int From, To;
        QStringList Sheets;
    } cases[] = {
        {"all", QPrinter::AllPages, 0, 0, {"Лист1", "Лист2", "Лист3"}},
        {"selection: the current page", QPrinter::Selection, 0, 0, {"Лист2"}},
        {"range 2..3", QPrinter::PageRange, 2, 3, {"Лист2", "Лист3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(Pdf);
        testsupport::DialogScripts dialogs;
        AnswerPrintDialog(dialogs, c.Range, c.From, c.To);
        Engine->Print();
        ASSERT_EQ(PdfPages(Pdf), c.Sheets.size());
        for (int i = 0; i < c.Sheets.size(); ++i)
            EXPECT_EQ(PdfText(Pdf, i + 1).trimmed(), c.Sheets[i]);
        EXPECT_EQ(Engine->CurrentPage(), 2);
    }
    // A range from 3 to 2 (the printer itself refuses to hold one) sends nothing to the printer.
    QFile::remove(Pdf);
    // The limits are set on the engine itself and the job is called directly, which leaves the
    // print dialog out.
    Engine->FPrintFrom = 3;
    Engine->FPrintTo = 2;
    TMessages msgs;
    Engine->TemplatePrintJob(msgs);
    EXPECT_FALSE(QFile::exists(Pdf));
    // An empty range counts as nothing to do and not as an error.
    EXPECT_TRUE(msgs.Error.isEmpty());
    EXPECT_EQ(Engine->CurrentPage(), 2);
}

TEST_F(TemplatePrint, StopAfterTheFirstPageEndsTheJobWithOnePage)
{
    NewPage(*Engine, 210, 297, 3);
    for (int p = 1; p <= 3; ++p) {
        // The page number is captured by value, as the hook runs during the print, after the loop
        // has ended. The wait form is told to stop while page 1 is being drawn: that page is still
        // finished and page 2 never begins.
        auto text = std::make_unique<HookedText>(Engine.get(), [p] {
            if (p == 1)
                FormWait->BCancelClick();
        });
        Place(*text, p, 20, 20, 150, 10);
        text->SetText(QStringLiteral("Лист%1").arg(p));
        Engine->AddObject(std::move(text));
    }
    Engine->SetCurrentPage(3);
    Engine->RedrawAll();
    testsupport::DialogScripts dialogs;
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    Engine->Print();
    EXPECT_EQ(PdfPages(Pdf), 1);
    EXPECT_EQ(PdfText(Pdf).trimmed(), QStringLiteral("Лист1"));
    EXPECT_EQ(Engine->CurrentPage(), 3);
    EXPECT_EQ(Engine->FObjects.size(), 3u);
    // A stop is reported as a warning, unlike a failure, which comes as an error.
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{QStringLiteral("Прервано пользователем.")});
}

TEST_F(TemplatePrint, AFailingObjectShowsThePrintErrorAndAbortsTheJob)
{
    NewPage(*Engine, 210, 297, 2);
    // The footer is switched on so that the failed job has one to take out again.
    Engine->FShowCopyrights = true;
    AddText(*Engine, 1, QStringLiteral("Лист1"));
    // The failing object is the second of page 1, so the job breaks off with a page already begun.
    auto failing = std::make_unique<HookedText>(Engine.get(), [] { throw std::runtime_error("нет бумаги"); });
    Place(*failing, 1, 20, 50, 150, 10);
    Engine->AddObject(std::move(failing));
    AddText(*Engine, 2, QStringLiteral("Лист2"));
    Engine->RedrawAll();
    testsupport::DialogScripts dialogs;
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    Engine->Print();
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Печать"));
    EXPECT_EQ(errors[0].Text, QStringLiteral("Ошибка печати:\rнет бумаги"));
    EXPECT_FALSE(PdfText(Pdf).contains(QStringLiteral("Лист2")));
    // The three are the two plain texts and the failing one.
    EXPECT_EQ(Engine->FObjects.size(), 3u) << "the footer is gone";
    // The exception path has to restore the screen's scale just as a finished job does.
    EXPECT_DOUBLE_EQ(TemplateUnits().PxPerMmX, 96 / 25.4);
}

TEST_F(TemplatePrint, NothingToPrint)
{
    testsupport::DialogScripts dialogs; // no dialog may show
    NewPage(*Engine, 210, 297, 1);
    // A page without objects brings the warning before any dialog.
    Engine->Print();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning), QStringList{QStringLiteral("Отчет пустой.")});
    Messages.Clear();
    // With no pages the print ends without a word, although there is an object.
    Engine->FPageCount = 0;
    AddText(*Engine, 1, QStringLiteral("Лист1"));
    Engine->Print();
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_FALSE(QFile::exists(Pdf));
}

TEST_F(TemplatePrint, CancellingThePrintDialogPrintsNothing)
{
    NewPage(*Engine, 210, 297, 1);
    AddText(*Engine, 1, QStringLiteral("Лист1"));
    testsupport::DialogScripts dialogs;
    dialogs.Then([](QDialog& D) { D.reject(); });
    Engine->Print();
    // The refused print dialog is the only one shown, and without a job the PDF is not even
    // created.
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("PrintDialog")});
    EXPECT_FALSE(QFile::exists(Pdf));
}
