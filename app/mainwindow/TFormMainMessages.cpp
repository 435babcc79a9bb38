// The main window's answers to the messages of its child and tool windows: a table's state, reload,
// rewrite and closing reach every window showing the same table, the file-change watch pauses
// while a window writes, the tool goes to every child, the tool windows show what map windows
// report; and the table commands go to the active map window.
#include "app/dialogs/LayerPickDialogs.h"
#include "app/layerpanel/TFrameLayers.h"
#include "app/mainwindow/FileOpener.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "core/tables/TableKinds.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/view/MapView.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

namespace {

// Empty file names are turned away first, so two records without a file do not count as the same
// table. Letter case is ignored: "Roads.TAB" matches "roads.tab". A record with a file also
// matches itself, which is why the message handlers skip the source before asking.
bool SameTable(const TMapXLayer* A, const TMapXLayer* B)
{
    return A && B && !A->FileName.isEmpty() && A->FileName.compare(B->FileName, Qt::CaseInsensitive) == 0;
}

// Which layers the window commands offer: "Новая карта" leaves out query and working-set layers,
// "Добавить слой к карте" only query layers, "Новый список" rasters and layers without data.
enum class TOffer { NewMap, AddToMap, NewTable };

// The layers of every map window that can be shown elsewhere, one per table file (the first in
// window and map order), the cosmetic and service layers never.
QList<TMapXLayer*> OfferedLayers(const TFormMain& Main, TOffer Offer)
{
    QList<TMapXLayer*> offered;
    QStringList files;
    for (TFormMainMap* w : Main.MapForms()) {
        for (const auto& layer : w->Map().Layers()) {
            // The engine's layers give the order and the window's records give the file and flags;
            // an engine layer without a record is passed over.
            TMapXLayer* rec = w->FindRecord(layer->Name());
            if (!rec || rec->Name == CosmeticLayerName || IsObjProcessLayerName(rec->Name) ||
                rec->FileName.isEmpty())
                continue;
            if (Offer == TOffer::NewTable) {
                if (rec->LayerType == 2 || !rec->Layer || rec->Layer->Datasets().isEmpty())
                    continue;
            } else if (IsQueryLayer(rec) || (Offer == TOffer::NewMap && rec->IsWorkSet)) {
                continue;
            }
            // The duplicate test comes after the filters, so a rejected record does not hide a
            // later one of the same file. If "a.tab" is a working set in the first window and an
            // ordinary layer in the second, TOffer::NewMap still offers the second.
            if (files.contains(rec->FileName))
                continue;
            files << rec->FileName;
            offered << rec;
        }
    }
    return offered;
}

// The layers of Window opened from the sources' files take over their unsaved-changes flag and
// file ages; then the window's modified-layer name follows.
void CopyTableStates(TFormMainMap& Window, const QList<TMapXLayer*>& Sources)
{
    for (const TMapXLayer* source : Sources) {
        TMapXLayer* rec = FindLayerByFile(Window.FLayers, source->FileName);
        // The record found can be the source itself when a layer was picked from the very window
        // it is being added to; there is nothing to copy then.
        if (!rec || rec == source)
            continue;
        rec->Modified = source->Modified;
        rec->SourceMapAge = source->SourceMapAge;
        rec->WorkMapAge = source->WorkMapAge;
        rec->WorkDatAge = source->WorkDatAge;
    }
    Window.UpdateModifiedLayerName();
}

// The map window a message names in WParam, while it is still a child of this main window.
TFormMainMap* LiveMap(const TFormMain& Main, quintptr WParam)
{
    if (WParam == 0)
        return nullptr;
    // WParam is only compared as a number with the windows that exist now and is not turned back
    // into a pointer, so a late message from a destroyed window ends in null.
    for (TFormMainMap* w : Main.MapForms())
        if (MessageParam(w) == WParam)
            return w;
    return nullptr;
}

// The child window a message names in WParam (a map window or a 3D window), while it lives.
QWidget* LiveChild(const TFormMain& Main, quintptr WParam)
{
    if (WParam == 0)
        return nullptr;
    for (QWidget* child : Main.ChildWindows()) {
        if (MessageParam(child) == WParam)
            return child;
        // The number may have been made from a TFormMainMap pointer instead of a QWidget pointer,
        // and with several base classes the two can differ for one object. Either match gives the
        // child.
        if (auto* map = dynamic_cast<TFormMainMap*>(child); map && MessageParam(map) == WParam)
            return child;
    }
    return nullptr;
}

// The layer record a message names in LParam, while some map window of this main window holds it.
TMapXLayer* LiveRecord(const TFormMain& Main, qintptr LParam)
{
    if (LParam == 0)
        return nullptr;
    // The search goes through the records the map windows hold now, so a number whose record has
    // been dropped gives null without being dereferenced.
    for (TFormMainMap* w : Main.MapForms())
        for (TMapXLayer* rec : w->FLayers)
            if (static_cast<qintptr>(MessageParam(rec)) == LParam)
                return rec;
    return nullptr;
}

// The shared table file of a table window's layer, empty when its record is gone.
QString TableWindowFile(TableWindowHost* Table)
{
    auto* map = dynamic_cast<TFormMainMap*>(Table->MapWindow());
    TMapXLayer* rec = Table->LayerRecord();
    // The record pointer is looked up in the map's own list before its FileName is read, because a
    // table window can still hold the pointer after the map has let the record go.
    if (!map || !rec || !map->FLayers.contains(rec))
        return {};
    return rec->FileName;
}

// The tool actions checked when a tool is set from a map window or the main window
// (WM_MAIN_SET_TOOL) and when a hot key chose it (WM_MAIN_TOOL_CHANGED); other tools check none.
struct TToolAction {
    int Tool;
    const char* Action;
};
// The route decides what gets checked: mtSelectPoint stands in both tables, while mtPan stands
// only in the hot key one, so setting mtPan through WM_MAIN_SET_TOOL checks no action here.
const TToolAction SetToolActions[] = {{mtClickWait, "ACT_TOOL_PICK"},
                                      {ctExtendLine, "ACT_GEOBUILD_CONT_LINE"},
                                      {ctParallelShift, "ACT_GEOBUILD_PARALLEL"},
                                      {ctParallelSide, "ACT_GEOBUILD_PARALLELSIDE"},
                                      {ctCircleAtNode, "ACT_GEOBUILD_CIRCLESIDE"},
                                      {mtSelectPoint, "ACT_SELECT_POINT"}};
const TToolAction HotKeyToolActions[] = {
    {mtPan, "ACT_TOOL_PAN"},     {mtZoomIn, "ACT_TOOL_ZOOM_IN"},      {mtSelectPoint, "ACT_SELECT_POINT"},
    {mtInfo, "ACT_TOOL_INFO"},   {mtSign, "ACT_TOOL_SIGN"},           {mtSelectRect, "ACT_SELECT_RECT"},
    {mtRuler, "ACT_TOOL_RULER"}, {mtRotateText, "ACT_OBJ_ROTATETEXT"}};

// Puts a window's keep-open flag back on every way out of a close.
class KeepOpenScope {
public:
    explicit KeepOpenScope(TFormMainMap* Window) : Window_(Window), Saved_(Window->FKeepOpen)
    {
        Window->FKeepOpen = true;
    }
    ~KeepOpenScope()
    {
        // The close may destroy the window, and the QPointer is null then, so the flag is written
        // back only to a window that still exists.
        if (Window_)
            Window_->FKeepOpen = Saved_;
    }
    // A copy would write the saved flag back a second time, possibly while the first scope is
    // still running.
    KeepOpenScope(const KeepOpenScope&) = delete;
    KeepOpenScope& operator=(const KeepOpenScope&) = delete;

private:
    QPointer<TFormMainMap> Window_;
    bool Saved_;
};

} // namespace

// Looks the tool up in the table of its route and checks the matching action. It unchecks nothing
// itself, and a tool or action that is not found is passed over silently.
void TFormMain::checkToolAction(int Tool, bool FromSetTool)
{
    auto check = [this, Tool](const auto& Table) {
        for (const TToolAction& entry : Table)
            if (entry.Tool == Tool)
                if (QAction* action = Action(QString::fromLatin1(entry.Action))) {
                    // Only a checkable action can show a check, so this has to come before
                    // setChecked.
                    action->setCheckable(true);
                    action->setChecked(true);
                }
    };
    if (FromSetTool)
        check(SetToolActions);
    else
        check(HotKeyToolActions);
}

void TFormMain::BroadcastToolChanged()
{
    // The children are copied into guarded pointers first, because a child's answer may close
    // windows and change the list being walked. A child destroyed on the way turns null and is
    // skipped.
    QList<QPointer<QWidget>> children;
    for (QWidget* child : ChildWindows())
        children << child;
    for (const QPointer<QWidget>& child : children)
        if (child)
            SendWindowMessage(child, WM_CHILD_TOOL_CHANGED, 0, 0);
}

void TFormMain::BroadcastStyleChanged()
{
    QList<QPointer<QWidget>> children;
    for (QWidget* child : ChildWindows())
        children << child;
    for (const QPointer<QWidget>& child : children)
        if (child)
            SendWindowMessage(child, WM_CHILD_STYLE_CHANGED, 0, 0);
}

void TFormMain::BroadcastCheckFiles()
{
    // A MapWindowHost pointer cannot tell that its window has died, so the widgets are kept under
    // QPointer and the host is asked for again from each one still alive.
    QList<QPointer<QWidget>> maps;
    for (MapWindowHost* map : MapWindows())
        maps << map->Window();
    for (const QPointer<QWidget>& window : maps)
        if (MapWindowHost* map = window ? MapWindowOf(window) : nullptr)
            map->CheckExternalTableChanges();
}

// With Force the table windows bound to Map close whatever they show, as when the map closes;
// without it only those whose layer has left the map, as after a layer change. If Map is no
// TFormMainMap, no record can be found on it, so its table windows close either way.
void TFormMain::CloseTableWindowsOf(QWidget* Map, bool Force)
{
    auto* map = dynamic_cast<TFormMainMap*>(Map);
    for (TableWindowHost* table : TableWindows()) {
        MapWindowHost* owner = table->MapWindow();
        if (!owner || owner->Window() != Map)
            continue;
        TMapXLayer* rec = table->LayerRecord();
        // A record the window no longer holds is gone from its map as well.
        const bool onMap = map && rec && map->FLayers.contains(rec) && IsLayerOnMap(rec, map->Map());
        if (Force || !onMap)
            table->CloseWindow();
    }
}

void TFormMain::ResetAdminDivisionOf(QWidget* Map)
{
    if (MainWindowHooks().ResetAdminDivision && Map)
        MainWindowHooks().ResetAdminDivision(Map);
}

// The result says whether the message was known: 1 even when its sender or record is gone, 0 for
// an unknown message. WM_MAP_RENDER_CONTROL is the exception and passes on the map window's own
// answer.
qintptr TFormMain::HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam)
{
    switch (Msg) {
    case WM_TOOLWND_CLOSED: {
        // The window frees itself after this; the references go now.
        for (QPointer<TFormToolWnd>* slot : {&FInfoWindow, &FRulerWindow, &FMessageWindow})
            if (*slot && MessageParam(slot->data()) == WParam)
                *slot = nullptr;
        return 1;
    }
    case WM_MAP_SHOW_INFO:
        // A sender that is no child of this window any more has nothing to show.
        if (TFormMainMap* map = LiveMap(*this, WParam))
            ShowInfoOf(map);
        return 1;
    case WM_MAP_RULER:
        // Unlike the info case, a sender that is gone is passed on as null, so UpdateRulerWindow
        // and UpdateMessageWindow both have to accept a null map.
        UpdateRulerWindow(LiveMap(*this, WParam), static_cast<int>(LParam));
        return 1;
    case WM_MAP_BUILD_MESSAGE:
        UpdateMessageWindow(LiveMap(*this, WParam), static_cast<int>(LParam));
        return 1;
    case WM_MAP_SELECTION_CHANGED: {
        UpdateSelectionStates();
        // The action states are refreshed for whatever sender, but only the table windows bound to
        // the sending map hear of the selection.
        QWidget* sender = LiveChild(*this, WParam);
        for (TableWindowHost* table : TableWindows())
            if (sender && table->MapWindow() && table->MapWindow()->Window() == sender)
                table->MapSelectionChanged();
        return 1;
    }
    case WM_MAP_EDIT_LAYER_CHANGED:
        // Each map window drops its analysis target and running object process and fits its
        // editable layer to the tool first; the action states are worked out last, from the
        // settled windows.
        for (TFormMainMap* w : MapForms()) {
            w->ReleaseAnalysisTarget(nullptr);
            w->CancelObjectProcess();
            w->SyncEditableWithTool();
        }
        UpdateEditLayerStates();
        return 1;
    case WM_LAYERS_PANEL_CLOSED:
        if (QAction* panel = Action(QStringLiteral("ACT_PANEL_LAYERS"))) {
            panel->setChecked(false);
            // setChecked does not emit triggered, so the signal is sent by hand and its handlers
            // run as if the user had unchecked the action.
            emit panel->triggered(false);
        }
        return 1;
    case WM_LAYER_TREE_REPAINT:
        if (FrameLayers_)
            FrameLayers_->RepaintTree();
        return 1;
    case WM_SELECT_LAYER_NODES:
        if (FrameLayers_)
            FrameLayers_->SelectNodesByNames(MessageTextArg.split(QLatin1Char(';'), Qt::SkipEmptyParts));
        return 1;
    case WM_MAP_CLOSING:
        // The panel is compared with WParam directly, not through LiveChild, so it lets go of the
        // closing map even when that window is no longer among the children.
        if (FrameLayers_ && FrameLayers_->MapWindow() && MessageParam(FrameLayers_->MapWindow()) == WParam)
            FrameLayers_->Unbind();
        if (QWidget* sender = LiveChild(*this, WParam)) {
            CloseTableWindowsOf(sender, true);
            ClearInfoWindowOf(sender, true);
            ResetAdminDivisionOf(sender);
        }
        return 1;
    case WM_MAP_LAYERS_CHANGED: {
        RefreshLayerFrame();
        States_->SetChild(ActiveChild());
        States_->RefreshPreLayersState();
        if (QWidget* sender = LiveChild(*this, WParam)) {
            CloseTableWindowsOf(sender, false);
            ClearInfoWindowOf(sender, false);
        }
        // Closing table windows just above can change the active child, so it is taken anew before
        // the cadastre actions are updated.
        States_->SetChild(ActiveChild());
        States_->UpdateCadastreActions();
        return 1;
    }
    case WM_MAIN_SET_OPENING:
        // Values other than 0 and 1 leave the opening flag as it is.
        if (LParam == 1 || LParam == 0)
            FOpening = LParam == 1;
        return 1;
    case WM_TABLE_STATE_CHANGED: {
        TMapXLayer* source = LiveRecord(*this, LParam);
        if (!source)
            return 1;
        // The sender's record already has the new state and is skipped, but the modified-layer
        // name is refreshed in each map window, the sender's included. A table changed in one
        // window is thus marked as changed in the others that show it.
        for (TFormMainMap* w : MapForms()) {
            for (TMapXLayer* rec : w->FLayers) {
                if (rec == source || !SameTable(rec, source))
                    continue;
                rec->Modified = source->Modified;
                rec->SourceMapAge = source->SourceMapAge;
                rec->WorkMapAge = source->WorkMapAge;
                rec->WorkDatAge = source->WorkDatAge;
            }
            w->UpdateModifiedLayerName();
        }
        return 1;
    }
    case WM_TABLE_RELOADED: {
        // Windows sharing the sender's working copy share its rows too; the others read theirs.
        TMapXLayer* source = LiveRecord(*this, LParam);
        if (!source)
            return 1;
        for (TFormMainMap* w : MapForms()) {
            for (TMapXLayer* rec : w->FLayers) {
                if (rec == source || !SameTable(rec, source) || !rec->Layer)
                    continue;
                // An empty work file does not count as shared: two records without working copies
                // compare equal, yet the first test fails and the layer is still refreshed.
                if (!rec->WorkFile.isEmpty() &&
                    rec->WorkFile.compare(source->WorkFile, Qt::CaseInsensitive) == 0)
                    continue;
                RefreshLayer(*rec->Layer, false);
            }
        }
        // The info window is emptied whichever table it shows; the source is not compared here.
        if (FInfoWindow) {
            FInfoWindow->Clear();
            FInfoWindow->Forget();
        }
        return 1;
    }
    case WM_MAIN_SET_TOOL:
        checkToolAction(static_cast<int>(LParam), true);
        // The tool is stored before the broadcast, so a child that reads CurrentMapTool in its
        // answer finds the new one. WM_MAIN_TOOL_CHANGED instead expects its sender to have stored
        // it already.
        CurrentMapTool = static_cast<int>(LParam);
        BroadcastToolChanged();
        return 1;
    case WM_MAIN_TOOL_CHANGED:
        checkToolAction(CurrentMapTool, false);
        BroadcastToolChanged();
        return 1;
    case WM_MAP_RENDER_CONTROL:
        for (TFormMainMap* w : MapForms())
            if (MessageParam(w->Map1) == WParam)
                return SendWindowMessage(w, WM_MAP_RENDER_CONTROL, WParam, LParam);
        return 0;
    case WM_FEATURES_DELETED: {
        TMapXLayer* layer = LiveRecord(*this, LParam);
        TFormToolWnd* info = FInfoWindow;
        if (!info || !layer || info->ShownLayer() != layer)
            return 1;
        // The message brings no list of features, so the shown one counts as deleted when it is
        // among the selected. This works only while the selection still holds the deleted
        // features, so the sender has to report before clearing it.
        if (info->FMapWindow->IsFeatureSelected(info->FFeature)) {
            info->Clear();
            info->Forget();
        }
        return 1;
    }
    case WM_TABLE_DATA_CHANGED: {
        TMapXLayer* source = LiveRecord(*this, LParam);
        if (source)
            for (TableWindowHost* table : TableWindows())
                if (TableWindowFile(table) == source->FileName)
                    ReloadTableRows(*table);
        // The shown values are read again even when the record is gone and no table window was
        // reloaded.
        if (FInfoWindow)
            FInfoWindow->RefreshValues();
        return 1;
    }
    case WM_TABLE_VALUE_EDITED:
        return 1;
    case WM_MAIN_WATCH_TABLES:
        if (LParam == 0) {
            if (!MessageTextArg.isEmpty())
                CreateWaitFile(MessageTextArg);
            TimerMapChanged->stop();
        } else if (LParam == 1) {
            if (!MessageTextArg.isEmpty())
                DeleteWaitFile(MessageTextArg);
            // The timer starts again only when nothing else suspends it: with a suspend count of 1
            // the wait file goes but the timer stays stopped.
            if (TimerSuspendCount() == 0)
                TimerMapChanged->start();
        }
        return 1;
    case WM_TABLE_FILE_REWRITTEN:
        TakeRewrittenTable(MessageTextArg);
        return 1;
    case WM_MAP_VIEW_CHANGED: {
        if (!FSyncViews)
            return 1;
        TFormMainMap* sender = LiveMap(*this, WParam);
        if (!sender)
            return 1;
        // The sender is left out, since its view is the one being followed: with three maps open,
        // moving the first sets the second and third.
        for (TFormMainMap* w : MapForms())
            if (w != sender)
                w->SyncViewWith(sender->Map());
        return 1;
    }
    case WM_CLOSE_TABLE_FILES:
        // Empty parts are dropped, so "a.tab;;b.tab" gives two names and an empty text gives an
        // empty list, which closes nothing.
        CloseTableFiles(MessageTextArg.split(QLatin1Char(';'), Qt::SkipEmptyParts));
        return 1;
    case WM_OPEN_WORKSPACE_WINDOW:
        Opener_->OpenWorkspaceWindow(static_cast<int>(WParam));
        return 1;
    default:
        return 0;
    }
}

void TFormMain::ReloadTableRows(TableWindowHost& Table)
{
    // The grid changed the table itself: it knows its rows already.
    if (Table.TakeSkipOnce())
        return;
    Table.LockDrawing();
    // Drawing is unlocked by a destructor so that an exception from ReopenDataset cannot leave the
    // grid frozen.
    struct Unlock {
        TableWindowHost& Table;
        ~Unlock() { Table.UnlockDrawing(); }
    } unlock{Table};
    const int count = Table.RecordCount();
    const int row = Table.CurrentRow();
    Table.ReopenDataset();
    // A changed count moves the grid to the last row and then back: with 10 rows, row 4 current
    // and 11 rows after reopening, it goes to 11 and then to 4. With an equal count the position
    // stays where reopening left it.
    if (Table.RecordCount() != count) {
        Table.GotoRow(Table.RecordCount());
        Table.GotoRow(row);
    }
}

// Works in three passes: the map windows take the new files and refresh their layers, then the
// table windows reopen, then the info window is emptied if it showed this table. The table windows
// come after the maps because they should read the refreshed data.
void TFormMain::TakeRewrittenTable(const QString& TableFile)
{
    if (TableFile.isEmpty())
        return;
    QStringList copied; // working copies already filled from the new files
    for (TFormMainMap* w : MapForms()) {
        TMapXLayer* rec = FindLayerByFile(w->FLayers, TableFile);
        if (!rec)
            continue;
        // The analysis lets go of the record before its files are replaced below.
        w->ReleaseAnalysisTarget(rec);
        if (!rec->WorkFile.isEmpty()) {
            bool ok = true;
            double age = rec->SourceMapAge;
            // Windows can share one working copy, which is refilled once. The first window with it
            // runs RevertTableFiles; the next finds the name in the list, skips the copying and
            // only resets its own record. A failed copy is not listed, so the next window tries it
            // again.
            if (!copied.contains(rec->WorkFile)) {
                ok = w->RevertTableFiles(rec, &age);
                if (ok)
                    copied << rec->WorkFile;
                else
                    ShowError(QStringLiteral("Ошибка"),
                              OperationErrorText(QStringLiteral("Обновление измененной из-вне таблицы \"") +
                                                     rec->Name + QLatin1Char('"'),
                                                 LastMessage));
            }
            // A copy that could not be taken keeps its state: the file watch tries again.
            if (ok) {
                rec->Modified = false;
                rec->SaveFileAges();
                rec->SourceMapAge = age;
                w->UpdateModifiedLayerName();
            }
        }
        if (rec->Layer)
            RefreshLayer(*rec->Layer, false);
    }
    // Unlike ReloadTableRows, this neither uses up the skip flag nor restores the row: the files
    // came from elsewhere, so even a grid that has just changed its table must reopen.
    for (TableWindowHost* table : TableWindows()) {
        if (TableWindowFile(table) != TableFile)
            continue;
        table->LockDrawing();
        table->ReopenDataset();
        table->UnlockDrawing();
    }
    if (TMapXLayer* shown = FInfoWindow ? FInfoWindow->ShownLayer() : nullptr;
        shown && shown->FileName == TableFile) {
        FInfoWindow->Clear();
        FInfoWindow->Forget();
    }
}

// The table windows and the info window let go of the tables before the map windows close them,
// since both look at records that belong to the maps. File names are compared exactly here,
// including letter case.
void TFormMain::CloseTableFiles(const QStringList& Files)
{
    for (TableWindowHost* table : TableWindows())
        if (Files.contains(TableWindowFile(table)))
            table->CloseWindow();
    if (TMapXLayer* shown = FInfoWindow ? FInfoWindow->ShownLayer() : nullptr;
        shown && Files.contains(shown->FileName)) {
        FInfoWindow->Clear();
        FInfoWindow->Forget();
    }
    for (TFormMainMap* w : MapForms()) {
        // The windows stay open, even emptied; afterwards each closes again when emptied later.
        KeepOpenScope keep(w);
        w->CloseTablesByFile(Files, true);
    }
}

// The kind of the active child decides which commands exist: a map window knows all five, a table
// window lacks ACT_TABLE_SAVE_ASGEO, and a surface window has only the two closing ones. Other
// names and other children do nothing.
void TFormMain::TableCommand(const QString& ActionName)
{
    QWidget* child = ActiveChild();
    if (auto* w = dynamic_cast<TFormMainMap*>(MapWindowOf(child))) {
        if (ActionName == QStringLiteral("ACT_TABLE_CLOSE"))
            w->CloseTables(nullptr);
        else if (ActionName == QStringLiteral("ACT_TABLE_CLOSE_ALL"))
            w->CloseAllTables();
        else if (ActionName == QStringLiteral("ACT_TABLE_SAVE"))
            w->SaveTables(nullptr);
        else if (ActionName == QStringLiteral("ACT_TABLE_SAVE_ASGEO"))
            w->SaveTablesAsGeo(nullptr);
        else if (ActionName == QStringLiteral("ACT_TABLE_REVERT"))
            w->RevertTables(nullptr);
    } else if (TableWindowHost* table = TableWindowOf(child)) {
        if (ActionName == QStringLiteral("ACT_TABLE_CLOSE"))
            table->CloseTable();
        else if (ActionName == QStringLiteral("ACT_TABLE_CLOSE_ALL"))
            table->CloseAllTables();
        else if (ActionName == QStringLiteral("ACT_TABLE_SAVE"))
            table->SaveTable();
        else if (ActionName == QStringLiteral("ACT_TABLE_REVERT"))
            table->RevertTable();
    } else if (SurfaceWindowHost* surface = SurfaceWindowOf(child)) {
        if (ActionName == QStringLiteral("ACT_TABLE_CLOSE"))
            surface->CloseTable();
        else if (ActionName == QStringLiteral("ACT_TABLE_CLOSE_ALL"))
            surface->CloseAllTables();
    }
}

namespace {
// Holds the main window's opening flag for a command and clears it on every way out.
class OpeningFlag {
public:
    // The flag ends up false whatever it was before, unlike KeepOpenScope, which puts the earlier
    // value back. The referenced flag has to outlive this object.
    explicit OpeningFlag(bool& Flag) : Flag_(Flag) { Flag_ = true; }
    ~OpeningFlag() { Flag_ = false; }
    OpeningFlag(const OpeningFlag&) = delete;
    OpeningFlag& operator=(const OpeningFlag&) = delete;

private:
    bool& Flag_;
};
} // namespace

void TFormMain::ACT_WND_NEW_MAPExecute()
{
    const QList<TMapXLayer*> offered = OfferedLayers(*this, TOffer::NewMap);
    QStringList names;
    for (const TMapXLayer* rec : offered)
        names << rec->Name;
    TFormSelectMap dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, false, picked))
        return;
    // The two lists run in parallel, one flag for each file: "1" opens it read-only, "0" does not.
    // They have to be filled together.
    QStringList files, flags;
    QList<TMapXLayer*> sources;
    for (int i : picked) {
        // value() gives null for an index outside the list, so a wrong index is skipped instead of
        // read.
        TMapXLayer* rec = offered.value(i);
        if (!rec)
            continue;
        files << rec->FileName;
        flags << (rec->ReadOnly ? QStringLiteral("1") : QStringLiteral("0"));
        sources << rec;
    }
    // Set only after the dialog, so a cancelled choice never touches the flag; from here each
    // return clears it.
    OpeningFlag opening(FOpening);
    const ChildWindowFactory& factory = CurrentChildWindowFactory();
    MapWindowHost* host = factory.CreateMapWindow ? factory.CreateMapWindow(this) : nullptr;
    auto* window = dynamic_cast<TFormMainMap*>(host);
    if (!window) {
        ShowError(QString(), QStringLiteral("Невозможно создать окно карты."));
        return;
    }
    AddChildWindow(window);
    // Picking no layers is allowed and gives an empty map window, which still has to be told that
    // its opening is finished.
    if (files.isEmpty()) {
        window->FinishOpening();
        return;
    }
    QPointer<TFormMainMap> alive(window);
    // The window can be destroyed while its layers open, so the guarded pointer is asked before
    // the window is used again.
    if (!window->OpenLayerList(files, flags) || !alive)
        return;
    Opener_->ApplyEditModes(window);
    CopyTableStates(*window, sources);
}

void TFormMain::ACT_WND_ADD_MAPExecute()
{
    // The target is fixed before the dialog runs, so the layers go to the map that was active when
    // the command started.
    auto* target = dynamic_cast<TFormMainMap*>(ActiveMapWindow());
    if (!target)
        return;
    const QList<TMapXLayer*> offered = OfferedLayers(*this, TOffer::AddToMap);
    QStringList names;
    for (const TMapXLayer* rec : offered)
        names << rec->Name;
    TFormAddToMap dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, false, picked))
        return;
    QStringList files;
    QList<TMapXLayer*> sources;
    for (int i : picked) {
        if (TMapXLayer* rec = offered.value(i)) {
            files << rec->FileName;
            sources << rec;
        }
    }
    OpeningFlag opening(FOpening);
    QPointer<TFormMainMap> alive(target);
    if (!target->OpenLayers(files, false) || !alive)
        return;
    CopyTableStates(*target, sources);
}

void TFormMain::ACT_WND_NEW_TABLEExecute()
{
    const QList<TMapXLayer*> offered = OfferedLayers(*this, TOffer::NewTable);
    QStringList names;
    for (const TMapXLayer* rec : offered)
        names << rec->Name;
    TFormSelectTable dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, false, picked))
        return;
    // The records with their map windows, taken before any window is made.
    QList<std::pair<QPointer<TFormMainMap>, TMapXLayer*>> tables;
    for (int i : picked)
        if (TMapXLayer* rec = offered.value(i))
            for (TFormMainMap* w : MapForms())
                if (w->FLayers.contains(rec)) {
                    tables.append({w, rec});
                    break;
                }
    const ChildWindowFactory& factory = CurrentChildWindowFactory();
    if (!factory.CreateTableWindow)
        return;
    OpeningFlag opening(FOpening);
    for (const auto& [map, rec] : tables) {
        // Making an earlier table window can close a map or drop a record, so each pair is checked
        // again just before use, the map first because the record is looked up in it.
        if (!map || !map->FLayers.contains(rec))
            continue;
        try {
            TableWindowHost* table = factory.CreateTableWindow(this, map, rec);
            if (table)
                AddChildWindow(table->Window());
        } catch (const std::exception& e) {
            const QString reason = dynamic_cast<const engine::MapEngineError*>(&e)
                                       ? static_cast<const engine::MapEngineError&>(e).text()
                                       : QString::fromUtf8(e.what());
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(QStringLiteral("Загрузка данных в таблицу"), reason));
            // A failure ends the whole command: the tables already opened stay, the remaining
            // picks are not tried.
            return;
        }
    }
}
