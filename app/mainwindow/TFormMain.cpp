/*
 * Builds the main window around an MDI area and ties its ribbon, menus, panels and status bar to
 * one table of shared actions, looked up by name. The actions have to be created first, because
 * the bars, menus and settings loaders that follow take them from that table. Repeating timers
 * then refresh command states, look for a changed active child and check files, while two
 * single-shot timers deal with the command line or ask what to open after the first show. Long
 * operations pause the repeating timers through a counter. Closing lets each child window refuse,
 * and the destructor writes lists, panels and layout back to the settings.
 */
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"

#include "app/commands/ActionCatalog.h"
#include "app/commands/ActionIcons.h"
#include "app/commands/ActionLayout.h"
#include "app/commands/MainLayout.h"
#include "app/dialogs/MainProgress.h"
#include "app/dialogs/TFormProposeOpen.h"
#include "app/layerpanel/TFormPresetSettings.h"
#include "app/layerpanel/TFrameLayers.h"
#include "app/mainwindow/FileOpener.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/open/TFormOpenDialog.h"
#include "app/open/TFormRemoteConnection.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/gui/OfficeJobs.h"
#include "core/settings/MapGlobal.h"
#include "engine/support/Cp1251.h"
#include "engine/view/EngineDialog.h"
#include "platform/FileAssociations.h"
#include "platform/Shell.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>

// The constructor does not set this pointer, and the destructor clears it only when it points to
// the window being destroyed. Code that can run outside the window's lifetime has to test it for
// null, as the timer hooks do.
TFormMain* FormMain = nullptr;

// Kept in a replaceable function so that the dialog can be answered without running it modally.
// TimerProposeOpenTimer needs only the result code and, afterwards, the form's item index.
std::function<int(TFormProposeOpen&)> TFormMain::ProposeOpenExec = [](TFormProposeOpen& Form) {
    return Form.exec();
};

namespace {

// The timer is returned stopped, so handlers can be connected before it first fires. Parent owns
// it.
QTimer* NewTimer(QObject* Parent, const char* Name, int Interval, bool SingleShot)
{
    auto* timer = new QTimer(Parent);
    timer->setObjectName(QString::fromLatin1(Name));
    timer->setInterval(Interval);
    timer->setSingleShot(SingleShot);
    return timer;
}

// Pairs a key of the ini section "Toolbars" with the action whose tick is stored under it.
struct TPanelSwitch {
    const char* Key;
    const char* Action;
};
const TPanelSwitch PanelSwitches[] = {{"PanelLayers", "ACT_PANEL_LAYERS"},
                                      {"PanelToolbars", "ACT_PANEL_TOOLBAR"},
                                      {"PanelTools", "ACT_PANEL_TOOLS"},
                                      {"PanelStatus", "ACT_PANEL_STATUS"}};

} // namespace

// Reads an optional sign and the digits after it, ignoring whatever follows: " 3 x" gives 3,
// "-12abc" gives -12, while "abc" and a lone "+" give none. At most nine digits are taken, which
// keeps the result within int, so "1234567890" gives 123456789.
std::optional<int> LeadingNumber(const QString& Text)
{
    const QString t = Text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digits = end;
    while (end < t.size() && t[end].isDigit() && end - digits < 9)
        ++end;
    if (end == digits)
        return std::nullopt;
    return t.left(end).toInt();
}

TFormMain::TFormMain(const QStringList& CommandLine_, QWidget* Parent)
    : QMainWindow(Parent), CommandLine(CommandLine_)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(MainCaption());
    Opener_ = std::make_unique<FileOpener>(*this);
    Progress_ = std::make_unique<MainProgress>(this);

    CreateActions();

    // Ribbon and tool panel above, the layer panel and the MDI frame below.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PageControl1_ = MainLayout::BuildRibbon(central, Actions_);
    PanelToolbars_ = MainLayout::BuildToolPanel(central, Actions_);
    // The user's bar sits in the tool panel and not in the ribbon, so RibbonToolBars() does not
    // find it. It is appended by hand wherever the layout is loaded or saved.
    ToolBarUser_ = PanelToolbars_->findChild<QToolBar*>(QStringLiteral("ToolBarUser"));
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("SplitterLayers"));
    PanelFrLayers_ = new QWidget(splitter);
    PanelFrLayers_->setObjectName(QStringLiteral("PanelFrLayers"));
    auto* panelLayout = new QVBoxLayout(PanelFrLayers_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FrameLayers_ = new TFrameLayers(this, PanelFrLayers_);
    panelLayout->addWidget(FrameLayers_);
    MdiArea_ = new QMdiArea(splitter);
    MdiArea_->setObjectName(QStringLiteral("MdiArea"));
    splitter->addWidget(PanelFrLayers_);
    splitter->addWidget(MdiArea_);
    // Index 1 is the MDI area: it takes the extra width when the window grows, and the layer panel
    // keeps its own.
    splitter->setStretchFactor(1, 1);
    // The tool panel's height is the user's: a splitter between it and the map area, which stays
    // right below the panel when the panel is hidden and shown again.
    auto* controls = new QSplitter(Qt::Vertical, central);
    controls->setObjectName(QStringLiteral("SplitterControls"));
    controls->setChildrenCollapsible(false);
    controls->addWidget(PanelToolbars_);
    controls->addWidget(splitter);
    controls->setStretchFactor(0, 0);
    controls->setStretchFactor(1, 1);
    column->addWidget(PageControl1_);
    column->addWidget(controls, 1);
    setCentralWidget(central);
    MainLayout::BuildMenu(menuBar(), Actions_);
    RecentMenu_ = menuBar()->findChild<QMenu*>(QStringLiteral("MENU_RECENTFILES"));
    States_ = std::make_unique<MainActionStates>(Actions_, this);
    PopupMenuMapPoint = new QMenu(this);
    PopupMenuMapPoint->setObjectName(QStringLiteral("PopupMenuMapPoint"));
    // The menu receives the same action objects the other bars use, so a tick set here shows there
    // too. A name without an action is skipped.
    for (const char* name : {"ACT_OBJ_NODE_SHOW", "ACT_OBJ_NODE_SNAP", "ACT_SETTINGS_NODEROUND",
                             "ACT_SETTINGS_NODEMOVEDUBLICATE", "ACT_SETTINGS_NODEDELDUBLICATE"})
        if (QAction* action = Actions_.value(QString::fromLatin1(name))) {
            action->setCheckable(true);
            PopupMenuMapPoint->addAction(action);
        }
    connect(PopupMenuMapPoint, &QMenu::aboutToShow, this, &TFormMain::PopupMenuMapPointPopup);
    PopupMenuMapLayers = new QMenu(this);
    PopupMenuMapLayers->setObjectName(QStringLiteral("PopupMenuMapLayers"));
    connect(PopupMenuMapLayers, &QMenu::aboutToShow, this, &TFormMain::PopupMenuMapLayersPopup);

    // The window list of the MDI frame follows the items of "Окно".
    if (auto* windowMenu = menuBar()->findChild<QMenu*>(QStringLiteral("m9"))) {
        // The list is rebuilt each time the menu opens. Entries of the previous opening are known
        // by their WindowListItem property, so the fixed items stay. actions() returns a copy, so
        // deleting an entry does not disturb the loop. With two frames the menu gains a separator,
        // "&1 title" and "&2 title"; with none it gains nothing.
        connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] {
            for (QAction* a : windowMenu->actions())
                if (a->property("WindowListItem").toBool())
                    delete a;
            const QList<QMdiSubWindow*> frames = MdiArea_->subWindowList();
            if (!frames.isEmpty())
                windowMenu->addSeparator()->setProperty("WindowListItem", true);
            for (int i = 0; i < frames.size(); ++i) {
                QMdiSubWindow* frame = frames[i];
                QAction* item =
                    windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(frame->windowTitle()));
                item->setProperty("WindowListItem", true);
                item->setCheckable(true);
                item->setChecked(frame == MdiArea_->activeSubWindow());
                connect(item, &QAction::triggered, MdiArea_,
                        [this, frame] { MdiArea_->setActiveSubWindow(frame); });
            }
        });
    }

    // FormCreate.
    FLastActiveChild = nullptr;
    LastActiveSeen_ = false; // the first tick counts as a change
    LoadRecentFiles();
    LoadPreLayersIcons();
    LoadPreLayers();
    RebuildPreLayersBar();
    LoadPreSets();
    RebuildPreSetsBar();
    BuildStatusBarTools();
    if (SettingsAvailable())
        FileAssociations::Register(QCoreApplication::applicationFilePath());
    // Has to follow the building of the panels: it fires the panel actions, whose handler uses
    // PanelFrLayers_, PageControl1_ and PanelToolbars_ without testing them for null.
    LoadToolbars();
    delete ObjectClipboard;
    ObjectClipboard = new TMapXFeatures;
    // The hook reads the global pointer on each call instead of keeping a copy. After the
    // destructor has set that pointer to null, the count is 0.
    TFormMainMap::ObjectClipboardCount = [] { return ObjectClipboard ? ObjectClipboard->Count() : 0; };
    // The program's main window keeps its timers off while a map window runs a long operation.
    MainTimerHooks().Suspend = [] {
        // Goes through FormMain and captures no window, so a hook still installed after the window
        // is gone does nothing.
        if (FormMain)
            FormMain->SuspendTimers();
    };
    MainTimerHooks().Resume = [] {
        if (FormMain)
            FormMain->ResumeTimers();
    };
    setAcceptDrops(true);
    // TimerProposeOpenTimer offers this workspace as its first choice, and only if the file
    // exists.
    FLastRunWorkspace = GlobalVar.Settings.AppDir + QStringLiteral("/default.gwp");
    FCurrentWorkspace.clear();
    FNewTableName = QStringLiteral("Untitled.tab");
    ConnectMenuCommands();
    ConnectWebCommands();
    for (const char* hidden : {"MENU_REFS7", "MENU_REFS8"})
        if (QAction* item = menuBar()->findChild<QAction*>(QString::fromLatin1(hidden)))
            item->setVisible(false);
    // The list of bars, ribbon bars first and ToolBarUser_ last, is put together the same way in
    // the destructor's Save. Keep the two alike, or the stored layout and the bars it is applied
    // to no longer match.
    if (SettingsAvailable())
        ActionLayout::Load(GlobalVar.Settings.AppDir + QStringLiteral("/actions.dat"),
                           RibbonToolBars() << ToolBarUser_, ToolBarUser_, Actions_);
    if (auto* grado = menuBar()->findChild<QMenu*>(QStringLiteral("NMENU_GRADO")))
        grado->menuAction()->setVisible(false);
    ApplyCadastreSettings();

    // The first three timers repeat and are started below. The two single-shot ones are started by
    // showEvent, so opening files and asking what to open wait until the window has been shown.
    TimerMapInfo = NewTimer(this, "TimerMapInfo", 200, false);
    TimerMapActiveMDI = NewTimer(this, "TimerMapActiveMDI", 100, false);
    TimerMapChanged = NewTimer(this, "TimerMapChanged", 500, false);
    TimerCommandLine = NewTimer(this, "TimerCommandLine", 100, true);
    TimerProposeOpen = NewTimer(this, "TimerProposeOpen", 100, true);
    AttachTimerHandlers();
    connect(TimerCommandLine, &QTimer::timeout, this, &TFormMain::TimerCommandLineTimer);
    connect(TimerProposeOpen, &QTimer::timeout, this, &TFormMain::TimerProposeOpenTimer);
    connect(this, &TFormMain::ActiveChildChanged, this, &TFormMain::UpdateActionStates);
    TimerMapInfo->start();
    TimerMapActiveMDI->start();
    TimerMapChanged->start();
    resize(1024, 720);
    // The one remote-connection dialog lives as long as the main window.
    if (!FormRemoteConnection)
        FormRemoteConnection = new TFormRemoteConnection(this);
    // Remote preset layers are chosen in the same dialog.
    TFormMapPreLayersSettings::PickRemoteTables = [](QWidget*, bool Multiple, QStringList& FileNames,
                                                     bool& ReadOnly) {
        // Without the dialog the answer is false, and the lists passed in stay untouched.
        return FormRemoteConnection && FormRemoteConnection->PickTables(Multiple, FileNames, ReadOnly);
    };
    // The commands start in the state of a frame without children.
    UpdateActionStates();
}

// Saving works here because the child widgets and actions are still alive: Qt deletes them in the
// base class destructor, after this body has run.
TFormMain::~TFormMain()
{
    // FormDestroy: the lists, panels and layout go back to the settings.
    if (SettingsAvailable()) {
        SaveRecentFiles();
        SavePreLayers();
        SavePreSets();
        SaveToolbars();
        ActionLayout::Save(GlobalVar.Settings.AppDir + QStringLiteral("/actions.dat"),
                           RibbonToolBars() << ToolBarUser_, ToolBarUser_);
    }
    setAcceptDrops(false);
    delete ObjectClipboard;
    ObjectClipboard = nullptr;
    if (FormMain == this)
        FormMain = nullptr;
}

// Both the folder and the ini file must be known. Without them the window still works with its
// defaults, and the toolbar and layout settings are neither read nor written.
bool TFormMain::SettingsAvailable() const
{
    return !GlobalVar.Settings.AppDir.isEmpty() && !GlobalVar.Settings.IniFile.isEmpty();
}

// Turns the catalogue into actions, gives them pictures and connects the commands. Several lookups
// below use the result without a null test, and Actions_.value() returns null for an unknown name.
// Those names, among them the ones in PanelSwitches, must therefore stay in the catalogue.
void TFormMain::CreateActions()
{
    // The tool actions are one exclusive group: the checked one shows the current tool.
    ToolActions_ = new QActionGroup(this);
    ToolActions_->setObjectName(QStringLiteral("ToolActions"));
    ToolActions_->setExclusive(true);
    for (const TActionInfo& info : MainActionCatalog()) {
        const QString name = QString::fromLatin1(info.Name);
        QString caption = QString::fromUtf8(info.Caption);
        auto* action = new QAction(caption.isEmpty() ? name : caption, this);
        action->setObjectName(name);
        // An empty hint falls back to the caption. If that is empty too, the tool tip shows the
        // action's text, which is then its name, while the status tip stays empty.
        const QString hint = *info.Hint ? QString::fromUtf8(info.Hint) : caption;
        action->setToolTip(hint.isEmpty() ? action->text() : hint);
        action->setStatusTip(hint);
        action->setProperty("Category", QString::fromUtf8(info.Category));
        action->setData(info.Tag);
        if (*info.Shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(info.Shortcut)));
        if (info.AutoCheck)
            action->setCheckable(true);
        if (info.GroupIndex == 1)
            ToolActions_->addAction(action);
        Actions_.insert(name, action);
    }
    // On no bar or menu: its key (Ctrl+0) reaches it through the window itself.
    addAction(Actions_.value(QStringLiteral("ACT_OBJ_SET_TEXTROTATE")));
    // Every command gets its picture; one without gets a letter badge of its tool bar's colour.
    for (auto it = Actions_.cbegin(); it != Actions_.cend(); ++it)
        if (const QIcon icon = ActionIcons::Icon(it.key()); !icon.isNull())
            it.value()->setIcon(icon);
    for (const TToolBarLayout& bar : MainLayout::RibbonToolBars())
        for (const QString& name : bar.Buttons)
            if (QAction* action = Actions_.value(name); action && action->icon().isNull())
                MainLayout::GiveTextIcon(action, bar.Name);
    // Catches the actions that stand on no ribbon bar, such as those found only in menus.
    for (QAction* action : std::as_const(Actions_))
        if (action->icon().isNull())
            MainLayout::GiveTextIcon(action, QStringLiteral("ToolBarTools"));

    for (const TPanelSwitch& panel : PanelSwitches) {
        QAction* action = Actions_.value(QString::fromLatin1(panel.Action));
        action->setCheckable(true);
        // Panels count as shown until LoadToolbars finds a stored "0" for them.
        action->setChecked(true);
        // The last branch takes whatever name was not tested before it, which is ACT_PANEL_STATUS
        // with the present table. A new row in PanelSwitches needs a branch of its own, or it
        // would switch the status bar. The name is captured as a copy, so each action keeps its
        // own.
        connect(action, &QAction::triggered, this, [this, name = QString::fromLatin1(panel.Action)](bool On) {
            if (name == QLatin1String("ACT_PANEL_LAYERS")) {
                PanelFrLayers_->setVisible(On);
                RefreshLayerFrame();
            } else if (name == QLatin1String("ACT_PANEL_TOOLBAR"))
                PageControl1_->setVisible(On);
            else if (name == QLatin1String("ACT_PANEL_TOOLS"))
                PanelToolbars_->setVisible(On);
            else
                statusBar()->setVisible(On);
        });
    }
    for (const char* name : {"ACT_OBJ_NODE_SHOW", "ACT_OBJ_NODE_SNAP", "ACT_OBJ_NODE_ADD",
                             "ACT_TOOL_ZOOM_LOCK", "ACT_TOOL_ZOOM_SINC", "ACT_OO_PRIMARY"})
        Actions_.value(QString::fromLatin1(name))->setCheckable(true);

    connect(Actions_.value(QStringLiteral("ACT_TABLE_OPEN")), &QAction::triggered, this,
            &TFormMain::ACT_TABLE_OPENExecute);
    connect(Actions_.value(QStringLiteral("ACT_WORKSPACE_SAVE")), &QAction::triggered, this,
            &TFormMain::ACT_WORKSPACE_SAVEExecute);
    // The handler captures only the pointer. That is enough because the names are string literals,
    // which live as long as the program.
    for (const char* name : {"ACT_TABLE_CLOSE", "ACT_TABLE_CLOSE_ALL", "ACT_TABLE_SAVE",
                             "ACT_TABLE_SAVE_ASGEO", "ACT_TABLE_REVERT"})
        if (QAction* action = Actions_.value(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this,
                    [this, name]() { TableCommand(QString::fromLatin1(name)); });
    connect(Actions_.value(QStringLiteral("ACT_MAPADMIN")), &QAction::triggered, this,
            &TFormMain::ACT_MAPADMINExecute);
    connect(Actions_.value(QStringLiteral("ACT_CALC")), &QAction::triggered, this,
            &TFormMain::ACT_CALCExecute);
    connect(Actions_.value(QStringLiteral("ACT_SHOTCUTS")), &QAction::triggered, this,
            &TFormMain::ACT_SHOTCUTSExecute);
    // Leaving goes through close(), so closeEvent runs and an open child window can still keep the
    // program from ending.
    connect(Actions_.value(QStringLiteral("ACT_EXIT")), &QAction::triggered, this, &QWidget::close);
    connect(Actions_.value(QStringLiteral("ACT_WND_CASCADE")), &QAction::triggered, this,
            [this] { MdiArea_->cascadeSubWindows(); });
    // The active child: the focused frame, else the current one (the frame keeps no focus while
    // the main window itself has none).
    // Ctrl+F4 as well: the key that closes a document window on the desktops our users come from.
    Actions_.value(QStringLiteral("ACT_WND_CLOSE"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+F4"))});
    // The active child is the widget inside the frame, so its parent is the QMdiSubWindow to
    // close. Without a child, or with a parent of another kind, the command does nothing.
    connect(Actions_.value(QStringLiteral("ACT_WND_CLOSE")), &QAction::triggered, this, [this] {
        if (QWidget* child = ActiveChild())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
                frame->close();
    });
    ConnectCommands();
}

// Puts a small tool bar, a gap and the text buttons into the status bar. They show actions from
// Actions_, so the enabled and checked states follow the action wherever else it appears.
// CreateActions must have run before.
void TFormMain::BuildStatusBarTools()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto* tools = new QToolBar(bar);
    tools->setObjectName(QStringLiteral("TOOLBAR_TOOL"));
    tools->setIconSize(QSize(16, 16));
    tools->setMovable(false);
    tools->setFixedWidth(240);
    const char* buttons[][2] = {{"BTN_TOOL_OPEN", "ACT_TABLE_OPEN"},
                                {"BTN_TOOL_SAVE", "ACT_TABLE_SAVE"},
                                {"BTN_TOOL_SELECT", "ACT_SELECT_POINT"},
                                {"BTN_TOOL_HAND", "ACT_TOOL_PAN"},
                                {"BTN_TOOL_ZOOMIN", "ACT_TOOL_ZOOM_IN"},
                                {"BTN_TOOL_ZOOMOUT", "ACT_TOOL_ZOOM_OUT"},
                                {"BTN_SELECT_SHOW", "ACT_SELECT_SHOW"},
                                {"BTN_STYLE_EDIT", "ACT_STYLE_EDIT"},
                                {"BTN_TOOL_SETSELEDIT", "ACT_MAP_SET_SELECTION_EDITABLE"}};
    for (const auto& b : buttons) {
        if (QAction* action = Actions_.value(QString::fromLatin1(b[1]))) {
            tools->addAction(action);
            // The tool bar makes the button itself, so it can only be named after addAction. The
            // action keeps its own object name, by which it is known elsewhere.
            if (QWidget* w = tools->widgetForAction(action))
                w->setObjectName(QString::fromLatin1(b[0]));
        }
    }
    tools->addSeparator()->setObjectName(QStringLiteral("BTN_TOOL_SEP"));
    bar->addWidget(tools);
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(12);
    bar->addWidget(gap);
    const struct {
        const char* Name;
        const char* Action;
        int Width;
    } status[] = {{"BTN_MAPINFO_ZOOM", "ACT_MAPINFO_ZOOM", 150},
                  {"BTN_MAPINFO_XY", "ACT_MAPINFO_XY", 200},
                  {"BTN_MAPINFO_INFO", "ACT_MAPINFO_INFO", 150},
                  {"BTN_MAPINFO_EDITABLE", "ACT_MAPINFO_EDITABLE", 200},
                  {"BTN_MAPINFO_SELECTABLE", "ACT_MAPINFO_SELECTABLE", 200}};
    for (const auto& s : status) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(s.Name));
        button->setAutoRaise(true);
        button->setFixedWidth(s.Width);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (QAction* action = Actions_.value(QString::fromLatin1(s.Action))) {
            // A button shows the text of its default action, so the caption given in CreateActions
            // would appear here as if it were a map value. Clearing it leaves the button blank
            // until a text is set.
            action->setText(QString());
            action->setIcon(QIcon()); // the button shows its text only
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setDefaultAction(action);
        }
        if (QLatin1String(s.Name) != QLatin1String("BTN_MAPINFO_INFO"))
            button->setCursor(Qt::PointingHandCursor);
        bar->addWidget(button);
        StatusButtons_.insert(QString::fromLatin1(s.Name), button);
    }
}

// Sets the defaults first, two decimals and OOPrimary off, and replaces them only by values that
// pass the checks. It only reads the ini file, so running it again simply takes over the current
// values.
void TFormMain::ApplyCadastreSettings()
{
    const QString ini = GlobalVar.Settings.IniFile;
    CoordPrecision = 2;
    if (SettingsAvailable()) {
        const auto number =
            LeadingNumber(IniReadString(ini, QStringLiteral("CADASTRE"), QStringLiteral("CoordPre"), {}));
        // Only 2 to 4 is accepted: "3" gives three decimals, while "7", "abc" or a missing entry
        // keeps 2.
        if (number && *number >= 2 && *number <= 4)
            CoordPrecision = *number;
    }
    Action(QStringLiteral("ACT_CAD_COORDPRE_VIEW"))
        ->setText(QStringLiteral("Точность коор-т: %1").arg(CoordPrecision));
    QAction* oo = Action(QStringLiteral("ACT_OO_PRIMARY"));
    oo->setChecked(false);
    if (SettingsAvailable()) {
        const QString value =
            IniReadString(ini, QStringLiteral("INTERFACE"), QStringLiteral("OOPrimary"), {});
        bool isInt = false;
        value.trimmed().toInt(&isInt);
        // After trimming, only the exact text "1" sets the tick; "0", "2" and even "01" leave it
        // off.
        if (isInt)
            oo->setChecked(value.trimmed() == QLatin1String("1"));
    }
    // Taken from the action and not from the ini text, so the flag and the tick agree whichever
    // way the value was found.
    OOPrimary = oo->isChecked();
}

void TFormMain::LoadToolbars()
{
    for (const TPanelSwitch& panel : PanelSwitches) {
        QAction* action = Action(QString::fromLatin1(panel.Action));
        if (SettingsAvailable()) {
            const QString value = IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("Toolbars"),
                                                QString::fromLatin1(panel.Key), QString());
            if (value == QLatin1String("1") || value == QLatin1String("0"))
                action->setChecked(value == QLatin1String("1"));
        }
        // setChecked() does not emit triggered, so the signal is sent by hand to make the handler
        // from CreateActions show or hide the panel. It is sent without settings as well, which
        // brings the panels in line with their default ticks.
        emit action->triggered(action->isChecked());
    }
}

// Stores the ticks and not the widgets' visibility, because isVisible() is false for a panel
// whenever the main window itself is hidden. The values are the "1" and "0" that LoadToolbars
// accepts.
void TFormMain::SaveToolbars()
{
    if (!SettingsAvailable())
        return;
    for (const TPanelSwitch& panel : PanelSwitches)
        IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("Toolbars"), QString::fromLatin1(panel.Key),
                       Action(QString::fromLatin1(panel.Action))->isChecked() ? QStringLiteral("1")
                                                                              : QStringLiteral("0"));
}

// Finds the bars by name below PageControl1_, in the order of the layout table. A bar that was not
// built is left out, so the result can be shorter than the table.
QList<QToolBar*> TFormMain::RibbonToolBars() const
{
    QList<QToolBar*> bars;
    for (const TToolBarLayout& layout : MainLayout::RibbonToolBars())
        if (auto* bar = PageControl1_->findChild<QToolBar*>(layout.Name))
            bars << bar;
    return bars;
}

// ---- Long operations ----

void TFormMain::BeginProgress(int Max, bool SkipSmall, const QString& Caption)
{
    Progress_->Begin(Max, SkipSmall, Caption);
}

bool TFormMain::StepProgress()
{
    return Progress_->Step();
}

void TFormMain::EndProgress()
{
    Progress_->End();
}

// Calls may nest, and only the first one stops the timers. After two calls here and one to
// ResumeTimers the count is 1 and the timers still rest. The two single-shot start timers are not
// affected.
void TFormMain::SuspendTimers()
{
    if (SuspendCount_++ > 0)
        return;
    TimerMapInfo->stop();
    TimerMapActiveMDI->stop();
    TimerMapChanged->stop();
}

void TFormMain::ResumeTimers()
{
    // A call without a matching SuspendTimers returns at count 0, so the count cannot go negative.
    // From 2 it drops to 1 and the timers stay off; from 1 it drops to 0 and they start again.
    if (SuspendCount_ == 0 || --SuspendCount_ > 0)
        return;
    TimerMapInfo->start();
    TimerMapActiveMDI->start();
    TimerMapChanged->start();
}

// ---- Timers ----

void TFormMain::AttachTimerHandlers()
{
    // A second connection would run each handler twice per tick.
    if (TimerHandlersAttached_)
        return;
    TimerConnections_[0] = connect(TimerMapInfo, &QTimer::timeout, this, &TFormMain::TimerMapInfoTimer);
    TimerConnections_[1] =
        connect(TimerMapActiveMDI, &QTimer::timeout, this, &TFormMain::TimerMapActiveMDITimer);
    TimerConnections_[2] = connect(TimerMapChanged, &QTimer::timeout, this, &TFormMain::TimerMapChangedTimer);
    TimerHandlersAttached_ = true;
}

// Cuts only the connections kept by AttachTimerHandlers; the timers go on running, and other
// receivers of their signals stay connected. Clearing the flag allows the handlers to be attached
// again.
void TFormMain::DetachTimerHandlers()
{
    for (QMetaObject::Connection& connection : TimerConnections_)
        disconnect(connection);
    TimerHandlersAttached_ = false;
}

void TFormMain::TimerMapInfoTimer()
{
    // Stopped while it works, so an event loop running inside the update cannot enter this handler
    // again. The next 200 ms count from the end of the update.
    TimerMapInfo->stop();
    UpdateTickStates();
    // If the timers were suspended during the update, restarting is left to ResumeTimers.
    if (SuspendCount_ == 0)
        TimerMapInfo->start();
}

void TFormMain::TimerMapActiveMDITimer()
{
    // The remembered child is not touched while FOpening is set, so changes in between go
    // unreported and the first tick afterwards compares against the child known before.
    if (FOpening)
        return;
    QWidget* active = ActiveChild();
    // Pointers alone cannot tell a child that has since been destroyed from no child at all, if
    // the remembered one has become null. LastActiveWasWindow_ settles it: when the last window
    // closes, null equals null but the flag is still true, so the change is reported once. The
    // flag then turns false and later ticks return here.
    if (LastActiveSeen_ && active == FLastActiveChild.data() && (active || !LastActiveWasWindow_))
        return;
    LastActiveSeen_ = true;
    FLastActiveChild = active;
    LastActiveWasWindow_ = active != nullptr;
    emit ActiveChildChanged(active);
}

void TFormMain::TimerMapChangedTimer()
{
    // Stopped and restarted as in TimerMapInfoTimer, so a box opened during the file check cannot
    // let a second check start on top of it.
    TimerMapChanged->stop();
    BroadcastCheckFiles();
    if (SuspendCount_ == 0)
        TimerMapChanged->start();
}

void TFormMain::TimerCommandLineTimer()
{
    TimerCommandLine->stop();
    // TimerProposeOpenTimer makes the opposite test, so at most one of the two acts. If a command
    // line is present but yields no files, nothing is opened and no question is asked either.
    if (CommandLine.isEmpty())
        return;
    const QStringList files = FileOpener::CommandLineFiles(CommandLine);
    if (!files.isEmpty())
        OpenFileList(files, ActiveMapWindow(), 0, false);
}

void TFormMain::TimerProposeOpenTimer()
{
    TimerProposeOpen->stop();
    if (!CommandLine.isEmpty())
        return;
    TFormProposeOpen form(this);
    form.SetItemIndex(0);
    // Without the last workspace's file its choice is disabled and the preselection moves to item
    // 1, which opens a table.
    if (!FileExistsQuiet(FLastRunWorkspace)) {
        form.SetItemIndex(1);
        form.SetItemEnabled(0, false);
    }
    if (ProposeOpenExec(form) != QDialog::Accepted)
        return;
    switch (form.ItemIndex()) {
    case 0:
        OpenLastRunWorkspace();
        break;
    case 1:
        // Triggers the action instead of calling its method, so the command runs just as it does
        // from the menu.
        Action(QStringLiteral("ACT_TABLE_OPEN"))->trigger();
        break;
    case 2:
        Action(QStringLiteral("ACT_TABLE_NEW"))->trigger();
        break;
    default:
        break;
    }
}

// ---- Window events ----

void TFormMain::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // Qt sends a show event each time the window is shown again after being hidden. The flag keeps
    // the command line from being opened, or the question asked, a second time.
    if (Shown_)
        return;
    Shown_ = true;
    TimerProposeOpen->start();
    TimerCommandLine->start();
}

void TFormMain::closeEvent(QCloseEvent* Event)
{
    // Has to come before the loop, while the child windows are still open.
    SaveLastRunWorkspace();
    // Each child may refuse (a map window with unsaved tables asks first).
    for (QMdiSubWindow* frame : MdiArea_->subWindowList())
        frame->close();
    QCoreApplication::processEvents();
    // Frames that delete themselves on closing are only scheduled for deletion, and
    // processEvents() does not carry out such deletions here. Without this call a frame already
    // closed could still be listed below and keep the main window open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A frame still listed has refused to close, so the main window stays. Children that agreed
    // are already gone by then; they are not reopened.
    if (!MdiArea_->subWindowList().isEmpty()) {
        Event->ignore();
        return;
    }
    Event->accept();
}
