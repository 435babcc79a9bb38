// The program settings dialog with real widgets over a real settings file: filters, the checks of
// OK in their order, applying and saving, Cancel, the style buttons and the projection button, and a
// settings file that cannot be written.
#include "app/MainMapTestUtil.h"

#include "app/dialogs/TFormProgramSettings.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/gui/TColorBox.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "exchange/ExchangeSettings.h"
#include "platform/RecordingMessageService.h"

#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::DialogScripts;

namespace {

// Every value the dialog edits, to compare and to put back.
struct SettingsValues {
    // Each member starts from the global it mirrors, so constructing an object is what takes the
    // snapshot. When it is constructed therefore decides which state it holds.
    mxProjection Projection = DefaultProjection;
    TDefaultPlanBounds Bounds = DefaultPlanBounds;
    int Map = MapUnit, Area = AreaUnit, RoundTo = PointCoordRoundTo, SnapRadius = SnapToNodeRadius;
    bool RoundUse = PointCoordRoundToUse, MoveDub = SnapNodeMoveDublicate, DelDub = SnapNodeDelDublicate,
         BuildMessage = ShowBuildMessage, BuildPoints = SaveBuildPoints, Learn = LearnMode,
         DmfLabels = DMFLabelsNoBuild, DmfErrors = DMFNoError, Compact = SaveGWPCompact, NoZoom = OpenNoZoom,
         Block = CanBlock;
    double Radius = FindDublsRadius;
    engine::Style Obj = ObjStyle, Sel = SelStyle, Edit = EditStyle, Current = CurrentStyle;

    // Writes the snapshot back to the globals. A setting added to the dialog needs a member, a
    // line here and a term in operator==; without the line here, a test's change would leak into
    // the tests after it.
    void Restore() const
    {
        DefaultProjection = Projection;
        DefaultPlanBounds = Bounds;
        MapUnit = Map;
        AreaUnit = Area;
        PointCoordRoundTo = RoundTo;
        SnapToNodeRadius = SnapRadius;
        PointCoordRoundToUse = RoundUse;
        SnapNodeMoveDublicate = MoveDub;
        SnapNodeDelDublicate = DelDub;
        ShowBuildMessage = BuildMessage;
        SaveBuildPoints = BuildPoints;
        LearnMode = Learn;
        DMFLabelsNoBuild = DmfLabels;
        DMFNoError = DmfErrors;
        SaveGWPCompact = Compact;
        OpenNoZoom = NoZoom;
        CanBlock = Block;
        FindDublsRadius = Radius;
        ObjStyle = Obj;
        SelStyle = Sel;
        EditStyle = Edit;
        CurrentStyle = Current;
    }
    // The projection is compared by its parameter text and the lower X bound. The radius is
    // compared exactly, which works because both sides are plain copies of the same global and not
    // recalculated values.
    bool operator==(const SettingsValues& o) const
    {
        return Projection.Params == o.Projection.Params &&
               Projection.CoordSys.Bounds.XMin == o.Projection.CoordSys.Bounds.XMin &&
               Bounds.XMin == o.Bounds.XMin && Bounds.YMin == o.Bounds.YMin && Bounds.XMax == o.Bounds.XMax &&
               Bounds.YMax == o.Bounds.YMax && Map == o.Map && Area == o.Area && RoundTo == o.RoundTo &&
               SnapRadius == o.SnapRadius && RoundUse == o.RoundUse && MoveDub == o.MoveDub &&
               DelDub == o.DelDub && BuildMessage == o.BuildMessage && BuildPoints == o.BuildPoints &&
               Learn == o.Learn && DmfLabels == o.DmfLabels && DmfErrors == o.DmfErrors &&
               Compact == o.Compact && NoZoom == o.NoZoom && Block == o.Block && Radius == o.Radius &&
               Obj == o.Obj && Sel == o.Sel && Edit == o.Edit && Current == o.Current;
    }
};

class ProgramSettingsTest : public ::testing::Test {
protected:
    // The paths point into the scratch folder, with the projection file and an empty settings file
    // already there, before the engine starts. A failed ASSERT here makes gtest skip the test
    // body, so no test runs on half a set-up.
    void SetUp() override
    {
        GlobalVar.Settings.AppDir = dir_.path();
        GlobalVar.Settings.IniFile = dir_.file(QStringLiteral("veldmark.ini"));
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")),
                                dir_.file(QStringLiteral("MAPINFOW.PRJ"))));
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, QByteArray()));
        InitMapEngine();
        SymbolPickSymbolFontsOnly = false;
    }
    // The engine is shut down while the paths still lead to the scratch folder. The globals are
    // put back after that, so that nothing done by the shutdown outlasts the restore.
    void TearDown() override
    {
        DoneMapEngine();
        values_.Restore();
        GlobalVar = var_;
        ProjectionCatalogue = catalogue_;
        SymbolPickSymbolFontsOnly = symbolOnly_;
    }

    // An unchecked cast: it is right only for the dialog that EditProgramSettings() opens itself,
    // not for the style and projection dialogs that later scripts receive.
    static TFormProgramSettings& Form(QDialog& d) { return static_cast<TFormProgramSettings&>(d); }
    // Types through key events so that the edit's own filter sees each character; setText() with
    // the final text would not test it that way.
    static void Retype(QLineEdit* Edit, const QString& Text)
    {
        Edit->clear();
        testsupport::TypeText(Edit, Text);
    }
    // ASSERT needs a void function and leaves only this helper. After an unknown text the test
    // goes on with the box unchanged.
    static void Choose(QComboBox* Box, const QString& Text)
    {
        const int row = Box->findText(Text);
        ASSERT_GE(row, 0) << Text.toStdString();
        Box->setCurrentIndex(row);
    }
    // Reads the file from disk on every call, so a check sees what was really saved and not a
    // value held in memory.
    IniDocument Ini() const
    {
        return IniDocument::fromBytes(testsupport::readBytes(GlobalVar.Settings.IniFile));
    }
    // A missing key comes back as a visible marker, so it cannot be mistaken for a key that was
    // saved with an empty value.
    QString IniValue(const char* Key) const
    {
        return Ini().value(QStringLiteral("DEFAULTS"), QString::fromLatin1(Key), QStringLiteral("(нет)"));
    }

    testsupport::ScratchDir dir_;
    RecordingMessageService messages_;

private:
    // These are initialised when gtest constructs the fixture, before SetUp() runs, so they hold
    // the state from before this test touched anything.
    SettingsValues values_;
    TGlobalVar var_ = GlobalVar;
    QList<mxCoordSys> catalogue_ = ProjectionCatalogue;
    bool symbolOnly_ = SymbolPickSymbolFontsOnly;
};

} // namespace

TEST_F(ProgramSettingsTest, OkChecksThenAppliesAndSavesWhileOpenWindowsKeepTheirUnits)
{
    mainmaptest::CacheScope cache;
    mainmaptest::MainStandIn main;
    TFormMainMap window(&main);
    window.ApplyMapSettings();
    // The baseline for the check near the end: saving new defaults must leave the unit of a window
    // that is already open at 7.
    ASSERT_EQ(window.Map().MapUnit(), 7);

    DialogScripts dialogs;
    // The script is only queued here. It runs inside EditProgramSettings() below, once the dialog
    // is open, so the references it captures must live until that call returns. An ASSERT in it
    // leaves the script, not the test.
    dialogs.Then([&](QDialog& d) {
        TFormProgramSettings& f = Form(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройки программы"));
        QStringList pages;
        for (int i = 0; i < f.PageControl->count(); ++i)
            pages << f.PageControl->tabText(i);
        EXPECT_EQ(pages, QStringList({"Проекция", "Ед.изм.", "Стили", "Построения", "DMF", "Система"}));
        EXPECT_EQ(f.EditProjInfo->text(), QStringLiteral("План-схема (метры)"));
        EXPECT_EQ(f.EditMaxY->text(), QStringLiteral("10000000"));
        EXPECT_EQ(f.ComboBoxUnitCoords->currentText(), QStringLiteral("метры"));
        EXPECT_EQ(f.EditFindDublRadius->text(), QStringLiteral("0.1000"));
        EXPECT_EQ(f.ComboBoxRoundCoordsTo->currentText(), QStringLiteral("4"));
        EXPECT_EQ(f.ComboBoxSnapToNode->currentText(), QStringLiteral("3"));

        // The bounds take whole numbers: the letter and the point are both dropped and the digits
        // close up, so -12a.5 becomes -125.
        Retype(f.EditMinX, QStringLiteral("-12a.5"));
        EXPECT_EQ(f.EditMinX->text(), QStringLiteral("-125"));

        f.EditMaxY->clear();
        // The DMF page is brought to the front so that the refusal has to switch back to the page
        // of the bad edit before it can focus it.
        f.PageControl->setCurrentIndex(4);
        f.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(f.PageControl->tabText(f.PageControl->currentIndex()), QStringLiteral("Проекция"));
        EXPECT_EQ(d.focusWidget(), f.EditMaxY);
        const QList<platform::ShownMessage> balloons = messages_.OfKind(MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, QStringLiteral("Введите число."));
        EXPECT_EQ(balloons[0].Balloon.Control, f.EditMaxY);
        Retype(f.EditMaxY, QStringLiteral("500"));

        EXPECT_TRUE(f.ComboBoxRoundCoordsTo->isEnabled() && f.LabelRoundCoordsTo->isEnabled());
        // Rounding was on, so this click turns it off and greys out the number of digits. The
        // number is still saved, as 4, next to the switch saved as 0.
        f.CheckBoxRoundCoords->click();
        EXPECT_FALSE(f.ComboBoxRoundCoordsTo->isEnabled());
        EXPECT_FALSE(f.LabelRoundCoordsTo->isEnabled());
        EXPECT_EQ(f.LabelRoundCoordsTo->text(), QStringLiteral("знака"));

        Choose(f.ComboBoxUnitMap, QStringLiteral("километры"));
        Choose(f.ComboBoxUnitArea, QStringLiteral("гектары"));
        Choose(f.ComboBoxSnapToNode, QStringLiteral("7"));
        // The comma is typed on purpose: the value reaches the settings file as 0.25.
        Retype(f.EditFindDublRadius, QStringLiteral("0,25"));
        // click() toggles, so the outcome depends on the starting state: CanBlock was on and is
        // saved as 0, SaveGWPCompact was off and becomes true.
        f.CheckBoxCanBlock->click();
        f.CheckBoxSaveGWPCompact->click();
        f.BOk->click();
    });
    // The whole script above runs during this call. True means that the second OK was accepted and
    // the values were applied and saved.
    ASSERT_TRUE(EditProgramSettings());

    EXPECT_EQ(IniValue("PointCoordRoundToUse"), QStringLiteral("0"));
    EXPECT_EQ(IniValue("PointCoordRoundTo"), QStringLiteral("4"));
    EXPECT_EQ(IniValue("BOUNDS_XMIN"), QStringLiteral("-125"));
    EXPECT_EQ(IniValue("BOUNDS_YMAX"), QStringLiteral("500"));
    // Units are saved as numbers. The coordinate unit was not touched and stays 7, metres; the two
    // that were chosen become 1 for kilometres and 29 for hectares.
    EXPECT_EQ(IniValue("CoordUnit"), QStringLiteral("7"));
    EXPECT_EQ(IniValue("PaperUnit"), QStringLiteral("6"));
    EXPECT_EQ(IniValue("MapUnit"), QStringLiteral("1"));
    EXPECT_EQ(IniValue("AreaUnit"), QStringLiteral("29"));
    EXPECT_EQ(IniValue("SnapToNodeRadius"), QStringLiteral("7"));
    EXPECT_EQ(IniValue("FindDublsRadius"), QStringLiteral("0.25"));
    EXPECT_EQ(IniValue("CanBlock"), QStringLiteral("0"));
    EXPECT_TRUE(SaveGWPCompact);
    // The typed bounds have to arrive in two places, the plan bounds and the coordinate system of
    // the default projection.
    EXPECT_EQ(DefaultPlanBounds.XMin, -125);
    EXPECT_EQ(DefaultProjection.CoordSys.Bounds.XMin.toInt(), -125);
    EXPECT_EQ(DefaultProjection.CoordSys.Bounds.YMax.toInt(), 500);
    EXPECT_EQ(window.Map().MapUnit(), 7); // applying to open windows is the settings command's

    // OK makes the current style equal to the object style, but as a copy: changing the one
    // afterwards must not change the other.
    EXPECT_TRUE(CurrentStyle == ObjStyle);
    CurrentStyle.SetSymbolCharacter(ObjStyle.SymbolCharacter() + 1);
    EXPECT_FALSE(CurrentStyle == ObjStyle);
}

TEST_F(ProgramSettingsTest, TheDmfPageSetsTheExchangeFormatsSwitches)
{
    // The switches start with opposite values, so two boxes wired to each other's setting would
    // already fail at the first look.
    DMFLabelsNoBuild = false;
    DMFNoError = true;
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormProgramSettings& f = Form(d);
        ASSERT_TRUE(f.CheckBoxDMFLabelsNoBuild->isEnabled() && f.CheckBoxDMFNoError->isEnabled());
        EXPECT_FALSE(f.CheckBoxDMFLabelsNoBuild->isChecked());
        EXPECT_TRUE(f.CheckBoxDMFNoError->isChecked());
        f.CheckBoxDMFLabelsNoBuild->click();
        f.CheckBoxDMFNoError->click();
        f.BOk->click();
    });
    ASSERT_TRUE(EditProgramSettings());
    EXPECT_TRUE(DMFLabelsNoBuild);
    EXPECT_FALSE(DMFNoError);
    // A switch that is on is saved as -1, one that is off as 0.
    EXPECT_EQ(IniValue("DMFLabelsNoBuild"), QStringLiteral("-1"));
    EXPECT_EQ(IniValue("DMFNoError"), QStringLiteral("0"));
}

TEST_F(ProgramSettingsTest, OkRefusesInOrderAtTheFirstBadControl)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormProgramSettings& f = Form(d);
        // Several bad values at once: each OK names the first, which is then mended.
        Retype(f.EditMaxX, QStringLiteral("-"));
        // Only digits, so the filter lets it through, but it is above 2147483647, the largest
        // 32-bit int. OK must refuse it just like the lone minus and the lone point, which also
        // pass the filters without being numbers.
        Retype(f.EditMinY, QStringLiteral("3000000000"));
        f.ComboBoxSnapToNode->setCurrentIndex(-1);
        Retype(f.EditFindDublRadius, QStringLiteral("."));
        // The rows stand in the order of the checks, not of the typing: EditMaxX was spoilt first,
        // yet EditMinY is refused before it, and the projection page comes before the
        // constructions page.
        const struct {
            QWidget* At;
            const char* Page;
            const char* Text;
            std::function<void()> Mend;
        } steps[] = {
            {f.EditMinY, "Проекция", "Введите число.", [&] { Retype(f.EditMinY, QStringLiteral("0")); }},
            {f.EditMaxX, "Проекция", "Введите число.", [&] { Retype(f.EditMaxX, QStringLiteral("10")); }},
            {f.ComboBoxSnapToNode, "Построения", "Выберите значение.",
             [&] { f.ComboBoxSnapToNode->setCurrentIndex(0); }},
            {f.EditFindDublRadius, "Построения", "Введите число.",
             [&] { Retype(f.EditFindDublRadius, QStringLiteral("2")); }},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.At->objectName().toStdString());
            // The styles page holds none of the bad controls, so every refusal has to change the
            // page itself.
            f.PageControl->setCurrentIndex(2);
            messages_.Clear();
            f.BOk->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(f.PageControl->tabText(f.PageControl->currentIndex()), QString::fromUtf8(s.Page));
            EXPECT_EQ(d.focusWidget(), s.At);
            const QList<platform::ShownMessage> balloons = messages_.OfKind(MessageKind::Balloon);
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
            EXPECT_EQ(balloons[0].Text, QString::fromUtf8(s.Text));
            EXPECT_EQ(balloons[0].Balloon.Control, s.At);
            // Only the control just named is mended; the next OK must therefore get past it and
            // stop at the following one.
            s.Mend();
        }
        f.BOk->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(EditProgramSettings());
    // Row 0 of the list, picked while mending, stands for a radius of 1 and not 0.
    EXPECT_EQ(SnapToNodeRadius, 1);
    EXPECT_EQ(FindDublsRadius, 2.0);
    EXPECT_EQ(DefaultPlanBounds.XMax, 10);
}

TEST_F(ProgramSettingsTest, CancelLeavesTheFileAndEveryValue)
{
    // The set-up leaves the settings file empty. Saving first gives it real content, so that an
    // unwanted write by Cancel could be seen in the bytes.
    ASSERT_TRUE(SaveMapSettings());
    const QByteArray before = testsupport::readBytes(GlobalVar.Settings.IniFile);
    ASSERT_FALSE(before.isEmpty());
    // A snapshot of its own, taken after the set-up; the fixture's snapshot is older and may
    // differ from what the dialog starts with.
    const SettingsValues values;

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormProgramSettings& f = Form(d);
        Retype(f.EditMinX, QStringLiteral("5"));
        Choose(f.ComboBoxUnitMap, QStringLiteral("километры"));
        // Flips the check boxes of all pages at once, so a switch that is applied too early shows
        // up whichever one it is.
        for (QCheckBox* c : d.findChildren<QCheckBox*>())
            c->click();
        Retype(f.EditFindDublRadius, QStringLiteral("9"));
        // A style confirmed in its own dialog is still only the dialog's copy.
        f.StyleButtons[0][1]->click();
        EXPECT_EQ(f.Styles[0].LineWidth(), 5);
        f.BCancel->click();
    });
    // Scripts are used up in the order in which dialogs open. This one serves the line style
    // dialog, which opens during the click inside the first script, so it must be queued before
    // the settings dialog starts.
    dialogs.Then([](QDialog& d) {
        d.findChild<QSpinBox*>(QStringLiteral("Width"))->setValue(5);
        d.accept();
    });
    EXPECT_FALSE(EditProgramSettings());
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.IniFile), before);
    // The left side is a fresh snapshot of the globals as they are now.
    EXPECT_TRUE(SettingsValues() == values);
    EXPECT_EQ(dialogs.Shown, QStringList({"FormProgramSettings", "LineStyleDlg"}));
}

TEST_F(ProgramSettingsTest, StyleButtonsEditTheirStylesAndRedrawTheirSamples)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormProgramSettings& f = Form(d);
        const QStringList names = {"BPickStyleSymbol",    "BPickStyleLine",       "BPickStyleRegion",
                                   "BPickStyleText",      "BPickSelStyleSymbol",  "BPickSelStyleLine",
                                   "BPickSelStyleRegion", "BPickSelStyleText",    "BPickEditStyleSymbol",
                                   "BPickEditStyleLine",  "BPickEditStyleRegion", "BPickEditStyleText"};
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            // The twelve buttons form three groups of four: object, selection and edit style, each
            // with symbol, line, region and text. Index 6 gives group 1, button 2, the region of
            // the selection style.
            EXPECT_EQ(f.StyleButtons[i / 4][i % 4]->objectName(), names[i]);
            EXPECT_EQ(f.StyleButtons[i / 4][i % 4]->icon().pixmap(25, 25).size(), QSize(25, 25));
        }
        // Taken before the click, as the sample is redrawn when the picker is confirmed. The
        // images are compared by their pixels.
        const QImage before = f.StyleButtons[0][0]->icon().pixmap(25, 25).toImage();
        f.StyleButtons[0][0]->click(); // the symbol picker: a red vector circle
        EXPECT_NE(f.StyleButtons[0][0]->icon().pixmap(25, 25).toImage(), before);
        f.StyleButtons[1][2]->click(); // the region dialog, cancelled
        f.StyleButtons[2][3]->click(); // the text dialog
        f.BOk->click();
    });
    dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TFormSymbolPick&>(d);
        f.BoxSize->setCurrentText(QStringLiteral("20"));
        // Stops one row above the wanted colour so that the Down key makes the actual choice. In
        // Qt a key press also emits activated(), which setCurrentIndex() alone does not.
        f.BoxColor->setCurrentIndex(f.BoxColor->findText(QStringLiteral("Красный")) - 1);
        testsupport::KeyClick(f.BoxColor, Qt::Key_Down);
        // The third cell of the first row is character 34, which the checks at the end expect in
        // the style and in the file.
        testsupport::Click(f.BoxSymbol->viewport(),
                           f.BoxSymbol->visualRect(f.BoxSymbol->model()->index(0, 2)).center());
        f.BOk->click();
    });
    dialogs.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("RegionStyleDlg"));
        // Rejecting the region dialog must leave the selection style as it was, which is compared
        // with selBefore below.
        d.reject();
    });
    dialogs.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TextStyleDlg"));
        d.findChild<QSpinBox*>(QStringLiteral("Size"))->setValue(17);
        d.accept();
    });
    const engine::Style selBefore = SelStyle;
    ASSERT_TRUE(EditProgramSettings());
    EXPECT_EQ(ObjStyle.SymbolCharacter(), 34);
    EXPECT_EQ(ObjStyle.SymbolVectorSize(), 20);
    EXPECT_EQ(ObjStyle.SymbolVectorColor(), engine::ColorFromRgb(255, 0, 0));
    EXPECT_TRUE(CurrentStyle == ObjStyle);
    EXPECT_TRUE(SelStyle == selBefore);
    EXPECT_EQ(EditStyle.TextFontSize(), 17);
    // The style is saved as a comma-separated list in which the second field, index 1, is the
    // symbol's character.
    EXPECT_EQ(
        Ini().value(QStringLiteral("DEFAULTS"), QStringLiteral("ObjStyle"), QString()).section(',', 1, 1),
        QStringLiteral("34"));
}

TEST_F(ProgramSettingsTest, TheProjectionButtonChoosesTheDefaultProjection)
{
    DialogScripts dialogs;
    // Shared by both scripts: the second fills it while the click on the projection button is
    // still running in the first, which then compares it with the text shown.
    QString chosenName;
    dialogs.Then([&](QDialog& d) {
        TFormProgramSettings& f = Form(d);
        f.BBrowseProj->click();
        EXPECT_EQ(f.EditProjInfo->text(), chosenName);
        f.BOk->click();
    });
    dialogs.Then([&](QDialog& d) {
        auto& p = static_cast<TFormDlgMapProj&>(d);
        // isHidden() tells that the box was hidden explicitly; isVisible() would also be false
        // merely because a parent is not shown.
        EXPECT_TRUE(p.GroupBoxBounds->isHidden());
        p.ComboBoxCoordSys->setCurrentIndex(p.ComboBoxCoordSys->findText(QStringLiteral("UTM, WGS 84")));
        // Read after the coordinate system is selected, because that choice decides what the list
        // of projections holds.
        chosenName = p.ListBoxProj->item(0)->text();
        p.BSave->click();
    });
    ASSERT_TRUE(EditProgramSettings());
    // The same projection in two spellings: in memory the unit is the number 7, in the settings
    // file it is written as "m" with blanks after the commas.
    EXPECT_EQ(DefaultProjection.Params, QStringLiteral("8,104,7,21,0,0.9996,500000,0"));
    EXPECT_EQ(IniValue("Proj"), QStringLiteral("Earth Projection 8, 104, \"m\", 21, 0, 0.9996, 500000, 0"));
}

TEST_F(ProgramSettingsTest, ASettingsFileThatCannotBeWrittenIsAnErrorOfApplying)
{
    QFile::remove(GlobalVar.Settings.IniFile);
    // A folder cannot be opened as a file for writing, whatever rights the test runs with, so
    // saving fails reliably.
    ASSERT_TRUE(QDir().mkpath(GlobalVar.Settings.IniFile)); // a folder in the file's place
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        Retype(Form(d).EditMinX, QStringLiteral("-7"));
        Form(d).BOk->click();
    });
    // False here does not mean that nothing changed, as it does after Cancel: the values are
    // applied first and saved afterwards, so the bound of -7 stays in force although the file was
    // not written.
    EXPECT_FALSE(EditProgramSettings());
    const QList<platform::ShownMessage> errors = messages_.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Ошибка"));
    // Only the fixed beginning is compared, the operation and the error label on two lines; the
    // reason that follows is left open.
    EXPECT_TRUE(errors[0].Text.startsWith(
        QStringLiteral("Операция: Настройка программы, Применение параметров\rОшибка: ")))
        << errors[0].Text.toStdString();
    EXPECT_GT(errors[0].Text.size(), 60);
    EXPECT_EQ(DefaultPlanBounds.XMin, -7); // applied before the error, kept in memory
}
