// The page picture of a template on the screen: composition from the objects' pictures, the sheet
// and tile lines, the zoomed preview, the rulers, the zoom steps, the page menu and going to a page,
// and the pictures of the pages: files of each kind and the clipboard.
#include "PrintTestSupport.h"

#include "common/TextPromptScope.h"
#include "core/templates/TemplateUnits.h"
#include "templates/model/PageMenuGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <stdexcept>

using namespace templtest;
using platform::MessageKind;

namespace {

// A region whose picture cannot be made.
class BrokenRegion : public TTemplRegion {
public:
    using TTemplRegion::TTemplRegion;
    // The exception leaves from inside the drawing, and its text must reappear at the end of the
    // error message.
    void Render(QPainter&) override { throw std::runtime_error("нет данных"); }
};

// A region whose picture is recorded through its Render, as any other object's is.
class RecordedRegion : public TTemplRegion {
public:
    using TTemplRegion::TTemplRegion;
};

// Callers first run RedrawAll or RenderPage, since the tests check what those calls have left to
// be shown.
QImage played(const TTemplate& T)
{
    return T.PageImage(false);
}

} // namespace

class TemplatePreview : public PrintingTest {};

TEST_F(TemplatePreview, ThePageIsComposedFromTheObjectsOfTheCurrentPage)
{
    NewPage(*Engine, 210, 297, 2, 20);
    // The squares span 30 to 50 mm and 100 to 120 mm across, so the probes at 40 and 110 mm hit
    // their centres, and each square tells its page.
    AddBlack(*Engine, 1, 30, 30, 20, 20);
    AddBlack(*Engine, 2, 100, 30, 20, 20);
    Engine->RedrawAll();
    QImage page = played(*Engine);
    ASSERT_EQ(page.size(), QSize(MmToPxX(210), MmToPxY(297)));
    // Both colours are read from the palette because they depend on the desktop style the tests
    // run under.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    EXPECT_TRUE(Near(page.pixel(MmToPxX(5), MmToPxY(5)), face)); // outside the margins
    // 25 mm lies just inside the 20 mm margin, and 100 mm down is below both squares, so the bare
    // page colour shows.
    EXPECT_TRUE(Near(page.pixel(MmToPxX(25), MmToPxY(100)), window));
    EXPECT_TRUE(Dark(page, MmToPxX(40), MmToPxY(40)));
    EXPECT_FALSE(Dark(page, MmToPxX(110), MmToPxY(40))) << "an object of page 2";

    // another page from the cached pictures: nothing rebuilt, nothing evaluated
    Engine->SetCurrentPage(2);
    // RenderPage alone, without RedrawAll, must be enough to exchange the two squares.
    Engine->RenderPage(nullptr);
    page = played(*Engine);
    EXPECT_FALSE(Dark(page, MmToPxX(40), MmToPxY(40)));
    EXPECT_TRUE(Dark(page, MmToPxX(110), MmToPxY(40)));
}

TEST_F(TemplatePreview, AFailingPictureIsReportedAndTheOthersAreDrawn)
{
    NewPage(*Engine, 210, 297);
    // The broken region is added before the black one, so the engine has to carry on past the
    // exception for the second to appear.
    auto broken = std::make_unique<BrokenRegion>(Engine.get());
    Place(*broken, 1, 30, 30, 20, 20);
    Engine->AddObject(std::move(broken));
    AddBlack(*Engine, 1, 100, 30, 20, 20);
    Engine->RedrawAll();
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    // One failing object gives one message for the whole redraw.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Отрисовка"));
    EXPECT_EQ(errors[0].Text, QStringLiteral("Ошибка создания изображения:\rнет данных"));
    EXPECT_TRUE(Dark(played(*Engine), MmToPxX(110), MmToPxY(40)));
}

TEST_F(TemplatePreview, ARegionShowsAsItsRecordedPictureWould)
{
    struct Case {
        int Style, Width, Height;
        bool Background;
        double Border;
    };
    // The rows mix brush styles with and without background, borders from none to 1 mm, and sizes
    // down to a single millimetre.
    const Case cases[] = {{2, 30, 12, true, 0.3},
                          {5, 7, 40, false, 0},
                          {7, 25, 25, true, 1.0},
                          {10, 40, 9, false, 0.5},
                          {0, 1, 1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        QImage pages[2];
        // Round 0 uses the plain region and round 1 the subclass, which overrides nothing. Their
        // drawing code is the same, so a difference between the pages can only come from how the
        // engine treats the two types.
        for (int recorded = 0; recorded < 2; ++recorded) {
            // A new page in each round drops the region of the round before, so each picture shows
            // exactly one.
            NewPage(*Engine, 100, 80);
            TTemplObjectPtr made = recorded ? std::make_unique<RecordedRegion>(Engine.get())
                                            : std::make_unique<TTemplRegion>(Engine.get());
            // The region is set up through this reference before the engine takes over ownership.
            auto& region = static_cast<TTemplRegion&>(*made);
            Place(region, 1, 21, 17, c.Width, c.Height);
            region.FBrush.Style = quint8(c.Style);
            region.FBrush.Color = 0x0000FF;
            region.FBrush.BackColor = 0x00FF00;
            region.FBrush.UseBackground = c.Background;
            region.FBorder.Width = c.Border;
            Engine->AddObject(std::move(made));
            Engine->RedrawAll();
            pages[recorded] = played(*Engine);
        }
        EXPECT_EQ(pages[0], pages[1]);
        // Two pages without any region would be equal as well. The dark corner proves that
        // something was drawn.
        EXPECT_TRUE(Dark(pages[0], MmToPxX(21), MmToPxY(17))) << "the border's corner";
    }
}

TEST_F(TemplatePreview, SheetAndTileLinesShowWithTheGuides)
{
    NewPage(*Engine, 420, 297, 1, 0);
    // The 420 mm page is wider than a 210 mm sheet, so its first tile is shortened by 10 mm and
    // ends at 200. The next one reaches 410 and the last covers the remaining 10 mm, which makes
    // the three tiles expected below. The sheet line stays at 210.
    const int tileX = MmToPxX(200), sheetX = MmToPxX(210), y = MmToPxY(150);
    for (bool guides : {false, true}) {
        SCOPED_TRACE(guides);
        Engine->SetShowGrid(guides);
        // Switching the guides is followed by a render, because the lines are read from the
        // composed page.
        Engine->RenderPage(nullptr);
        const QImage page = played(*Engine);
        // the dotted lines: some pixel of a few rows is coloured
        auto anyNear = [&](int X, const QColor& C) {
            for (int dy = 0; dy < 6; ++dy)
                if (Near(page.pixel(X, y + dy), C, 40))
                    return true;
            return false;
        };
        EXPECT_EQ(anyNear(tileX, Qt::red), guides);
        EXPECT_EQ(anyNear(sheetX, Qt::blue), guides);
        EXPECT_EQ(Engine->FTileCount, 3) << "tiles are computed either way";
    }
}

TEST_F(TemplatePreview, ThePreviewShowsThePageAtTheZoom)
{
    QLabel preview, top, left;
    // The engine shows its pictures in these labels, so they have to be set before ShowPreview.
    Engine->SetImages(&preview, &top, &left);
    NewPage(*Engine, 210, 297, 1, 20);
    AddBlack(*Engine, 1, 30, 30, 20, 20);
    Engine->RedrawAll();
    // Smooth or not, the preview must have the same size, format and position of the square.
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        Engine->SetSmoothPreview(smooth);
        Engine->SetZoom(50);
        Engine->ShowPreview();
        const QImage shown = preview.pixmap().toImage();
        // Millimetres are turned into pixels first and zoomed afterwards. The expectation keeps
        // that order because each conversion gives whole pixels.
        EXPECT_EQ(shown.size(), QSize(Engine->ZoomValue(MmToPxX(210)), Engine->ZoomValue(MmToPxY(297))));
        EXPECT_EQ(Engine->FPreviewBitmap.format(), QImage::Format_RGB888);
        EXPECT_TRUE(Dark(shown, Engine->ZoomValue(MmToPxX(40)), Engine->ZoomValue(MmToPxY(40))));
        // The square ends at 50 mm, so 55 mm is clear of it. Together with the probe at 40 mm this
        // fixes its place and not only its presence.
        EXPECT_FALSE(Dark(shown, Engine->ZoomValue(MmToPxX(55)), Engine->ZoomValue(MmToPxY(40))));
    }
}

TEST_F(TemplatePreview, RulerStepsFollowTheZoom)
{
    NewPage(*Engine, 210, 297);
    // The rows stand on both sides of the limits: up to 25 % a tick every 10 mm, up to 75 % every
    // 5 mm, above that every millimetre.
    const struct {
        int Zoom, Step;
    } cases[] = {{25, 10}, {26, 5}, {75, 5}, {76, 1}, {200, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zoom);
        Engine->SetZoom(c.Zoom);
        // The scale is drawn for the current zoom, so it is built again after each SetZoom.
        Engine->BuildRulers();
        EXPECT_EQ(Engine->RulerStepMm(), c.Step);
        EXPECT_TRUE(Engine->FRulersBuilt);
        const QImage& scale = Engine->FRulerTopBitmap;
        ASSERT_EQ(scale.width(), Engine->PageWidthPx(true));
        // a tick of the step at 20 mm + step; none half a step further (at zoom 200 every mm)
        const int d = Engine->RulerSize() - 1;
        // The scale is transparent between its ticks, so the alpha value alone tells a tick. The
        // row read lies near the lower edge, where short ticks are found too.
        auto tickAt = [&](int Mm) { return qAlpha(scale.pixel(Engine->ZoomValue(MmToPxX(Mm)), d - 1)) > 0; };
        EXPECT_TRUE(tickAt(20 + c.Step));
        // With step 10 the probe is at 20 + 5 + 1 = 26 mm, with step 5 at 20 + 2 + 1 = 23 mm, both
        // between ticks. With step 1 it would be at 21 mm, which is a tick itself.
        if (c.Step > 1) {
            EXPECT_FALSE(tickAt(20 + c.Step / 2 + 1));
        }
        // long ticks at whole multiples of ten steps reach the top
        EXPECT_GT(qAlpha(scale.pixel(Engine->ZoomValue(MmToPxX(10 * c.Step)), 1)), 0);
    }
}

TEST_F(TemplatePreview, TheRulersShowTheScrolledScaleAndTheMarks)
{
    QLabel preview, top, left;
    Engine->SetImages(&preview, &top, &left);
    NewPage(*Engine, 210, 297);
    auto* selected = AddBlack(*Engine, 1, 50, 60, 20, 20);
    // At 100 % ZoomValue is not needed, and page pixels can be used directly as ruler pixels.
    Engine->SetZoom(100);
    Engine->BuildRulers();
    // The first two arguments are the scroll offsets and the next two the mouse position. The
    // mouse stands at 100 mm across, and -1 leaves the left ruler without a mark.
    Engine->DrawRulers(0, 0, MmToPxX(100), -1, selected);
    QImage ruler = top.pixmap().toImage();
    ASSERT_EQ(ruler.height(), 21);
    // The object spans 50 to 70 mm across and starts at 60 mm down; its edges are read halfway
    // into the 21 pixels of the ruler.
    EXPECT_TRUE(Near(ruler.pixel(MmToPxX(50), 10), Qt::red, 60));
    EXPECT_TRUE(Near(ruler.pixel(MmToPxX(70), 10), Qt::red, 60));
    EXPECT_TRUE(Near(left.pixmap().toImage().pixel(10, MmToPxY(60)), Qt::red, 60));
    // the mouse mark: a dotted black line somewhere along its column
    bool mark = false;
    for (int y = 0; y < 21; ++y)
        mark = mark || Dark(ruler, MmToPxX(100), y);
    EXPECT_TRUE(mark);
    // scrolled by 10 mm: the selection's edges move left with it, no mouse mark (ScrollX - 1)
    Engine->DrawRulers(MmToPxX(10), 0, MmToPxX(10) - 1, -1, selected);
    // The image taken before still holds the unscrolled ruler, so it is fetched again.
    ruler = top.pixmap().toImage();
    // The edge at 50 mm moves to 50 - 10 = 40 mm and the one at 70 mm to 60, so nothing red is
    // left at 50.
    EXPECT_TRUE(Near(ruler.pixel(MmToPxX(40), 10), Qt::red, 60));
    EXPECT_FALSE(Near(ruler.pixel(MmToPxX(50), 10), Qt::red, 60));
}

TEST_F(TemplatePreview, ZoomStepsStopAtTheirLimitsAndFitsFollowTheFormula)
{
    NewPage(*Engine, 210, 297);
    // The zoom stays between 10 and 400: a step at a limit changes nothing, and a step next to it
    // lands exactly on it.
    const struct {
        int From;
        bool In;
        int To;
    } steps[] = {{10, false, 10}, {11, false, 10}, {400, true, 400}, {399, true, 400}, {100, true, 101}};
    for (const auto& s : steps) {
        Engine->SetZoom(s.From);
        s.In ? Engine->ZoomIn() : Engine->ZoomOut();
        EXPECT_EQ(Engine->Zoom(), s.To) << s.From;
    }
    // At the screen's 96 dpi the page is about 794 by 1123 pixels.
    const int pw = MmToPxX(210), ph = MmToPxY(297);
    // wide enough that the fitted page needs no vertical bar: the whole width
    Engine->ZoomToWidth(400, 2000);
    // 400 * 100 / 794 is 50.4, rounded to 50, and one less gives 49. The page is then about 550
    // pixels high and fits into 2000.
    EXPECT_EQ(Engine->Zoom(), RoundHalfEven(400 * 100.0 / pw) - 1);
    // too low: 20 pixels for the bar
    Engine->ZoomToWidth(400, 300);
    // A height of 300 cannot hold those 550 pixels, so 380 remain: 47.9 is rounded to 48 and ends
    // as 47.
    EXPECT_EQ(Engine->Zoom(), RoundHalfEven(380 * 100.0 / pw) - 1);
    Engine->ZoomToHeight(2000, 600);
    // 600 * 100 / 1123 is 53.4, rounded to 53, which ends as 52. A width of 2000 leaves room for
    // the whole page.
    EXPECT_EQ(Engine->Zoom(), RoundHalfEven(600 * 100.0 / ph) - 1);
    Engine->ZoomToHeight(300, 600);
    // 300 pixels are too narrow for the page at that zoom, and 40 are taken off the height: 560 *
    // 100 / 1123 is 49.9, rounded to 50, which ends as 49.
    EXPECT_EQ(Engine->Zoom(), RoundHalfEven(560 * 100.0 / ph) - 1);
}

TEST_F(TemplatePreview, ThePageMenuListsAtMost36ItemsAndGoesToAnyPage)
{
    QLabel preview, top, left;
    Engine->SetImages(&preview, &top, &left);
    // Up to 35 pages are listed in full. From 36 on the last of the 36 places goes to "Больше...",
    // so a template of 36 pages lists 35 of them.
    const struct {
        int Pages, Items;
        bool More;
    } cases[] = {{5, 5, false}, {30, 30, false}, {35, 35, false}, {36, 36, true}, {40, 36, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pages);
        NewPage(*Engine, 210, 297, c.Pages);
        Engine->SetCurrentPage(3);
        QMenu menu;
        QList<QAction*> clicked;
        Engine->FillPageMenu(&menu, [&](QAction* A) { clicked << A; });
        const TPageMenuGrid* grid = PageMenuGridOf(&menu);
        ASSERT_NE(grid, nullptr);
        const QList<QAction*> items = grid->Items();
        ASSERT_EQ(items.size(), c.Items);
        EXPECT_EQ(items[0]->text(), QStringLiteral("Страница № 1"));
        EXPECT_TRUE(items[2]->isChecked());
        EXPECT_FALSE(items[1]->isChecked());
        EXPECT_EQ(items.last()->text(), c.More ? QStringLiteral("Больше...") : Engine->PageCaption(c.Items));
        // The action's data carries the page number, and -1 marks the item that asks for one.
        EXPECT_EQ(items.last()->data().toInt(), c.More ? -1 : c.Items);
        // Items 13 and 25 start the second and third column.
        EXPECT_EQ(grid->CellOf(items[0]), QPoint(0, 0));
        // The cells are filled down columns of twelve. Smaller menus have no item 24 to look at;
        // with 30 items the last one is in row 30 - 25 = 5 of the third column.
        if (c.Items > 24) {
            EXPECT_EQ(grid->CellOf(items[11]), QPoint(0, 11));
            EXPECT_EQ(grid->CellOf(items[12]), QPoint(1, 0));
            EXPECT_EQ(grid->CellOf(items[23]), QPoint(1, 11));
            EXPECT_EQ(grid->CellOf(items[24]), QPoint(2, 0));
            EXPECT_EQ(grid->CellOf(items.last()), QPoint(2, c.Items - 25));
        }
        // The smallest case has five items, so index 4 exists in all of them.
        items[4]->trigger();
        EXPECT_EQ(clicked, QList<QAction*>{items[4]});
    }

    // 40 pages: "Больше..." asks until the number is one of the pages
    QMenu menu;
    // The engine still holds the 40 pages of the last case with page 3 current, which is where the
    // 40 and the 3 in the prompt come from.
    Engine->FillPageMenu(&menu, nullptr);
    QAction* more = PageMenuGridOf(&menu)->Items().last();
    QStringList asked;
    // One number beyond the last page, one text that is no number and one valid page make three
    // prompts. The list is empty after that.
    QStringList answers{QStringLiteral("41"), QStringLiteral("семь"), QStringLiteral("7")};
    testsupport::TextPromptScope prompt([&](const QString& Caption, const QString& Prompt, QString& Value) {
        asked << Caption + QLatin1Char('|') + Prompt + QLatin1Char('|') + Value;
        Value = answers.takeFirst();
        return true;
    });
    EXPECT_TRUE(Engine->GoToPage(more));
    EXPECT_EQ(Engine->CurrentPage(), 7);
    // The action now carries page 7 instead of -1, so using it again names the page already shown
    // and asks nothing.
    EXPECT_EQ(more->data().toInt(), 7);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], QStringLiteral("Переход на страницу|Введите № страницы (до 40)|3"));
    EXPECT_FALSE(preview.pixmap().isNull()) << "the page is shown";
    // the page shown already, and a Cancel: no change
    EXPECT_FALSE(Engine->GoToPage(more));
    // A fresh action with -1 is needed to get the prompt once more, since the first one has been
    // given its page.
    QAction again(QStringLiteral("Больше..."));
    again.setData(-1);
    testsupport::TextPromptScope cancel([](const QString&, const QString&, QString&) { return false; });
    EXPECT_FALSE(Engine->GoToPage(&again));
    EXPECT_EQ(Engine->CurrentPage(), 7);
}

TEST_F(TemplatePreview, TheClipboardGetsTheInsideOfTheMargins)
{
    NewPage(*Engine, 210, 297, 1, 20);
    // The left margin differs from the other three, so a mix-up of the sides would change the size
    // of the copy.
    Engine->FMarginLeft = 30;
    AddBlack(*Engine, 1, 30, 20, 10, 10);
    Engine->RedrawAll();
    Engine->CopyPageToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    // Each margin is converted to pixels before it is subtracted. Converting the difference in one
    // go could be a pixel off through rounding.
    EXPECT_EQ(copied.size(), QSize(MmToPxX(210) - MmToPxX(30) - MmToPxX(20), MmToPxY(297) - 2 * MmToPxY(20)));
    EXPECT_TRUE(Dark(copied, 2, 2)) << "the region at the margins' corner";
    // The square fills the first 10 mm from the corner of the copy, so 15 mm is clear of it.
    EXPECT_FALSE(Dark(copied, MmToPxX(15), MmToPxY(15)));
}

TEST_F(TemplatePreview, PagePicturesAreNumberedWhenThereAreSeveralPages)
{
    const QString folder = Objs.App(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    const struct {
        const char* What;
        int Pages;
        QString Filter;
        QStringList Files;
    } cases[] = {
        {"three pages as JPEG",
         3,
         QStringLiteral("JPEG file (*.jpg)"),
         {"plan001.jpg", "plan002.jpg", "plan003.jpg"}},
        {"one page as JPEG", 1, QStringLiteral("JPEG file (*.jpg)"), {"plan.jpg"}},
        {"two pages as BMP", 2, QStringLiteral("BMP file (*.bmp)"), {"plan001.bmp", "plan002.bmp"}},
        {"three pages as SVG",
         3,
         QStringLiteral("SVG file (*.svg)"),
         {"plan001.svg", "plan002.svg", "plan003.svg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The folder is emptied for each case, so the list below holds only the files just
        // written.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        NewPage(*Engine, 210, 297, c.Pages);
        // The squares start at 20, 60 and 100 mm on pages 1 to 3, so their centres at 30, 70 and
        // 110 mm tell which page a picture shows.
        for (int p = 1; p <= c.Pages; ++p) {
            AddBlack(*Engine, p, 20 + 40 * (p - 1), 20, 20, 20);
            AddText(*Engine, p, QStringLiteral("Лист%1").arg(p), 20, 100);
        }
        Engine->SetCurrentPage(1);
        Engine->RedrawAll();
        testsupport::DialogScripts dialogs;
        dialogs.Then([&](QDialog& D) {
            // A cast to a reference throws when another kind of dialog comes up. The line edit
            // found by name below exists only in Qt's own file dialog, not in a native one.
            auto& dialog = dynamic_cast<QFileDialog&>(D);
            dialog.selectNameFilter(c.Filter);
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(folder + QStringLiteral("/plan"));
            D.accept();
        });
        Engine->SavePageImages(QString());
        EXPECT_EQ(dialogs.Pending(), 0);
        // Sorting by name gives page order because the numbers are padded to three digits. The
        // loop below relies on that when it takes files[p - 1] for page p.
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, c.Files);
        EXPECT_EQ(Engine->CurrentPage(), 1);
        for (int p = 1; p <= files.size(); ++p) {
            const QString file = folder + QLatin1Char('/') + files[p - 1];
            if (file.endsWith(QStringLiteral(".svg"))) {
                // only the objects of its page
                const QByteArray svg = testsupport::readBytes(file);
                for (int q = 1; q <= c.Pages; ++q)
                    EXPECT_EQ(svg.contains(QStringLiteral("Лист%1").arg(q).toUtf8()), p == q) << p << q;
                continue;
            }
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            // A saved picture holds the whole page with its margins, unlike the clipboard copy.
            EXPECT_EQ(image.size(), QSize(MmToPxX(210), MmToPxY(297)));
            // On the screen this corner has the button colour. The tolerance of 12 leaves room for
            // the losses of JPEG.
            EXPECT_TRUE(Near(image.pixel(2, 2), Qt::white, 12)) << "white behind the page";
            for (int q = 1; q <= c.Pages; ++q)
                EXPECT_EQ(Dark(image, MmToPxX(30 + 40 * (q - 1)), MmToPxY(30)), p == q) << p << q;
        }
    }
    // the dialog comes back with the folder, name and filter chosen last; Cancel writes nothing
    QDir(folder).removeRecursively();
    // The folder has to exist again, since the dialog is expected to open in it.
    QDir().mkpath(folder);
    testsupport::DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<QFileDialog&>(D);
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("SVG file (*.svg)"));
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(folder).absolutePath());
        // The name comes back as it was typed, without page number or suffix.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                  QStringLiteral("plan"));
        D.reject();
    });
    Engine->SavePageImages(QString());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}
