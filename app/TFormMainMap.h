// The map window: an MDI child of the main window around one map view `Map1`, with its layer
// records, its service, cosmetic and editable layers, the update bracket of every editing run
// and the window's own temporary folder in the run's cache folder.
#pragma once

#include "app/WindowMessages.h"
#include "core/FeatureSnapshots.h"
#include "core/MapXLayer.h"
#include "core/Types.h"
#include "engine/Feature.h"
#include "engine/Style.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace engine {
class Layer;
class Map;
class MapView;
} // namespace engine

class MainProgress;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;

class TFormMainMap : public QWidget, public WindowMessageTarget {
    Q_OBJECT
public:
    // Runs the creation steps (FormCreate). MainForm receives every notification of the window;
    // it may be nil (then nothing is told).
    explicit TFormMainMap(QWidget* MainForm, QWidget* Parent = nullptr);
    // Frees the owned objects (FormDestroy).
    ~TFormMainMap() override;

    engine::MapView* Map1 = nullptr;
    engine::Map& Map() const;

    // ---- Components ----
    QMenu* PopupMenuMap = nullptr;
    QScrollBar* ScrollBarHor = nullptr;
    QScrollBar* ScrollBarVer = nullptr;
    QWidget* PanelMapScrollHor = nullptr;
    QWidget* PanelMapScrollVer = nullptr;
    QWidget* PanelMapScrollFix = nullptr;
    QLabel* LabelSnapAddNode = nullptr;
    // "Сохранить таблицу": the save dialog of the layer commands that save a layer anew.
    QFileDialog* SaveDialogTable = nullptr;
    QTimer* TimerSelectionWaiting = nullptr;
    QTimer* TimerMouseDownWaiting = nullptr;
    QTimer* TimerThemeDlg = nullptr;
    QTimer* TimerLabelDlg = nullptr;
    QTimer* TimerSelectLayer = nullptr;
    // Window-local actions by name (ACT_OBJ_GEO, ACT_NOSEL, ...).
    QAction* Action(const QString& Name) const;

    // ---- Fields (read and written by the window's routines across the program) ----
    QWidget* FMainForm = nullptr;
    bool FBusy = false;
    bool FMouseDown = false;
    bool FClosing = false;
    QList<bool> FSavedVisibility;
    bool FKeepOpen = false;
    bool FReportViewChange = false;
    bool FScrolling = false;
    TMapXLayerList FLayers; // owned records
    bool FIsNew = true;
    double FCursorX = 0, FCursorY = 0;
    QString FCoordUnitText, FCoordUnitLongText;
    QString FLengthUnitText, FLengthUnitLongText;
    QString FAreaUnitText, FAreaUnitLongText;
    QString FSelectionLayerName;
    QString FEditLayerName;
    double FLockedScale = -1;
    double FPrevZoom = -1, FPrevCenterX = 0, FPrevCenterY = 0;
    QString FModifiedLayerName;
    TMapXLayer* FInfoLayer = nullptr;
    bool FRulerActive = false;
    TDinArrayOfPoints FRulerPoints;
    QString FBuildMessage;
    bool FDrawing = false;
    engine::Style FDraftStyle;
    TDinArrayOfPoints FPoints;
    engine::Style FNumberStyles[5]; // "1", "2", "3", "4", "?"
    engine::Style FNodeStyle;
    engine::Style FConstructionStyle;
    double FLastPointX = 0, FLastPointY = 0;
    float FClickX = 0, FClickY = 0;
    int FThemeLayerIndex = 0, FThemeIndex = 0;
    bool FCutActive = false;
    engine::Style FCutMaskStyle;
    bool FAnalysisTargetSet = false;
    engine::Style FTargetStyle;
    engine::Style FRedFillStyle;
    TDinArrayOfPoints FPrevPoints;
    TMapXFeaturesList FMarkedFeatures;
    int FSelCount = 0;
    engine::Feature FSelFeature;
    bool FHasSelFeature = false;
    int FSelType = 0;
    int FNextSelIndex = 0;
    int FPendingOp = 0;
    bool FWaitSelection = false, FWaitClick = false;
    QString FTempDir;
    QStringList FPrintPlots;
    QString FParentKvartalId, FParentDilankaId, FParentUgodieId;
    QString FDmfCatalogue;
    QStringList FSheets;

    // ---- Lifetime ----
    // The close steps: tables closed with their questions (unless FClosing); false when data
    // layers remain (the window stays open), else WM_MAP_CLOSING and true.
    bool FormClose();
    // Closes the window (its MDI frame when it has one); the window is freed when it closes.
    void CloseForm();
    // Removes every layer and closes without questions.
    void CloseWindow();

    // ---- Update bracket ----
    void BeginUpdate();
    // Refreshes and announces every working copy whose files changed, then ends the bracket. The
    // bracket is ended and the watch resumed even when a refresh fails; the failure is thrown
    // afterwards.
    void EndUpdate();
    void SuspendRedraw();
    void ResumeRedraw();
    void RefreshDetached();
    void SaveLayerVisibility();
    void ShowOnlyPlainRasters();
    void ShowOnlyContainerRasters();
    void ShowOnlyVectorLayers();
    void ShowOnlyLayer(const QString& Name);
    void RestoreLayerVisibility();
    void SyncViewWith(engine::Map& Other);
    void BeginLongOperation(int Max, bool SkipSmall);
    bool StepLongOperation();
    void EndLongOperation();

    // ---- Layer roles ----
    void InitAfterOpen();
    void RaiseServiceLayers();
    void FitCoordSysBounds();
    bool CreateServiceLayer(const QString& Name, int Mode, engine::Layer* ModelLayer);
    int CountDataLayers() const;
    int GetDataLayerCount() const { return CountDataLayers(); }
    void LayersChanged();
    void CloseLayers(QStringList Names, bool Silent);
    bool SetEditableLayer(QString Name, int Mode, bool Force);
    void MakeLayerEditable(const QString& Name) { SetEditableLayer(Name, 0, false); }
    QString GetEditableLayerName() const { return FEditLayerName; }
    QString GetSelectedLayerName() const { return FSelectionLayerName; }
    QString GetModifiedLayerName() const { return FModifiedLayerName; }
    // The selection fields from the topmost visible selectable layer with a selection; unless
    // Silent, WM_MAP_SELECTION_CHANGED.
    void UpdateSelectionInfo(bool Silent);
    // The record of a layer (any case), nullptr when none.
    TMapXLayer* FindRecord(const QString& Name) const;
    // Adds a layer record for an engine layer of this window (the window owns it).
    TMapXLayer* AddLayerRecord(const std::shared_ptr<engine::Layer>& Layer);

    // ---- View ----
    void ZoomIn();
    void ZoomOut();

    // ---- Tables: opening, working copies, closing, saving, reverting, file-change watch ----
    // (TFormMainMapTables.cpp, TFormMainMapWatch.cpp)
    // Closes one layer. A modified working copy is saved after the question (Yes, No, Cancel and,
    // unless Simple, No to all / Yes to all); false when the user cancels or a save or the removal
    // fails.
    bool CloseLayer(TMapXLayer* Layer, bool& NoToAll, bool& YesToAll, bool Simple);

    // ---- Status texts and selection state ----
    // (TFormMainMapStatus.cpp)

    // ---- Window events, scrolling and object picking ----
    // (TFormMainMapEvents.cpp)

    // ---- Mouse, key and tool events ----
    // (TFormMainMapMouse.cpp)

    // ---- Object creation ----
    // (TFormMainMapObjects.cpp)

    // ---- Messages ----
    qintptr SendToMain(unsigned Msg, qintptr LParam);
    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override;

    // Popup menu enabling rules.
    void PopupMenuMapPopup();
    // Number of objects in the program's object clipboard; set by the clipboard's owner, nil
    // while there is none (then "Вставить" stays disabled).
    static inline int (*ObjectClipboardCount)() = nullptr;
    void ACT_NOSELExecute();
    void ACT_GOTOFRAMEExecute();

    // The window's temporary folder: CacheDir + "/" + ten random digits, another draw while a
    // folder of that name exists. Empty (LastMessage) when the folder cannot be made. Draw gives
    // the names to try (ten random digits when empty).
    static QString MakeTempDir(const QString& CacheDir, const std::function<QString()>& Draw = {});

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void createComponents();
    void createStyles();
    void createActions();
    void clearAllEditable();
    void refreshChangedWorkCopies();

    std::unique_ptr<MainProgress> Progress_;
    bool CursorSet_ = false;
    bool CloseAccepted_ = false;
    QList<QAction*> Actions_;
};

// Brackets an editing run: BeginUpdate now, EndUpdate on every way out, failures included.
class TMapUpdateGuard {
public:
    explicit TMapUpdateGuard(TFormMainMap& Window);
    // Ends the bracket now; a refresh failure is thrown from here.
    void Finish();
    // Ends the bracket when Finish did not; a refresh failure then goes to LastMessage.
    ~TMapUpdateGuard();
    TMapUpdateGuard(const TMapUpdateGuard&) = delete;
    TMapUpdateGuard& operator=(const TMapUpdateGuard&) = delete;

private:
    TFormMainMap& Window_;
    bool Done_ = false;
};
