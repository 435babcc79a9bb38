/*
 * Builds the map window around one map view, dispatches the main window's messages to it and takes
 * it down again. The constructor runs in a fixed order: components, map setup, start values,
 * styles, temporary folder, actions and finally event connections, as later steps use what earlier
 * ones made. Requests from the main window arrive in HandleWindowMessage, and notifications go
 * back through SendToMain. Closing runs from CloseForm through closeEvent to FormClose, which may
 * refuse while data layers remain. After an accepted close the destructor frees the layer records
 * and deletes the working copies that no other window uses.
 */
#include "app/mapwindow/TFormMainMap.h"

#include "app/dialogs/MainProgress.h"
#include "app/mapwindow/MapControlSetup.h"
#include "app/mapwindow/MapWindowHost.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/RasterLayer.h"
#include "app/mapwindow/RasterObject.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/coords/Units.h"
#include "engine/view/MapView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace {

// The timer is made stopped and single-shot: each start gives one timeout after Interval
// milliseconds, so a waiting handler that needs another turn must start it again. Owner frees it.
QTimer* MakeTimer(QObject* Owner, const QString& Name, int Interval)
{
    auto* timer = new QTimer(Owner);
    timer->setObjectName(Name);
    timer->setInterval(Interval);
    timer->setSingleShot(true);
    return timer;
}

// The bar rests in the middle of its range, so it can move both ways: from 50 one step leads to 0
// or to 100. Without focus it leaves the keyboard to the map when it is clicked.
QScrollBar* MakeScrollBar(Qt::Orientation Orientation, const QString& Name, QWidget* Parent)
{
    auto* bar = new QScrollBar(Orientation, Parent);
    bar->setObjectName(Name);
    bar->setRange(0, 100);
    bar->setPageStep(50); // LargeChange
    bar->setSingleStep(50);
    bar->setValue(50);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}
} // namespace

TFormMainMap::TFormMainMap(QWidget* MainForm, QWidget* Parent) : QWidget(Parent), FMainForm(MainForm)
{
    // An accepted close also deletes the object, so the window must be made with new, and callers
    // may not keep using their pointer after closing it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetWindowKind(this, wkMap);
    RegisterWindow(this, true);
    resize(600, 400);
    setMinimumSize(50, 50);

    // 1. Flags first: nothing may report a view change while the window is being made.
    FClosing = false;
    FReportViewChange = false;
    FKeepOpen = false;
    // Makes Map1 and PopupMenuMap. Map() dereferences Map1 and createActions fills the menu, so
    // nothing below may move above this call.
    createComponents();
    // Paper sizes (the scale text, the picture export) are measured at the screen's resolution.
    Map().SetDpi(Map1->logicalDpiX());
    // 2. The program's tools, default style, units and snapping on the view.
    SetupMapControl(*Map1);
    // The status texts name the units from the start.
    RefreshUnitNames();
    // 3. Start values.
    FIsNew = true;
    FBusy = FRulerActive = FDrawing = false;
    // -1 means that no scale is locked; ScaleLocked tests for exactly this value.
    FLockedScale = -1;
    FPrevZoom = -1;
    FPrevCenterX = FPrevCenterY = 0;
    FCutActive = false;
    FAnalysisTargetSet = false;
    FWaitSelection = false;
    // 4. Styles.
    createStyles();
    // 5.-7. Lists and the window's own folder.
    FMarkedFeatures.Clear();
    FPrevPoints.clear();
    // Stays empty when no cache folder is set or the folder can't be made; the window is still
    // created, so users of FTempDir must expect an empty path.
    FTempDir = MakeTempDir(GlobalVar.Settings.CacheDir);
    FPrintPlots.clear();
    // 8. Menu items and their shortcuts.
    createActions();
    // 9.
    FDmfCatalogue.clear();
    FSheets.clear();
    // Focus given to the window goes on to Map1. The window's own shortcuts still work then,
    // because their context includes child widgets.
    setFocusProxy(Map1);
    // Events are connected last, when the fields, styles and actions their handlers use are in
    // place. The Tab item, which createActions leaves unconnected, gets its handler here.
    ConnectWindowEvents();
    ConnectMapEvents();
}

TFormMainMap::~TFormMainMap()
{
    // FormDestroy: the records go with the window. The view's map holds the engine layers.
    RegisterWindow(this, false);
    // Working copies no other window uses go with the window (a closing without questions has
    // dropped their changes already).
    QStringList copies;
    // The paths are collected while the records still exist, since the records are freed before
    // the folders are deleted. Two records on one working copy give a single entry, and a copy
    // that another window uses is left out.
    for (const TMapXLayer* rec : FLayers)
        if (rec && !rec->WorkFile.isEmpty() && !copies.contains(rec->WorkFile) &&
            IsWorkFileOnlyInThisWindow(rec->WorkFile))
            copies << rec->WorkFile;
    // The raster drawer owns the records of its rasters.
    if (FRasterLayer)
        for (const TMapXRasterObject* object : FRasterLayer->Objects())
            FLayers.removeAll(object->WorkLayer.get());
    // The raster records were taken off the list above because their raster objects free them;
    // left in, they would be deleted twice. The remaining ones belong to this window.
    qDeleteAll(FLayers);
    FLayers.clear();
    // An exception leaving a destructor would end the program, so an engine failure is dropped
    // here. The layers leave the map before the folders with their files are deleted.
    try {
        Map().Layers().RemoveAll();
    } catch (const std::exception&) {
    }
    // The whole folder goes, not just the table file, because a table consists of several files.
    // For ".../0123456789/roads.tab" the folder "0123456789" is removed.
    for (const QString& copy : copies)
        DeleteFolderTree(QFileInfo(copy).absolutePath());
    // A long operation may still be open when the window goes; its progress window is ended here.
    if (Progress_)
        Progress_->End();
    // Override cursors form one stack for the whole application. CursorSet_ tells whether this
    // window pushed one, so only its own entry is taken off.
    if (CursorSet_) {
        QGuiApplication::restoreOverrideCursor();
        CursorSet_ = false;
    }
}

engine::Map& TFormMainMap::Map() const
{
    return Map1->Map();
}

// Tries up to 1000 names and draws again only when a name is taken; a folder that can't be made
// ends the search at once. The limit also stops a Draw that keeps giving the same name.
QString TFormMainMap::MakeTempDir(const QString& CacheDir, const std::function<QString()>& Draw)
{
    // Without a cache folder the result is empty and LastMessage stays as it was, unlike the two
    // failures below.
    if (CacheDir.isEmpty())
        return {};
    // Two windows may draw the same ten digits; a taken name would mix their working-set files,
    // so draw again while a folder of that name exists.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString dir = CacheDir + QLatin1Char('/') + (Draw ? Draw() : RandomDigits(10));
        // This test must come before mkpath, which also returns true for a folder that already
        // exists and would hand out another window's folder.
        if (QFileInfo::exists(dir))
            continue;
        if (QDir().mkpath(dir))
            return dir;
        LastMessage = QStringLiteral("Не удалось создать папку \"") + dir + QStringLiteral("\".");
        return {};
    }
    LastMessage =
        QStringLiteral("Не удалось подобрать имя временной папки в \"") + CacheDir + QStringLiteral("\".");
    return {};
}

// A grid of two columns and two rows: the map and the vertical bar on top, the horizontal panel
// across both columns below. The menu is made empty here and filled by createActions.
void TFormMainMap::createComponents()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    Map1 = new engine::MapView(this);
    Map1->setObjectName(QStringLiteral("Map1"));
    // With this policy a context menu request becomes a signal, which the last connection in this
    // routine turns into the popup.
    Map1->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(Map1, 0, 0);

    PanelMapScrollVer = new QWidget(this);
    PanelMapScrollVer->setObjectName(QStringLiteral("PanelMapScrollVer"));
    PanelMapScrollVer->setFixedWidth(16);
    auto* verLayout = new QGridLayout(PanelMapScrollVer);
    verLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBarVer = MakeScrollBar(Qt::Vertical, QStringLiteral("ScrollBarVer"), PanelMapScrollVer);
    verLayout->addWidget(ScrollBarVer);
    grid->addWidget(PanelMapScrollVer, 0, 1);

    PanelMapScrollHor = new QWidget(this);
    PanelMapScrollHor->setObjectName(QStringLiteral("PanelMapScrollHor"));
    PanelMapScrollHor->setFixedHeight(16);
    auto* horLayout = new QGridLayout(PanelMapScrollHor);
    horLayout->setContentsMargins(0, 0, 0, 0);
    horLayout->setSpacing(0);
    ScrollBarHor = MakeScrollBar(Qt::Horizontal, QStringLiteral("ScrollBarHor"), PanelMapScrollHor);
    horLayout->addWidget(ScrollBarHor, 0, 0);
    // Fills the corner under the vertical bar so that the horizontal bar ends where the map does:
    // in a window 600 wide, the map and the horizontal bar are both 584 and the corner is 16.
    PanelMapScrollFix = new QWidget(PanelMapScrollHor);
    PanelMapScrollFix->setObjectName(QStringLiteral("PanelMapScrollFix"));
    PanelMapScrollFix->setFixedSize(16, 16);
    horLayout->addWidget(PanelMapScrollFix, 0, 1);
    grid->addWidget(PanelMapScrollHor, 1, 0, 1, 2);

    // The timers are only made here, not started or connected. The waiting timers take 10 ms, the
    // dialog and chooser timers 100 ms.
    TimerSelectionWaiting = MakeTimer(this, QStringLiteral("TimerSelectionWaiting"), 10);
    TimerMouseDownWaiting = MakeTimer(this, QStringLiteral("TimerMouseDownWaiting"), 10);
    TimerThemeDlg = MakeTimer(this, QStringLiteral("TimerThemeDlg"), 100);
    TimerLabelDlg = MakeTimer(this, QStringLiteral("TimerLabelDlg"), 100);
    TimerSelectLayer = MakeTimer(this, QStringLiteral("TimerSelectLayer"), 100);

    // A child of the map view outside any layout, so it lies over the map and can be placed
    // freely; hidden until a routine shows it.
    LabelSnapAddNode = new QLabel(QStringLiteral("+ *"), Map1);
    LabelSnapAddNode->setObjectName(QStringLiteral("LabelSnapAddNode"));
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    LabelSnapAddNode->setFont(font);
    LabelSnapAddNode->setStyleSheet(QStringLiteral("color: red; background: white;"));
    LabelSnapAddNode->hide();

    SaveDialogTable = new QFileDialog(this, QStringLiteral("Сохранить таблицу"));
    SaveDialogTable->setObjectName(QStringLiteral("SaveDialogTable"));
    SaveDialogTable->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialogTable->setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without an extension: "roads" becomes "roads.tab".
    SaveDialogTable->setDefaultSuffix(QStringLiteral("tab"));
    SaveDialogTable->setNameFilter(QStringLiteral("Mapinfo table (*.tab)"));
    // Keeps the dialog's own question before an existing file is chosen.
    SaveDialogTable->setOption(QFileDialog::DontConfirmOverwrite, false);
    SaveDialogTable->setOption(QFileDialog::DontUseNativeDialog, true);

    PopupMenuMap = new QMenu(this);
    PopupMenuMap->setObjectName(QStringLiteral("PopupMenuMap"));
    // Sets the items' state anew before every showing, so the menu needs no update when the
    // selection or the editable layer changes.
    connect(PopupMenuMap, &QMenu::aboutToShow, this, &TFormMainMap::PopupMenuMapPopup);
    // The signal gives the point in Map1's coordinates, while popup expects screen coordinates.
    connect(Map1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenuMap->popup(Map1->mapToGlobal(At)); });
}

// Settings not named here keep the values CurrentStyle has when the window is made. With red in
// the low byte, 0xFF0000 is blue and 0x0000FF is red.
void TFormMainMap::createStyles()
{
    // Every style starts as the program's current drawing style; colours: red in the low byte.
    FDraftStyle = CurrentStyle;
    FDraftStyle.SetLineColor(0xFF0000);
    FDraftStyle.SetLineStyle(1);
    FDraftStyle.SetLineWidth(1);
    FDraftStyle.SetLineWidthUnit(0);
    FDraftStyle.SetRegionPattern(0);
    FDraftStyle.SetRegionBorderColor(0xFF0000);
    FDraftStyle.SetRegionBorderStyle(1);
    FDraftStyle.SetRegionBorderWidth(1);
    FDraftStyle.SetRegionBorderWidthUnit(0);
    FDraftStyle.SetSymbolCharacter(1);

    engine::Style one = CurrentStyle;
    one.SetSymbolType(0);
    one.SetSymbolCharacter(49);
    one.SetSymbolFontColor(0x0000FF);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(12);
    arial.setBold(true);
    one.SetSymbolFont(arial);
    // Character codes: in ASCII 49 to 52 are the digits 1 to 4 and 63 is the question mark. The
    // loop makes styles that differ in nothing else.
    const int chars[5] = {49, 50, 51, 52, 63};
    for (int i = 0; i < 5; ++i) {
        FNumberStyles[i] = one;
        FNumberStyles[i].SetSymbolCharacter(chars[i]);
    }

    // Starts from the number style, not from CurrentStyle, so it also carries the Arial font set
    // above.
    FNodeStyle = one;
    FNodeStyle.SetSymbolType(2);
    FNodeStyle.SetSymbolCharacter(34);
    FNodeStyle.SetSymbolVectorSize(6);
    FNodeStyle.SetSymbolVectorColor(0x0000FF);

    // Fill and border are both white.
    FCutMaskStyle = CurrentStyle;
    FCutMaskStyle.SetRegionPattern(2);
    FCutMaskStyle.SetRegionColor(0xFFFFFF);
    FCutMaskStyle.SetRegionBorderStyle(0);
    FCutMaskStyle.SetRegionBorderColor(0xFFFFFF);

    FTargetStyle = CurrentStyle;
    FTargetStyle.SetRegionPattern(8);
    FTargetStyle.SetRegionColor(0xFF0000);
    FTargetStyle.SetRegionBorderStyle(1);
    FTargetStyle.SetRegionBorderColor(0xFF0000);
    FTargetStyle.SetRegionTransparent(true);
    FTargetStyle.SetLineColor(0xFF0000);
    FTargetStyle.SetLineStyle(26);
    FTargetStyle.SetLineWidth(2);
    FTargetStyle.SetLineWidthUnit(0);

    FConstructionStyle = CurrentStyle;
    FConstructionStyle.SetSymbolType(2);
    FConstructionStyle.SetSymbolCharacter(34);
    FConstructionStyle.SetSymbolVectorSize(10);
    FConstructionStyle.SetSymbolVectorColor(0x0000FF);
    FConstructionStyle.SetLineColor(0x0000FF);
    FConstructionStyle.SetLineStyle(1);
    FConstructionStyle.SetLineWidth(3);
    FConstructionStyle.SetLineWidthUnit(0);

    FRedFillStyle = CurrentStyle;
    FRedFillStyle.SetRegionColor(0x0000FF);
    FRedFillStyle.SetRegionPattern(2);
    FRedFillStyle.SetRegionBorderStyle(0);
}

// Makes each action, fills the popup menu, gives the hidden items their keys and connects the
// handlers. PopupMenuMap must exist already.
void TFormMainMap::createActions()
{
    // The object name is the key by which Action() finds the item, so each action must be made
    // through this helper to be in Actions_.
    auto make = [this](const QString& Name, const QString& Caption) {
        auto* action = new QAction(Caption, this);
        action->setObjectName(Name);
        action->setToolTip(Caption);
        Actions_.append(action);
        return action;
    };
    QAction* objGeo = make(QStringLiteral("ACT_OBJ_GEO"), QStringLiteral("Геоинформация объекта"));
    QAction* objDb = make(QStringLiteral("ACT_OBJ_DB"), QStringLiteral("БД информация объекта"));
    QAction* objCad =
        make(QStringLiteral("ACT_OBJ_CAD"), QStringLiteral("Информация про кадастровый объект"));
    QAction* entire = make(QStringLiteral("ACT_MAP_ENTIRE_LAYER"), QStringLiteral("Показать слой полностью"));
    QAction* nosel = make(QStringLiteral("ACT_NOSEL"), QStringLiteral("Очистить выделение"));
    QAction* gotoFrame =
        make(QStringLiteral("ACT_GOTOFRAME"), QStringLiteral("Найти в списке слоев выделенный объект"));
    QAction* search = make(QStringLiteral("ACT_SEARCH"), QStringLiteral("Поиск объекта на карте"));
    QAction* cosmetic =
        make(QStringLiteral("ACT_COSMETIC_CLEAR"), QStringLiteral("Очистить косметический слой"));
    QAction* copy = make(QStringLiteral("ACT_COPY"), QStringLiteral("Копировать"));
    QAction* paste = make(QStringLiteral("ACT_PASTE"), QStringLiteral("Вставить"));
    QAction* del = make(QStringLiteral("ACT_DELETE"), QStringLiteral("Удалить"));
    // From here on the captions repeat the names, as these items appear in no menu.
    QAction* drill = make(QStringLiteral("ACT_SELECT_DRILL"), QStringLiteral("ACT_SELECT_DRILL"));
    QAction* zoomIn = make(QStringLiteral("ACT_ZOOMIN"), QStringLiteral("ACT_ZOOMIN"));
    QAction* zoomOut = make(QStringLiteral("ACT_ZOOMOUT"), QStringLiteral("ACT_ZOOMOUT"));
    QAction* selEditable = make(QStringLiteral("ACT_MAP_SET_SELECTION_EDITABLE"),
                                QStringLiteral("ACT_MAP_SET_SELECTION_EDITABLE"));

    PopupMenuMap->addAction(objGeo);
    PopupMenuMap->addAction(objDb);
    PopupMenuMap->addAction(objCad);
    PopupMenuMap->addSeparator();
    PopupMenuMap->addAction(entire);
    PopupMenuMap->addAction(nosel);
    PopupMenuMap->addAction(gotoFrame);
    PopupMenuMap->addAction(search);
    PopupMenuMap->addSeparator();
    PopupMenuMap->addAction(cosmetic);
    PopupMenuMap->addSeparator();
    PopupMenuMap->addAction(copy);
    PopupMenuMap->addAction(paste);
    PopupMenuMap->addAction(del);

    // The hidden items only carry their keys; as window actions they work while the window has
    // the focus.
    drill->setShortcut(QKeySequence(Qt::Key_Tab));
    // The keypad modifier ties zooming to the plus and minus of the numeric keypad; the keys of
    // the main block don't trigger it.
    zoomIn->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    zoomOut->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    selEditable->setShortcut(QKeySequence(Qt::Key_F2));
    for (QAction* hidden : {drill, zoomIn, zoomOut, selEditable}) {
        // Map1 normally has the focus as the window's focus proxy. A shortcut limited to the
        // window widget itself would not react then.
        hidden->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut works only when its action belongs to a widget, and these are in no menu, so
        // the window takes them.
        addAction(hidden);
    }

    connect(objGeo, &QAction::triggered, this, [this]() { ShowFeatureProperties(nullptr, true, true); });
    connect(objDb, &QAction::triggered, this, [this]() { ShowFeatureData(nullptr, true, true); });
    connect(objCad, &QAction::triggered, this, [this]() {
        // The hook is optional: while none is installed, choosing the item does nothing.
        if (MapWindowHooks().EditCatalogueFeature)
            MapWindowHooks().EditCatalogueFeature(*this, nullptr, true, true);
    });
    connect(entire, &QAction::triggered, this, &TFormMainMap::ShowEntireLayerDialog);
    connect(nosel, &QAction::triggered, this, &TFormMainMap::ACT_NOSELExecute);
    connect(gotoFrame, &QAction::triggered, this, &TFormMainMap::ACT_GOTOFRAMEExecute);
    connect(cosmetic, &QAction::triggered, this, &TFormMainMap::ClearCosmeticLayer);
    connect(search, &QAction::triggered, this, [this]() {
        if (MapWindowHooks().FindAndReplace)
            MapWindowHooks().FindAndReplace(*this);
    });
    // The codes are those of ClipboardCommand: 1 copy, 2 paste, 3 delete. Code 0, cut, has no item
    // here.
    connect(copy, &QAction::triggered, this, [this]() { ClipboardCommandShown(1); });
    connect(paste, &QAction::triggered, this, [this]() { ClipboardCommandShown(2); });
    connect(del, &QAction::triggered, this, [this]() { ClipboardCommandShown(3); });
    connect(zoomIn, &QAction::triggered, this, &TFormMainMap::ZoomIn);
    connect(zoomOut, &QAction::triggered, this, &TFormMainMap::ZoomOut);
    connect(selEditable, &QAction::triggered, this,
            [this]() { MakeLayerEditable(QStringLiteral("(выделенный)")); });
}

// Compares names exactly, including case, and gives nullptr for an unknown one. PopupMenuMapPopup
// uses the result unchecked, so a renamed action must be renamed there too.
QAction* TFormMainMap::Action(const QString& Name) const
{
    for (QAction* action : Actions_)
        if (action->objectName() == Name)
            return action;
    return nullptr;
}

void TFormMainMap::PopupMenuMapPopup()
{
    const bool selection = !IsNoLayer(FSelectionLayerName);
    const bool editable = !IsNoLayer(FEditLayerName);
    Action(QStringLiteral("ACT_OBJ_GEO"))->setEnabled(selection);
    Action(QStringLiteral("ACT_OBJ_DB"))->setEnabled(selection);
    Action(QStringLiteral("ACT_COPY"))->setEnabled(selection);
    // Pasting needs an editable layer, an installed counter and at least one object in the
    // clipboard. The pointer is tested before the call because it is null until the clipboard's
    // owner sets it.
    Action(QStringLiteral("ACT_PASTE"))
        ->setEnabled(editable && ObjectClipboardCount && ObjectClipboardCount() > 0);
    // Only the editable layer may lose objects: with "roads" editable and the selection in
    // "rivers" the item is disabled. The test of editable is still needed, since two "no layer"
    // names could be equal.
    Action(QStringLiteral("ACT_DELETE"))->setEnabled(editable && FEditLayerName == FSelectionLayerName);
    Action(QStringLiteral("ACT_NOSEL"))->setVisible(selection);
    Action(QStringLiteral("ACT_GOTOFRAME"))->setVisible(selection);
    QAction* cad = Action(QStringLiteral("ACT_OBJ_CAD"));
    // Hidden altogether in a window without a "cadastre" layer; with one, it is shown but enabled
    // only for a selection.
    cad->setVisible(FindRecord(QStringLiteral("cadastre")) != nullptr);
    cad->setEnabled(selection);
}

void TFormMainMap::ACT_NOSELExecute()
{
    {
        // Should clearing throw, the guard's destructor still ends the update bracket. On the
        // normal way Finish ends it, so a refresh failure is thrown instead of only reaching
        // LastMessage.
        TMapUpdateGuard bracket(*this);
        Map().Layers().ClearSelection();
        bracket.Finish();
    }
    // Runs after the bracket has ended; false makes it announce the emptied selection to the main
    // window.
    UpdateSelectionInfo(false);
}

void TFormMainMap::ACT_GOTOFRAMEExecute()
{
    QStringList names;
    // Only layers both visible and selectable count, in map order. The names travel as one text,
    // such as "roads;rivers".
    for (const auto& layer : Map().Layers())
        if (layer->Selectable() && layer->Visible() && layer->Selection().Count() > 0)
            names << layer->Name();
    // The message itself carries only numbers, so the text must be in MessageTextArg before it is
    // sent.
    MessageTextArg = names.join(QLatin1Char(';'));
    SendToMain(WM_SELECT_LAYER_NODES, 0);
}

// The first parameter identifies this window, so the main window can tell its map windows apart.
// The receiver's answer is passed back.
qintptr TFormMainMap::SendToMain(unsigned Msg, qintptr LParam)
{
    return SendWindowMessage(FMainForm, Msg, MessageParam(this), LParam);
}

// Returns 1 for a handled message and 0 for an unknown one or an unknown render code.
qintptr TFormMainMap::HandleWindowMessage(unsigned Msg, quintptr /*WParam*/, qintptr LParam)
{
    switch (Msg) {
    case WM_CHILD_TOOL_CHANGED:
        ApplyCurrentTool();
        return 1;
    case WM_MAP_OBJECT_EVENT:
        ProcessObjectEvent(LParam);
        return 1;
    case WM_CHILD_STYLE_CHANGED:
        ApplyDefaultStyle();
        return 1;
    case WM_MAP_RENDER_CONTROL:
        // Codes 4 to 6 change which layers are visible, so a sender first saves the state with 3
        // and brings it back with 7.
        switch (LParam) {
        case 0:
            SuspendRedraw();
            break;
        case 1:
            ResumeRedraw();
            break;
        case 2:
            RefreshDetached();
            break;
        case 3:
            SaveLayerVisibility();
            break;
        case 4:
            ShowOnlyPlainRasters();
            break;
        case 5:
            ShowOnlyContainerRasters();
            break;
        case 6:
            ShowOnlyVectorLayers();
            break;
        case 7:
            RestoreLayerVisibility();
            break;
        default:
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

// ---- Lifetime ----

bool TFormMainMap::FormClose()
{
    // After CloseWindow the layers are already removed and FClosing is set, so the closing
    // questions are skipped.
    if (!FClosing)
        CloseLayers(ListMapLayers(&Map(), FLayers, lfNoCosmetic), true);
    // A cancelled question leaves its layer open. If two of three tables were closed before the
    // cancel, the count is 1: the close is refused and the change in layers is announced.
    if (CountDataLayers() > 0) {
        LayersChanged();
        return false;
    }
    // Sent while the window and its map still exist, so the main window can still read them.
    SendToMain(WM_MAP_CLOSING, 0);
    return true;
}

void TFormMainMap::closeEvent(QCloseEvent* Event)
{
    // A second close event after an accepted one skips FormClose, so the questions and
    // WM_MAP_CLOSING aren't repeated. A refused close leaves the flag false, and the next attempt
    // asks again.
    if (CloseAccepted_ || FormClose()) {
        CloseAccepted_ = true;
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TFormMainMap::CloseForm()
{
    // Inside an MDI area the frame is closed and takes the map window with it. The cast gives
    // nullptr for another parent or none, and the window then closes itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFormMainMap::CloseWindow()
{
    // Must be set before CloseForm, because FormClose reads it to decide whether to ask about
    // unsaved tables.
    FClosing = true;
    try {
        Map().Layers().RemoveAll();
    } catch (const std::exception&) {
        // The window goes in any case.
    }
    CloseForm();
}
