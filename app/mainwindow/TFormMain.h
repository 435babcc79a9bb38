// The main window: an MDI frame with the ribbon of tool bars, the tool panel, the main menu and
// the status bar. It opens documents into map windows, keeps the recent list, the periodic
// timers and the last-run workspace, and forwards its commands to the active child.
#pragma once

#include "app/commands/WindowMessages.h"
#include "app/layerpanel/PresetLayers.h"
#include "app/mainwindow/MainWindowContext.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MainWindowLink.h"
#include "app/mapwindow/MapWindowHost.h"
#include "app/open/RecentFiles.h"
#include "core/gui/StylePicker.h"
#include "core/settings/MapGlobal.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FileOpener;
namespace engine {
class Style;
}
class MainActionStates;
class MainProgress;
class QAction;
class QDialog;
class QActionGroup;
class QMdiArea;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TFormProposeOpen;
class TFormMainMap;
class TFormToolWnd;
class TFrameLayers;

class TFormMain : public QMainWindow, public WindowMessageTarget, public MainWindowContext {
    Q_OBJECT
public:
    // CommandLine: the program's arguments without the program name.
    explicit TFormMain(const QStringList& CommandLine = {}, QWidget* Parent = nullptr);
    ~TFormMain() override;

    // ---- Children ----
    QMdiArea* MdiArea() const { return MdiArea_; }
    // The child windows (the widgets inside the MDI frames), in the order they were added.
    QList<QWidget*> ChildWindows() const;
    QWidget* ActiveChild() const;
    // The active child when it is a map window.
    MapWindowHost* ActiveMapWindow() const;
    QList<MapWindowHost*> MapWindows() const;
    // The same windows as the program's own map forms.
    QList<TFormMainMap*> MapForms() const;
    // The context of the routines above (MainWindowContext).
    QWidget* DialogParent() override { return this; }
    MapWindowContext* ActiveMapContext() const override;
    QList<MapWindowContext*> MapContexts() const override;
    void AddChildWindow(QWidget* Window) override;
    void ShowChildWindow(QWidget* Window);

    // ---- Actions and layout ----
    QAction* Action(const QString& Name) const { return Actions_.value(Name); }
    const QHash<QString, QAction*>& Actions() const { return Actions_; }
    // The tool actions (group 1 of the catalogue): at most one is checked.
    QActionGroup* ToolActions() const { return ToolActions_; }
    QTabWidget* Ribbon() const { return PageControl1_; }
    QList<QToolBar*> RibbonToolBars() const;
    QToolBar* UserToolBar() const { return ToolBarUser_; }

    // ---- Opening files ----
    void OpenFiles(QStringList Files, MapWindowHost* Target, int Mode, bool ReadOnly) override;
    void OpenFileList(const QStringList& Files, MapWindowHost* Target, int Mode, bool ReadOnly);
    void OpenLastRunWorkspace();
    // Services for other subsystems: Map itself when it is still open (shown), else Files opened
    // read-only into a new map window whose layers of Files then lose the read-only mark.
    MapWindowHost* ShowOrReopenMap(MapWindowHost* Map, const QStringList& Files);
    void OpenFilesInMap(MapWindowHost* Map, const QStringList& Files) { OpenFiles(Files, Map, 0, false); }
    // Closes the layers of Files in Map without asking and without saving (before a rewrite).
    void CloseFilesInMap(MapWindowHost* Map, const QStringList& Files) override;
    // "Инструмент": the separate administration tool Kestrune, from the program folder or from
    // the folder "Kestrune" beside it; a warning when it is in neither.
    void ACT_MAPADMINExecute();
    static QString FindAdminTool(const QString& AppDir);
    // "Калькулятор": the desktop's calculator.
    void ACT_CALCExecute();
    // "Сочетания клавиш": the keys of the program in an information box.
    void ACT_SHOTCUTSExecute();
    static QString ShortcutsText();
    // A macro from the "Open:" channel of a second start.
    void ExecuteMacro(const QString& Macro);
    void ACT_TABLE_OPENExecute();
    // "Удаленное подключение": the remote-connection dialog, then the chosen server tables.
    void ACT_TABLE_CONNECTExecute();
    // "Сохранить рабочий набор": the save dialog (object name "SaveDialogWorkspace", run through
    // the engine's dialog runner) starting at the current workspace, then every map window into
    // the chosen file; the file becomes the current workspace and enters the recent list.
    void ACT_WORKSPACE_SAVEExecute();

    // The table windows, in child order.
    QList<TableWindowHost*> TableWindows() const;

    // ---- Messages of the child windows (TFormMainMessages.cpp) ----
    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override;
    // WM_CHILD_TOOL_CHANGED, WM_CHILD_STYLE_CHANGED and WM_CHILD_CHECK_FILES to every child window,
    // whatever its kind, in child order.
    void BroadcastToolChanged();
    void BroadcastStyleChanged() override;
    void BroadcastCheckFiles();
    // The table windows of Map close: all of them with Force, else those whose layer has left
    // Map's view.
    void CloseTableWindowsOf(QWidget* Map, bool Force);
    // The information window is cleared when it shows an object of Map and Force is set or that
    // object's layer is no longer Map's.
    void ClearInfoWindowOf(QWidget* Map, bool Force);
    // The administrative-division navigator forgets Map when it is bound to it.
    void ResetAdminDivisionOf(QWidget* Map);
    // WM_TABLE_DATA_CHANGED for one table window: its rows read again (not when its grid made the
    // change), staying on the current row; drawing stays off meanwhile.
    void ReloadTableRows(TableWindowHost& Table);
    // WM_TABLE_FILE_REWRITTEN: the rewritten shared table is taken whole into each working copy
    // (under the rules of a revert), every layer of it is read again and is no longer modified;
    // its table windows reload and the information window on it is cleared.
    void TakeRewrittenTable(const QString& TableFile);
    // WM_CLOSE_TABLE_FILES: the table windows, the information window and the layers of Files,
    // closed everywhere without a question; the map windows stay open.
    void CloseTableFiles(const QStringList& Files);

    // ---- Tool windows (TFormMainToolWindows.cpp) ----
    // Each is made when it does not exist; an existing one is cleared unless Keep.
    TFormToolWnd* ShowInfoWindow(bool Keep);
    TFormToolWnd* ShowRulerWindow(bool Keep);
    TFormToolWnd* ShowMessageWindow(bool Keep);
    TFormToolWnd* InfoWindow() const;
    TFormToolWnd* RulerWindow() const;
    TFormToolWnd* MessageWindow() const;
    // WM_MAP_SHOW_INFO: the information window lists the information object of Map.
    void ShowInfoOf(TFormMainMap* Map);
    // WM_MAP_RULER and WM_MAP_BUILD_MESSAGE: the lines of the ruler and construction windows.
    void UpdateRulerWindow(TFormMainMap* Map, int Step);
    void UpdateMessageWindow(TFormMainMap* Map, int Step);

    // ---- The layer panel (TFormMainLayerFrame.cpp) ----
    QWidget* PanelFrLayers() const { return PanelFrLayers_; }
    TFrameLayers* FrameLayers() const { return FrameLayers_; }
    // While ACT_PANEL_LAYERS is checked, the panel shows the active map window's layers (none for
    // no child, a table or a 3D window); unchecked, the panel is bound to no window.
    void RefreshLayerFrame();

    // ---- Action states (MainActionStates) ----
    MainActionStates& ActionStates();
    // The routines of an active-child change, of the periodic tick, and of a map window's change
    // of selection, editable layer or layers, each in the order of its trigger.
    void UpdateActionStates();
    void UpdateTickStates();
    void UpdateSelectionStates();
    void UpdateEditLayerStates();
    // WM_MAP_RULER to this window: 3 with the active map window while the ruler tool is current.
    void UpdateRuler();
    // The switches applied to every map window in child order.
    void SetShowNodes(int Mode);
    void SetNodeSnap(int Mode);
    void SetNodeAdding(int Mode);
    void SetZoomLock(int Mode);
    void ReapplyNodeEditMode();
    void ReapplyMapSettings();
    // The node popup and the editable-layer popup of the status bar, filled when they open.
    QMenu* PopupMenuMapPoint = nullptr;
    QMenu* PopupMenuMapLayers = nullptr;
    void PopupMenuMapPointPopup();
    // One item per candidate layer of the active map window (ten to a column), then "(нет)" and
    // "(выделенный)"; emptied with no child or a table or 3D window.
    void PopupMenuMapLayersPopup();
    // The chosen item of the editable-layer popup: the layer, "(нет)" or "(выделенный)".
    void ACT_EDITLAYERSETExecute(const QString& LayerName);
    // The table commands for the active map window: close, close all, save, save as ".geo", revert.
    void TableCommand(const QString& ActionName);
    // "Новая карта": the picked layers of all map windows (one per table file) in a new window,
    // which takes over their modified flags and file ages; with none picked an empty window.
    void ACT_WND_NEW_MAPExecute();
    // "Добавить слой к карте": the picked layers of all map windows into the active one.
    void ACT_WND_ADD_MAPExecute();

    // "Новый список": the picked tables of all map windows (one per table file, rasters and
    // layers without data left out), each in a new table window.
    void ACT_WND_NEW_TABLEExecute();

    // ---- Commands (TFormMainCommands.cpp) ----
    // The active child when it is one of the program's map windows (the guard of most commands).
    TFormMainMap* ActiveMapForm() const;
    // A tool action: the tool becomes current and every child is told.
    void SetMapTool(int Tool);
    // "Повернуть текст": on, or back to the select tool when it is on already.
    void ACT_OBJ_ROTATETEXTExecute();
    // A restriction-zone tool: the tool, the zone dialog (made once) shown modally, the broadcast.
    void ZoneToolExecute(int Tool);
    void ACT_WND_TILEExecute();
    void ACT_WND_ARRANGEExecute();
    // Closes the children from the last one down to the first.
    void ACT_WND_CLOSE_ALLExecute();
    void ACT_MAP_COSMETIC_SAVEExecute();
    // The style pick of Kind (0 symbol, 1 line, 2 region, 3 text) on the current style and the
    // active map window's selection.
    void StylePick(int Kind);
    void ACT_STYLES_WNDExecute();

    // ---- Web maps, map sheets, WMS and settings (TFormMainWebCommands.cpp) ----
    // A Google snapshot of the active child at ZoomLevel and Factor, of the kind the map-type
    // checks ask for.
    void GoogleSnapshot(int ZoomLevel, double Factor);
    // The sheet menu, built afresh each time it opens; the WMS menus' refresh item.
    void PopupMenuWndPlanshetPopup();
    void PopupMenuWMSPopup();
    // The precision switch: the action itself shows the information and its menu; a menu item
    // (Digits 2 to 4) sets, shows and stores the precision.
    void ACT_CAD_COORDPRE_VIEWExecute(int Digits);
    void ACT_OO_PRIMARYExecute();
    // The user tool bar's customisation dialog (actions added and removed, stored in actions.dat).
    void CustomizeDlgMain();
    // The menus of the web-map buttons and of the precision switch.
    QMenu* WebMenu(const QString& Name) const;
    void ACT_OBJ_NODE_SHOWExecute(bool On);
    void ACT_SETTINGSExecute();
    void ACT_HELPExecute();
    void ACT_URLExecute();
    void ACT_ABOUTExecute();
    // A code list of the program folder in the text editor of the settings (INTERFACE TextEditor:
    // started with the file as its one argument), else in the desktop's program for it.
    void OpenCodeList(const QString& FileName);
    void ACT_CAD_ADDLAYERExecute();
    void ACT_DMF_IMPORTExecute();
    void ACT_DMF_LIBExecute();
    void ACT_DMF_SAVEExecute();
    void ACT_UTILS_PLANNING_BY_PARExecute();
    void ACT_ADM_CONTROLExecute();
    // The handlers of the three periodic timers; the timers run on while they are detached.
    void AttachTimerHandlers();
    void DetachTimerHandlers();
    bool TimerHandlersAttached() const { return TimerHandlersAttached_; }
    // The popup of the selection status button.
    QMenu* PopupMenuMapSelect = nullptr;
    // The windows made once and kept for the run.
    QPointer<QDialog> FZoneDialog;
    QPointer<QWidget> FStylesWindow;
    QPointer<QWidget> FAdminDivision;

    // ---- Recent files ----
    void LoadRecentFiles();
    void SaveRecentFiles();
    void AddRecentFiles(const QStringList& Files);
    void AddRecentFile(const QString& FileName) { AddRecentFiles({FileName}); }
    void RebuildRecentFilesMenu();
    const RecentFiles& Recent() const { return RecentFiles_; }
    QMenu* RecentFilesMenu() const { return RecentMenu_; }

    // ---- Preset layers and sets (TFormMainPresets.cpp) ----
    QList<TPreLayerInfo> FPreLayers;
    QList<TPreSetInfo> FPreSets;
    // The button pictures: the folder PreLayersIcons of the program folder, else the design ones.
    QList<QIcon> ImageListPreLayers;
    void LoadPreLayers();
    void SavePreLayers();
    void LoadPreSets();
    void SavePreSets();
    // The buttons of the items shown on the bars ToolBarPreLayers and ToolBarPreSets, in list
    // order, named by prefix + list index; each bar is 28 x count + 5 pixels wide, 25 high.
    void RebuildPreLayersBar();
    void RebuildPreSetsBar();
    QToolBar* PreLayersBar() const;
    QToolBar* PreSetsBar() const;
    // The pictures of PreLayersIcons in file-name order (".bmp" with its bottom-left colour
    // transparent, ".ico"); an empty or missing folder keeps the pictures there are.
    void LoadPreLayersIcons();
    void ReloadPreLayersIcons() { LoadPreLayersIcons(); }
    void ReleasePreLayerButtons();
    void RefreshPreLayersState();
    // A preset layer's button: up, its table is loaded into the active map window (a new one
    // when there is none) with the item's labels, and the button goes down; down, the table (with
    // "cadastre" the eight catalogue tables of its folder) is closed with the save question.
    void ACT_PRELAYERSLOADExecute(QToolButton* Sender);
    // A preset set's button: every window is closed and, when none is left, the workspace opened.
    void ACT_PRESETSLOADExecute(QToolButton* Sender);
    // "Предустановленные слои" and "Предустановленные наборы": the settings dialogs over copies of
    // the lists; unless cancelled the lists become the dialog's and the bars are rebuilt.
    void ACT_PRELAYERSExecute();
    void ACT_PRESETSExecute();

    // ---- The last-run workspace ----
    // Writes every map window into FLastRunWorkspace silently (nothing without a child window).
    void SaveLastRunWorkspace();
    // "!version 1", the first map window (the active one when it is a map), then for each other
    // map window an empty line, "!WINDOW NEXT", "/WINDOW" and the window. The file is replaced
    // only when every window was written. False (LastMessage) on failure or with no map window.
    bool WriteAllMapWindows(const QString& FileName);

    // ---- Long operations ----
    void BeginProgress(int Max, bool SkipSmall, const QString& Caption) override;
    bool StepProgress() override;
    void EndProgress() override;
    MainProgress& Progress() const { return *Progress_; }
    // The periodic timers stop at the first suspend and run again after the last resume.
    void SuspendTimers();
    void ResumeTimers();
    int TimerSuspendCount() const { return SuspendCount_; }

    // ---- Timers (public so that their work can be run directly) ----
    QTimer* TimerMapInfo = nullptr;
    QTimer* TimerMapActiveMDI = nullptr;
    QTimer* TimerMapChanged = nullptr;
    QTimer* TimerCommandLine = nullptr;
    QTimer* TimerProposeOpen = nullptr;
    void TimerMapInfoTimer();
    void TimerMapActiveMDITimer();
    void TimerMapChangedTimer();
    void TimerCommandLineTimer();
    void TimerProposeOpenTimer();

    // Shows the start-up proposal modally; replaceable by tests (return the dialog's result).
    static std::function<int(TFormProposeOpen& Form)> ProposeOpenExec;

    // ---- Settings sections ----
    void LoadToolbars();
    void SaveToolbars();

    // The handler of dropped files: the local files of the 17 extensions open into the active
    // map window (a new one when there is none); everything else is ignored.
    void DropEvent(QDropEvent* Event);

    // ---- Fields ----
    bool FOpening = false;
    bool FSyncViews = false;
    QString FLastRunWorkspace;
    QString FCurrentWorkspace;
    QString FNewTableName;
    // The map kind of the next Google snapshot (0 satellite, 2 hybrid): the last kind checked.
    int FGoogleMapType = 0;
    QString& NewTableName() override { return FNewTableName; }
    QStringList CommandLine;

signals:
    // The active MDI child changed (seen by the active-window timer): action states follow.
    void ActiveChildChanged(QWidget* Child);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void CreateActions();
    void BuildStatusBarTools();
    void ApplyCadastreSettings();
    bool SettingsAvailable() const;

    QMdiArea* MdiArea_ = nullptr;
    QTabWidget* PageControl1_ = nullptr;
    QWidget* PanelToolbars_ = nullptr;
    QWidget* PanelFrLayers_ = nullptr;
    TFrameLayers* FrameLayers_ = nullptr;
    QToolBar* ToolBarUser_ = nullptr;
    QMenu* RecentMenu_ = nullptr;
    QHash<QString, QAction*> Actions_;
    QActionGroup* ToolActions_ = nullptr;
    void ConnectCommands();
    // The items of the menu that are no actions (the code lists), once the menu is built.
    void ConnectMenuCommands();
    void ConnectWebCommands();
    // Connects Name's trigger to Work, which runs under the commands' error handler.
    void onCommand(const char* Name, std::function<void(bool Checked)> Work);
    QMetaObject::Connection TimerConnections_[3];
    bool TimerHandlersAttached_ = false;
    QHash<QString, QToolButton*> StatusButtons_;
    RecentFiles RecentFiles_;
    std::unique_ptr<FileOpener> Opener_;
    std::unique_ptr<MainProgress> Progress_;
    std::unique_ptr<MainActionStates> States_;
    QPointer<TFormToolWnd> FInfoWindow;
    QPointer<TFormToolWnd> FRulerWindow;
    QPointer<TFormToolWnd> FMessageWindow;
    TFormToolWnd* makeToolWindow(TWindowKind Kind);
    void placeToolWindow(TFormToolWnd* Window);
    void keepInside(TFormToolWnd* Window);
    void checkToolAction(int Tool, bool SelectTools);
    QPointer<QWidget> FLastActiveChild;
    bool LastActiveSeen_ = false;
    // The last active child was a window: once it is gone FLastActiveChild reads nil, which
    // must not pass for "no child before".
    bool LastActiveWasWindow_ = false;
    bool Shown_ = false;
    int SuspendCount_ = 0;
};

// The main window of the run (nullptr before it exists and after it is gone).
extern TFormMain* FormMain;
// The whole number at the start of Text, or none ("3abc" -> 3, "abc" -> none).
std::optional<int> LeadingNumber(const QString& Text);
