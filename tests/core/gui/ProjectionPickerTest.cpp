// The projection picker with real widgets on our own MAPINFOW.PRJ: the bounds shown for plan and
// earth systems, the bound edits' filter and checks, reading the choice back, the default plan bounds
// and every way of closing it.
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/settings/MapGlobal.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDlgMapProj.h"
#include "engine/coords/CoordSys.h"
#include "platform/RecordingMessageService.h"

#include "common/DialogScripts.h"
#include "common/SettingsFileScope.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::DialogScripts;
using testsupport::KeyClick;

namespace {

// Drives the projection picker through PickProjection and checks both what its widgets show and
// what comes back in the projection passed in. A test that opens the dialog first queues a lambda
// in DialogScripts; it runs while the dialog is open, works the widgets and closes it, and the
// checks on the result follow the call. The tests share the catalogue, the default bounds, the
// default projection and one kept form, so the fixture resets them around each test. The clause
// here lets the engine supply the expected bounds of the first UTM entry independently of the
// dialog.
const QString UtmClause = QStringLiteral("Earth Projection 8, 104, \"m\", 21, 0, 0.9996, 500000, 0");

class ProjectionPickerTest : public ::testing::Test {
protected:
    // The order matters. Parsing a plan projection takes up the current default bounds, so these
    // are reset before the catalogue is loaded, and Entry can find the default projection only
    // once the catalogue is there.
    void SetUp() override
    {
        DefaultPlanBounds = TDefaultPlanBounds();
        ASSERT_TRUE(
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ"))));
        DefaultProjection = Entry(QStringLiteral("0,7"));
    }
    // The picker is kept between calls. Freeing it stops one test's widget state from reaching the
    // next.
    void TearDown() override { FreeFormDlgMapProj(); }

    // Gives the first entry whose parameters match exactly. When there is none, it records a
    // failure and returns an empty projection, so the test goes on; an ASSERT would not compile in
    // a function that returns a value.
    static mxProjection Entry(const QString& Params)
    {
        for (const mxCoordSys& g : std::as_const(ProjectionCatalogue))
            for (const mxProjection& p : g.Projections)
                if (p.Params == Params)
                    return p;
        ADD_FAILURE() << "no entry " << Params.toStdString();
        return {};
    }
    // The result serves both as a catalogue index and as a row of ComboBoxCoordSys, which lists
    // the groups in catalogue order. Without a match it records a failure and returns -1.
    static int Group(const QString& Prefix)
    {
        for (int i = 0; i < ProjectionCatalogue.size(); ++i)
            if (ProjectionCatalogue.at(i).Name.startsWith(Prefix))
                return i;
        ADD_FAILURE() << "no group " << Prefix.toStdString();
        return -1;
    }
    // A plan projection in metres with its own bounds.
    static mxProjection Plan(double X1, double Y1, double X2, double Y2)
    {
        mxProjection p = Entry(QStringLiteral("0,7"));
        // Marks the bounds as the projection's own. Without this the picker shows the default plan
        // bounds instead.
        p.CoordSys.Bounds.Defined = true;
        p.CoordSys.Bounds.XMin = X1;
        p.CoordSys.Bounds.YMin = Y1;
        p.CoordSys.Bounds.XMax = X2;
        p.CoordSys.Bounds.YMax = Y2;
        return p;
    }
    // An unchecked cast, so a script that uses it must be queued for the picker and no other
    // dialog.
    static TFormDlgMapProj& Form(QDialog& d) { return static_cast<TFormDlgMapProj&>(d); }
    // The order is minimum X, minimum Y, maximum X, maximum Y, the same as in Bounds.
    static QStringList Texts(const TFormDlgMapProj& f)
    {
        return {f.EditMinX->text(), f.EditMinY->text(), f.EditMaxX->text(), f.EditMaxY->text()};
    }
    // True only if every listed widget is enabled. A false result does not mean that all are
    // disabled, so the check for earth projections spells out its own condition.
    static bool BoundsEnabled(const TFormDlgMapProj& f)
    {
        return f.EditMinX->isEnabled() && f.EditMinY->isEnabled() && f.EditMaxX->isEnabled() &&
               f.EditMaxY->isEnabled() && f.LabelMinX->isEnabled() && f.LabelMaxY->isEnabled() &&
               f.BSetDefault->isEnabled();
    }
    // Types the text instead of setting it, so that the edit's filter sees the characters as it
    // would from a user.
    static void Retype(QLineEdit* Edit, const QString& Text)
    {
        Edit->clear();
        testsupport::TypeText(Edit, Text);
    }
    static QList<double> Bounds(const mxProjection& P)
    {
        const mxCBounds& b = P.CoordSys.Bounds;
        return {b.XMin.toDouble(), b.YMin.toDouble(), b.XMax.toDouble(), b.YMax.toDouble()};
    }

    testsupport::SettingsFileScope settings_;
    RecordingMessageService messages_;
};

} // namespace

TEST_F(ProjectionPickerTest, PlanBoundsStayWhileAnEarthProjectionShowsItsOwn)
{
    // Worked out by the engine from the clause, so the picker's numbers are compared with a second
    // source.
    const engine::Rectangle utm = engine::CoordSys::FromClause(UtmClause).Bounds();
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор проекции"));
        EXPECT_EQ(f.GroupBoxBounds->title(), QStringLiteral("Координатная система плана"));
        EXPECT_EQ(f.ComboBoxCoordSys->currentText(), ProjectionCatalogue.at(0).Name);
        ASSERT_EQ(f.ListBoxProj->selectedItems().size(), 1);
        EXPECT_EQ(f.ListBoxProj->selectedItems().first()->text(), QStringLiteral("План-схема (метры)"));
        EXPECT_EQ(Texts(f), QStringList({"0", "0", "1000", "500"}));
        EXPECT_TRUE(BoundsEnabled(f));

        f.ComboBoxCoordSys->setCurrentIndex(Group(QStringLiteral("UTM")));
        // Changing the group must by itself select the first projection of the new group.
        ASSERT_EQ(f.ListBoxProj->selectedItems().size(), 1);
        EXPECT_EQ(f.ListBoxProj->row(f.ListBoxProj->selectedItems().first()), 0);
        // The terms are joined by "or" under EXPECT_FALSE, so a single widget still enabled fails
        // the check.
        EXPECT_FALSE(f.EditMinX->isEnabled() || f.EditMaxY->isEnabled() || f.LabelMinX->isEnabled() ||
                     f.BSetDefault->isEnabled());
        const QStringList shown = Texts(f);
        const double expected[4] = {utm.XMin, utm.YMin, utm.XMax, utm.YMax};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            bool ok = false;
            // The edits hold rounded text, so the tolerance grows with the value: 0.5 for 500000,
            // for example. The lower limit of 1 keeps it at 1e-6 near zero, where a purely
            // relative tolerance would vanish.
            EXPECT_NEAR(shown[i].toDouble(&ok), expected[i], 1e-6 * std::max(1.0, std::abs(expected[i])));
            EXPECT_TRUE(ok) << shown[i].toStdString();
        }

        // Going back to the plan group must bring back the plan's own bounds, not the UTM numbers
        // shown in between.
        f.ComboBoxCoordSys->setCurrentIndex(Group(QStringLiteral("План")));
        EXPECT_EQ(Texts(f), QStringList({"0", "0", "1000", "500"}));
        EXPECT_TRUE(BoundsEnabled(f));
        KeyClick(&d, Qt::Key_Escape);
    });
    mxProjection p = Plan(0, 0, 1000, 500);
    EXPECT_FALSE(PickProjection(p, false));
    EXPECT_EQ(dialogs.Shown, QStringList({"FormDlgMapProj"}));
}

TEST_F(ProjectionPickerTest, BoundEditsKeepDigitsAndMinusAndRefuseWhatIsNoWholeNumber)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        // The letter and the point are dropped while typing, which leaves "125".
        Retype(f.EditMinX, QStringLiteral("12a.5"));
        EXPECT_EQ(f.EditMinX->text(), QStringLiteral("125"));
        // The form keeps the plan texts beside the edits; index 0 belongs to EditMinX.
        EXPECT_EQ(f.BoundsTexts[0], QStringLiteral("125"));

        // Each refused text stops OK at its edit with the same balloon.
        const struct {
            QLineEdit* Edit;
            const char* Text;
        } refused[] = {
            {f.EditMinY, "-"}, {f.EditMaxX, ""}, {f.EditMaxY, "99999999999999999999"}, {f.EditMinX, "1-2"}};
        // These texts pass the character filter or are empty, yet are not usable whole numbers: a
        // lone minus, nothing, twenty nines, which exceed even 64 bits, and a minus in the middle.
        for (const auto& r : refused) {
            SCOPED_TRACE(r.Text);
            Retype(r.Edit, QString::fromLatin1(r.Text));
            // Cleared in each round so that the count of one covers this click alone.
            messages_.Clear();
            f.BSave->click();
            EXPECT_TRUE(d.isVisible());
            const QList<platform::ShownMessage> balloons = messages_.OfKind(MessageKind::Balloon);
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
            EXPECT_EQ(balloons[0].Text, QStringLiteral("Введите число."));
            EXPECT_EQ(balloons[0].Balloon.Control, r.Edit);
            EXPECT_EQ(d.focusWidget(), r.Edit);
            // Puts a valid number in place of the refused one, so that the next round has just one
            // bad edit. After four rounds all four edits hold -40, which is the result expected at
            // the end.
            Retype(r.Edit, QStringLiteral("-40"));
        }
        f.BSave->click();
        EXPECT_FALSE(d.isVisible());
    });
    mxProjection p = Plan(0, 0, 1000, 500);
    ASSERT_TRUE(PickProjection(p, false));
    EXPECT_EQ(p.Params, QStringLiteral("0,7"));
    // Equal minimum and maximum are accepted; OK checks the numbers, not that the area has a size.
    EXPECT_EQ(Bounds(p), QList<double>({-40, -40, -40, -40}));
}

TEST_F(ProjectionPickerTest, NothingChosenIsRefusedAtTheList)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        // The parameters match no catalogue entry, so neither a group nor a projection is selected
        // and OK has nothing to take.
        EXPECT_EQ(f.ComboBoxCoordSys->currentIndex(), -1);
        EXPECT_EQ(f.ListBoxProj->count(), 0);
        f.BSave->click();
        EXPECT_TRUE(d.isVisible());
        const QList<platform::ShownMessage> balloons = messages_.OfKind(MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, QStringLiteral("Проекция не выбрана."));
        EXPECT_EQ(balloons[0].Balloon.Control, f.ListBoxProj);
        EXPECT_EQ(d.focusWidget(), f.ListBoxProj);
        // OK was refused, so the script has to close the dialog itself for PickProjection to
        // return.
        d.close();
    });
    mxProjection p;
    p.Name = QStringLiteral("чужая");
    p.Params = QStringLiteral("0,3"); // feet: not in the list
    EXPECT_FALSE(PickProjection(p, false));
    // The unknown projection must come back as it was, not emptied because the picker could not
    // show it.
    EXPECT_EQ(p.Params, QStringLiteral("0,3"));
    EXPECT_EQ(p.Name, QStringLiteral("чужая"));
}

// The second argument of PickProjection hides the bounds group, but OK still reads its edits.
TEST_F(ProjectionPickerTest, HiddenBoundsStillReachTheProjection)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        EXPECT_TRUE(f.GroupBoxBounds->isHidden());
        // Set directly, since a hidden edit cannot be typed into. Only the maximum X changes, so
        // 10, 20, 30, 40 becomes 10, 20, 77, 40.
        f.EditMaxX->setText(QStringLiteral("77"));
        f.BSave->click();
    });
    mxProjection p = Plan(10, 20, 30, 40);
    ASSERT_TRUE(PickProjection(p, true));
    EXPECT_EQ(Bounds(p), QList<double>({10, 20, 77, 40}));

    // The next use without hiding shows the group again.
    dialogs.Then([&](QDialog& d) {
        EXPECT_FALSE(Form(d).GroupBoxBounds->isHidden());
        KeyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(PickProjection(p, false));
}

TEST_F(ProjectionPickerTest, AnEarthProjectionIsTakenWholeAndAPlanWithoutBoundsGetsTheDefaults)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        // The projection has no bounds, so the edits show the defaults that SetUp restored.
        EXPECT_EQ(Texts(f), QStringList({"-10000000", "-10000000", "10000000", "10000000"}));
        f.ComboBoxCoordSys->setCurrentIndex(Group(QStringLiteral("UTM")));
        // Row 1, because row 0 is selected anyway when the group changes; taking row 0 would not
        // prove that the list is read.
        f.ListBoxProj->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        f.BSave->click();
    });
    mxProjection p;
    p.Params = QStringLiteral("0,7"); // no bounds of its own
    ASSERT_TRUE(PickProjection(p, false));
    const mxProjection expected = ProjectionCatalogue.at(Group(QStringLiteral("UTM"))).Projections.at(1);
    EXPECT_EQ(p.Name, expected.Name);
    EXPECT_EQ(p.Params, expected.Params);
    EXPECT_EQ(p.CoordSys.FalseEasting, expected.CoordSys.FalseEasting);
    // The numbers shown in the disabled edits must not be stored as bounds of an earth projection.
    EXPECT_FALSE(p.CoordSys.Bounds.Defined);
}

TEST_F(ProjectionPickerTest, DoubleClickAcceptsLikeOk)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        QListWidgetItem* second = f.ListBoxProj->item(1);
        ASSERT_NE(second, nullptr);
        // visualItemRect is given in viewport coordinates, so the click goes to the viewport and
        // not to the list itself.
        testsupport::DoubleClick(f.ListBoxProj->viewport(), f.ListBoxProj->visualItemRect(second).center());
    });
    // The caller's bounds differ from those of the second entry, so the result shows which of the
    // two were taken.
    mxProjection p = Plan(0, 0, 1000, 500);
    ASSERT_TRUE(PickProjection(p, false));
    EXPECT_EQ(p.Name, ProjectionCatalogue.at(0).Projections.at(1).Name);
    // An entry with bounds of its own gives those bounds.
    EXPECT_EQ(Bounds(p), QList<double>({0, 0, 1000000, 1000000}));
}

// Each way runs in a fresh script on the same kind of projection, after a change in the dialog
// that must be discarded.
TEST_F(ProjectionPickerTest, EveryWayOfCancellingLeavesTheProjection)
{
    const struct {
        const char* Way;
        std::function<void(TFormDlgMapProj&)> Close;
    } ways[] = {{"Esc", [](TFormDlgMapProj& f) { KeyClick(&f, Qt::Key_Escape); }},
                {"Отменить", [](TFormDlgMapProj& f) { f.BCancel->click(); }},
                {"close button", [](TFormDlgMapProj& f) { f.close(); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        DialogScripts dialogs;
        dialogs.Then([&](QDialog& d) {
            TFormDlgMapProj& f = Form(d);
            // Without a change before closing, an unchanged projection would prove nothing.
            f.ComboBoxCoordSys->setCurrentIndex(Group(QStringLiteral("UTM")));
            way.Close(f);
        });
        mxProjection p = Plan(1, 2, 3, 4);
        EXPECT_FALSE(PickProjection(p, false));
        EXPECT_EQ(p.Params, QStringLiteral("0,7"));
        EXPECT_EQ(Bounds(p), QList<double>({1, 2, 3, 4}));
    }
}

TEST_F(ProjectionPickerTest, NewDefaultBoundsAreSavedAtOnceAndUsedByLaterParses)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormDlgMapProj& f = Form(d);
        // A value beyond the settings' integer is refused and changes nothing.
        Retype(f.EditMinX, QStringLiteral("-3000000000"));
        // The value is below -2147483648, the least 32-bit integer, so the button must refuse it
        // before it touches the file or the defaults.
        f.BSetDefault->click();
        ASSERT_EQ(messages_.OfKind(MessageKind::Balloon).size(), 1);
        EXPECT_EQ(messages_.OfKind(MessageKind::Balloon)[0].Text, QStringLiteral("Введите число."));
        // No file at all yet: a refused value must not even start a save.
        EXPECT_FALSE(QFile::exists(GlobalVar.Settings.IniFile));
        EXPECT_EQ(DefaultPlanBounds.XMin, -10000000);

        Retype(f.EditMinX, QStringLiteral("-5000"));
        f.BSetDefault->click();
        EXPECT_TRUE(d.isVisible());
        // Read while the dialog is still open, which shows that the button saves and not the
        // closing of the dialog.
        const IniDocument ini = IniDocument::fromBytes(testsupport::readBytes(GlobalVar.Settings.IniFile));
        EXPECT_EQ(ini.value(QStringLiteral("DEFAULTS"), QStringLiteral("BOUNDS_XMIN"), QString()),
                  QStringLiteral("-5000"));
        // All the bounds are saved together, so an edit that nobody touched is written too, here
        // with the 500 of the projection passed in.
        EXPECT_EQ(ini.value(QStringLiteral("DEFAULTS"), QStringLiteral("BOUNDS_YMAX"), QString()),
                  QStringLiteral("500"));
        KeyClick(&d, Qt::Key_Escape);
    });
    mxProjection p = Plan(0, 0, 1000, 500);
    EXPECT_FALSE(PickProjection(p, false));
    // Escape cancels the choice of projection but does not take back the new defaults.
    EXPECT_EQ(DefaultPlanBounds.XMin, -5000);
    EXPECT_EQ(DefaultPlanBounds.YMax, 500);
    // The default projection carries its own copy of the bounds and has to follow as well.
    EXPECT_EQ(DefaultProjection.CoordSys.Bounds.XMin.toInt(), -5000);
    // Parsing the parameters alone carries no bounds, so the values seen here come from the new
    // defaults.
    mxCCoordSys later;
    ParseProjectionParams(QStringLiteral("0,7"), later);
    EXPECT_EQ(later.Bounds.XMin.toInt(), -5000);
    EXPECT_EQ(later.Bounds.YMin.toInt(), 0);
}

// Walks the form's focus chain without showing it.
TEST_F(ProjectionPickerTest, TabOrderRunsFromTheButtonsToTheGroups)
{
    TFormDlgMapProj* f = FormDlgMapProj();
    QStringList order;
    QWidget* w = f->BSave;
    // The chain is a ring, so the walk ends when it is back at BSave; the limit of 20 names is a
    // second stop.
    do {
        // The chain also holds widgets that Tab does not stop at, and these are skipped.
        // BSetDefault is missing from the expected names for that reason.
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f->BSave && order.size() < 20);
    EXPECT_EQ(order, QStringList({"BSave", "BCancel", "EditMinX", "EditMinY", "EditMaxX", "EditMaxY",
                                  "ListBoxProj", "ComboBoxCoordSys"}));
}

TEST_F(ProjectionPickerTest, TheKeptPickerFollowsANewCatalogue)
{
    TFormDlgMapProj* f = FormDlgMapProj();
    EXPECT_EQ(f->ComboBoxCoordSys->count(), ProjectionCatalogue.size());
    // Replaces the whole catalogue by two groups of one entry each. The dashes around a heading
    // are not part of the group's name.
    ReadProjectionCatalogueText(
        QStringLiteral("\"--- Одна ---\"\n\"Метры\", 0, 7\n\"--- Две ---\"\n\"Футы\", 0, 3\n"));
    EXPECT_EQ(FormDlgMapProj(), f); // one instance, refilled
    ASSERT_EQ(f->ComboBoxCoordSys->count(), 2);
    EXPECT_EQ(f->ComboBoxCoordSys->itemText(1), QStringLiteral("Две"));

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(Form(d).ComboBoxCoordSys->currentText(), QStringLiteral("Две"));
        Form(d).BSave->click();
    });
    mxProjection p;
    // These parameters are not in the catalogue that SetUp loads, so the entry is found only if
    // the kept form has followed the new one.
    p.Params = QStringLiteral("0,3");
    ASSERT_TRUE(PickProjection(p, true));
    // The caller gave parameters only; the name is filled in from the catalogue.
    EXPECT_EQ(p.Name, QStringLiteral("Футы"));
}
