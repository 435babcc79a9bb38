// ":: Ограничение" through the real zone actions of real main windows under offscreen Qt: the kind
// and its samples shown, "Закрыть" and "Сохранить", the refused widths, the one instance of the run,
// the code chooser on Insert, and the texts a water zone drawn afterwards carries (read through GDAL).
#include "CadastreToolsTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/GdalRows.h"
#include "cadastre/TFormDlgEditCode.h"
#include "cadastre_tools/TFormCadUserOgranichenie.h"
#include "common/WidgetInput.h"
#include "core/base/Strings.h"
#include "core/layers/MapTools.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"
#include "engine/view/StyleSamples.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The zone styles and widths as the test found them.
struct ZoneSettingsScope {
    engine::Style Styles[OgranichenieKindCount];
    double Widths[OgranichenieKindCount];
    int Tool = CurrentMapTool;
    // The arrays are globals shared by the tests of a run. Both sides must hold
    // OgranichenieKindCount elements, since std::copy takes the length from its source.
    ZoneSettingsScope()
    {
        std::copy(std::begin(OgranichenieStyles), std::end(OgranichenieStyles), Styles);
        std::copy(std::begin(OgranichenieBorderHeights), std::end(OgranichenieBorderHeights), Widths);
    }
    // Runs when the fixture is destroyed, so a test left early by a failed ASSERT also gives the
    // settings back.
    ~ZoneSettingsScope()
    {
        std::copy(std::begin(Styles), std::end(Styles), OgranichenieStyles);
        std::copy(std::begin(Widths), std::end(Widths), OgranichenieBorderHeights);
        CurrentMapTool = Tool;
    }
};

TFormCadUserOgranichenie& Zone(QDialog& D)
{
    auto* form = dynamic_cast<TFormCadUserOgranichenie*>(&D);
    EXPECT_NE(form, nullptr) << D.objectName().toStdString();
    return *form;
}

// The sample the engine draws of Style into (1, 1)-(18, 18) of a 20 × 20 glyph.
QImage Sample(const engine::Style& Style, bool Region, const QColor& Face)
{
    // QImage equality covers size, format and pixels, so the size, format, background and
    // antialiasing here have to match the dialog's own glyph; a change there needs the same change
    // here.
    QImage glyph(20, 20, QImage::Format_RGB888);
    glyph.fill(Face);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    if (Region)
        engine::DrawRegionSample(Style, p, QRectF(1, 1, 17, 17));
    else
        engine::DrawLineSample(Style, p, QRectF(1, 1, 17, 17));
    return glyph;
}

} // namespace

// Gives each test a main window with a water-main map open and works the zone dialog through
// queued scripts. The dialog outlives a single showing and keeps its texts, so it is destroyed
// between tests.
class ZoneDialogTest : public CadastreToolsWindowTest {
public:
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        // Has to come before WaterWindow, which creates its tables in DefaultProjection and then
        // works in plain metre coordinates.
        DefaultProjection = cadastretest::PlanProjection();
        Form = std::make_unique<TFormMain>();
        // The zone actions work with a map window open.
        W = WaterWindow();
        // A fatal failure in SetUp keeps the test body from running, so the tests use W without
        // checking it.
        ASSERT_NE(W, nullptr);
    }
    void TearDown() override
    {
        Form.reset();
        // Dropping the dialog makes the next test begin with the start texts rather than with the
        // codes typed in this one.
        DestroyZoneDialog();
        CadastreToolsWindowTest::TearDown();
    }
    // Triggers Action of Main; Script works the dialog it shows (which must be the zone dialog).
    void Run(TFormMain& Main, const char* Action, std::function<void(TFormCadUserOgranichenie&)> Script)
    {
        // Queued before the trigger and run inside it. A script that leaves the dialog open has it
        // closed with "Закрыть", so that trigger() can return; a script must therefore read
        // whatever depends on the open dialog itself.
        Dialogs.Then([Script](QDialog& d) {
            TFormCadUserOgranichenie& form = Zone(d);
            Script(form);
            if (form.isVisible())
                form.BCancel->click();
        });
        // Qt ignores trigger() on a disabled action, so the states are refreshed first; a still
        // disabled action would leave the script pending and fail the last check.
        Main.UpdateActionStates();
        QAction* action = Main.Action(QString::fromLatin1(Action));
        EXPECT_TRUE(action->isEnabled()) << Action;
        action->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    void Run(const char* Action, std::function<void(TFormCadUserOgranichenie&)> Script)
    {
        Run(*Form, Action, std::move(Script));
    }
    // A map window holding the water-main tables "вода" and "зона_вода", shown so that the mouse
    // reaches its view; the view shows the map around (150, 150) at 0.5 m a pixel.
    TFormMainMap* WaterWindow()
    {
        const QString folder = Folder(QStringLiteral("zones"));
        const QString line = folder + QStringLiteral("/вода.tab");
        const QString zone = folder + QStringLiteral("/зона_вода.tab");
        EXPECT_TRUE(CreateTabFile(line, DefaultProjection, ZoneLineTableFields(), false));
        EXPECT_TRUE(CreateTabFile(zone, DefaultProjection, ZoneTableFields(), false));
        Form->resize(1200, 900);
        Form->show();
        Form->OpenFiles({line, zone}, nullptr, 1, false);
        auto* window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        // Delivers the pending resize and layout events, so that the view has its final size
        // before the zoom is computed from its width.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The zoom is the map width across the view: at 0.5 m a pixel, a view 1000 pixels wide
        // shows 500 m.
        window->Map().ZoomTo(0.5 * window->Map().Width(), 150, 150);
        return window;
    }
    static QPoint Pixel(TFormMainMap& W, double X, double Y)
    {
        return W.Map().MapToScreen(engine::Point(X, Y)).toPoint();
    }

    // Being a member, it saves the settings before SetUp and restores them after TearDown.
    ZoneSettingsScope Zones;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
};

TEST_F(ZoneDialogTest, WaterMainShownClosedWithANewCodeThenTheDrawnZoneCarriesIt)
{
    OgranichenieBorderHeights[okVODA] = 2.25;
    const engine::Style style = OgranichenieStyles[okVODA];
    Run("ACT_OGR_VODA", [](TFormCadUserOgranichenie& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral(":: Ограничение"));
        EXPECT_EQ(f.Kind(), int(okVODA));
        EXPECT_EQ(f.EditBorderHeight->text(), QStringLiteral("2.25"));
        EXPECT_EQ(f.EditCodePI->text(), QStringLiteral("01"));
        EXPECT_EQ(f.EditTerminPI->text(), QStringLiteral("Постійно"));
        EXPECT_EQ(f.EditCode->maxLength(), 10);
        EXPECT_EQ(f.BOk->text(), QStringLiteral("Сохранить"));
        EXPECT_EQ(f.BCancel->text(), QStringLiteral("Закрыть"));
        EXPECT_TRUE(f.BOk->isDefault());
        // "Закрыть" treats the two edits differently: the typed code stays for the next drawn
        // zone, while the typed width 9 is dropped and 2.25 remains.
        f.EditCode->setText(QStringLiteral("01.03"));
        f.EditBorderHeight->setText(QStringLiteral("9"));
        f.BCancel->click();
    });
    // The action selects the drawing tool even though the dialog was closed without saving.
    EXPECT_EQ(CurrentMapTool, int(mtZoneVoda));
    EXPECT_TRUE(OgranichenieStyles[okVODA] == style);
    EXPECT_EQ(OgranichenieBorderHeights[okVODA], 2.25);

    // The next water-main zone drawn in a map window.
    TFormMainMap* w = W;
    ASSERT_NE(w->FindRecord(QStringLiteral("зона_вода")), nullptr);
    w->Map1->SetCurrentTool(mtZoneVoda);
    // Two clicks 100 m apart, which is 200 pixels, give a line through the middle of the view.
    for (const double x : {100.0, 200.0}) {
        testsupport::Press(w->Map1, Pixel(*w, x, 150));
        testsupport::Release(w->Map1, Pixel(*w, x, 150));
    }
    testsupport::MoveTo(w->Map1, Pixel(*w, 200, 150));
    // Return ends the drawing. The zone row is then read from the file on disk and not from the
    // window, which shows that it was stored.
    testsupport::KeyClick(w->Map1, Qt::Key_Return);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    const QList<cadastretest::GRow> zones =
        cadastretest::ReadRows(w->FindRecord(QStringLiteral("зона_вода"))->Layer->FileSpec());
    ASSERT_EQ(zones.size(), 1);
    EXPECT_EQ(zones[0]["code_ogr"], QStringLiteral("01.03"));
    EXPECT_EQ(zones[0]["code_pi"], QStringLiteral("01"));
    EXPECT_EQ(zones[0]["termin_pi"], QStringLiteral("Постійно"));
    // Trimmed because a fixed-width character column may come back padded with spaces.
    EXPECT_EQ(zones[0]["date_pi"].trimmed(), QString());
}

TEST_F(ZoneDialogTest, SwitchingKindsShowsTheOtherWidthAndSamplesWithTheSameTexts)
{
    // The two kinds need different widths, patterns and colours, or the inequality checks on the
    // samples below could fail though the dialog switched correctly.
    OgranichenieBorderHeights[okLEP] = 3;
    OgranichenieBorderHeights[okLEP2] = 7.125;
    OgranichenieStyles[okLEP].SetRegionPattern(2);
    OgranichenieStyles[okLEP].SetRegionColor(engine::ColorFromRgb(255, 0, 0));
    OgranichenieStyles[okLEP].SetLineColor(engine::ColorFromRgb(255, 0, 0));
    OgranichenieStyles[okLEP2].SetRegionPattern(5);
    OgranichenieStyles[okLEP2].SetRegionColor(engine::ColorFromRgb(0, 0, 255));
    OgranichenieStyles[okLEP2].SetLineColor(engine::ColorFromRgb(0, 0, 255));
    QImage lepRegion, lepLine;
    Run("ACT_OGR_LEP", [&](TFormCadUserOgranichenie& f) {
        EXPECT_EQ(f.Kind(), int(okLEP));
        EXPECT_EQ(f.EditBorderHeight->text(), QStringLiteral("3"));
        const QColor face = f.palette().color(QPalette::Button);
        EXPECT_EQ(f.RegionGlyph(), Sample(OgranichenieStyles[okLEP], true, face));
        EXPECT_EQ(f.LineGlyph(), Sample(OgranichenieStyles[okLEP], false, face));
        EXPECT_FALSE(f.BPickStyleRegion->icon().isNull());
        lepRegion = f.RegionGlyph();
        lepLine = f.LineGlyph();
        // Typed while the first kind is shown; Run then closes the dialog, and the texts have to
        // reappear under the second kind and in the hook, since they belong to the dialog and not
        // to a kind.
        f.EditCode->setText(QStringLiteral("05.01"));
        f.EditDatePI->setText(QStringLiteral("01.02.2026"));
    });
    EXPECT_EQ(CurrentMapTool, int(mtZoneLep));
    Run("ACT_OGR_LEP2", [&](TFormCadUserOgranichenie& f) {
        EXPECT_EQ(f.Kind(), int(okLEP2));
        EXPECT_EQ(f.EditBorderHeight->text(), QStringLiteral("7.125"));
        const QColor face = f.palette().color(QPalette::Button);
        EXPECT_EQ(f.RegionGlyph(), Sample(OgranichenieStyles[okLEP2], true, face));
        EXPECT_NE(f.RegionGlyph(), lepRegion);
        EXPECT_NE(f.LineGlyph(), lepLine);
        EXPECT_EQ(f.EditCode->text(), QStringLiteral("05.01"));
        EXPECT_EQ(f.EditDatePI->text(), QStringLiteral("01.02.2026"));
    });
    EXPECT_EQ(CurrentMapTool, int(mtZoneLep2));
    // The zone branch reads the same texts.
    const TZoneAttributes texts = MapWindowHooks().ZoneAttributes();
    EXPECT_EQ(texts.Code, QStringLiteral("05.01"));
    EXPECT_EQ(texts.CodePI, QStringLiteral("01"));
    EXPECT_EQ(texts.DatePI, QStringLiteral("01.02.2026"));
}

TEST_F(ZoneDialogTest, EveryZoneActionOfEveryMainWindowShowsTheOneInstance)
{
    // Before any zone action the zone branch gets the start texts.
    const TZoneAttributes start = MapWindowHooks().ZoneAttributes();
    EXPECT_EQ(
        QStringList({start.Code, start.CodePI, start.TerminPI, start.DatePI, start.NomerPI, start.INNPI}),
        QStringList({"", "01", "Постійно", "", "", ""}));
    // Nine actions run in two main windows give the 18 showings counted below.
    const char* actions[] = {"ACT_OGR_LEP", "ACT_OGR_LEP2",    "ACT_OGR_KAN",
                             "ACT_OGR_TEL", "ACT_OGR_TEPLO",   "ACT_OGR_VODA",
                             "ACT_OGR_GAZ", "ACT_OGR_VODOOHR", "ACT_OGR_OTHER"};
    QList<TFormCadUserOgranichenie*> shown;
    TFormMain second;
    const QString other = Folder(QStringLiteral("other")) + QStringLiteral("/участки.tab");
    ASSERT_TRUE(CreateTabFile(other, DefaultProjection, ZoneLineTableFields(), false));
    second.OpenFiles({other}, nullptr, 1, false);
    ASSERT_NE(second.ActiveMapWindow(), nullptr);
    for (TFormMain* main : {Form.get(), &second})
        for (const char* action : actions)
            Run(*main, action, [&](TFormCadUserOgranichenie& f) {
                shown << &f;
                // Mapping the current tool back to a kind checks that the action set the tool and
                // the dialog's kind alike, without listing the expected kind of each action.
                EXPECT_EQ(f.Kind(), ZoneKindOfTool(CurrentMapTool));
                // A dialog without a parent belongs to neither main window, so destroying one of
                // them does not delete it as a child.
                EXPECT_EQ(f.parent(), nullptr);
            });
    ASSERT_EQ(shown.size(), 18);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), shown.first()), 18);
    EXPECT_EQ(shown.first(), FormCadUserOgranichenie.data());
}

TEST_F(ZoneDialogTest, WidthsThatAreNotAboveZeroKeepTheDialogOpen)
{
    const double before = OgranichenieBorderHeights[okKAN];
    // Zero, a negative, an empty text and two texts that are not numbers. setText sends no key
    // events, so these reach the check past any filtering of typed keys.
    for (const char* width : {"0", "-1", "", "-", "."}) {
        SCOPED_TRACE(width);
        Messages.Clear();
        bool stayed = false;
        QString after;
        Run("ACT_OGR_KAN", [&](TFormCadUserOgranichenie& f) {
            f.EditBorderHeight->setText(QString::fromLatin1(width));
            f.BOk->click();
            // Read inside the script, because Run closes a dialog that is still open before it
            // returns.
            stayed = f.isVisible();
            after = f.EditBorderHeight->text();
        });
        EXPECT_TRUE(stayed);
        const auto balloons = Messages.OfKind(platform::MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, QStringLiteral("Значение не может быть меньше или равным 0."));
        EXPECT_EQ(balloons[0].Balloon.Control, FormCadUserOgranichenie->EditBorderHeight);
        EXPECT_EQ(Messages.Shown.size(), 1);
        // An empty width reads "0" first.
        if (QLatin1String(width).isEmpty()) {
            EXPECT_EQ(after, QStringLiteral("0"));
        }
        EXPECT_EQ(OgranichenieBorderHeights[okKAN], before);
    }
}

TEST_F(ZoneDialogTest, SaveStoresWidthAndPickedStyleOfTheKindForTheRun)
{
    const engine::Style lineBefore = OgranichenieStyles[okLEP];
    Run("ACT_OGR_GAZ", [](TFormCadUserOgranichenie& f) {
        f.EditBorderHeight->setText(QString());
        // Typed key by key, unlike setText: the comma arrives as a dot and the "x" is dropped, so
        // "7,5x" becomes "7.5".
        testsupport::TypeText(f.EditBorderHeight, QStringLiteral("7,5x"));
        EXPECT_EQ(f.EditBorderHeight->text(), QStringLiteral("7.5"));
        f.BOk->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), int(mrYes));
    });
    EXPECT_EQ(OgranichenieBorderHeights[okGAZ], 7.5);
    EXPECT_TRUE(OgranichenieStyles[okLEP] == lineBefore);
    // Shown again, the kind's new width.
    Run("ACT_OGR_GAZ",
        [](TFormCadUserOgranichenie& f) { EXPECT_EQ(f.EditBorderHeight->text(), QStringLiteral("7.5")); });
}

TEST_F(ZoneDialogTest, InsertInTheCodeOpensTheRestrictionCodes)
{
    MakeFile(QStringLiteral("code_ogranichenie.txt"), "01=A\r\n01.05=B\r\n01.06=C\r\n");
    MakeFile(QStringLiteral("code_ogranichenie_pi.txt"), "01=X\r\n02=Y\r\n");
    QString caption, piCaption;
    // Three scripts serve nested dialogs: this one works the zone dialog and opens the choosers,
    // each of which takes the next script from the queue while this one waits.
    Dialogs.Then([](QDialog& d) {
        TFormCadUserOgranichenie& f = Zone(d);
        f.EditCode->setText(QStringLiteral("01.05"));
        // Insert opens the chooser for the restriction code and the button below the one for the
        // document code; this order has to match that of the captions in the loop.
        testsupport::KeyClick(f.EditCode, Qt::Key_Insert);
        f.BBrowseCodePI->click();
        if (f.isVisible())
            f.BCancel->click();
    });
    for (QString* seen : {&caption, &piCaption})
        Dialogs.Then([seen](QDialog& d) {
            auto* chooser = dynamic_cast<TFormDlgEditCode*>(&d);
            ASSERT_NE(chooser, nullptr) << d.objectName().toStdString();
            *seen = chooser->LabelCaption->text();
            QTreeWidgetItem* item = chooser->TreeView1->currentItem();
            ASSERT_NE(item, nullptr);
            // The preselected code's next sibling, or the next top node.
            QTreeWidgetItem* next = chooser->TreeView1->itemBelow(item);
            ASSERT_NE(next, nullptr);
            // From "01.05" the row below is "01.06", and from the start text "01" it is "02", the
            // two codes expected at the end.
            chooser->TreeView1->setCurrentItem(next);
            chooser->BSave->click();
        });
    // Run is not used here, because the scripts are already queued and it would add another.
    Form->UpdateActionStates();
    Form->Action(QStringLiteral("ACT_OGR_OTHER"))->trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(caption, QStringLiteral("Код ограничения:"));
    EXPECT_EQ(piCaption, QStringLiteral("Код документа:"));
    ASSERT_NE(FormCadUserOgranichenie, nullptr);
    EXPECT_EQ(FormCadUserOgranichenie->EditCode->text(), QStringLiteral("01.06"));
    EXPECT_EQ(FormCadUserOgranichenie->EditCodePI->text(), QStringLiteral("02"));
}

TEST_F(ZoneDialogTest, PickedStylesRedrawTheSamplesAndOnlySaveKeepsThem)
{
    OgranichenieStyles[okTEL].SetRegionPattern(2);
    OgranichenieStyles[okTEL].SetLineStyle(2);
    const engine::Style before = OgranichenieStyles[okTEL];
    // The region picker gets a hatch, the line picker another pattern; Answer(false) cancels.
    const auto answer = [this](const char* Dialog, int Pattern, bool Confirm) {
        Dialogs.Then([Dialog, Pattern, Confirm](QDialog& P) {
            EXPECT_EQ(P.objectName(), QString::fromLatin1(Dialog));
            auto* pattern = P.findChild<QComboBox*>(QStringLiteral("Pattern"));
            ASSERT_NE(pattern, nullptr);
            // Finds the entry by its pattern number, as an entry's position in the list need not
            // equal that number.
            pattern->setCurrentIndex(pattern->findData(Pattern));
            if (Confirm)
                P.accept();
            else
                P.reject();
        });
    };
    // The closed pass comes first: it must leave the style as it was, because the second pass
    // starts from the same state and compares with it again.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "closed");
        Run("ACT_OGR_TEL", [&](TFormCadUserOgranichenie& f) {
            const QImage region = f.RegionGlyph(), line = f.LineGlyph();
            // Queued inside the zone script, so it is the next one when the click opens the
            // picker. A cancelled picker must leave both the working style and the sample alone.
            answer("RegionStyleDlg", 5, false);
            f.BPickStyleRegion->click();
            EXPECT_EQ(f.RegionGlyph(), region);
            EXPECT_TRUE(f.WorkingStyle() == before);
            answer("RegionStyleDlg", 5, true);
            f.BPickStyleRegion->click();
            answer("LineStyleDlg", 3, true);
            f.BPickStyleLine->click();
            EXPECT_NE(f.RegionGlyph(), region);
            EXPECT_NE(f.LineGlyph(), line);
            // The picks gather in the dialog's working copy as region pattern 5 and line style 3,
            // while the kind itself keeps 2 and 2 until the save.
            EXPECT_EQ(f.WorkingStyle().RegionPattern(), 5);
            EXPECT_EQ(f.WorkingStyle().LineStyle(), 3);
            // Nothing reaches the kind before "Сохранить".
            EXPECT_TRUE(OgranichenieStyles[okTEL] == before);
            (save ? f.BOk : f.BCancel)->click();
        });
        if (!save)
            EXPECT_TRUE(OgranichenieStyles[okTEL] == before);
    }
    EXPECT_EQ(OgranichenieStyles[okTEL].RegionPattern(), 5);
    EXPECT_EQ(OgranichenieStyles[okTEL].LineStyle(), 3);
    EXPECT_EQ(OgranichenieStyles[okTEL].RegionColor(), before.RegionColor());
}
