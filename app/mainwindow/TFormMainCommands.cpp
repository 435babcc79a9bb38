// The main window's commands wired to their actions: each reaches the active child through one of
// a few patterns (a map window only; by the child's kind; every map window; the main window
// itself), sets the current tool, starts an operation or construction by its code, or runs one of
// the main window's own routines (TFormMainOwnCommands.cpp, TFormMainHelp.cpp,
// TFormMainChildren.cpp).
//
// Decisions:
// - A command whose guard fails (no child, a child of another kind) does nothing and says nothing;
//   so does an entry of the hooks that nothing installed yet.
// - A forwarded routine that throws is reported as its operation ("Операция: " the command's
//   caption, "Ошибка: " the reason); the state a command set for its run is put back on every way
//   out (FOpening).
#include "app/commands/ActionCatalog.h"
#include "app/dialogs/TFormAbout.h"
#include "app/dialogs/TFormProgramSettings.h"
#include "app/mainwindow/FileOpener.h"
#include "app/mainwindow/HookCalls.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/open/TFormRemoteConnection.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/layers/MapTools.h"
#include "core/remote/RemotePasswords.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "platform/Shell.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

using Hooks = TMapWindowHooks;

// Map-window routines without arguments, reached through their hook (pattern F1/F3).
struct TMapCommand {
    // Object name of the action, the key under which onCommand finds it in Actions_.
    const char* Action;
    // Names a slot of the hook table, not the routine in it. The slot is read anew at each
    // trigger, so a hook installed after ConnectCommands is still reached.
    Hooks::Command Hooks::*Routine;
};
// One row is enough to wire a command of this shape: the loop in ConnectCommands gives each the
// same guard, so its hook runs with the active map window or not at all.
const TMapCommand MapCommands[] = {
    {"ACT_EXPORT_SHP", &Hooks::ExportShape},
    {"ACT_EXPORT_MIF", &Hooks::ExportMif},
    {"ACT_MAP_THEME_CREATE", &Hooks::CreateThematicMap},
    {"ACT_RASTR_CORRECT", &Hooks::SetRasterTransparency},
    {"ACT_EXCERPTS_FINDINTERSECT", &Hooks::FindIntersections},
    {"ACT_CREATE_POINTS", &Hooks::CreatePointsFromColumns},
    {"ACT_CREATE_TEXTS", &Hooks::CreateTextsFromColumn},
    {"ACT_GEOBUILD_CANCEL_LASTPOINT", &Hooks::CancelLastPoint},
    {"ACT_GEOBUILD_DRAW_PREVPOINTS", &Hooks::RestorePreviousPoints},
    {"ACT_GEOBUILD_SAVE_OBJ", &Hooks::SaveConstruction},
    {"ACT_GEOBUILD_CANCEL_OBJ", &Hooks::CancelConstruction},
    {"ACT_CAD_ADDOBJ", &Hooks::AddObjectToCatalogue},
    {"ACT_CAD_DELETE", &Hooks::DeletePlotInfo},
    {"ACT_CAD_WORKDIL_SELECT", &Hooks::SelectWorkPlot},
    {"ACT_CAD_STYLE", &Hooks::SetPlotStyles},
    {"ACT_CAD_FULLINFO", &Hooks::ShowPlotSummary},
    {"ACT_CAD_BALANS", &Hooks::ShowLandUseBalance},
    {"ACT_CAD_INFO", &Hooks::EditCatalogueObject},
    {"ACT_CAD_SELECT", &Hooks::BuildWorkSet},
    {"ACT_CAD_WORKDIL_ADD", &Hooks::SelectWorkSetPlot},
    {"ACT_CAD_WORKDIL_CLEAR", &Hooks::CloseWorkSet},
    {"ACT_CAD_WORKDIL_SAVE", &Hooks::SaveWorkSetToCatalogue},
    {"ACT_NUM_BEGIN", &Hooks::BeginNumberingForSelection},
    {"ACT_NUM_CONT", &Hooks::ContinueNumberingForSelection},
    {"ACT_NUM_VIS", &Hooks::SetNumberingVisibilityForSelection},
    {"ACT_NUM_INFO", &Hooks::ShowNumberingInfo},
    {"ACT_CAD_NODES", &Hooks::CreateNodeMarksForSelection},
    {"ACT_CAD_GETLEN", &Hooks::CreateLengthLabelsForSelection},
    {"ACT_CAD_GETSQ", &Hooks::CreateAreaLabelsForSelection},
    {"ACT_ADJOIN_CREATE", &Hooks::StartAdjoinerCreation},
    {"ACT_ADJOIN_VIS", &Hooks::SetAdjoinerLabelsVisibilityForSelection},
    {"ACT_ADJOIN_INFO", &Hooks::ShowAdjoinerInfo},
    {"ACT_CAD_OBM_ADD", &Hooks::OverlayRestrictionZones},
    {"ACT_CAD_AUTO", &Hooks::RunCadastreAutomation},
    {"ACT_CAD_IMPORT_MAPINFO", &Hooks::ImportOldWorkspace},
    {"ACT_CAD_EXPORT_IN4", &Hooks::ExportPlotToIn4},
    {"ACT_OGR_CONVERT", &Hooks::ConvertToPowerLine},
    {"ACT_TOPO_FILL", &Hooks::FillWithSymbols},
    {"ACT_UTILS_PLANNING_BY_PT", &Hooks::DesignPlotThroughNode},
    {"ACT_UTILS_PLANSHET", &Hooks::OpenSheetsByNumber},
    {"ACT_UTILS_AUTO_RASTERIZE", &Hooks::AutoRegisterSheets},
};

// The map window's own routines without arguments (pattern F1).
struct TMapMethod {
    const char* Action;
    // A plain member function of the map window, so unlike a hook it needs no installation and no
    // test for an empty entry before the call.
    void (TFormMainMap::*Routine)();
};
// A routine belongs here only when it takes no arguments and returns nothing. Those that need an
// argument, such as ZoomToScale, are wired one by one in ConnectCommands.
const TMapMethod MapMethods[] = {
    {"ACT_MAP_RELOAD", &TFormMainMap::RefreshAllLayers},
    {"ACT_EXPORT_MAP_AS_PICT", &TFormMainMap::ExportWindowPicture},
    {"ACT_MAP_ENTIRE_LAYER", &TFormMainMap::ShowEntireLayerDialog},
    {"ACT_TOOL_ZOOM_TO", &TFormMainMap::ShowZoomToDialog},
    {"ACT_MAP_COSMETIC_CLEAR", &TFormMainMap::ClearCosmeticLayer},
    {"ACT_MAP_CUSTOMLABELS_CLEAR", &TFormMainMap::ClearCustomLabels},
    {"ACT_SELECT_INFO", &TFormMainMap::ShowSelectionSummary},
    {"ACT_SELECT_TOTAB", &TFormMainMap::SelectionToTable},
};

// Map-window routines that take the action's tag (a kind, a variant, a code).
struct TMapTagCommand {
    const char* Action;
    // The integer it receives is the action's data, read once when the command is wired.
    Hooks::IntCommand Hooks::*Routine;
};
// Several actions share one routine here and differ only in their tag: four lead to
// DefineCatalogueObject, three to SaveCurrentParent and two to ExtractResidualLandUse. Each name
// must exist in Actions_, because its tag is read through the action before onCommand looks the
// name up.
const TMapTagCommand MapTagCommands[] = {
    {"ACT_CAD_KVARTAL_CREATE", &Hooks::DefineCatalogueObject},
    {"ACT_CAD_DILANKA_CREATE", &Hooks::DefineCatalogueObject},
    {"ACT_CAD_UGODIE_CREATE", &Hooks::DefineCatalogueObject},
    {"ACT_CAD_OGRANICHENIE_CREATE", &Hooks::DefineCatalogueObject},
    {"ACT_CAD_KVARTAL_SAVE", &Hooks::SaveCurrentParent},
    {"ACT_CAD_DILANKA_SAVE", &Hooks::SaveCurrentParent},
    {"ACT_CAD_UGODIE_SAVE", &Hooks::SaveCurrentParent},
    {"ACT_CAD_UGODIE_EXTRACT", &Hooks::ExtractResidualLandUse},
    {"ACT_CAD_UGODIE_EXTRACT2", &Hooks::ExtractResidualLandUse},
    {"ACT_CAD_UPDATE", &Hooks::UpdatePlotFromObject},
    {"ACT_MAP_LEGEND_CREATE", &Hooks::CreateLegend},
};

// The map operations and constructions, their codes in the actions' tags.
const char* const GisOperationActions[] = {"ACT_ANALITIC_CONCAT",
                                           "ACT_ANALITIC_CUT",
                                           "ACT_ANALITIC_CUT2",
                                           "ACT_ANALITIC_CUT_BYLINE",
                                           "ACT_ANALITIC_CUT_HOLE",
                                           "ACT_ANALITIC_REPLACE",
                                           "ACT_ANALITIC_CHECK",
                                           "ACT_ANALITIC_BUFFER",
                                           "ACT_ANALITIC_TOREGION",
                                           "ACT_ANALITIC_TOPOLY",
                                           "ACT_GEOBUILD_DECOMBINE",
                                           "ACT_GEOBUILD_COMBINE",
                                           "ACT_GEOBUILD_CUT_INSIDE",
                                           "ACT_GEOBUILD_DIV_POLY",
                                           "ACT_OBJBUILD_GETLEN",
                                           "ACT_OBJBUILD_GETSQ",
                                           "ACT_OBJBUILD_NODES",
                                           "ACT_OBJBUILD_EXPORTCOORDS",
                                           "ACT_OBJBUILD_DIRECTION",
                                           "ACT_OBJBUILD_STARTPT",
                                           "ACT_OBJBUILD_BORDER",
                                           "ACT_OBJBUILD_NUMERIC",
                                           "ACT_OBJBUILD_REMOVE_DUBNODES",
                                           "ACT_GEOBUILD_COLOR",
                                           "ACT_GEOBUILD_HOLE_CONVERT",
                                           "ACT_GEOBUILD_JOIN_LINES",
                                           "ACT_GEOBUILD_SIDE_ATTACH",
                                           "ACT_EXCERPTS_DUBLOBJS"};
// Kept apart from the operations above because these codes go to RunConstruction and those to
// RunGisOperation. An action moved from one list to the other would have its tag read by the wrong
// routine.
const char* const ConstructionActions[] = {
    "ACT_GEOBUILD_CONT_LINE",  "ACT_GEOBUILD_CONT_TOSELFCROSS", "ACT_GEOBUILD_CONT_TOOBJ",
    "ACT_GEOBUILD_PARALLEL",   "ACT_GEOBUILD_PARALLELSIDE",     "ACT_GEOBUILD_CIRCLESIDE",
    "ACT_GEOBUILD_MANUAL",     "ACT_GEOBUILD_CROSSPOINTS",      "ACT_GEOBUILD_RECALC",
    "ACT_GEOBUILD_ROUND",      "ACT_GEOBUILD_CHANGE_COORDSYS",  "ACT_GEOBUILD_CHANGE_COORDSYS_DEL5",
    "ACT_GEOBUILD_PERP_TOLINE"};

// The clipboard commands of the map and table windows.
struct TClipboardAction {
    const char* Action;
    // Passed unchanged to ClipboardCommand of either window kind, so map and table windows must
    // agree on these numbers.
    int Command;
};
// The codes are written here and not taken from the actions' tags: ACT_PASTE, for instance,
// reaches the active window as ClipboardCommand with 2.
const TClipboardAction ClipboardActions[] = {
    {"ACT_CUT", 0}, {"ACT_COPY", 1}, {"ACT_PASTE", 2}, {"ACT_DELETE", 3}};

// Stands in the place of a layer name when MakeLayerEditable is called. It is the same text as the
// last entry of the editable-layer popup, so the two have to stay equal.
const QString SelectedLayer = QStringLiteral("(выделенный)");

} // namespace

// Looks the window up afresh on each call. Handlers call it when they run and keep no pointer
// between triggers, since a child is deleted when it closes.
TFormMainMap* TFormMain::ActiveMapForm() const
{
    // The cast gives nullptr both for no map window and for a map host of another class, so
    // callers need only one test.
    return dynamic_cast<TFormMainMap*>(ActiveMapWindow());
}

// The one way the commands here are tied to actions. Work receives the check state after the
// click, which is false for an action that cannot be checked. Calling this twice for a name adds a
// second handler, and both would run on one trigger.
void TFormMain::onCommand(const char* Name, std::function<void(bool)> Work)
{
    // value() gives nullptr for an unknown name and does not insert an entry.
    QAction* action = Actions_.value(QString::fromLatin1(Name));
    // A name without an action is passed over silently, so a misspelt one shows up only as a
    // command that does nothing.
    if (!action)
        return;
    // Passing this as the context ends the connection together with the window, so Work cannot run
    // on a destroyed one. The signal is triggered and not toggled: setChecked from code changes
    // the check without running the command.
    connect(action, &QAction::triggered, this, [action, Work = std::move(Work)](bool Checked) {
        // Qt does not support exceptions that pass through a signal's emission, so failures have
        // to be caught inside the slot.
        try {
            Work(Checked);
        } catch (const engine::MapEngineError& e) {
            // The caption is read at the moment of failure, so a text changed since the wiring is
            // the one reported.
            ShowOperationError(action->text(), e.text());
        } catch (const std::exception& e) {
            // what() returns plain bytes, which are decoded as UTF-8. A message in another
            // encoding would be shown garbled.
            ShowOperationError(action->text(), QString::fromUtf8(e.what()));
        }
    });
}

// Needs Actions_ and ToolActions_ filled beforehand and should run once, as a second run would
// double every handler. Child windows, hooks and status buttons are looked up only when a command
// runs, so they may come later.
void TFormMain::ConnectCommands()
{
    // ---- Tools (every action of the tool group with a tool number) ----
    for (QAction* action : ToolActions_->actions()) {
        // Held in a variable because onCommand takes a bare character pointer: the bytes have to
        // live until that call returns.
        const QByteArray name = action->objectName().toLatin1();
        // The catalogue entry supplies AutoCheck. An action of the group that the catalogue does
        // not know gives a null info and is skipped below.
        const TActionInfo* info = FindActionInfo(action->objectName());
        // toInt gives 0 for an action without data, which the test below treats as having no tool.
        const int tool = action->data().toInt();
        // The constructions of the group are checked when a map window sets their tool; the
        // placeholder and the unbuilt zone 48 have no tool.
        if (!info || !info->AutoCheck || tool == 0 || tool == mtZoneKul)
            continue;
        // These tools get handlers of their own further down. Without this skip one click would
        // run both SetMapTool and the special handler, and the tool would be set before the
        // special handler had applied its own conditions.
        if (tool == mtRotateText || tool == mtMiddleLine || ToolKind(tool) == TMapToolKind::RestrictionZone)
            continue;
        // The tool number is copied into the handler, so changing the action's data later has no
        // effect on the command.
        onCommand(name.constData(), [this, tool](bool) { SetMapTool(tool); });
    }
    // By the time this runs the click has already moved the check to this action, so the path
    // without a child has to put the check right as well as leave the tool alone.
    onCommand("ACT_GEOBUILD_MIDDLELINE", [this](bool) {
        // Any kind of child is enough here, a table window included, unlike the commands guarded
        // by ActiveMapForm.
        if (ActiveChild()) {
            SetMapTool(mtMiddleLine);
            return;
        }
        // Nothing changes: the check goes back to the current tool's action.
        for (QAction* action : ToolActions_->actions())
            if (action->data().toInt() == CurrentMapTool && action->isCheckable()) {
                // Only the check moves: setChecked does not emit triggered, so SetMapTool is not
                // run and the children are told nothing.
                action->setChecked(true);
                return;
            }
        // Reached when no checkable action of the group carries the current tool's number. There
        // is nothing to hand the check to, so it is just taken off.
        Action(QStringLiteral("ACT_GEOBUILD_MIDDLELINE"))->setChecked(false);
    });
    onCommand("ACT_OBJ_ROTATETEXT", [this](bool) { ACT_OBJ_ROTATETEXTExecute(); });
    // The restriction-zone actions left out of the loop over the tool group. Each name must exist
    // in Actions_, since its tag is read here, before onCommand's own test.
    for (const char* zone : {"ACT_OGR_LEP", "ACT_OGR_LEP2", "ACT_OGR_KAN", "ACT_OGR_TEL", "ACT_OGR_TEPLO",
                             "ACT_OGR_VODA", "ACT_OGR_GAZ", "ACT_OGR_VODOOHR", "ACT_OGR_OTHER"})
        onCommand(zone, [this, tool = Action(QString::fromLatin1(zone))->data().toInt()](bool) {
            ZoneToolExecute(tool);
        });

    // ---- Operations and constructions by code (F3) ----
    for (const char* name : GisOperationActions)
        onCommand(name, [this, code = Action(QString::fromLatin1(name))->data().toInt()](bool) {
            // The code was fixed at wiring, but the window is chosen at the click, so one handler
            // serves whichever map is active then.
            if (TFormMainMap* w = ActiveMapForm())
                w->RunGisOperation(code);
        });
    for (const char* name : ConstructionActions)
        onCommand(name, [this, code = Action(QString::fromLatin1(name))->data().toInt()](bool) {
            if (TFormMainMap* w = ActiveMapForm())
                w->RunConstruction(code);
        });

    // ---- Map-window routines (F1, F3) ----
    for (const TMapCommand& command : MapCommands)
        onCommand(command.Action, [this, routine = command.Routine](bool) {
            // The hook table is asked at the time of the trigger, and CallHook gets the window as
            // a reference, which the test before it makes certain to exist.
            if (TFormMainMap* w = ActiveMapForm())
                CallHook(MapWindowHooks().*routine, *w);
        });
    for (const TMapMethod& command : MapMethods)
        onCommand(command.Action, [this, routine = command.Routine](bool) {
            // The routine comes from MapMethods as a pointer to member, so it has to be called on
            // the window just found.
            if (TFormMainMap* w = ActiveMapForm())
                (w->*routine)();
        });
    for (const TMapTagCommand& command : MapTagCommands)
        onCommand(command.Action, [this, routine = command.Routine,
                                   tag = Action(QString::fromLatin1(command.Action))->data().toInt()](bool) {
            if (TFormMainMap* w = ActiveMapForm())
                CallHook(MapWindowHooks().*routine, *w, tag);
        });
    // Stands outside the tables because its hook takes two further integers, both fixed here;
    // neither the plain nor the tag form of a row can carry them.
    onCommand("ACT_MAP_THEME_MODIFY", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            CallHook(MapWindowHooks().ModifyThematicMap, *w, -1, -1);
    });
    // Wired singly for the same reason as the thematic-map command: two fixed integers go with the
    // window.
    onCommand("ACT_CAD_CATALOG_VISIBLE", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            CallHook(MapWindowHooks().ShowCatalogueLayers, *w, -1, 1);
    });
    // The scale is the number in the action's data, not the one in its name; the two have to be
    // kept in step when an action is added. It is read as a double because ZoomToScale is given a
    // fractional type.
    for (const char* name : {"ACT_ZOOMTO_500", "ACT_ZOOMTO_1000", "ACT_ZOOMTO_2000", "ACT_ZOOMTO_5000",
                             "ACT_ZOOMTO_10000", "ACT_ZOOMTO_25000", "ACT_ZOOMTO_50000"})
        onCommand(name, [this, scale = Action(QString::fromLatin1(name))->data().toDouble()](bool) {
            if (TFormMainMap* w = ActiveMapForm())
                w->ZoomToScale(scale);
        });
    onCommand("ACT_SELECTSET", [this](bool) {
        // The tag is read at each trigger and not copied at wiring, so data changed in the
        // meantime takes effect. Only map windows answer, whereas the four selection commands
        // below serve table windows too.
        if (TFormMainMap* w = ActiveMapForm())
            w->SelectionCommand(Action(QStringLiteral("ACT_SELECTSET"))->data().toInt());
    });
    onCommand("ACT_MAP_CUTOBJ", [this](bool Checked) {
        QAction* action = Action(QStringLiteral("ACT_MAP_CUTOBJ"));
        // A checkable action has toggled already: its state before the click decides.
        const bool wasChecked = action->isCheckable() ? !Checked : false;
        // For a checkable action the first click arrives with Checked true, so wasChecked is false
        // and 1 is sent; the next arrives with false and sends 0. An action that cannot be checked
        // sends 1 every time.
        if (TFormMainMap* w = ActiveMapForm())
            w->SetCutObject(wasChecked ? 0 : 1);
    });
    onCommand("ACT_ANALITIC_TARGET", [this](bool Checked) {
        // Sends the state after the click as it stands: checked gives 1, unchecked gives 0.
        if (TFormMainMap* w = ActiveMapForm())
            w->SetAnalysisTarget(Checked ? 1 : 0);
    });
    onCommand("ACT_MAP_VIEW_LAST", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->ShowPreviousView();
    });
    onCommand("ACT_MAP_SETTINGS", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->ShowMapSettings();
    });
    onCommand("ACT_MAP_SET_SELECTION_EDITABLE", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->MakeLayerEditable(SelectedLayer);
    });
    // Works in two steps on one window, and the layer made editable stays so afterwards, as
    // nothing here restores the earlier choice.
    onCommand("ACT_STYLE_EDIT", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm()) {
            // Comes before the style edit so that the selection's layer is already the editable
            // one when the edit starts. If this step throws, the edit is not begun.
            w->MakeLayerEditable(SelectedLayer);
            w->EditSelectionStyle();
        }
    });
    onCommand("ACT_OBJ_DB", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->ShowFeatureData(nullptr, false, true);
    });
    onCommand("ACT_OBJ_SET_TEXTROTATE", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->ResetTextRotation(0);
    });
    // Makes the same call as ACT_OBJ_GEO does for a map window, but has no branch for tables.
    onCommand("ACT_MAPINFO_INFO", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->ShowFeatureProperties(nullptr, false, true);
    });
    onCommand("ACT_OBJ_NODE_SNAP_NOW", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            w->SnapToNode();
    });

    // ---- By the child's kind (F2, F4) ----
    for (const TClipboardAction& clip : ClipboardActions)
        onCommand(clip.Action, [this, command = clip.Command](bool) {
            // Fetched once, so that both tests below look at the same window.
            QWidget* child = ActiveChild();
            // The map test comes first and the table is asked only when it fails, so at most one
            // window gets the command.
            if (auto* w = dynamic_cast<TFormMainMap*>(MapWindowOf(child)))
                w->ClipboardCommand(command, nullptr);
            else if (TableWindowHost* table = TableWindowOf(child))
                table->ClipboardCommand(command);
        });
    // The tag goes to SelectionCommand of a map or a table window alike, so both must give the
    // same meaning to each number.
    for (const char* name : {"ACT_SELECT_ALL", "ACT_SELECT_NONE", "ACT_SELECT_INVERT", "ACT_SELECT_SHOW"})
        onCommand(name, [this, command = Action(QString::fromLatin1(name))->data().toInt()](bool) {
            QWidget* child = ActiveChild();
            if (auto* w = dynamic_cast<TFormMainMap*>(MapWindowOf(child)))
                w->SelectionCommand(command);
            else if (TableWindowHost* table = TableWindowOf(child))
                table->SelectionCommand(command);
        });
    onCommand("ACT_SELECT_NEXT", [this](bool) {
        QWidget* child = ActiveChild();
        if (auto* w = dynamic_cast<TFormMainMap*>(MapWindowOf(child)))
            w->ShowNextSelected();
        else if (TableWindowHost* table = TableWindowOf(child))
            table->ShowNextSelected();
    });
    onCommand("ACT_OBJ_GEO", [this](bool) {
        QWidget* child = ActiveChild();
        // A map shows the properties of a feature; a table window instead shows the feature of its
        // current row through its own routine.
        if (auto* w = dynamic_cast<TFormMainMap*>(MapWindowOf(child)))
            w->ShowFeatureProperties(nullptr, false, true);
        else if (TableWindowHost* table = TableWindowOf(child))
            table->ShowCurrentFeature();
    });
    onCommand("ACT_EXPORT_TABLE_AS_EXCEL", [this](bool) {
        if (TableWindowHost* table = TableWindowOf(ActiveChild()))
            table->ExportToWorkbook();
    });
    // The queries work on the map window, for a table window on the map window of its table.
    struct TQueryCommand {
        const char* Action;
        Hooks::Command Hooks::*Routine;
    };
    // The list exists only while the loop runs, so each handler copies the pointer to the hook and
    // keeps no reference to the row.
    for (const TQueryCommand& query : {TQueryCommand{"ACT_EXCERPTS_QUERY", &Hooks::RunQuery},
                                       TQueryCommand{"ACT_EXCERPTS_UPDATE", &Hooks::UpdateColumn},
                                       TQueryCommand{"ACT_EXCERPTS_BYSTYLE", &Hooks::SelectByStyle},
                                       TQueryCommand{"ACT_EXCERPTS_FINDREC", &Hooks::FindRecords}})
        onCommand(query.Action, [this, routine = query.Routine](bool) {
            QWidget* child = ActiveChild();
            MapWindowHost* host = MapWindowOf(child);
            // A table window has no query of its own: its map window replaces the host, and the
            // hook runs there although that window is not the active one.
            if (TableWindowHost* table = TableWindowOf(child))
                host = table->MapWindow();
            // One test covers every way to end up without a map: no child, a child of another
            // kind, or a table whose MapWindow gives none.
            if (auto* w = dynamic_cast<TFormMainMap*>(host))
                CallHook(MapWindowHooks().*routine, *w);
        });
    // Differs from the queries above for a table window: the table searches its own text, and its
    // map window is not involved.
    onCommand("ACT_EXCERPTS_FINDREPLACE", [this](bool) {
        QWidget* child = ActiveChild();
        if (auto* w = dynamic_cast<TFormMainMap*>(MapWindowOf(child)))
            CallHook(MapWindowHooks().FindAndReplace, *w);
        else if (TableWindowHost* table = TableWindowOf(child))
            table->FindText();
    });

    // ---- Every map window (F6) ----
    onCommand("ACT_OBJ_NODE_SHOW", [this](bool On) { ACT_OBJ_NODE_SHOWExecute(On); });
    onCommand("ACT_OBJ_NODE_ADD", [this](bool On) {
        // An open child of any kind allows the switch, but it then applies to every map window and
        // not just the active one.
        if (ActiveChild())
            SetNodeAdding(On ? 1 : 0);
    });
    onCommand("ACT_OBJ_NODE_SNAP", [this](bool On) {
        if (ActiveChild())
            SetNodeSnap(On ? 1 : 0);
    });
    onCommand("ACT_TOOL_ZOOM_LOCK", [this](bool On) {
        if (ActiveChild())
            SetZoomLock(On ? 1 : 0);
    });
    // Only the flag changes; no view is moved at the click, and no child needs to be open.
    onCommand("ACT_TOOL_ZOOM_SINC", [this](bool On) { FSyncViews = On; });
    // Changes a program-wide setting and stores it at once. It needs nothing from the main window,
    // so the handler captures nothing.
    onCommand("ACT_SETTINGS_NODEROUND", [](bool On) {
        PointCoordRoundToUse = On;
        SaveMapSettings();
    });
    // The global is set first because ReapplyNodeEditMode afterwards brings the open map windows
    // into line with it; in the other order they would be refreshed with the old value.
    onCommand("ACT_SETTINGS_NODEMOVEDUBLICATE", [this](bool On) {
        SnapNodeMoveDublicate = On;
        SaveMapSettings();
        ReapplyNodeEditMode();
    });
    onCommand("ACT_SETTINGS_NODEDELDUBLICATE", [this](bool On) {
        SnapNodeDelDublicate = On;
        SaveMapSettings();
        ReapplyNodeEditMode();
    });

    onCommand("ACT_TABLE_CONNECT", [this](bool) { ACT_TABLE_CONNECTExecute(); });

    // ---- Windows ----
    onCommand("ACT_WND_TILE", [this](bool) { ACT_WND_TILEExecute(); });
    onCommand("ACT_WND_ARRANGE", [this](bool) { ACT_WND_ARRANGEExecute(); });
    onCommand("ACT_WND_CLOSE_ALL", [this](bool) { ACT_WND_CLOSE_ALLExecute(); });
    onCommand("ACT_WND_NEW_MAP", [this](bool) { ACT_WND_NEW_MAPExecute(); });
    onCommand("ACT_WND_ADD_MAP", [this](bool) { ACT_WND_ADD_MAPExecute(); });
    onCommand("ACT_WND_NEW_TABLE", [this](bool) { ACT_WND_NEW_TABLEExecute(); });
    onCommand("ACT_WND_NEW_PREVIEW", [this](bool) {
        // Hands over the child itself, whatever its kind, so the hook has to cope with windows
        // that are not maps.
        if (QWidget* child = ActiveChild())
            CallHook(MainWindowHooks().PreviewActiveMap, *this, child);
    });
    onCommand("ACT_PRINT", [this](bool) { CallHook(MainWindowHooks().ShowReports, *this); });

    // ---- Cosmetic layer, styles, blank layer ----
    onCommand("ACT_MAP_COSMETIC_SAVE", [this](bool) { ACT_MAP_COSMETIC_SAVEExecute(); });
    // The style kind is fixed in these four handlers and not read from a tag. No map window is
    // required at this point; StylePick decides what to do with the selection.
    onCommand("ACT_STYLE_SYMBOL", [this](bool) { StylePick(0); });
    onCommand("ACT_STYLE_LINE", [this](bool) { StylePick(1); });
    onCommand("ACT_STYLE_REGION", [this](bool) { StylePick(2); });
    onCommand("ACT_STYLE_TEXT", [this](bool) { StylePick(3); });
    onCommand("ACT_STYLES_WND", [this](bool) { ACT_STYLES_WNDExecute(); });
    onCommand("ACT_CAD_ADDLAYER", [this](bool) { ACT_CAD_ADDLAYERExecute(); });

    // ---- Settings, help, code lists ----
    onCommand("ACT_SETTINGS", [this](bool) { ACT_SETTINGSExecute(); });
    onCommand("ACT_PRELAYERS", [this](bool) { ACT_PRELAYERSExecute(); });
    onCommand("ACT_PRESETS", [this](bool) { ACT_PRESETSExecute(); });
    // The only main-window hook called here without the main window as an argument.
    onCommand("ACT_SETTINGS_CAD", [](bool) { CallHook(MainWindowHooks().EditCadastreSettings); });
    onCommand("ACT_HELP", [this](bool) { ACT_HELPExecute(); });
    onCommand("ACT_URL", [this](bool) { ACT_URLExecute(); });
    onCommand("ACT_ABOUT", [this](bool) { ACT_ABOUTExecute(); });

    // ---- Status bar ----
    PopupMenuMapSelect = new QMenu(this);
    PopupMenuMapSelect->setObjectName(QStringLiteral("PopupMenuMapSelect"));
    // The menu holds the actions themselves, not copies, so its items follow their enabled state
    // and run the handlers wired above.
    for (const char* name : {"ACT_SELECT_ALL", "ACT_SELECT_NONE", "ACT_SELECT_INVERT", "ACT_SELECT_SHOW"})
        PopupMenuMapSelect->addAction(Action(QString::fromLatin1(name)));
    // Goes through the other action instead of calling the window, so that action's guard applies
    // and a failure is reported under its caption.
    onCommand("ACT_MAPINFO_ZOOM", [this](bool) { Action(QStringLiteral("ACT_TOOL_ZOOM_TO"))->trigger(); });
    // Opens a menu at a status-bar button. The later handlers capture this helper by value because
    // it is a local of ConnectCommands and is gone when they run.
    auto popupAt = [this](QMenu* Menu, const char* Button) {
        // A button that was not built gives nullptr here, and then no menu opens.
        QToolButton* button = StatusButtons_.value(QString::fromLatin1(Button));
        // The menu is placed at the button's top left corner in screen coordinates. popup returns
        // at once and does not wait for a choice; the chosen action runs its own handler later.
        if (Menu && button)
            Menu->popup(button->mapToGlobal(QPoint(0, 0)));
    };
    onCommand("ACT_MAPINFO_XY", [this, popupAt](bool) {
        // The node popup needs a map window. The editable-layer and selection popups have no such
        // test and open over any child.
        if (ActiveMapForm())
            popupAt(PopupMenuMapPoint, "BTN_MAPINFO_XY");
    });
    onCommand("ACT_MAPINFO_EDITABLE",
              [this, popupAt](bool) { popupAt(PopupMenuMapLayers, "BTN_MAPINFO_EDITABLE"); });
    onCommand("ACT_MAPINFO_SELECTABLE",
              [this, popupAt](bool) { popupAt(PopupMenuMapSelect, "BTN_MAPINFO_SELECTABLE"); });

    // ---- Catalogue, DMF, utilities ----
    onCommand("ACT_CAD_CATALOG_CREATE", [this](bool) { CallHook(MainWindowHooks().CreateCatalogue, *this); });
    onCommand("ACT_OGR_CREATE", [this](bool) { CallHook(MainWindowHooks().CreateRestrictionTables, *this); });
    onCommand("ACT_GRAD_BAZA_PISMA", [this](bool) { CallHook(MainWindowHooks().OpenRequestsBase, *this); });
    onCommand("ACT_DMF_IMPORT", [this](bool) { ACT_DMF_IMPORTExecute(); });
    // Both hooks have the same shape: they fill a list of files and report whether to go on. The
    // pointer is copied under its own name in the capture because a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [name, routine] : {std::pair{"ACT_DMF_CATALOG", &TMainWindowHooks::SelectDmfCatalogue},
                                        std::pair{"ACT_DMF_NEW", &TMainWindowHooks::NewDmfCatalogue}})
        onCommand(name, [this, routine = routine](bool) {
            // Taken by reference and tested by hand, not run through CallHook, because both its
            // result and the files it fills in are needed afterwards.
            const auto& hook = MainWindowHooks().*routine;
            QStringList files;
            // The emptiness test must come first, as calling an empty std::function throws. When
            // the hook returns false nothing is opened, even if it has put names in the list.
            if (!hook || !hook(files))
                return;
            // No target window is named, so the active map is not passed on as the place to open
            // the files.
            OpenFiles(files, nullptr, 1, false);
            // Opening may have changed the active child. It is handed over at once, before the DMF
            // state is updated, so the update does not depend on the timer that notices a new
            // active window.
            States_->SetChild(ActiveChild());
            States_->UpdateDmfState();
        });
    onCommand("ACT_DMF_LIB", [this](bool) { ACT_DMF_LIBExecute(); });
    onCommand("ACT_DMF_SAVE", [this](bool) { ACT_DMF_SAVEExecute(); });
    onCommand("ACT_UTILS_PLANNING_BY_PAR", [this](bool) { ACT_UTILS_PLANNING_BY_PARExecute(); });
    onCommand("ACT_ADM_CONTROL", [this](bool) { ACT_ADM_CONTROLExecute(); });

    // ---- Table tools ----
    for (const auto& [name, routine] :
         {std::pair{"ACT_TABLE_NEW", &TMainWindowHooks::NewTable},
          std::pair{"ACT_TABLE_TOGETHER", &TMainWindowHooks::MergeTables},
          std::pair{"ACT_IMPORT_SHP", &TMainWindowHooks::ImportShape},
          std::pair{"ACT_IMPORT_MIF", &TMainWindowHooks::ImportMif},
          std::pair{"ACT_UTILS_GRID", &TMainWindowHooks::CoordinateGrid},
          std::pair{"ACT_UTILS_PLANSHETGRID", &TMainWindowHooks::SheetGrid},
          std::pair{"ACT_UTILS_GRID_FROM_TAB", &TMainWindowHooks::GridFromSheets},
          std::pair{"ACT_UTILS_TIFW_TO_TAB", &TMainWindowHooks::WorldFilesToTab},
          std::pair{"ACT_GEOBUILD_PICKETS", &TMainWindowHooks::PicketsCsv},
          std::pair{"ACT_GEOBUILD_PICKETS2", &TMainWindowHooks::PicketsTxt},
          std::pair{"ACT_CAD_IMPORT_IN4", &TMainWindowHooks::ImportIn4},
          std::pair{"ACT_CAD_IMPORT_INDEX", &TMainWindowHooks::ImportIndexMap},
          std::pair{"ACT_CAD_INDEKSNA_ANALYSE", &TMainWindowHooks::AnalyseIndexMapCommand},
          std::pair{"ACT_CAD_IMPORT_XML", &TMainWindowHooks::ImportXml}})
        onCommand(name, [this, routine = routine](bool) { CallHook(MainWindowHooks().*routine, *this); });
}
