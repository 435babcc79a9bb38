// The main window's commands as the user triggers them (QAction::trigger on the real main window
// with the program's own map windows on fixture tables): each reaches the routine of its active
// child with its arguments, and nothing at all without a child.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/StandInWindows.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <span>

namespace {

using Hooks = TMapWindowHooks;

// Every call of a map-window routine as "Routine" or "Routine arg[,arg]", with the window.
struct TCall {
    QString Text;
    // Compared only by address, to tell which of several open windows received the call; the
    // record does not own it.
    TFormMainMap* Window;
};

// Installs a recorder on every hook the commands reach (restored by the scope).
class RecordingHooks {
public:
    // Works in groups by signature: commands without arguments, commands with one integer, and the
    // two with a pair. Each recorder adds one entry to Calls and does nothing else. The recorders
    // hold this object's address, so it must stay where it is while they are installed.
    RecordingHooks()
    {
        Hooks& h = MapWindowHooks();
        // The string is what appears in the log and must match the Call text of the forward
        // tables. A command added there needs its hook listed here too, or its trigger records
        // nothing and the count of one fails.
        const std::pair<const char*, Hooks::Command Hooks::*> commands[] = {
            {"ExportShape", &Hooks::ExportShape},
            {"ExportMif", &Hooks::ExportMif},
            {"CreateThematicMap", &Hooks::CreateThematicMap},
            {"SetRasterTransparency", &Hooks::SetRasterTransparency},
            {"RunQuery", &Hooks::RunQuery},
            {"UpdateColumn", &Hooks::UpdateColumn},
            {"SelectByStyle", &Hooks::SelectByStyle},
            {"FindRecords", &Hooks::FindRecords},
            {"FindAndReplace", &Hooks::FindAndReplace},
            {"FindIntersections", &Hooks::FindIntersections},
            {"CreatePointsFromColumns", &Hooks::CreatePointsFromColumns},
            {"CreateTextsFromColumn", &Hooks::CreateTextsFromColumn},
            {"CancelLastPoint", &Hooks::CancelLastPoint},
            {"RestorePreviousPoints", &Hooks::RestorePreviousPoints},
            {"SaveConstruction", &Hooks::SaveConstruction},
            {"CancelConstruction", &Hooks::CancelConstruction},
            {"AddObjectToCatalogue", &Hooks::AddObjectToCatalogue},
            {"DeletePlotInfo", &Hooks::DeletePlotInfo},
            {"SelectWorkPlot", &Hooks::SelectWorkPlot},
            {"SetPlotStyles", &Hooks::SetPlotStyles},
            {"ShowPlotSummary", &Hooks::ShowPlotSummary},
            {"ShowLandUseBalance", &Hooks::ShowLandUseBalance},
            {"BuildWorkSet", &Hooks::BuildWorkSet},
            {"SelectWorkSetPlot", &Hooks::SelectWorkSetPlot},
            {"CloseWorkSet", &Hooks::CloseWorkSet},
            {"SaveWorkSetToCatalogue", &Hooks::SaveWorkSetToCatalogue},
            {"BeginNumberingForSelection", &Hooks::BeginNumberingForSelection},
            {"ContinueNumberingForSelection", &Hooks::ContinueNumberingForSelection},
            {"SetNumberingVisibilityForSelection", &Hooks::SetNumberingVisibilityForSelection},
            {"ShowNumberingInfo", &Hooks::ShowNumberingInfo},
            {"CreateNodeMarksForSelection", &Hooks::CreateNodeMarksForSelection},
            {"CreateLengthLabelsForSelection", &Hooks::CreateLengthLabelsForSelection},
            {"CreateAreaLabelsForSelection", &Hooks::CreateAreaLabelsForSelection},
            {"EditCatalogueObject", &Hooks::EditCatalogueObject},
            {"StartAdjoinerCreation", &Hooks::StartAdjoinerCreation},
            {"SetAdjoinerLabelsVisibilityForSelection", &Hooks::SetAdjoinerLabelsVisibilityForSelection},
            {"ShowAdjoinerInfo", &Hooks::ShowAdjoinerInfo},
            {"OverlayRestrictionZones", &Hooks::OverlayRestrictionZones},
            {"RunCadastreAutomation", &Hooks::RunCadastreAutomation},
            {"ImportOldWorkspace", &Hooks::ImportOldWorkspace},
            {"ExportPlotToIn4", &Hooks::ExportPlotToIn4},
            {"ConvertToPowerLine", &Hooks::ConvertToPowerLine},
            {"FillWithSymbols", &Hooks::FillWithSymbols},
            {"DesignPlotBySide", &Hooks::DesignPlotBySide},
            {"DesignPlotThroughNode", &Hooks::DesignPlotThroughNode},
            {"OpenSheetsByNumber", &Hooks::OpenSheetsByNumber},
            {"AutoRegisterSheets", &Hooks::AutoRegisterSheets},
        };
        // Each recorder gets its own QString copy of the name, so it depends neither on this local
        // array nor on the loop variables once the constructor has returned.
        for (const auto& [name, member] : commands)
            h.*member = OnMapForm([this, name = QString::fromLatin1(name)](TFormMainMap& W) {
                Calls.push_back({name, &W});
            });
        const std::pair<const char*, std::function<void(MapWindowContext&, int)> Hooks::*> withInt[] = {
            {"CreateLegend", &Hooks::CreateLegend},
            {"DefineCatalogueObject", &Hooks::DefineCatalogueObject},
            {"SaveCurrentParent", &Hooks::SaveCurrentParent},
            {"UpdatePlotFromObject", &Hooks::UpdatePlotFromObject},
            {"ExtractResidualLandUse", &Hooks::ExtractResidualLandUse},
            {"RunGisOperation", &Hooks::RunGisOperation},
            {"RunConstruction", &Hooks::RunConstruction},
        };
        for (const auto& [name, member] : withInt)
            h.*member = OnMapForm([this, name = QString::fromLatin1(name)](TFormMainMap& W, int A) {
                // The argument follows the name after a space, as in "RunGisOperation 12", so a
                // wrong code fails the same text comparison as a wrong routine.
                Calls.push_back({name + QStringLiteral(" %1").arg(A), &W});
            });
        // Two arguments are joined by a comma without a space: -1 and -1 give "ModifyThematicMap
        // -1,-1".
        h.ModifyThematicMap = OnMapForm([this](TFormMainMap& W, int A, int B) {
            Calls.push_back({QStringLiteral("ModifyThematicMap %1,%2").arg(A).arg(B), &W});
        });
        h.ShowCatalogueLayers = OnMapForm([this](TFormMainMap& W, int A, int B) {
            Calls.push_back({QStringLiteral("ShowCatalogueLayers %1,%2").arg(A).arg(B), &W});
        });
    }
    // Drops the windows and keeps the texts in call order, for checks that only ask whether
    // anything was called and want to print what it was.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TCall& c : Calls)
            texts << c.Text;
        return texts;
    }

    // As a member it is constructed before the constructor body runs, so it is in place before the
    // first hook is replaced.
    TMapWindowHooksScope Scope;
    // Grows until a test clears it; tests that expect exactly one call clear it before each
    // trigger.
    std::vector<TCall> Calls;
};

// The map-window commands (F1, F3, F4 and F2 on a map window) and the routine each reaches.
struct TForward {
    const char* Action;
    // The exact text the recorder has to produce, arguments included.
    const char* Call;
};
// Each row is triggered twice over the tests: without a child, where nothing may be recorded, and
// with a map window, where exactly this text must be. Among the catalogue rows the codes go in
// pairs, the even one to DefineCatalogueObject and the odd one to SaveCurrentParent: 0 and 1, 2
// and 3, 4 and 5. Code 6 has only the first.
const TForward MapForwards[] = {
    {"ACT_EXPORT_SHP", "ExportShape"},
    {"ACT_EXPORT_MIF", "ExportMif"},
    {"ACT_MAP_THEME_CREATE", "CreateThematicMap"},
    {"ACT_RASTR_CORRECT", "SetRasterTransparency"},
    {"ACT_MAP_THEME_MODIFY", "ModifyThematicMap -1,-1"},
    {"ACT_MAP_LEGEND_CREATE", "CreateLegend 0"},
    {"ACT_EXCERPTS_QUERY", "RunQuery"},
    {"ACT_EXCERPTS_UPDATE", "UpdateColumn"},
    {"ACT_EXCERPTS_BYSTYLE", "SelectByStyle"},
    {"ACT_EXCERPTS_FINDREC", "FindRecords"},
    {"ACT_EXCERPTS_FINDREPLACE", "FindAndReplace"},
    {"ACT_EXCERPTS_FINDINTERSECT", "FindIntersections"},
    {"ACT_CREATE_POINTS", "CreatePointsFromColumns"},
    {"ACT_CREATE_TEXTS", "CreateTextsFromColumn"},
    {"ACT_GEOBUILD_CANCEL_LASTPOINT", "CancelLastPoint"},
    {"ACT_GEOBUILD_DRAW_PREVPOINTS", "RestorePreviousPoints"},
    {"ACT_GEOBUILD_SAVE_OBJ", "SaveConstruction"},
    {"ACT_GEOBUILD_CANCEL_OBJ", "CancelConstruction"},
    {"ACT_CAD_ADDOBJ", "AddObjectToCatalogue"},
    {"ACT_CAD_KVARTAL_CREATE", "DefineCatalogueObject 0"},
    {"ACT_CAD_KVARTAL_SAVE", "SaveCurrentParent 1"},
    {"ACT_CAD_DILANKA_CREATE", "DefineCatalogueObject 2"},
    {"ACT_CAD_DILANKA_SAVE", "SaveCurrentParent 3"},
    {"ACT_CAD_UGODIE_CREATE", "DefineCatalogueObject 4"},
    {"ACT_CAD_UGODIE_SAVE", "SaveCurrentParent 5"},
    {"ACT_CAD_OGRANICHENIE_CREATE", "DefineCatalogueObject 6"},
    {"ACT_CAD_DELETE", "DeletePlotInfo"},
    {"ACT_CAD_WORKDIL_SELECT", "SelectWorkPlot"},
    {"ACT_CAD_UPDATE", "UpdatePlotFromObject 0"},
    {"ACT_CAD_STYLE", "SetPlotStyles"},
    {"ACT_CAD_FULLINFO", "ShowPlotSummary"},
    {"ACT_CAD_BALANS", "ShowLandUseBalance"},
    {"ACT_CAD_INFO", "EditCatalogueObject"},
    {"ACT_CAD_SELECT", "BuildWorkSet"},
    {"ACT_CAD_WORKDIL_ADD", "SelectWorkSetPlot"},
    {"ACT_CAD_WORKDIL_CLEAR", "CloseWorkSet"},
    {"ACT_CAD_WORKDIL_SAVE", "SaveWorkSetToCatalogue"},
    {"ACT_CAD_CATALOG_VISIBLE", "ShowCatalogueLayers -1,1"},
    {"ACT_NUM_BEGIN", "BeginNumberingForSelection"},
    {"ACT_NUM_CONT", "ContinueNumberingForSelection"},
    {"ACT_NUM_VIS", "SetNumberingVisibilityForSelection"},
    {"ACT_NUM_INFO", "ShowNumberingInfo"},
    {"ACT_CAD_NODES", "CreateNodeMarksForSelection"},
    {"ACT_CAD_GETLEN", "CreateLengthLabelsForSelection"},
    {"ACT_CAD_GETSQ", "CreateAreaLabelsForSelection"},
    {"ACT_CAD_UGODIE_EXTRACT", "ExtractResidualLandUse 0"},
    {"ACT_CAD_UGODIE_EXTRACT2", "ExtractResidualLandUse 1"},
    {"ACT_ADJOIN_CREATE", "StartAdjoinerCreation"},
    {"ACT_ADJOIN_VIS", "SetAdjoinerLabelsVisibilityForSelection"},
    {"ACT_ADJOIN_INFO", "ShowAdjoinerInfo"},
    {"ACT_CAD_OBM_ADD", "OverlayRestrictionZones"},
    {"ACT_CAD_AUTO", "RunCadastreAutomation"},
    {"ACT_CAD_IMPORT_MAPINFO", "ImportOldWorkspace"},
    {"ACT_CAD_EXPORT_IN4", "ExportPlotToIn4"},
    {"ACT_OGR_CONVERT", "ConvertToPowerLine"},
    {"ACT_TOPO_FILL", "FillWithSymbols"},
    {"ACT_UTILS_PLANNING_BY_PAR", "DesignPlotBySide"},
    {"ACT_UTILS_PLANNING_BY_PT", "DesignPlotThroughNode"},
    {"ACT_UTILS_PLANSHET", "OpenSheetsByNumber"},
    {"ACT_UTILS_AUTO_RASTERIZE", "AutoRegisterSheets"},
};

// The operations and constructions with their codes.
const TForward CodeForwards[] = {
    {"ACT_ANALITIC_CONCAT", "RunGisOperation 0"},
    {"ACT_ANALITIC_CUT", "RunGisOperation 1"},
    {"ACT_ANALITIC_CUT2", "RunGisOperation 2"},
    {"ACT_ANALITIC_CUT_BYLINE", "RunGisOperation 3"},
    {"ACT_ANALITIC_CUT_HOLE", "RunGisOperation 4"},
    {"ACT_ANALITIC_REPLACE", "RunGisOperation 5"},
    {"ACT_ANALITIC_CHECK", "RunGisOperation 6"},
    {"ACT_ANALITIC_BUFFER", "RunGisOperation 7"},
    {"ACT_ANALITIC_TOREGION", "RunGisOperation 8"},
    {"ACT_ANALITIC_TOPOLY", "RunGisOperation 9"},
    {"ACT_GEOBUILD_DECOMBINE", "RunGisOperation 10"},
    {"ACT_GEOBUILD_COMBINE", "RunGisOperation 11"},
    {"ACT_GEOBUILD_CUT_INSIDE", "RunGisOperation 12"},
    {"ACT_GEOBUILD_DIV_POLY", "RunGisOperation 13"},
    {"ACT_OBJBUILD_GETLEN", "RunGisOperation 15"},
    {"ACT_OBJBUILD_GETSQ", "RunGisOperation 16"},
    {"ACT_OBJBUILD_NODES", "RunGisOperation 17"},
    {"ACT_OBJBUILD_EXPORTCOORDS", "RunGisOperation 18"},
    {"ACT_OBJBUILD_DIRECTION", "RunGisOperation 19"},
    {"ACT_OBJBUILD_STARTPT", "RunGisOperation 20"},
    {"ACT_OBJBUILD_BORDER", "RunGisOperation 22"},
    {"ACT_OBJBUILD_NUMERIC", "RunGisOperation 24"},
    {"ACT_OBJBUILD_REMOVE_DUBNODES", "RunGisOperation 63"},
    {"ACT_GEOBUILD_COLOR", "RunGisOperation 64"},
    {"ACT_GEOBUILD_HOLE_CONVERT", "RunGisOperation 65"},
    {"ACT_GEOBUILD_JOIN_LINES", "RunGisOperation 70"},
    {"ACT_EXCERPTS_DUBLOBJS", "RunGisOperation 71"},
    {"ACT_GEOBUILD_SIDE_ATTACH", "RunGisOperation 72"},
    {"ACT_GEOBUILD_CONT_LINE", "RunConstruction 32"},
    {"ACT_GEOBUILD_CONT_TOSELFCROSS", "RunConstruction 34"},
    {"ACT_GEOBUILD_CONT_TOOBJ", "RunConstruction 35"},
    {"ACT_GEOBUILD_PARALLEL", "RunConstruction 37"},
    {"ACT_GEOBUILD_PARALLELSIDE", "RunConstruction 39"},
    {"ACT_GEOBUILD_CIRCLESIDE", "RunConstruction 42"},
    {"ACT_GEOBUILD_MANUAL", "RunConstruction 45"},
    {"ACT_GEOBUILD_CROSSPOINTS", "RunConstruction 46"},
    {"ACT_GEOBUILD_RECALC", "RunConstruction 47"},
    {"ACT_GEOBUILD_ROUND", "RunConstruction 49"},
    {"ACT_GEOBUILD_CHANGE_COORDSYS", "RunConstruction 68"},
    {"ACT_GEOBUILD_CHANGE_COORDSYS_DEL5", "RunConstruction 69"},
    {"ACT_GEOBUILD_PERP_TOLINE", "RunConstruction 74"},
};

// The tool actions and their numbers.
struct TTool {
    const char* Action;
    // The value CurrentMapTool has to hold once the action has been triggered.
    int Tool;
};
// These actions must work with no window open. ACT_GEOBUILD_MIDDLELINE is left out because it
// needs a map window; the tests try it separately in both situations. The order of the rows does
// not matter, since the loop sets the tool back before each one.
const TTool Tools[] = {
    {"ACT_SELECT_POINT", 1007},
    {"ACT_SELECT_RECT", 1009},
    {"ACT_SELECT_CIRCLE", 1008},
    {"ACT_SELECT_POLYGON", 1010},
    {"ACT_TOOL_PAN", 1001},
    {"ACT_TOOL_ZOOM_IN", 1003},
    {"ACT_TOOL_ZOOM_OUT", 1004},
    {"ACT_TOOL_INFO", 2},
    {"ACT_TOOL_RULER", 3},
    {"ACT_TOOL_ANNOTATION", 1006},
    {"ACT_TOOL_SIGN", 1011},
    {"ACT_DRAW_SYMBOL", 5},
    {"ACT_DRAW_LINE", 6},
    {"ACT_DRAW_POLYLINE", 7},
    {"ACT_DRAW_ARC", 8},
    {"ACT_DRAW_HORD", 9},
    {"ACT_DRAW_RECT", 10},
    {"ACT_DRAW_CIRCLE", 11},
    {"ACT_DRAW_ELLIPCE", 12},
    {"ACT_DRAW_POLYGON", 13},
    {"ACT_DRAW_TEXT", 14},
    {"ACT_GEOBUILD_MIDDLEPOINT", 15},
    {"ACT_GEOBUILD_NOTCHBYANG", 16},
    {"ACT_GEOBUILD_NOTCHBYLINE", 17},
    {"ACT_GEOBUILD_PERPENDICULAR", 18},
    {"ACT_GEOBUILD_SURVEY", 19},
    {"ACT_GEOBUILD_POLAR", 20},
    {"ACT_GEOBUILD_ORTO", 25},
    {"ACT_GEOBUILD_EQPARTS", 28},
    {"ACT_OBJ_ROTATETEXT", 50},
};

// Opens the table in a map window and returns the last one in the form's list, or null when there
// is none. Opening the same path again is expected to give another window, which the tests with
// several children rely on.
TFormMainMap* OpenFixture(TFormMain& Form, const QString& Path)
{
    Form.OpenFiles({Path}, nullptr, 1, false);
    QList<TFormMainMap*> maps = Form.MapForms();
    return maps.isEmpty() ? nullptr : maps.last();
}

// Triggers Name as a menu item does, enabled first: the guards under test are the commands' own,
// not the enabled states the action rules give them.
void Trigger(TFormMain& Form, const char* Name)
{
    QAction* action = Form.Action(QString::fromLatin1(Name));
    // A fatal assertion leaves only this function; the calling loop goes on with its next action.
    ASSERT_NE(action, nullptr) << Name;
    action->setEnabled(true);
    action->trigger();
}

// Joins the names of all checked tool actions. Comparing the result with a single name therefore
// also proves that no second tool is checked: two would give "A,B", and none an empty string.
QString CheckedTool(const TFormMain& Form)
{
    QStringList checked;
    for (QAction* action : Form.ToolActions()->actions())
        if (action->isChecked())
            checked << action->objectName();
    return checked.join(QLatin1Char(','));
}

// The names of the windows whose frames close, in order.
class CloseOrder : public QObject {
public:
    // Installed on the frames, not on the map windows inside them. A filter sees the event before
    // the frame handles it, so the frame's inner widget can still be asked for its name.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Close)
            if (auto* frame = qobject_cast<QMdiSubWindow*>(Watched); frame && frame->widget())
                Closed << frame->widget()->objectName();
        // False passes the event on; returning true would swallow it and the windows would not
        // close.
        return false;
    }
    QStringList Closed;
};

class MainCommands : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        Plots = Scratch.file(QStringLiteral("shared/plots.tab"));
        // The table goes into a subfolder of the scratch area, which has to exist before its files
        // are written.
        QDir().mkpath(QFileInfo(Plots).path());
        mainmaptest::MakeSquareTable(Plots, 0, 0, 100, 0x0000FF);
    }
    drawtest::SettingsScope Settings;
    QString Plots;
};

} // namespace

TEST_F(MainCommands, WithoutAChildNoCommandReachesAWindowAndToolsStillChange)
{
    // Declared before the form, so the recorders are still in place while the form is being
    // destroyed.
    RecordingHooks hooks;
    TFormMain form;
    ASSERT_EQ(form.ActiveChild(), nullptr);
    // The two tables differ in length and so in type; spans give them a common type that one loop
    // can run over.
    for (std::span<const TForward> table :
         {std::span<const TForward>(MapForwards), std::span<const TForward>(CodeForwards)})
        for (const TForward& f : table) {
            SCOPED_TRACE(f.Action);
            Trigger(form, f.Action);
        }
    // Commands that are not in the forward tables. Their silence is covered by the three checks
    // after the loop: no routine called, no message shown, no map window opened.
    for (const char* name :
         {"ACT_OBJ_NODE_SHOW", "ACT_OBJ_NODE_ADD", "ACT_OBJ_NODE_SNAP", "ACT_TOOL_ZOOM_LOCK",
          "ACT_MAP_CUTOBJ", "ACT_ANALITIC_TARGET", "ACT_MAP_SETTINGS", "ACT_MAP_SET_SELECTION_EDITABLE",
          "ACT_TABLE_CLOSE", "ACT_TABLE_SAVE", "ACT_TABLE_REVERT", "ACT_EXPORT_TABLE_AS_EXCEL",
          "ACT_MAP_COSMETIC_SAVE", "ACT_CAD_ADDLAYER", "ACT_WND_ADD_MAP"})
        Trigger(form, name);
    // One check serves all the triggers above; if it fails, the printed list names the routines
    // that were reached.
    EXPECT_TRUE(hooks.Texts().isEmpty()) << hooks.Texts().join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(form.MapWindows().size(), 0);

    for (const TTool& t : Tools) {
        SCOPED_TRACE(t.Action);
        // Set directly, so every row starts from the same tool and not from the one before it. For
        // ACT_SELECT_POINT this is already the expected value, so that row shows only that the
        // tool is kept and its action checked.
        CurrentMapTool = mtSelectPoint;
        Trigger(form, t.Action);
        EXPECT_EQ(CurrentMapTool, t.Tool);
        // Checks the buttons as well as the variable: exactly this action may be checked, so the
        // one before it must have been released.
        EXPECT_EQ(CheckedTool(form).toStdString(), t.Action);
    }
    // The median line needs a window: nothing changes, the current tool stays checked.
    Trigger(form, "ACT_DRAW_RECT");
    Trigger(form, "ACT_GEOBUILD_MIDDLELINE");
    EXPECT_EQ(CurrentMapTool, mtRect);
    EXPECT_EQ(CheckedTool(form).toStdString(), "ACT_DRAW_RECT");
    // "Повернуть текст" twice goes to the select tool, not to the tool before.
    Trigger(form, "ACT_OBJ_ROTATETEXT");
    EXPECT_EQ(CurrentMapTool, mtRotateText);
    // The tool in use before the rotate tool was the rectangle, so arriving at mtSelectPoint
    // cannot be mistaken for a return to the earlier tool.
    Trigger(form, "ACT_OBJ_ROTATETEXT");
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_EQ(CheckedTool(form).toStdString(), "ACT_SELECT_POINT");
    // The placeholder does nothing.
    Trigger(form, "ACT_TOOL_PICK");
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    // Repeated at the end because the check above came before the tool changes; these must not
    // reach a map routine either.
    EXPECT_TRUE(hooks.Texts().isEmpty());
}

TEST_F(MainCommands, EachCommandReachesItsRoutineOnTheActiveMapWindow)
{
    RecordingHooks hooks;
    TFormMain form;
    TFormMainMap* first = OpenFixture(form, Plots);
    // A second window on the same table, so that the recorded window can show whether the command
    // went to the active child or just to some map window.
    TFormMainMap* active = OpenFixture(form, Plots);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(active, first);
    // Activates the window explicitly, so the test does not depend on which one opening left in
    // front.
    form.ShowChildWindow(active);
    ASSERT_EQ(form.ActiveMapForm(), active);
    for (std::span<const TForward> table :
         {std::span<const TForward>(MapForwards), std::span<const TForward>(CodeForwards)})
        for (const TForward& f : table) {
            SCOPED_TRACE(f.Action);
            // Cleared before each trigger, so that a size of one means this command made one call,
            // neither none nor two.
            hooks.Calls.clear();
            Trigger(form, f.Action);
            // Fatal on purpose: the next lines read element 0, which does not exist if nothing was
            // recorded.
            ASSERT_EQ(hooks.Calls.size(), 1u);
            EXPECT_EQ(hooks.Calls[0].Text.toStdString(), f.Call);
            EXPECT_EQ(hooks.Calls[0].Window, active);
        }
    // The median line with a window is a tool like the others.
    Trigger(form, "ACT_GEOBUILD_MIDDLELINE");
    // The same action left the rectangle in place when there was no child. With a map window
    // active it must change both the variable and the checked button.
    EXPECT_EQ(CurrentMapTool, mtMiddleLine);
    EXPECT_EQ(CheckedTool(form).toStdString(), "ACT_GEOBUILD_MIDDLELINE");
}

TEST_F(MainCommands, ARoutineThatThrowsIsReportedAsTheCommandsOperation)
{
    // Only one hook is replaced here, so the scope is used directly, without the full set of
    // recorders.
    TMapWindowHooksScope scope;
    MapWindowHooks().ExportShape =
        OnMapForm([](TFormMainMap&) { throw std::runtime_error("Нет выделенных объектов"); });
    TFormMain form;
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    // The exception must not come out of the trigger: it has to be caught on the way and turned
    // into the one error message checked below.
    Trigger(form, "ACT_EXPORT_SHP");
    const auto errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The message has two parts separated by a carriage return: the title of the operation, then
    // the exception's own text unchanged. The Cyrillic text of the exception is UTF-8 and has to
    // come through readable.
    EXPECT_EQ(errors[0].Text.toStdString(),
              "Операция: Экспорт ESRI Shape (*.shp)\rОшибка: Нет выделенных объектов");
}

TEST_F(MainCommands, TableAndSurfaceWindowsGetTheCommandsOfTheirKind)
{
    RecordingHooks hooks;
    TFormMain form;
    TFormMainMap* map = OpenFixture(form, Plots);
    ASSERT_NE(map, nullptr);
    auto* table = new StandInTable(map, map->FindRecord(QStringLiteral("plots")));
    form.AddChildWindow(table);
    // The map window is still open but no longer the active child, so every command from here on
    // is decided by the table window.
    ASSERT_EQ(TableWindowOf(form.ActiveChild()), table);
    const TForward rows[] = {
        {"ACT_TABLE_CLOSE", "CloseTable"},
        {"ACT_TABLE_CLOSE_ALL", "CloseAllTables"},
        {"ACT_TABLE_SAVE", "SaveTable"},
        {"ACT_TABLE_REVERT", "RevertTable"},
        {"ACT_CUT", "ClipboardCommand 0"},
        {"ACT_COPY", "ClipboardCommand 1"},
        {"ACT_PASTE", "ClipboardCommand 2"},
        {"ACT_DELETE", "ClipboardCommand 3"},
        {"ACT_SELECT_ALL", "SelectionCommand 1"},
        {"ACT_SELECT_NONE", "SelectionCommand 2"},
        {"ACT_SELECT_INVERT", "SelectionCommand 3"},
        {"ACT_SELECT_SHOW", "SelectionCommand 4"},
        {"ACT_SELECT_NEXT", "ShowNextSelected"},
        {"ACT_OBJ_GEO", "ShowCurrentFeature"},
        {"ACT_EXPORT_TABLE_AS_EXCEL", "ExportToWorkbook"},
        {"ACT_EXCERPTS_FINDREPLACE", "FindText"},
    };
    for (const TForward& row : rows) {
        SCOPED_TRACE(row.Action);
        table->Calls.clear();
        Trigger(form, row.Action);
        // Joining the log checks the number of calls too: a command that ran twice would give
        // "SaveTable;SaveTable", and one that did nothing an empty string.
        EXPECT_EQ(table->Calls.join(";").toStdString(), row.Call);
    }
    // None of the rows above may have reached a map routine as well, the shared find-and-replace
    // action included.
    EXPECT_TRUE(hooks.Calls.empty());
    // The queries of a table window run on the map window of its table.
    for (const TForward& row :
         {TForward{"ACT_EXCERPTS_QUERY", "RunQuery"}, TForward{"ACT_EXCERPTS_UPDATE", "UpdateColumn"},
          TForward{"ACT_EXCERPTS_BYSTYLE", "SelectByStyle"},
          TForward{"ACT_EXCERPTS_FINDREC", "FindRecords"}}) {
        SCOPED_TRACE(row.Action);
        hooks.Calls.clear();
        Trigger(form, row.Action);
        ASSERT_EQ(hooks.Calls.size(), 1u);
        EXPECT_EQ(hooks.Calls[0].Text.toStdString(), row.Call);
        // The routine has to receive the map window the table was made with, although the table
        // window is the active one.
        EXPECT_EQ(hooks.Calls[0].Window, map);
    }
    // Map-only commands do nothing on a table window.
    hooks.Calls.clear();
    // The actions are enabled by Trigger, so it is the commands' own check of the window's kind
    // that has to stop them.
    for (const char* name : {"ACT_SELECT_INFO", "ACT_EXPORT_SHP", "ACT_ANALITIC_CONCAT", "ACT_CAD_ADDOBJ"})
        Trigger(form, name);
    // Checked once for all four; a call from any of them would remain in the list.
    EXPECT_TRUE(hooks.Calls.empty());
}

TEST_F(MainCommands, CloseAllClosesFromTheLastChildDown)
{
    TFormMain form;
    QList<TFormMainMap*> maps;
    for (int i = 0; i < 3; ++i) {
        TFormMainMap* w = OpenFixture(form, Plots);
        ASSERT_NE(w, nullptr);
        // The filter reads the name of the widget inside the frame, so the names are set on the
        // map windows.
        w->setObjectName(QStringLiteral("child%1").arg(i));
        maps << w;
    }
    CloseOrder order;
    // One filter on all the frames collects the closings in a single list, and so in their true
    // order.
    for (QMdiSubWindow* frame : form.MdiArea()->subWindowList(QMdiArea::CreationOrder))
        frame->installEventFilter(&order);
    // Another child is active, so the order is not the activation order.
    form.ShowChildWindow(maps[1]);
    Trigger(form, "ACT_WND_CLOSE_ALL");
    EXPECT_EQ(order.Closed, (QStringList{"child2", "child1", "child0"}));
    // An accepted close event alone does not prove this; the form's own list must be empty as
    // well.
    EXPECT_TRUE(form.ChildWindows().isEmpty());
}

TEST_F(MainCommands, TileSetsTheChildrenSideBySide)
{
    TFormMain form;
    // A fixed size and a shown window give the MDI area a real geometry to divide.
    form.resize(1000, 700);
    form.show();
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    Trigger(form, "ACT_WND_TILE");
    const QList<QMdiSubWindow*> frames = form.MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(frames.size(), 2);
    // The frames are laid out inside the viewport, so its height is the measure, not that of the
    // area around it.
    const int height = form.MdiArea()->viewport()->height();
    // Equal tops and full height together rule out one window being stacked above the other.
    EXPECT_EQ(frames[0]->geometry().top(), frames[1]->geometry().top());
    EXPECT_EQ(frames[0]->height(), height);
    EXPECT_EQ(frames[1]->height(), height);
    // The first opened window must be on the left. QRect::right is the last column inside, so a
    // frame 500 wide at 0 ends at 499 and its neighbour may start at 500; the comparison also
    // admits frames that share one column.
    EXPECT_LE(frames[0]->geometry().right(), frames[1]->geometry().left());
}
