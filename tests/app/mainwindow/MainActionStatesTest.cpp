// The main window's commands follow the active child: a real main window with real map windows
// on MapInfo tables written through GDAL, a stand-in for the table window and for the 3D and
// reports windows. The main window's own timers run the rules; the tests wait for them.
#include "app/mainwindow/MainActionStates.h"
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/StandInWindows.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"

#include <QAction>
#include <QGridLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QToolButton>

namespace {

using drawtest::WaitUntil;

engine::Feature Region(double X, double Y, double Side)
{
    engine::Map m;
    return m.FeatureFactory().CreateRegion(testsupport::SquareCorners(X, Y, Side));
}

// Makes a straight polyline of two points. The map is a local that serves as the source of the
// feature factory; callers go on using the returned feature after that map is gone.
engine::Feature Line(double X1, double Y1, double X2, double Y2)
{
    engine::Map m;
    engine::Points p;
    p.AddXY(X1, Y1);
    p.AddXY(X2, Y2);
    return m.FeatureFactory().CreateLine(p);
}

// The column layout shared by the test tables: one integer column. The rules under test look at
// geometry, selection and layers, so the tables need no more than this.
engine::Fields IdField()
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    return fields;
}

// Fixture for tests with real map windows. On top of its base it keeps the global current tool
// from leaking between tests and offers short helpers to write a table, open it and read a
// command's state.
class ActionStates : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        // Taken after the base set-up, so what is restored later is the tool as the base left it.
        SavedTool = CurrentMapTool;
    }
    void TearDown() override
    {
        // Restored before the base is torn down, the reverse of the order in SetUp.
        CurrentMapTool = SavedTool;
        RealMapWindows::TearDown();
    }

    // A table of these objects in the scratch folder.
    QString Table(const QString& Name, const QList<engine::Feature>& Objects)
    {
        engine::Features features;
        for (const engine::Feature& f : Objects)
            features.Add(f);
        // The file goes to the data folder of the scratch directory, so two tables of one test
        // need different names. The name is also the one under which tests look up the layer, as
        // with "plots".
        const QString path = Scratch.file(QStringLiteral("data/") + Name + QStringLiteral(".tab"));
        testsupport::WriteTable(path, IdField(), features);
        return path;
    }
    // A new map window with the table, active.
    TFormMainMap* Open(TFormMain& Form, const QString& Path)
    {
        Form.OpenFiles({Path}, nullptr, 1, false);
        // The new window is expected to be the active child after opening. If the active child is
        // missing or is not a map window, the cast gives null, which is why callers assert the
        // result first.
        return dynamic_cast<TFormMainMap*>(Form.ActiveChild());
    }
    // Reads the enabled state as it is now, without running any rule; after a change it means
    // something once a tick or a direct update has run. The name must be that of an existing
    // action.
    static bool On(TFormMain& Form, const char* Name)
    {
        return Form.Action(QString::fromLatin1(Name))->isEnabled();
    }
    static bool Checked(TFormMain& Form, const char* Name)
    {
        return Form.Action(QString::fromLatin1(Name))->isChecked();
    }
    // Objects of the layer of one type.
    static engine::Features OfType(engine::Layer& Layer, engine::FeatureType Type)
    {
        // Starts from the layer's own empty collection and copies the matching objects over, so
        // the result can be handed to the same layer's selection.
        engine::Features result = Layer.NoFeatures();
        const engine::Features all = Layer.AllFeatures();
        // Items are numbered from 1 to Count() inclusive, not from 0.
        for (int i = 1; i <= all.Count(); ++i)
            if (all.Item(i).Type() == Type)
                result.Add(all.Item(i));
        return result;
    }

    int SavedTool = 0;
};

// Commands that take their state from the selection, by the rules' requirements.
const char* const SelectionCommands[] = {
    "ACT_MAP_CUTOBJ",       "ACT_ANALITIC_TARGET", "ACT_ANALITIC_CHECK",        "ACT_ANALITIC_TOPOLY",
    "ACT_OBJBUILD_STARTPT", "ACT_OBJBUILD_GETSQ",  "ACT_GEOBUILD_CIRCLESIDE",   "ACT_GEOBUILD_ROUND",
    "ACT_GEOBUILD_COMBINE", "ACT_GEOBUILD_COLOR",  "ACT_UTILS_PLANNING_BY_PAR", "ACT_EXCERPTS_DUBLOBJS",
    "ACT_CAD_EXPORT_IN4",   "ACT_TOPO_FILL",       "ACT_GEOBUILD_PARALLELSIDE"};

} // namespace

// Guards the name lists of the rules against drifting away from the window: a misspelt or removed
// name would otherwise govern nothing. The sample list checks one direction, the loop over the
// governed names the other.
TEST_F(ActionStates, EveryGovernedNameIsACommandOfTheMainWindow)
{
    TFormMain form;
    const QStringList governed = MainActionStates::GovernedNames();
    // A few of every rule's commands, as the program's command list names them.
    for (const char* name : {"ACT_TABLE_OPEN",
                             "ACT_WND_ARRANGE",
                             "ACT_PRINT",
                             "ACT_EXPORT_TABLE_AS_EXCEL",
                             "TOOL_UKPUB",
                             "ACT_SELECT_TOTAB",
                             "ACT_MAP_SET_SELECTION_EDITABLE",
                             "ACT_DRAW_ELLIPCE",
                             "ACT_OGR_KUL",
                             "ACT_OBJ_NODE_ADD",
                             "ACT_OBJ_ROTATETEXT",
                             "ACT_MAP_CUTOBJ",
                             "ACT_TABLE_SAVE",
                             "ACT_PASTE",
                             "ACT_ANALITIC_CUT_HOLE",
                             "ACT_OBJBUILD_EXPORTCOORDS",
                             "ACT_UTILS_GRID_FROM_TAB",
                             "ACT_GEOBUILD_HOLE_CONVERT",
                             "ACT_GEOBUILD_CANCEL_OBJ",
                             "ACT_EXCERPTS_FINDINTERSECT",
                             "ACT_CAD_UGODIE_EXTRACT2",
                             "ACT_CAD_GETSQ",
                             "ACT_OGR_CONVERT",
                             "ACT_TOPO_FILL",
                             "ACT_DMF_SORT",
                             "ACT_GRAD_EXPORT",
                             "ACT_ADJOIN_CREATE"})
        EXPECT_TRUE(governed.contains(QString::fromLatin1(name))) << name;
    for (const QString& name : governed) {
        SCOPED_TRACE(name.toStdString());
        // A governed name may belong to an action or to a widget of the form, so either one
        // satisfies the check.
        EXPECT_TRUE(form.Action(name) || form.findChild<QWidget*>(name));
    }
    // These two scale commands must stay out of the rules' reach, so the rules leave their enabled
    // state alone.
    EXPECT_FALSE(governed.contains("ACT_ZOOMTO_25000"));
    EXPECT_FALSE(governed.contains("ACT_ZOOMTO_50000"));
}

TEST_F(ActionStates, WithoutAChildOnlyTheCommandsThatNeedNoWindowAreOn)
{
    TFormMain form;
    // The caption "(нет)" is the sign that a timer tick has filled in the information texts for a
    // window without a child; the states are read after that.
    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_MAPINFO_ZOOM")->text() == "(нет)"; }));
    // The complete list of governed names that stay on without a child window. The loop compares
    // in both directions, so a command that is wrongly on fails just like one that is wrongly off.
    const QStringList expected{"ACT_TABLE_OPEN",          "ACT_TABLE_CONNECT",      "ACT_PRINT",
                               "ACT_CAD_CATALOG_CREATE",  "ACT_OGR_CREATE",         "ACT_CAD_IMPORT_IN4",
                               "ACT_CAD_IMPORT_XML",      "ACT_UTILS_PLANSHETGRID", "ACT_UTILS_TIFW_TO_TAB",
                               "ACT_UTILS_GRID_FROM_TAB", "ACT_GEOBUILD_PICKETS",   "ACT_GEOBUILD_PICKETS2",
                               "ACT_GRAD_BAZA_PISMA"};
    for (const QString& name : MainActionStates::GovernedNames()) {
        SCOPED_TRACE(name.toStdString());
        QAction* action = form.Action(name);
        // A name without an action is a widget, as the first test of this fixture establishes, so
        // the widget's own state is read instead.
        const bool enabled = action ? action->isEnabled() : form.findChild<QWidget*>(name)->isEnabled();
        EXPECT_EQ(enabled, expected.contains(name));
    }
    for (const char* caption : {"ACT_MAPINFO_ZOOM", "ACT_MAPINFO_XY", "ACT_MAPINFO_INFO",
                                "ACT_MAPINFO_EDITABLE", "ACT_MAPINFO_SELECTABLE"})
        EXPECT_EQ(form.Action(caption)->text(), "(нет)") << caption;
}

TEST_F(ActionStates, ARegionSelectedOnALayerThatIsNotEditable)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", {Region(0, 0, 100)}));
    ASSERT_NE(w, nullptr);
    // "(нет)" stands for no layer, so the window is left without an editable layer whatever
    // opening the table had chosen.
    w->MakeLayerEditable("(нет)");
    TMapXLayer* rec = w->FindRecord("plots");
    ASSERT_NE(rec, nullptr);
    rec->Layer->Selection().SelectAll();
    // ACT_COPY coming on proves that the rules have seen the selection. Without this wait the
    // checks for commands that are off could pass merely because no rule had run yet.
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_COPY"); }));
    EXPECT_EQ(form.Action("ACT_MAPINFO_SELECTABLE")->text(), "plots");
    EXPECT_FALSE(On(form, "ACT_CUT"));
    EXPECT_FALSE(On(form, "ACT_DELETE"));
    EXPECT_FALSE(On(form, "ACT_CAD_INFO")) << "no catalogue yet";
    EXPECT_FALSE(On(form, "ACT_GEOBUILD_MIDDLEPOINT")) << "no editable layer";
    EXPECT_TRUE(On(form, "ACT_GEOBUILD_CHANGE_COORDSYS")) << "needs no editable layer";
    EXPECT_FALSE(On(form, "ACT_OGR_KUL"));

    // A catalogue in the same window: the catalogue commands on the one selected region wake up.
    const QString catalogue = Scratch.file("cat/cadastre.tab");
    // Both tables are written empty into one folder, but just cadastre.tab is named when opening.
    // The window is passed along this time, so the catalogue joins the map that already holds the
    // selection.
    testsupport::WriteTable(catalogue, IdField(), engine::Features());
    testsupport::WriteTable(Scratch.file("cat/kvartal_cdb.tab"), IdField(), engine::Features());
    form.OpenFiles({catalogue}, w, 0, false);
    ASSERT_NE(w->FindRecord("cadastre"), nullptr);
    // The selection has not changed since the earlier check that this command was off, so what
    // turns it on is the catalogue's arrival in the window.
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_CAD_INFO"); }));
    EXPECT_TRUE(On(form, "ACT_CAD_SELECT"));
    EXPECT_FALSE(On(form, "ACT_CAD_WORKDIL_CLEAR")) << "no plots chosen for printing";
    EXPECT_FALSE(On(form, "ACT_CUT"));
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}

TEST_F(ActionStates, TwoLinesSelectedOnTheEditableLayer)
{
    TFormMain form;
    TFormMainMap* w =
        Open(form, Table("roads", {Region(0, 0, 50), Line(0, 0, 100, 0), Line(0, 10, 100, 30)}));
    ASSERT_NE(w, nullptr);
    w->MakeLayerEditable("roads");
    TMapXLayer* rec = w->FindRecord("roads");
    ASSERT_NE(rec, nullptr);
    // Selects the two lines and leaves the region out, so the selection is two objects of one type
    // although the layer holds three of two types.
    rec->Layer->Selection().Replace(OfType(*rec->Layer, engine::FeatureType::Polyline));
    // Signals that the rules have seen the two lines. The checks below then separate commands by
    // count and type: one wants two lines, another exactly one line, another regions.
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_ANALITIC_TOREGION"); }));
    EXPECT_TRUE(On(form, "ACT_GEOBUILD_CONT_TOSELFCROSS"));
    EXPECT_FALSE(On(form, "ACT_GEOBUILD_CONT_LINE")) << "one line only";
    EXPECT_FALSE(On(form, "ACT_ANALITIC_TOPOLY")) << "regions only";
    EXPECT_TRUE(On(form, "ACT_CUT"));
    EXPECT_TRUE(On(form, "ACT_DELETE"));
    EXPECT_TRUE(On(form, "ACT_DRAW_POLYGON"));
    EXPECT_FALSE(On(form, "ACT_OBJ_ROTATETEXT"));
    EXPECT_EQ(form.Action("ACT_MAPINFO_EDITABLE")->text(), "roads");
}

// Follows one main window from a map with a selected region to a table window, and checks that
// construction commands and preset-layer buttons drop the state they had for the map.
TEST_F(ActionStates, PresetButtonsAndConstructionsFollowTheSwitchToATableWindow)
{
    TFormMain form;
    const QString plots = Table("plots", {Region(0, 0, 100)});
    // Two preset-layer buttons: one for the table the window will show, one for another file.
    auto* loaded = new QToolButton(&form);
    // The test makes the buttons itself, as children of the form, with the object names and the
    // file path as text that the rules go by. They have to exist before the wait that expects one
    // to be checked.
    loaded->setObjectName("TOOL_PRELAYERS_ITEM0");
    loaded->setText(plots);
    loaded->setCheckable(true);
    auto* other = new QToolButton(&form);
    other->setObjectName("TOOL_PRELAYERS_ITEM1");
    other->setText(Scratch.file("data/other.tab"));
    other->setCheckable(true);

    TFormMainMap* w = Open(form, plots);
    ASSERT_NE(w, nullptr);
    w->MakeLayerEditable("plots");
    TMapXLayer* rec = w->FindRecord("plots");
    rec->Layer->Selection().SelectAll();
    // Both signs are awaited together, so the checks below do not depend on which of the two is
    // updated first.
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_GEOBUILD_PERPENDICULAR") && loaded->isChecked(); }));
    EXPECT_FALSE(other->isChecked());
    // The Tag property mirrors the checked state: 1 while the button's table is in the active map,
    // 0 after the switch to the table window.
    EXPECT_EQ(loaded->property("Tag").toInt(), 1);
    EXPECT_TRUE(On(form, "ACT_GEOBUILD_CIRCLESIDE"));
    EXPECT_FALSE(On(form, "ACT_EXPORT_TABLE_AS_EXCEL"));

    auto* table = new StandInTable(w, rec);
    form.AddChildWindow(table);
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_EXPORT_TABLE_AS_EXCEL"); }));
    for (auto it = form.Actions().cbegin(); it != form.Actions().cend(); ++it) {
        if (!it.key().startsWith("ACT_GEOBUILD_"))
            continue;
        SCOPED_TRACE(it.key().toStdString());
        // The two picket commands stay on because they need no window; they are also among those
        // enabled without any child. The other construction commands must go off although the
        // map's selection still exists.
        const bool pickets = it.key() == "ACT_GEOBUILD_PICKETS" || it.key() == "ACT_GEOBUILD_PICKETS2";
        EXPECT_EQ(it.value()->isEnabled(), pickets);
    }
    EXPECT_FALSE(loaded->isChecked());
    EXPECT_FALSE(other->isChecked());
    EXPECT_EQ(loaded->property("Tag").toInt(), 0);
    EXPECT_TRUE(On(form, "ACT_OBJ_GEO")) << "the table window has a current record";
    EXPECT_FALSE(On(form, "ACT_SELECT_NONE")) << "nothing selected in the table";
    EXPECT_FALSE(On(form, "ACT_OGR_KUL"));
    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_MAPINFO_XY")->text() == "3 из 10"; }));
    EXPECT_EQ(form.Action("ACT_MAPINFO_ZOOM")->text(), "(нет)");
    EXPECT_EQ(form.Action("ACT_MAPINFO_EDITABLE")->text(), "(нет)");
}

TEST_F(ActionStates, A3DWindowTurnsOnItsToolsAndOtherWindowsChangeNothing)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", {Region(0, 0, 100)}));
    ASSERT_NE(w, nullptr);
    // Makes sure that the map's rules have run and that the import command is on, so its going off
    // later can be put down to the 3D window.
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_PRINT") && On(form, "ACT_CAD_IMPORT_IN4"); }));
    // Whatever the print command's state, a 3D window leaves it.
    form.Action("ACT_PRINT")->setEnabled(false);
    auto* surface = new StandInChild(wkSurface3D);
    form.AddChildWindow(surface);
    // The import command was on under the map, so its going off shows that the switch to the 3D
    // window has been handled and the states below are the new ones.
    ASSERT_TRUE(WaitUntil([&] { return !On(form, "ACT_CAD_IMPORT_IN4"); }));
    for (const char* name : {"ACT_TOOL_PAN", "ACT_TOOL_ZOOM_IN", "ACT_TOOL_ZOOM_OUT", "ACT_SELECT_POINT",
                             "ACT_CAD_CATALOG_CREATE", "ACT_TABLE_CLOSE"})
        EXPECT_TRUE(On(form, name)) << name;
    for (const char* name : {"ACT_SELECT_RECT", "ACT_TOOL_INFO", "ACT_OBJ_GEO", "ACT_GRAD_BAZA_PISMA"})
        EXPECT_FALSE(On(form, name)) << name;
    EXPECT_FALSE(On(form, "ACT_PRINT"));
    // A 3D window clears this caption instead of showing "(нет)", which is the text for no child
    // window.
    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_MAPINFO_XY")->text().isEmpty(); }));

    // The reports window: every state stays as it was, even states no rule would give.
    const QStringList governed = MainActionStates::GovernedNames();
    // Inverts the governed actions so that they hold values the rules would not have left there. A
    // rule that still ran for the reports window would then show up as a change. Governed names
    // that are widgets are skipped here and in the snapshot.
    for (const QString& name : governed)
        if (QAction* action = form.Action(name))
            action->setEnabled(!action->isEnabled());
    for (const char* caption : {"ACT_MAPINFO_ZOOM", "ACT_MAPINFO_XY", "ACT_MAPINFO_SELECTABLE"})
        form.Action(caption)->setText("marker");
    // Taken after the inversion, so it holds what the actions really report and not what was asked
    // of them.
    QHash<QString, bool> before;
    for (const QString& name : governed)
        if (QAction* action = form.Action(name))
            before.insert(name, action->isEnabled());
    auto* reports = new StandInChild(wkReports);
    form.AddChildWindow(reports);
    // Without this the updates below could run for the 3D window, which is still open, and the
    // test would check the wrong case.
    ASSERT_EQ(form.ActiveChild(), reports);
    // The updates are called directly because the expected outcome is that nothing changes, which
    // leaves no sign to wait for.
    form.UpdateActionStates();
    form.TimerMapInfoTimer();
    form.UpdateSelectionStates();
    form.UpdateEditLayerStates();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(form.Action(it.key())->isEnabled(), it.value());
    }
    for (const char* caption : {"ACT_MAPINFO_ZOOM", "ACT_MAPINFO_XY", "ACT_MAPINFO_SELECTABLE"})
        EXPECT_EQ(form.Action(caption)->text(), "marker") << caption;
}

// A map window that waits for a second step shows the waiting command as checked. The operation
// number and the kind of waiting decide together: 42 with a click checks ACT_GEOBUILD_CIRCLESIDE,
// 72 with a selection checks ACT_GEOBUILD_SIDE_ATTACH.
TEST_F(ActionStates, AWindowWaitingForTheSecondStepChecksItsCommand)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", {Region(0, 0, 100)}));
    ASSERT_NE(w, nullptr);
    // The command must first be off for want of a selection, so that its being enabled later can
    // come from the pending operation alone.
    ASSERT_TRUE(WaitUntil([&] { return !On(form, "ACT_GEOBUILD_CIRCLESIDE"); })) << "nothing selected";
    w->FPendingOp = 42;
    w->FWaitClick = true;
    ASSERT_TRUE(WaitUntil([&] { return Checked(form, "ACT_GEOBUILD_CIRCLESIDE"); }));
    EXPECT_TRUE(On(form, "ACT_GEOBUILD_CIRCLESIDE")) << "a checked command can be clicked again";
    for (const char* name :
         {"ACT_OBJBUILD_BORDER", "ACT_OBJBUILD_STARTPT", "ACT_GEOBUILD_CONT_TOOBJ", "ACT_ADJOIN_CREATE",
          "ACT_GEOBUILD_DIV_POLY", "ACT_UTILS_PLANNING_BY_PAR", "ACT_UTILS_PLANNING_BY_PT",
          "ACT_GEOBUILD_PARALLELSIDE", "ACT_GEOBUILD_SIDE_ATTACH"})
        EXPECT_FALSE(Checked(form, name)) << name;
    // The same operation waiting for a selection instead is another command's state.
    w->FWaitClick = false;
    // One wait flag is cleared as the other is set, so the window is never left waiting for both
    // when the timers next run.
    w->FWaitSelection = true;
    w->FPendingOp = 72;
    ASSERT_TRUE(WaitUntil([&] { return Checked(form, "ACT_GEOBUILD_SIDE_ATTACH"); }));
    EXPECT_FALSE(Checked(form, "ACT_GEOBUILD_CIRCLESIDE"));
    // The operation number stays at 72; clearing the flag alone must uncheck the command, so a
    // number left over from a finished operation does not count.
    w->FWaitSelection = false;
    ASSERT_TRUE(WaitUntil([&] { return !Checked(form, "ACT_GEOBUILD_SIDE_ATTACH"); }));
}

// Checks that selection commands go off while a window is inside an update and come back with the
// first tick after it, although the selection itself never changes in between.
TEST_F(ActionStates, ABusyWindowOffersNoSelectionCommandUntilTheTickAfterIt)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", {Region(0, 0, 100)}));
    ASSERT_NE(w, nullptr);
    w->MakeLayerEditable("plots");
    w->FindRecord("plots")->Layer->Selection().SelectAll();
    ASSERT_TRUE(WaitUntil([&] {
        // Succeeds when the whole list is on at once, which makes the later change to off
        // meaningful for each command in it.
        for (const char* name : SelectionCommands)
            if (!On(form, name))
                return false;
        return true;
    })) << "one region selected on the editable layer";

    // With both timers stopped, rules run just where the test calls them. Otherwise a tick could
    // fall between EndUpdate and the check that the commands are still off.
    form.TimerMapInfo->stop();
    form.TimerMapActiveMDI->stop();
    w->BeginUpdate();
    form.UpdateActionStates();
    form.TimerMapInfoTimer();
    for (const char* name : SelectionCommands)
        EXPECT_FALSE(On(form, name)) << name;
    EXPECT_TRUE(On(form, "ACT_COPY")) << "the clipboard needs no idle window";
    w->EndUpdate();
    // Stopped once more, in case ending the update has started the timer again; the next tick has
    // to be the one called below.
    form.TimerMapInfo->stop();
    EXPECT_FALSE(On(form, "ACT_MAP_CUTOBJ")) << "not before the next tick";
    form.TimerMapInfoTimer();
    // Every selection command, not only those the tick always ran: the rules last saw the window
    // busy, and no selection change follows the run.
    for (const char* name : SelectionCommands)
        EXPECT_TRUE(On(form, name)) << name;
}

TEST_F(ActionStates, SaveIsOnExactlyWhileATableIsModified)
{
    TFormMain form;
    const QString plots = Table("plots", {Region(0, 0, 100)});
    TFormMainMap* w = Open(form, plots);
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("plots");
    // The scale caption shows that a tick has run for the map window, so the save command being
    // off is the rules' answer and not just a starting value.
    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_MAPINFO_ZOOM")->text().startsWith("1см"); }));
    EXPECT_FALSE(On(form, "ACT_TABLE_SAVE"));
    {
        // The object is added inside an update bracket, and the block ends the guard's life before
        // the wait, so the timers find the window idle again.
        TMapUpdateGuard bracket(*w);
        rec->Layer->AddFeature(Region(200, 0, 10));
        bracket.Finish();
    }
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_TABLE_SAVE"); }));
    form.Action("ACT_TABLE_SAVE")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !On(form, "ACT_TABLE_SAVE"); }));
    // Reads the file back from disk through GDAL: one object written by the helper plus the one
    // added here. This shows that the command went off because the table was saved.
    EXPECT_EQ(drawtest::ReadWithGdal(plots).size(), 2u);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// The popup fills its grid downwards, ten rows to a column: item number i, counted from 0, sits in
// row i modulo 10 and column i / 10. The two fixed items follow the layers in the same counting.
TEST_F(ActionStates, TheEditableLayerPopupListsTenToAColumn)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("L01", {Region(0, 0, 100)}));
    // (The cosmetic layer is a candidate too: with it and L01 to L11 there are twelve.)
    ASSERT_NE(w, nullptr);
    // The number is padded to two digits, giving L02 to L11. That makes ten layers in memory
    // besides L01 from the file.
    for (int i = 2; i <= 11; ++i)
        mainmaptest::AddMemoryLayer(*w, QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')));
    w->LayersChanged();
    ASSERT_EQ(w->GetEditCandidateLayers().size(), 12);
    w->MakeLayerEditable("L03");
    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_MAPINFO_EDITABLE")->text() == "L03"; }));

    // popup() returns at once, whereas exec() would block the test until the menu is closed. The
    // grid is looked up after this call, when the menu has been prepared for showing.
    form.PopupMenuMapLayers->popup(form.mapToGlobal(QPoint(10, 10)));
    auto* grid = form.PopupMenuMapLayers->findChild<QWidget*>("EditableLayersGrid");
    ASSERT_NE(grid, nullptr);
    auto* layout = qobject_cast<QGridLayout*>(grid->layout());
    ASSERT_NE(layout, nullptr);
    const QStringList order = w->GetEditCandidateLayers();
    // Gives null for an empty cell, for a cell whose widget is not a tool button and for a button
    // without an action, so one comparison with null can prove that a place is unused.
    auto at = [&](int Row, int Column) -> QAction* {
        QLayoutItem* item = layout->itemAtPosition(Row, Column);
        auto* button = item ? qobject_cast<QToolButton*>(item->widget()) : nullptr;
        return button ? button->defaultAction() : nullptr;
    };
    const struct {
        int Row, Column;
        QString Text;
    } places[] = {{0, 0, order[0]},  {9, 0, order[9]}, {0, 1, order[10]},
                  {1, 1, order[11]}, {2, 1, "(нет)"},  {3, 1, "(выделенный)"}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.Text.toStdString());
        QAction* item = at(p.Row, p.Column);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), p.Text);
        EXPECT_EQ(item->toolTip(), p.Text);
        // The check mark belongs to the editable layer's name alone; the fixed items and other
        // layers must be unchecked.
        EXPECT_EQ(item->isChecked(), p.Text == "L03");
    }
    EXPECT_EQ(at(4, 1), nullptr) << "nothing after the two fixed items";
    EXPECT_EQ(at(10, 0), nullptr) << "ten to a column";

    // Choosing "(нет)" leaves the window without an editable layer.
    at(2, 1)->trigger();
    EXPECT_FALSE(form.PopupMenuMapLayers->isVisible());
    EXPECT_EQ(w->GetEditableLayerName(), "(нет)");
    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_MAPINFO_EDITABLE")->text() == "(нет)"; }));
}

TEST_F(ActionStates, TheNodePopupShowsTheNodeSettings)
{
    // Copies the global settings when it is created and puts them back in its destructor, which
    // also runs when an ASSERT leaves the test early.
    struct Restore {
        bool Round = PointCoordRoundToUse, Move = SnapNodeMoveDublicate, Delete = SnapNodeDelDublicate;
        ~Restore()
        {
            PointCoordRoundToUse = Round;
            SnapNodeMoveDublicate = Move;
            SnapNodeDelDublicate = Delete;
        }
    } restore;
    // Declared after the guard, so it is destroyed first; the globals go back to their old values
    // when the window no longer exists.
    TFormMain form;
    const struct {
        bool Round, Move, Delete;
    } cases[] = {{true, false, true}, {false, true, false}};
    // The two cases are opposite in all three values, so each check mark is seen both on and off
    // and a mark kept from the first showing fails in the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Round);
        PointCoordRoundToUse = c.Round;
        SnapNodeMoveDublicate = c.Move;
        SnapNodeDelDublicate = c.Delete;
        form.PopupMenuMapPoint->popup(form.mapToGlobal(QPoint(10, 10)));
        EXPECT_EQ(Checked(form, "ACT_SETTINGS_NODEROUND"), c.Round);
        EXPECT_EQ(Checked(form, "ACT_SETTINGS_NODEMOVEDUBLICATE"), c.Move);
        EXPECT_EQ(Checked(form, "ACT_SETTINGS_NODEDELDUBLICATE"), c.Delete);
        // Closed so that the next case opens the popup afresh; the marks are read right after
        // opening, with no timer involved.
        form.PopupMenuMapPoint->close();
    }
}

// Opens two map windows and checks both after each switch, because just one of them is active and
// a switch applied to the active window alone would miss the other.
TEST_F(ActionStates, SwitchesReachEveryMapWindow)
{
    struct Restore {
        bool Move = SnapNodeMoveDublicate, Delete = SnapNodeDelDublicate;
        int Mode = DefaultFeatureEditMode;
        ~Restore()
        {
            SnapNodeMoveDublicate = Move;
            SnapNodeDelDublicate = Delete;
            DefaultFeatureEditMode = Mode;
        }
    } restore;
    TFormMain form;
    TFormMainMap* a = Open(form, Table("a", {Region(0, 0, 100)}));
    TFormMainMap* b = Open(form, Table("b", {Region(0, 0, 100)}));
    ASSERT_TRUE(a && b);
    // Both settings are cleared before nodes are shown, so the mode starts at plain 2 whatever the
    // globals held earlier.
    SnapNodeMoveDublicate = false;
    SnapNodeDelDublicate = false;
    form.SetShowNodes(1);
    EXPECT_EQ(a->Map().FeatureEditMode(), 2);
    EXPECT_EQ(b->Map().FeatureEditMode(), 2);
    // Coincident nodes move along from now on: both windows take it while nodes are edited.
    SnapNodeMoveDublicate = true;
    form.ReapplyNodeEditMode();
    // Moving coincident nodes adds 4 to the node editing mode 2, so both windows must report 6.
    EXPECT_EQ(a->Map().FeatureEditMode(), 2 + 4);
    EXPECT_EQ(b->Map().FeatureEditMode(), 2 + 4);
    // Edited as whole objects, the windows keep their mode.
    form.SetShowNodes(0);
    // This setting would matter while nodes are edited. In mode 1, whole objects, reapplying must
    // not add anything or switch node editing back on.
    SnapNodeDelDublicate = true;
    form.ReapplyNodeEditMode();
    EXPECT_EQ(a->Map().FeatureEditMode(), 1);
    EXPECT_EQ(b->Map().FeatureEditMode(), 1);
    form.SetNodeSnap(1);
    EXPECT_TRUE(a->Map().SnapToNodeSupport());
    EXPECT_TRUE(b->Map().SnapToNodeSupport());
}

// The catalogue belongs to a map window, while the edit field and the global DmfCatalogueDir show
// that of the active one. The test walks through a map with a catalogue, a table window, a map
// without one, and finally no window at all.
TEST_F(ActionStates, TheDmfCatalogueOfTheActiveMapWindowIsShown)
{
    struct Restore {
        QString Dir = DmfCatalogueDir;
        ~Restore() { DmfCatalogueDir = Dir; }
    } restore;
    TFormMain form;
    auto* edit = form.findChild<QLineEdit*>("EDMFCatalog");
    ASSERT_NE(edit, nullptr);
    TFormMainMap* plain = Open(form, Table("plain", {Region(0, 0, 100)}));
    TFormMainMap* dmf = Open(form, Table("dmf", {Region(0, 0, 100)}));
    ASSERT_TRUE(plain && dmf);
    // Set directly on a window that is already active, so nothing has told the main window.
    // Showing the other map and then this one again makes it a change of the active child, and the
    // catalogue is picked up.
    dmf->FDmfCatalogue = Scratch.file("catalogue/base");
    form.ShowChildWindow(plain);
    form.ShowChildWindow(dmf);
    ASSERT_TRUE(WaitUntil([&] { return edit->text() == dmf->FDmfCatalogue; }));
    EXPECT_EQ(DmfCatalogueDir, dmf->FDmfCatalogue);
    EXPECT_TRUE(On(form, "ACT_DMF_SAVE"));
    EXPECT_TRUE(On(form, "ACT_DMF_SORT"));

    // A table window: both off, the catalogue still shown.
    auto* table = new StandInTable(dmf, dmf->FindRecord("dmf"));
    form.AddChildWindow(table);
    // Waits for the save command to go off, the sign that the table window was handled; the edit
    // must still hold the path afterwards.
    ASSERT_TRUE(WaitUntil([&] { return !On(form, "ACT_DMF_SAVE"); }));
    EXPECT_EQ(edit->text(), dmf->FDmfCatalogue);

    form.ShowChildWindow(plain);
    ASSERT_TRUE(WaitUntil([&] { return edit->text().isEmpty(); }));
    EXPECT_FALSE(On(form, "ACT_DMF_SORT"));

    // The last window closed: the program's catalogue is forgotten and the window commands go off
    // (the window that was active is gone, which is a change of the active child too).
    form.ShowChildWindow(dmf);
    ASSERT_TRUE(WaitUntil([&] { return On(form, "ACT_DMF_SAVE"); }));
    form.MdiArea()->closeAllSubWindows();
    // The list of children is awaited before the edit, since the rules for an empty main window
    // apply once the last child has gone from it.
    ASSERT_TRUE(WaitUntil([&] { return form.ChildWindows().isEmpty(); })) << form.ChildWindows().size();
    ASSERT_TRUE(WaitUntil([&] { return edit->text().isEmpty(); })) << edit->text().toStdString();
    EXPECT_TRUE(DmfCatalogueDir.isEmpty());
    EXPECT_FALSE(On(form, "ACT_DMF_SAVE"));
    EXPECT_FALSE(On(form, "ACT_TABLE_CLOSE"));
    EXPECT_FALSE(On(form, "ACT_TOOL_PAN"));
}

// Checks that a changed global setting is carried to the map windows already open, the active one
// and the one behind it, when ReapplyMapSettings runs.
TEST_F(ActionStates, NewMapSettingsReachEveryMapWindow)
{
    struct Restore {
        int Unit = MapUnit;
        ~Restore() { MapUnit = Unit; }
    } restore;
    TFormMain form;
    TFormMainMap* a = Open(form, Table("a", {Region(0, 0, 100)}));
    TFormMainMap* b = Open(form, Table("b", {Region(0, 0, 100)}));
    ASSERT_TRUE(a && b);
    MapUnit = 1; // kilometres
    form.ReapplyMapSettings();
    EXPECT_EQ(a->Map().MapUnit(), 1);
    EXPECT_EQ(b->Map().MapUnit(), 1);
}
