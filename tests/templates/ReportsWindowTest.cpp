// The reports window on a scratch Objs folder: the template list with its " (DOT)" entries, loading
// and its failure box, the actions enabled by a loaded template, deleting, zoom and page controls,
// printing and pictures from the window's own actions, the rulers timer and drag-to-scroll.
#include "PrintTestSupport.h"

#include "common/WidgetInput.h"
#include "templates/model/PageMenuGrid.h"
#include "templates/window/TFormReports.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace templtest;
using platform::MessageKind;

namespace {

// A template file of one page with a black square at 30, 30 and a text.
QStringList squareTemplate(const QString& Description, const QString& Text = QStringLiteral("Проба"))
{
    QStringList lines = Header(Description);
    // The region covers 30 to 50 mm both ways, which puts its centre at 40, 40: the point the
    // tests probe for a dark pixel. The text starts 100 mm down and stays clear of it.
    lines << QStringLiteral("") << QStringLiteral("Object = TRegion") << QStringLiteral("Page = 1")
          << QStringLiteral("Left = 30") << QStringLiteral("Top = 30") << QStringLiteral("Width = 20")
          << QStringLiteral("Height = 20") << QStringLiteral("Brush.Color = clBlack")
          << QStringLiteral("Brush.BackColor = clBlack") << QStringLiteral("Brush.UseBackground = Да")
          << QStringLiteral("End Object") << QStringLiteral("Object = TText") << QStringLiteral("Page = 1")
          << QStringLiteral("Left = 30") << QStringLiteral("Top = 100") << QStringLiteral("Width = 100")
          << QStringLiteral("Height = 10") << QStringLiteral("Align = Слева")
          << QStringLiteral("Text = ") + Text << QStringLiteral("End Object");
    return lines;
}

} // namespace

// Each test writes its files into Objs first and calls Open after that, because the list is
// expected to be filled as soon as Open returns. Actions are triggered by name through Act, list
// entries are clicked through Choose, and what the window asks or reports is read back from
// Messages.
class ReportsWindow : public ::testing::Test {
protected:
    void SetUp() override { CreateFormWait(); }
    // Destroys the window while the scratch folder, the units and the message recorder are still
    // there, since the fixture's members go later than TearDown.
    void TearDown() override { Window.reset(); }

    // The fixed size keeps checks that depend on the layout, such as a visible scroll bar at 200%,
    // the same from run to run. Events are processed so that the window is laid out before a test
    // clicks in it or reads a size.
    void Open()
    {
        Window = std::make_unique<TFormReports>();
        Window->Initialize();
        Window->resize(1000, 800);
        Window->show();
        QCoreApplication::processEvents();
    }
    QAction* Act(const char* Name) { return Window->Action(QLatin1String(Name)); }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Window->PagesTempl->topLevelItemCount(); ++i)
            captions << Window->PagesTempl->topLevelItem(i)->text(0);
        return captions;
    }
    // Occurrence picks among entries with equal captions, counted from 0. It is decremented just
    // on a caption match, because && skips its right side otherwise: with 1, the first match turns
    // it into 0 and the second is returned. With too few matches the result is null.
    QTreeWidgetItem* Item(const QString& Caption, int Occurrence = 0) const
    {
        for (int i = 0; i < Window->PagesTempl->topLevelItemCount(); ++i)
            if (Window->PagesTempl->topLevelItem(i)->text(0) == Caption && Occurrence-- == 0)
                return Window->PagesTempl->topLevelItem(i);
        return nullptr;
    }
    // A click on an item of the list, as the user makes it.
    void Choose(QTreeWidgetItem* Item)
    {
        ASSERT_NE(Item, nullptr);
        // The item is scrolled into view first, since visualItemRect gives viewport coordinates
        // and a click outside the viewport would miss it.
        Window->PagesTempl->scrollToItem(Item);
        QCoreApplication::processEvents();
        const QRect r = Window->PagesTempl->visualItemRect(Item);
        ASSERT_TRUE(r.isValid());
        testsupport::Click(Window->PagesTempl->viewport(), QPoint(r.left() + 10, r.center().y()));
    }
    // Names are returned in the order of the list below, so an expected list has to follow the
    // same order: ACT_NEW before ACT_PRINT_SETT.
    QStringList EnabledActions()
    {
        QStringList names;
        for (const char* n : {"ACT_EDITOR", "ACT_NEW", "ACT_DELETE", "ACT_EXPORT_TO_MSWORD",
                              "ACT_EXPORT_TO_CLIPBOARD", "ACT_EXPORT_TO_FILE", "ACT_PRINT", "ACT_PRINT_SETT",
                              "ACT_RELOAD", "ACT_ZOOMIN", "ACT_ZOOMOUT", "ACT_GUIDES"})
            if (Act(n)->isEnabled())
                names << QLatin1String(n);
        return names;
    }

    ObjsScope Objs;
    UnitsScope Units;
    platform::RecordingMessageService Messages;
    std::unique_ptr<TFormReports> Window;
};

TEST_F(ReportsWindow, AnEmptyFolderGivesAnEmptyListAndOnlyNewAndPageSetup)
{
    // The file has a Description line but the extension .peo, and the list must stay empty: such a
    // line alone does not make a template of it.
    WriteLines(Objs.Objs(QStringLiteral("not a template.peo")), {QStringLiteral("Description = x")});
    Open();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Отчеты ") + GlobalVar.Title);
    EXPECT_EQ(Window->minimumSize(), QSize(620, 478));
    EXPECT_EQ(Window->parent(), nullptr);
    EXPECT_EQ(Window->PagesTempl->topLevelItemCount(), 0);
    EXPECT_EQ(EnabledActions(), (QStringList{"ACT_NEW", "ACT_PRINT_SETT"}));
    EXPECT_TRUE(Window->PanelPage->isHidden());
    EXPECT_TRUE(Window->PanelZoom->isHidden());
    EXPECT_NE(Template, nullptr) << "the window made the run's engine";
}

TEST_F(ReportsWindow, TheListHoldsEveryTemplateAndItsWordTemplateSortedByCaption)
{
    WriteLines(Objs.Objs(QStringLiteral("a.pet")), squareTemplate(QStringLiteral("Бета")));
    WriteLines(Objs.Objs(QStringLiteral("b.pet")), squareTemplate(QStringLiteral("Альфа")));
    // b.pet and B.DOT differ in case and still belong together, which gives "Альфа (DOT)". a.pet
    // has no such partner, so "Бета" gets a single entry.
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("B.DOT")), "dot"));
    // The description "нет" reads as an empty one, so this template shows with an empty caption
    // and sorts before the others.
    WriteLines(Objs.Objs(QStringLiteral("c.pet")),
               {QStringLiteral("Thematic = Архив"), QStringLiteral("Description = нет")});
    Open();
    EXPECT_EQ(Captions(), (QStringList{"", "Альфа", "Альфа (DOT)", "Бета"}));
    EXPECT_EQ(Window->KindOf(Item(QStringLiteral("Альфа (DOT)"))), 1);
    EXPECT_EQ(Window->EntryOf(Item(QStringLiteral("Альфа (DOT)"))),
              Window->EntryOf(Item(QStringLiteral("Альфа"))));
    EXPECT_EQ(Window->EntryOf(Item(QString()))->FileName, QStringLiteral("c.pet"));

    // choosing an entry loads and shows it; the " (DOT)" entry loads the same template
    Choose(Item(QStringLiteral("Бета")));
    ASSERT_TRUE(Template->IsLoaded());
    EXPECT_EQ(Template->FDescription, QStringLiteral("Бета"));
    EXPECT_FALSE(Window->PanelPage->isHidden());
    EXPECT_EQ(Window->BPage->text(), QStringLiteral("1"));
    EXPECT_EQ(Window->LPageAll->text(), QStringLiteral("1"));
    EXPECT_EQ(Window->LZoom->text(), QStringLiteral("100%"));
    EXPECT_TRUE(Dark(Window->ImagePreview->pixmap().toImage(), MmToPxX(40), MmToPxY(40)));
    EXPECT_TRUE(EnabledActions().contains(QStringLiteral("ACT_PRINT")));
    EXPECT_FALSE(EnabledActions().contains(QStringLiteral("ACT_EDITOR"))) << "no editor installed";
    Choose(Item(QStringLiteral("Альфа (DOT)")));
    EXPECT_EQ(Template->FDescription, QStringLiteral("Альфа"));

    // the list read again keeps the entry chosen; the editor's saving selects its file
    Window->ReloadTemplates();
    // The item chosen was "Альфа (DOT)", but after the list is read again the current one is the
    // plain "Альфа": the choice is carried over by template, not by item.
    ASSERT_NE(Window->PagesTempl->currentItem(), nullptr);
    EXPECT_EQ(Window->PagesTempl->currentItem()->text(0), QStringLiteral("Альфа"));
    // Upper-case "A.PET" finds a.pet, so file names are matched without regard to case. The
    // selection moves to "Бета" while the engine goes on holding "Альфа", so a selection made this
    // way must not load.
    Window->SelectTemplateFile(QStringLiteral("A.PET"));
    ASSERT_NE(Window->PagesTempl->currentItem(), nullptr);
    EXPECT_EQ(Window->PagesTempl->currentItem()->text(0), QStringLiteral("Бета"));
    EXPECT_EQ(Template->FDescription, QStringLiteral("Альфа")) << "not loaded again";
}

TEST_F(ReportsWindow, ATemplateThatCannotBeReadIsReportedAndTheWindowShowsWhatTheEngineHolds)
{
    WriteLines(Objs.Objs(QStringLiteral("a.pet")), squareTemplate(QStringLiteral("Бета")));
    Open();
    // Removed after the list was read, so the entry is still there to click and the failure comes
    // from loading, not from listing.
    QFile::remove(Objs.Objs(QStringLiteral("a.pet")));
    Choose(Item(QStringLiteral("Бета")));
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Составление отчета"));
    EXPECT_TRUE(errors[0].Text.startsWith(QStringLiteral("Ошибка доступа к файлу: ")))
        << errors[0].Text.toStdString();
    EXPECT_EQ(EnabledActions(), (QStringList{"ACT_NEW", "ACT_PRINT_SETT"}));
}

TEST_F(ReportsWindow, DeletingRemovesTheTemplatesOwnEntriesAndKeepsThePreview)
{
    // Both templates share one description, so the captions cannot tell them apart; the file name
    // does so in the list, and the texts "первый" and "второй" do so in the print.
    WriteLines(Objs.Objs(QStringLiteral("a.pet")),
               squareTemplate(QStringLiteral("План"), QStringLiteral("первый")));
    WriteLines(Objs.Objs(QStringLiteral("b.pet")),
               squareTemplate(QStringLiteral("План"), QStringLiteral("второй")));
    for (const char* dot : {"a.dot", "b.dot"})
        ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QLatin1String(dot)), "dot"));
    Open();
    ASSERT_EQ(Captions(), (QStringList{"План", "План", "План (DOT)", "План (DOT)"}));
    // the second template (b.pet, read first) is shown, then deleted
    QTreeWidgetItem* b = nullptr;
    for (int i = 0; i < 2; ++i)
        if (Window->EntryOf(Item(QStringLiteral("План"), i))->FileName == QStringLiteral("b.pet"))
            b = Item(QStringLiteral("План"), i);
    Choose(b);
    ASSERT_EQ(Template->FFileName, QStringLiteral("b.pet"));

    // a " (DOT)" entry is not deleted; Cancel keeps everything
    Choose(Item(QStringLiteral("План (DOT)")));
    // Deleting from the Word item must leave the list alone; the count of 4 checked after the
    // cancelled attempt covers this one too.
    Act("ACT_DELETE")->trigger();
    Choose(b);
    Messages.Answer(platform::MessageButton::Cancel);
    Act("ACT_DELETE")->trigger();
    EXPECT_EQ(Captions().size(), 4);
    ASSERT_TRUE(QFile::exists(Objs.Objs(QStringLiteral("b.pet"))));

    Messages.Answer(platform::MessageButton::Yes);
    Act("ACT_DELETE")->trigger();
    const QList<platform::ShownMessage> questions = Messages.OfKind(MessageKind::Question);
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(questions.last().Text, QStringLiteral("Удалить шаблон \"План\"?"));
    EXPECT_FALSE(QFile::exists(Objs.Objs(QStringLiteral("b.pet"))));
    EXPECT_FALSE(QFile::exists(Objs.Objs(QStringLiteral("b.dot"))));
    // The list showed a.dot and b.dot under the same caption; that a.dot survives shows that files
    // are removed by the template's file name and not by its caption.
    EXPECT_TRUE(QFile::exists(Objs.Objs(QStringLiteral("a.dot"))));
    EXPECT_EQ(Captions(), (QStringList{"План", "План (DOT)"}));
    EXPECT_EQ(Window->EntryOf(Item(QStringLiteral("План (DOT)")))->FileName, QStringLiteral("a.pet"));
    EXPECT_EQ(Window->FTemplates.size(), 1u);

    // the template deleted is still shown and prints from memory
    EXPECT_EQ(Template->FFileName, QStringLiteral("b.pet"));
    EXPECT_TRUE(Dark(Window->ImagePreview->pixmap().toImage(), MmToPxX(40), MmToPxY(40)));
    const QString pdf = Objs.App(QStringLiteral("deleted.pdf"));
    UsePdfPrinter(*Template, pdf);
    Template->FShowCopyrights = false;
    testsupport::DialogScripts dialogs;
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    Act("ACT_PRINT")->trigger();
    EXPECT_EQ(PdfPages(pdf), 1);
    // "второй" stood in the deleted b.pet alone, so finding it shows that the page was not read
    // from a.pet.
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("второй")));
}

TEST_F(ReportsWindow, ZoomControlsAndTheScaleList)
{
    WriteLines(Objs.Objs(QStringLiteral("a.pet")), squareTemplate(QStringLiteral("Бета")));
    Open();
    Choose(Item(QStringLiteral("Бета")));
    const struct {
        int Index, Zoom;
    } fixed[] = {{0, 200}, {1, 150}, {3, 75}, {4, 50}, {5, 25}, {2, 100}};
    for (const auto& f : fixed) {
        Window->CBScale->setCurrentIndex(f.Index);
        EXPECT_EQ(Template->Zoom(), f.Zoom);
        EXPECT_EQ(Window->LZoom->text(), QString::number(f.Zoom) + QStringLiteral("%"));
        EXPECT_EQ(Window->ImagePreview->pixmap().width(), Template->PageWidthPx(true));
    }
    Act("ACT_ZOOMIN")->trigger();
    EXPECT_EQ(Template->Zoom(), 101);
    EXPECT_EQ(Window->CBScale->currentIndex(), 2) << "the list keeps its item";
    Act("ACT_ZOOMOUT")->trigger();
    Act("ACT_ZOOMOUT")->trigger();
    EXPECT_EQ(Window->LZoom->text(), QStringLiteral("99%"));
    EXPECT_EQ(Act("ACT_ZOOMIN")->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));

    // the whole page in an exactly square area fits the page's height
    Window->PanelPreview->resize(600, 600);
    const int w = Window->ScrollBox1->width(), h = Window->ScrollBox1->height();
    Window->CBScale->setCurrentIndex(8);
    // A second engine with the same 210 by 297 mm page works out the expected zoom, which spares
    // the test a fixed number that would depend on the size of the scroll area.
    TTemplate probe;
    probe.FPageWidth = 210;
    probe.FPageHeight = 297;
    probe.ZoomToHeight(w, h);
    EXPECT_EQ(Template->Zoom(), probe.Zoom());
    Window->CBScale->setCurrentIndex(6);
    probe.ZoomToWidth(Window->ScrollBox1->width(), Window->ScrollBox1->height());
    EXPECT_EQ(Template->Zoom(), probe.Zoom());

    // the editor's scale index shows without zooming
    const int zoom = Template->Zoom();
    // Index 0 is the 200% entry of the table above; here it must change what the list shows and
    // leave the engine's zoom at the value just fitted.
    Window->SetScaleIndex(0);
    EXPECT_EQ(Window->CBScale->currentIndex(), 0);
    EXPECT_EQ(Template->Zoom(), zoom);
}

TEST_F(ReportsWindow, PagesGuidesRulersAndDragging)
{
    QStringList lines = squareTemplate(QStringLiteral("Бета"));
    // The call to replace needs a valid position, and indexOf gives -1 for a line not found, so
    // this text has to match Header's line to the letter.
    lines.replace(lines.indexOf(QStringLiteral("NumPages = 1")), QStringLiteral("NumPages = 3"));
    WriteLines(Objs.Objs(QStringLiteral("a.pet")), lines);
    Open();
    Choose(Item(QStringLiteral("Бета")));
    EXPECT_EQ(Window->LPageAll->text(), QStringLiteral("3"));

    // the page menu opens at the button and goes to the page clicked
    Window->BPage->click();
    ASSERT_TRUE(Window->PopupMenuPages->isVisible());
    const TPageMenuGrid* grid = PageMenuGridOf(Window->PopupMenuPages);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Items().size(), 3);
    testsupport::Click(grid->ButtonOf(grid->Items()[1]), QPoint(5, 5));
    EXPECT_FALSE(Window->PopupMenuPages->isVisible());
    EXPECT_EQ(Template->CurrentPage(), 2);
    EXPECT_EQ(Window->BPage->text(), QStringLiteral("2"));
    // The square is on page 1 alone, so the point that is dark there must be light on page 2.
    EXPECT_FALSE(Dark(Window->ImagePreview->pixmap().toImage(), MmToPxX(40), MmToPxY(40)));

    // guides tick and untick themselves
    Act("ACT_GUIDES")->trigger();
    EXPECT_TRUE(Act("ACT_GUIDES")->isChecked());
    EXPECT_TRUE(Template->ShowGrid());
    Act("ACT_GUIDES")->trigger();
    EXPECT_FALSE(Template->ShowGrid());

    // the rulers timer draws the rulers of the zoom shown
    Window->CBScale->setCurrentIndex(0);
    // The handler is called directly, so the test does not wait for the timer. The zoom was set to
    // 200% just before, so rulers left from another zoom would fail the width check.
    Window->TimerRulersTimer();
    EXPECT_EQ(Window->ImageRulerTop->pixmap().width(), Template->PageWidthPx(true));
    EXPECT_EQ(Window->ImageRulerTop->pixmap().height(), 21);
    EXPECT_FALSE(Template->FRulersBuilt);

    // dragging the page scrolls by half the distance from the press point
    QCoreApplication::processEvents();
    QScrollBar* bar = Window->ScrollBox1->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(100);
    testsupport::Press(Window->ImagePreview, QPoint(300, 400));
    // The pointer goes up by 100 pixels from the press point at 400; half of that is 50, so the
    // bar moves from 100 to 150.
    testsupport::MoveTo(Window->ImagePreview, QPoint(300, 300), Qt::LeftButton);
    EXPECT_EQ(bar->value(), 150);
    testsupport::Release(Window->ImagePreview, QPoint(300, 300));
    // A drag still going on would ask for 100 + (400 - 100) / 2 = 250 here.
    testsupport::MoveTo(Window->ImagePreview, QPoint(300, 100));
    EXPECT_EQ(bar->value(), 150) << "no drag after the release";
}

TEST_F(ReportsWindow, PageSetupClipboardAndPicturesFromTheWindowsActions)
{
    WriteLines(Objs.Objs(QStringLiteral("a.pet")), squareTemplate(QStringLiteral("Бета")));
    Open();
    testsupport::DialogScripts dialogs;
    dialogs.Then([](QDialog& D) {
        auto& setup = dynamic_cast<QPageSetupDialog&>(D);
        for (QAbstractSpinBox* box : setup.findChildren<QAbstractSpinBox*>())
            if (box->objectName().contains(QStringLiteral("Margin"), Qt::CaseInsensitive))
                EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        setup.printer()->setPageOrientation(QPageLayout::Landscape);
        D.done(QDialog::Accepted);
    });
    Act("ACT_PRINT_SETT")->trigger();
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("PageSetupDialog")});
    // Turned to landscape, the sheet's longer side of 297 mm becomes its width, which shows that
    // the engine uses the printer set up in the dialog.
    EXPECT_EQ(Template->PrinterPageWidthMm(), 297);

    Choose(Item(QStringLiteral("Бета")));
    Act("ACT_EXPORT_TO_CLIPBOARD")->trigger();
    // The picture is the page less 25 mm on each side, 160 by 247 mm. The subtraction is done in
    // pixels, as converting 160 mm at once could round differently.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(),
              QSize(MmToPxX(210) - 2 * MmToPxX(25), MmToPxY(297) - 2 * MmToPxY(25)));
    dialogs.Then([&](QDialog& D) {
        D.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Objs.App(QStringLiteral("plan")));
        D.accept();
    });
    Act("ACT_EXPORT_TO_FILE")->trigger();
    // No extension was typed, and the file is expected under .jpg; a picture that loads shows that
    // an image was really written.
    EXPECT_FALSE(QImage(Objs.App(QStringLiteral("plan.jpg"))).isNull());
}
