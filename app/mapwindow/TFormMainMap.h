// The map window: an MDI child of the main window around one map view `Map1`, with its layer
// records, its service, cosmetic and editable layers, the update bracket of every editing run
// and the window's own temporary folder in the run's cache folder.
#pragma once

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapDrawingState.h"
#include "app/mapwindow/MapSelectionState.h"
#include "app/mapwindow/MapViewState.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/MapWindowHost.h"
#include "core/base/Types.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/MapTools.h"
#include "core/layers/MapXLayer.h"
#include "core/tables/ExchangeImportTable.h"
#include "core/tables/PicketFiles.h"
#include "engine/Feature.h"
#include "engine/Style.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Label;
class Layer;
class Map;
class MapView;
} // namespace engine

class MainProgress;
class TMapXRasterLayer;
class TFrameLayers;
class QAction;
class QEvent;
class QFileDialog;
class QLabel;
class QMenu;
class QPainter;
class QRectF;
class QScrollBar;
class QTimer;

// The window's state comes in parts of its own headers: what is being drawn or picked
// (TMapDrawingState), the selection (TMapSelectionState) and the view (TMapViewState); the fields
// keep their names in the window's routines.
class TFormMainMap : public QWidget,
                     public WindowMessageTarget,
                     public MapWindowHost,
                     public MapWindowContext,
                     public TMapDrawingState,
                     public TMapSelectionState,
                     public TMapViewState {
    Q_OBJECT
public:
    // Runs the creation steps (FormCreate). MainForm receives every notification of the window;
    // it may be nil (then nothing is told).
    explicit TFormMainMap(QWidget* MainForm, QWidget* Parent = nullptr);
    // Frees the owned objects (FormDestroy).
    ~TFormMainMap() override;

    engine::MapView* Map1 = nullptr;
    engine::Map& Map() const override;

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
    TMapXLayerList FLayers; // owned records
    bool FIsNew = true;
    QString FEditLayerName;
    QString FModifiedLayerName;
    int FThemeLayerIndex = 0, FThemeIndex = 0;
    QString FTempDir;
    QStringList FPrintPlots;
    QString FDmfCatalogue;
    QStringList FSheets;

    // ---- The context of the routines above (MapWindowContext; TFormMainMapContext.cpp) ----
    TMapXLayerList& LayerRecords() override { return FLayers; }
    QString EditableLayerName() override { return FEditLayerName; }
    QString SelectionLayerName() override { return FSelectionLayerName; }
    // The selection read again and announced.
    void SelectionChanged() override;
    // The analysis target gets its own style back.
    void ReleaseAnalysisTarget() override;
    void ShowObjectsIn(const engine::Rectangle& Bounds) override;
    int SelectionCount() const override { return FSelCount; }
    int SelectionType() const override { return FSelType; }
    bool HasSelectedFeature() const override { return FHasSelFeature; }
    engine::Feature& SelectedFeature() override { return FSelFeature; }
    TMapXFeaturesList& MarkedFeatures() override { return FMarkedFeatures; }
    engine::Feature& AnalysisTarget() override { return FAnalysisTarget; }
    TMapXLayer* AnalysisTargetLayer() const override { return FTargetLayer; }
    engine::Style AnalysisTargetStyle() const override { return FTargetSavedStyle; }
    engine::MapView* View() const override { return Map1; }
    double CursorX() const override { return FCursorX; }
    double CursorY() const override { return FCursorY; }
    bool ScaleLocked() const override { return FLockedScale != -1; }
    void SetReportViewChanges(bool On) override { FReportViewChange = On; }
    QString LengthUnitText() const override { return FLengthUnitText; }
    QString AreaUnitText() const override { return FAreaUnitText; }
    int PendingOperation() const override { return FPendingOp; }
    void SetPendingOperation(int Code) override { FPendingOp = Code; }
    bool WaitingForClick() const override { return FWaitClick; }
    void SetWaitingForClick(bool On) override { FWaitClick = On; }
    bool WaitingForSelection() const override { return FWaitSelection; }
    void SetWaitingForSelection(bool On) override { FWaitSelection = On; }
    std::optional<engine::Feature>& OperationTarget() override { return FOperationTarget; }
    bool Drawing() const override { return FDrawing; }
    void SetDrawing(bool On) override { FDrawing = On; }
    TDinArrayOfPoints& DrawnPoints() override { return FPoints; }
    double LastPointX() const override { return FLastPointX; }
    double LastPointY() const override { return FLastPointY; }
    std::optional<engine::Feature>& PendingObject() override { return FPendingObject; }
    std::optional<engine::Feature>& PendingFeature() override { return FPendingFeature; }
    void SetBuildMessage(const QString& Text) override { FBuildMessage = Text; }
    engine::Style DraftStyle() const override { return FDraftStyle; }
    engine::Style ConstructionStyle() const override { return FConstructionStyle; }
    engine::Style NodeStyle() const override { return FNodeStyle; }
    engine::Style RedFillStyle() const override { return FRedFillStyle; }
    QWidget* DialogParent() override { return this; }
    MapWindowHost* Host() override { return this; }
    QString Title() const override { return windowTitle(); }
    void SetTitle(const QString& Title) override { setWindowTitle(Title); }
    MainWindowContext* MainContext() const override;
    QString& DmfCatalogue() override { return FDmfCatalogue; }
    QStringList& LoadedSheets() override { return FSheets; }
    bool IsNew() const override { return FIsNew; }
    void SetNew(bool New) override { FIsNew = New; }
    QStringList& PrintPlots() override { return FPrintPlots; }

    // ---- Lifetime ----
    // The close steps: tables closed with their questions (unless FClosing); false when data
    // layers remain (the window stays open), else WM_MAP_CLOSING and true.
    bool FormClose();
    // Closes the window (its MDI frame when it has one); the window is freed when it closes.
    void CloseForm();
    // Removes every layer and closes without questions.
    void CloseWindow() override;

    // ---- Update bracket ----
    void BeginUpdate() override;
    // Refreshes and announces every working copy whose files changed, then ends the bracket. The
    // bracket is ended and the watch resumed even when a refresh fails; the failure is thrown
    // afterwards.
    void EndUpdate() override;
    void SuspendRedraw() override;
    void ResumeRedraw() override;
    void RefreshDetached();
    void SaveLayerVisibility() override;
    void ShowOnlyPlainRasters();
    void ShowOnlyContainerRasters();
    void ShowOnlyVectorLayers();
    void ShowOnlyLayer(const QString& Name) override;
    void RestoreLayerVisibility() override;
    void SyncViewWith(engine::Map& Other);
    void BeginLongOperation(int Max, bool SkipSmall) override;
    bool StepLongOperation() override;
    void EndLongOperation() override;

    // ---- Layer roles ----
    void InitAfterOpen() override;
    void RaiseServiceLayers() override;
    void FitCoordSysBounds() override;
    bool CreateServiceLayer(const QString& Name, int Mode, engine::Layer* ModelLayer);
    int CountDataLayers() const override;
    int GetDataLayerCount() const { return CountDataLayers(); }
    void LayersChanged() override;
    void CloseLayers(QStringList Names, bool Silent) override;
    bool SetEditableLayer(QString Name, int Mode, bool Force);
    void MakeLayerEditable(const QString& Name) { SetEditableLayer(Name, 0, false); }
    QString GetModifiedLayerName() const { return FModifiedLayerName; }
    // The selection fields from the topmost visible selectable layer with a selection; unless
    // Silent, WM_MAP_SELECTION_CHANGED.
    void UpdateSelectionInfo(bool Silent) override;
    // The record of a layer (any case), nullptr when none.
    TMapXLayer* FindRecord(const QString& Name) const;
    // Adds a layer record for an engine layer of this window (the window owns it).
    TMapXLayer* AddLayerRecord(const std::shared_ptr<engine::Layer>& Layer) override;
    // Adds the table TabFile under every other layer as layer Name, with a record marked temporary
    // (a picture of this run: never saved to a workspace). Engine failures are thrown.
    TMapXLayer* AddTemporaryTableAtBottom(const QString& Name, const QString& TabFile) override;

    // ---- View (TFormMainMapView.cpp) ----
    // Every view change of the zoom commands, the zoom tools and the wheel. False, nothing
    // changed, while the zoom lock holds or for a rectangle of width or height 0. The view is never
    // narrower than 10 mm of ground; the view left is remembered for ShowPreviousView.
    bool ChangeView(const TViewChangeRequest& Change);
    // Half and double the view width about the centre, in the update bracket; an engine failure
    // shows "MapX \"Масштабирование\"".
    void ZoomIn();
    void ZoomOut();
    // "Показать как было": back to the view the last change left (pressed twice: here again).
    void ShowPreviousView();
    // Remembers the view, then makes the view Value times the paper width wide in metres (the map
    // unit is metres for the change); works under the zoom lock, which then keeps the new scale.
    void ZoomToScale(double Value) override;
    // The whole of Layer in view (a table by its objects, a raster by its bounds); false without a
    // layer or under the zoom lock ("Масштаб зафиксирован.").
    bool ShowWholeLayer(TMapXLayer* Layer);
    // "Задать масштаб и центр карты": the scale dialog filled from the view; its size and centre
    // go through ChangeView (so the zoom lock keeps the view).
    void ShowZoomToDialog();
    // "Показать слой полностью": one layer with a record, or "(все)", shown whole; warns under
    // the zoom lock after the choice.
    void ShowEntireLayerDialog();
    // "Экспорт окна как картинку": the export dialog filled from the window's paper size, then
    // the engine's export in the format of the file's extension ("Ошибка" box on failure).
    void ExportWindowPicture();
    // The picture file of the last export, offered for the next one (for the whole run; empty:
    // "Image00.jpg" in the program folder).
    static QString LastExportFileName;

    // ---- Selection commands (TFormMainMapSelection.cpp) ----
    // Command 1 select all, 2 clear, 3 invert, 4 show, any other only refreshes the selection
    // state. On Layer, else on the listed layers, else on every layer of the map; layers that are
    // not visible and selectable are skipped (except that clearing all layers clears every one).
    void SelectionCommand(int Command, TMapXLayer* Layer = nullptr,
                          const QList<TMapXLayer*>* Layers = nullptr);
    // One layer's selection command (as above); nothing unless it is visible and selectable.
    void LayerSelectionCommand(int Command, TMapXLayer* Layer);
    // The layer panel's selection commands on the layers picked there (always true: the panel
    // then shows the new state).
    bool LayerFrameSelection(const QList<TMapXLayer*>& Layers, int Command);

    // ---- Object clipboard (TFormMainMapClipboard.cpp) ----
    // 0 cut, 1 copy, 2 paste, 3 delete between the program's ObjectClipboard and Layer, or every
    // layer (paste: the editable layer) when Layer is nil. Only the editable layer loses objects.
    void ClipboardCommand(int Command, TMapXLayer* Layer);
    // The command on one layer; ClipboardCleared is shared by the layers of one command so that
    // the clipboard is emptied once. The map's unit and zoom are back afterwards on every path.
    void LayerClipboardCommand(int Command, TMapXLayer* Layer, bool& ClipboardCleared);
    // ClipboardCommand on every layer for the window's own keys and popup items: a failure is
    // shown as the failed operation.
    void ClipboardCommandShown(int Command);

    // ---- Snapping to a node and the cut-in area (TFormMainMapNodes.cpp) ----
    // "Привязаться к узлу": the first vertex within SnapToNodeRadius millimetres of paper around
    // the cursor becomes the next point of the object being drawn, or of the adjoiner waiting for
    // a point. Says so by balloon when no object or no vertex is near.
    void SnapToNode();
    // 1 takes the selected region as the cut-in area, 0 removes the cut-in area.
    void SetCutObject(int Mode);
    // The mask: the numeric system's bounds less the cut-in area, on "(ObjProcessCutLayer)".
    bool BuildCutMask();
    // The snap radius in the map's distance unit: SnapToNodeRadius millimetres of paper.
    double SnapRadius() const override;

    // ---- Tables: opening, working copies, closing, saving, reverting, file-change watch ----
    // (TFormMainMapTables.cpp, TFormMainMapWatch.cpp)
    // A new empty table FileName in the default projection with one character field nnn of
    // NnnWidth, opened at Position as an editable layer through a working copy. An existing file
    // is replaced only when ReplaceConfirmed (the caller asked); failures show the error box
    // "Операция: Создание таблицы" and give false with no layer added.
    bool CreateBlankLayer(const QString& FileName, int NnnWidth, int Position,
                          bool ReplaceConfirmed = false) override;
    // Closes one layer. A modified working copy is saved after the question (Yes, No, Cancel and,
    // unless Simple, No to all / Yes to all); false when the user cancels or a save or the removal
    // fails.
    bool CloseLayer(TMapXLayer* Layer, bool& NoToAll, bool& YesToAll, bool Simple);

    // ---- What the main window calls (TFormMainMapHost.cpp) ----
    QWidget* Window() override { return this; }
    bool OpenLayers(const QStringList& Files, bool ReadOnly) override;
    bool OpenWorkspace(const QString& File, int& WindowNumber) override;
    bool OpenGeoset(const QString& File) override;
    bool OpenMapInfoWorkspace(const QString& File, int& WindowNumber) override;
    bool OpenPicketsCsv(const QStringList& Files) override;
    bool OpenPicketsTxt(const QStringList& Files) override;
    bool OpenCadastralXml(const QStringList& Files) override;
    bool OpenJsonFiles(const QStringList& Files) override;
    bool WriteWorkspace(const QString& FileName) override;
    void ClearReadOnly(const QStringList& Files) override;
    void SetShowNodes(int Mode) override;
    void SetNodeSnap(int Mode) override;
    void SetNodeAdding(int Mode) override;
    void SetZoomLock(int Mode) override;
    QString GetEditableLayerName() override { return FEditLayerName; }
    QString GetSelectedLayerName() override { return FSelectionLayerName; }
    // Registers the map window with the main window's child-window factory.
    static void InstallFactory();

    // The drawer of the window's geocontainer rasters; made with the first one (owned).
    TMapXRasterLayer* FRasterLayer = nullptr;

    // Opens one ".tab" (table, raster table or view) as a layer: an editable ordinary table through
    // the working copy of its file, read-only tables, rasters, views and "cadastre" in place. FileName
    // may be in the "*"-hex form and is kept so in the record. False (reason shown) when the working
    // copy or the geocontainer failed; throws engine::MapEngineError when the file is missing or
    // the engine refuses it. AtTop puts a raster at the top instead of the bottom.
    bool OpenTableLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer, bool AtTop) override;
    // A ".geo" archive, always through a working copy into which it is unpacked.
    bool OpenArchivedTable(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer) override;
    // A shapefile in a plan system in metres bounded by the plan bounds of the settings.
    bool OpenShapeLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer) override;
    // A server table by its ".сервер" name: the password of the run, the keyring or the name, else
    // asked (Cancel: False). The record keeps the name rebuilt without password and with the layer's
    // name; "cadastre" opens read-only. Throws engine::MapEngineError for a malformed name or when the
    // server refuses.
    bool OpenRemoteLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer) override;
    // The catalogue table set whose main table is FileName (a ".tab" set in its folder, or the
    // catalogue tables of the remote-connection dialog's current connection).
    bool OpenCatalogue(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer);
    // An image with a world file (".tif", ".tiff", ".sid") or the world file itself (".tfw", ".tifw",
    // ".tfwx", ".sdw"): the raster table beside the image, written when missing, opened at the top;
    // an image without table and world file goes to the engine as it is. Throws
    // engine::MapEngineError with the reason.
    bool OpenWorldFileRaster(const QString& FileName, TMapXLayer*& Layer) override;
    // A ".kat" registration file: the raster table beside it, written when missing. Throws as above.
    bool OpenKatRaster(const QString& FileName, TMapXLayer*& Layer);
    // Opens every file of the list ("1" in ReadOnlyFlags: read-only); a failing file is shown and
    // the others still open. False when the window was closed because it holds no layer.
    bool OpenLayerList(const QStringList& Files, const QStringList& ReadOnlyFlags);
    // Completes a window into which the caller placed layers; always zooms a new window to them.
    bool FinishOpening();
    // The end of every opening inside the update bracket: a new window is set up (and zoomed to
    // its layers when asked), an older one raises its service layers; the bracket ends and the
    // main window is told.
    void completeOpening(bool ZoomNewWindow);
    // Survey pickets: the table "<file>.tab" beside the source (Name, X, Y, Z and for ".csv" COD),
    // made in the file's plan projection or the one the user picks when the first point lies outside
    // it, marked read-only in its sidecar and opened. An existing table is replaced only when the
    // user agrees. False when nothing was opened (reason shown or cancelled); throws
    // engine::MapEngineError for a missing file.
    bool OpenPicketsCsvFile(const QString& FileName, TMapXLayer*& Layer);
    bool OpenPicketsTxtFile(const QString& FileName, TMapXLayer*& Layer);
    // Exchange files: the fifteen-field import table in the run's cache folder (named by the
    // source's title, made unique among the tables open in this run), opened as a temporary layer
    // and handed to the importer. False / throws as above.
    bool OpenCadastralXmlFile(const QString& FileName, TMapXLayer*& Layer) override;
    bool OpenJsonFile(const QString& FileName, TMapXLayer*& Layer) override;
    // The importers of the exchange formats (installed in MapWindowHooks); without one the import
    // table stays empty and the user is told.
    bool ImportCadastralXml(const QString& FileName, const TExchangeImportTarget& Target, bool NoZoom);
    bool ImportJsonCoordinates(const QString& FileName, const QString& Table);
    // A query layer named by a workspace: "Тип" "впамять" (the found objects as a temporary layer),
    // "вфайл" (an existing result table; a missing one gives False with LastMessage) or "инфо"
    // (nothing, False). Any other type gives False with nothing made. Engine failures (no source
    // layer, a bad condition, a damaged table) are thrown.
    bool OpenQueryLayer(const QString& QueryText, TMapXLayer*& Layer) override;
    // Before a table file is replaced: its unsaved edits in any window get the closing question
    // (False on Cancel), then every window closes it so that it can be rewritten.
    bool ReleaseTableForRewrite(const QString& Path);
    // The closing question for every layer of any window that shows the table Path (absolute) with
    // unsaved edits; False when the user cancelled or the save failed.
    bool CloseUnsavedTable(const QString& Path) override;

private:
    bool openPicketList(const QStringList& Files, TPicketFileKind Kind);
    bool openPicketsFile(const QString& FileName, TPicketFileKind Kind, TMapXLayer*& Layer,
                         TPicketImportRun& Run);
    bool openExchangeList(const QStringList& Files, bool Json);
    // Opens each file of an import list with OpenOne, then finishes the window's opening.
    bool openImportList(const QStringList& Files, const QString& ErrorCaption,
                        const std::function<void(const QString&, TMapXLayer*&)>& OpenOne);
    bool openExchangeFile(const QString& FileName, bool Json, TMapXLayer*& Layer);
    // Each selected object of the editable layer, as the selection stood, in map order.
    void forEachEditableSelected(const std::function<void(engine::Feature&)>& Visit);

public:
    // The raster table or image found for a registered raster, opened at the top.
    bool openRegisteredRaster(const QString& File, TMapXLayer*& Layer);
    // The catalogue set of the remote-connection dialog's current connection (False without one).
    bool openRemoteCatalogue(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer);
    // A new record for a layer of the working copy at Position (1 the top); a failed opening
    // removes a copy no other window uses.
    TMapXLayer* openWorkingCopy(const QString& WorkFile, const QString& SharedFile, int Position = 1);
    // The working copy of a table: the one of a window that already holds the file, else a new
    // folder of ten random digits in the run's cache folder with copies of the table's files.
    bool MakeWorkingCopy(const QString& FileName, QString& WorkFile, double* SourceAge = nullptr);
    // The same for an archive: the copy is the unpacked table, named after the archive with ".tab".
    bool MakeArchiveWorkingCopy(const QString& FileName, QString& WorkFile, double* SourceAge = nullptr);
    // Raises ReadOnly by the file's write permission and the ".aaa" sidecar; sets PreferredKind.
    static void ReadTableSidecar(const QString& FileName, int& PreferredKind, bool& ReadOnly);

    // Writes the working copy over the shared table (or packs it into the shared archive): under a
    // wait marker, whole files replaced by rename, so a failure leaves the shared table as it was.
    bool SaveTableFiles(TMapXLayer* Layer, double* SourceAge = nullptr);
    // Copies the shared table over the working copy and re-reads the layer. The copy is taken
    // while no other instance writes the table (no fresh wait marker, file ages unchanged across
    // the copy), so it never holds half of one save and half of another. SourceAge (and with
    // SaveTableFiles too) gets the age of the shared ".map" the copy corresponds to.
    bool RevertTableFiles(TMapXLayer* Layer, double* SourceAge = nullptr);
    // Closes Layer, or the layers the user picks ("Закрыть таблицу").
    void CloseTables(TMapXLayer* Layer);
    void CloseAllTables();
    // Closes the layers of these files; Discard drops their changes without a question.
    void CloseTablesByFile(const QStringList& Files, bool Discard) override;
    // Takes a layer out at once, without a question; working copies and files stay. False with
    // LastMessage when there is no such layer or the engine refuses.
    bool RemoveLayer(const QString& Name) override;
    // Saves Layer, or the modified layers the user picks ("Сохранить таблицу").
    void SaveTables(TMapXLayer* Layer);
    // Writes Layer, or the layers the user picks, as ".geo" archives into a folder the user picks.
    void SaveTablesAsGeo(TMapXLayer* Layer);
    // Reverts Layer, or the modified layers the user picks, after a question.
    void RevertTables(TMapXLayer* Layer);
    // No other map window of this main window has a layer of this name.
    bool IsLayerOnlyInThisWindow(const QString& Name) const;
    // No other map window of this main window has a layer using this working copy.
    bool IsWorkFileOnlyInThisWindow(const QString& WorkFile) const;
    void CreateQueryLockFile(TMapXLayer* Layer, const QString& Extension);
    void DeleteQueryLockFile(TMapXLayer* Layer, const QString& Extension);
    // The watch for shared tables removed, moved or rewritten by other users, and for working
    // copies changed by another window of this program.
    void CheckExternalTableChanges() override;
    // Every live map window of the program, and those sharing this window's main window.
    static QList<TFormMainMap*> AllWindows();
    QList<TFormMainMap*> SiblingWindows() const;
    static void RegisterWindow(TFormMainMap* Window, bool Alive);

    // ---- Status texts and selection state ----
    // (TFormMainMapStatus.cpp)
    // "1см = " + distance units per paper centimetre (4 decimals) + " " + the distance unit.
    QString GetScaleText();
    // The cursor's X and Y, each cut after its fourth decimal, with the coordinate unit.
    QString GetCursorText();
    // "P=" distance from the last vertex while drawing, "S=" area in hectares of the one selected
    // object, else empty; empty also when the area cannot be computed.
    QString GetMeasureText();
    // The ruler window's two lines: the running segment and the total, each with the unit.
    void GetRulerTexts(QString& Segment, QString& Total, bool Finished);
    // "1" or "0" sets the ruler flag; "(нет)" only reads it. Returns the flag.
    bool SetRulerActive(const QString& Text);
    QString GetBuildMessage() const override { return FBuildMessage; }
    // Layers (map order, with a record, selectable and visible) whose selection is not empty.
    int CountLayersWithSelection() override;
    // The editable layer when it also holds the selection, else "(нет)".
    QString GetEditableSelectionLayer() const;
    // Names of the visible writable layers (map order): the candidates for the editable layer.
    QStringList GetEditCandidateLayers();
    // The program's map settings and drawing style onto the map; the unit names follow.
    void ApplyMapSettings();
    // "Параметры": the map settings dialog on this map, its projection and rotation locked while a
    // raster is shown; the unit names follow when it applied new settings.
    void ShowMapSettings();
    // Presses the main window's preset-layer buttons (TOOL_PRELAYERS_ITEM0, 1, ...) whose caption
    // is the file of a layer of this window.
    void MarkPresetLayerButtons();
    // The layer panel shows this window's layers.
    void BindLayerFrame(TFrameLayers* Frame);
    // The six unit names from the map's numeric system, distance unit and area unit.
    void RefreshUnitNames();

    // ---- Layer commands of the layer panel (TFormMainMapLayerCommands.cpp) ----
    // Each returns true when it changed something (the panel then rebuilds its tree).
    // "Параметры слоя" for Layer: false after Cancel.
    bool ShowLayerProperties(TMapXLayer* Layer);
    // Shows or hides a layer (not the cosmetic or a scratch layer); a hidden layer stops being
    // editable.
    bool SetLayerVisible(TMapXLayer* Layer, bool Visible) override;
    // Layer becomes the window's one editable layer (when visible) or stops being editable.
    bool SetLayerEditable(TMapXLayer* Layer, bool Editable) override;
    // For a visible table; a layer made non-selectable loses its selection.
    bool SetLayerSelectable(TMapXLayer* Layer, bool Selectable);
    // Closes a layer (not the cosmetic one) with the save question of a changed table.
    bool DeleteLayer(TMapXLayer* Layer);
    // Moves Layer to Target's place in the map order; a raster's geocontainer layer goes with it.
    bool MoveLayer(TMapXLayer* Layer, TMapXLayer* Target);
    bool RemoveLayerStyleOverride(TMapXLayer* Layer);
    // "Сохранить слой как": copies the files behind a table layer (a working copy with its unsaved
    // edits), or a raster table with its image, to a name the user picks; a layer kept in memory is
    // written as a new table. Old target files are replaced only once every new file is made.
    bool SaveLayerAs(TMapXLayer* Layer);

    // ---- Cosmetic layer (TFormMainMapCosmetic.cpp) ----
    // The cosmetic layer holds at least one object.
    bool CosmeticHasObjects() const;
    // Writes the cosmetic objects into the new table FileName (one integer field "id"), opens it
    // on top from a working copy and empties the cosmetic layer. A table open with unsaved edits
    // is offered for saving first; the new files replace an old table only once they are whole.
    bool SaveCosmeticLayer(const QString& FileName);
    // Deletes the cosmetic objects after the question.
    void ClearCosmeticLayer();
    // Drops the individually edited labels of every table layer.
    void ClearCustomLabels();

    // ---- Selection tools (TFormMainMapSelectionTools.cpp) ----
    // Every layer with a record read again from its table.
    void RefreshAllLayers();
    // Moves the selected objects of the editable layer one map unit (1 right, 2 left, 3 up,
    // 4 down); nothing when the selection lies elsewhere.
    void NudgeSelection(int Direction);
    // Shows the selected objects one after another (FNextSelIndex); nothing for one object.
    void ShowNextSelected();
    // The counts and areas of the selection per layer and in total ("Информация о выделении").
    QString SelectionSummaryText();
    void ShowSelectionSummary();
    // Copies the selected objects of every layer into a new temporary layer "выделение".
    void SelectionToTable();

    // ---- Styles of the selection (TFormMainMapStyles.cpp) ----
    // Kind is the style part of StylePartOfFeatureType: 0 symbol, 1 line, 2 region, 3 text, 4 none.
    // CurrentStyle takes the Kind part of the first selected object of that kind (visible selectable
    // layers in map order); nothing matching leaves it as it was.
    void TakeStyleFromSelection(int Kind);
    // The Kind part of Style onto the selected objects of that kind in the editable layer (texts
    // keep their angle); every selected object there is written back. True when one received it.
    // A failure stops the walk with the error box "Операция: Применение стиля".
    bool ApplyStyleToSelection(int Kind, const engine::Style& Style) override;
    // "Изменить стиль": the whole style of the first selected object in its picker (none for other
    // types than region, polyline, symbol and text), then onto every selected object of the same
    // type in the editable layer, with the progress window and its "Стоп".
    void EditSelectionStyle();
    // The selected texts of the editable layer get the angle Angle.
    void ResetTextRotation(int Angle);
    // The part kind and style of the first selected object; 4 and CurrentStyle when none.
    void GetSelectionStyle(int& Kind, engine::Style& Style) override;

    // ---- One object: picking it, its geometry dialog and its information (TFormMainMapInfo.cpp) ----
    // FromSelection: the first selected object (AtCursor is then not looked at). Else AtCursor: the
    // objects at the cursor in the topmost visible selectable layer that has any, several offered
    // in a choice. False when none was picked.
    bool PickFeature(bool AtCursor, bool FromSelection, engine::Feature& Feature) override;
    // The geometry dialog of Feature, or of the picked object when Feature is nil; types without a
    // dialog get their warning. The map's numeric coordinate system is the same afterwards.
    void ShowFeatureProperties(const engine::Feature* Feature, bool AtCursor, bool FromSelection);
    // Feature, or the picked object, becomes the information object and the main window is told
    // (WM_MAP_SHOW_INFO, also when nothing was picked).
    void ShowFeatureData(const engine::Feature* Feature, bool AtCursor, bool FromSelection);

    // ---- The window's state as the main window's action rules read it ----
    // (TFormMainMapQueries.cpp; each answers from fields, never from the map's layers, except
    // IsFeatureSelected and UpdateModifiedLayerName.)
    // False while busy; else the selection meets every requirement of Flags (TSelectionRequirement).
    bool SelectionFits(unsigned Flags) const;
    // The window holds a cut-in area.
    bool IsCutActive() const { return FCutActive; }
    bool HasAnalysisTarget() const override { return FAnalysisTargetSet; }
    // 1 marks the first selected object, a region or line of the editable layer, as the analysis
    // target (a marked one is released first); 0 gives the target its own style back. A failing
    // write is shown; after a failed release the target stays marked, so the next release tries
    // again. A target whose object is gone is simply forgotten.
    void SetAnalysisTarget(int Mode) override;
    // Releases the target when it lies on Layer (nil: whatever its layer). False when a marked
    // target of that layer could not be given its style back (it stays marked).
    bool ReleaseAnalysisTarget(TMapXLayer* Layer);
    // While nodes are edited (DefaultFeatureEditMode 2) the coincident-node settings are put on
    // the view again; in the other modes nothing changes.
    void ReapplyNodeOptions();
    // A layer named "cadastre" is in the window; and, for HasWorkSet, plots are chosen for printing.
    bool HasCatalogue() const override;
    bool HasWorkSet() const;
    // Not busy, a construction tool is current, and reference points / the previous construction's
    // points / a constructed object waiting to be saved exist.
    bool CanCancelLastPoint() const;
    bool CanRestorePreviousPoints() const;
    bool HasPendingConstruction() const;
    // The pending operation is OpCode and waits for a click.
    bool WaitsForClick(int OpCode) const override;
    // Feature belongs to the selection of its layer (a visible selectable layer of this window);
    // false on any engine error.
    bool IsFeatureSelected(const engine::Feature& Feature) const;
    // The object for the information window (Layer nil when none).
    void GetInfoObject(TMapXLayer*& Layer, engine::Feature& Feature) const;
    // FModifiedLayerName := the first layer in map order whose table has unsaved changes, "(нет)".
    void UpdateModifiedLayerName();

    // ---- Window events, scrolling and object picking ----
    // (TFormMainMapEvents.cpp)
    // Connects the view's selection, view-change and user-layer events, the scroll bars, the
    // drill-down item and the arrow-key filter (once, from the constructor).
    void ConnectWindowEvents();
    // WM_CHILD_TOOL_CHANGED: the current tool onto the map; an object in progress is cancelled.
    void ApplyCurrentTool();
    // WM_CHILD_STYLE_CHANGED: the program's current style becomes the map's default style.
    void ApplyDefaultStyle();
    void Map1SelectionChanged();
    void Map1MapViewChanged();
    void Map1DrawUserLayer(engine::Layer* Layer, QPainter* Painter, const QRectF& Rect);
    void UpdateScrollBars();
    // Scroll codes: 0/1 line, 2/3 page, 4 thumb position, 5 thumb track, 6/7 ends, 8 end of
    // scrolling. ScrollPos is the bar's new position, set back by the pan routine.
    void ScrollBarHorScroll(int Code, int& ScrollPos);
    void ScrollBarVerScroll(int Code, int& ScrollPos);
    void ScrollByBar(QScrollBar* HorBar, QScrollBar* VerBar, int Code, int& ScrollPos);
    // Arrow keys (virtual keys 37-40) pan the map one line; false for other keys.
    bool ScrollByKey(int Key);
    // True when this window is the active form of the screen (the active MDI child).
    bool IsActiveForm() const;
    // Every application event passes here first (ApplicationEvents1): arrow keys without Shift,
    // Ctrl and Alt pan the active map window and go no further.
    bool ApplicationEvents1Message(QObject* Receiver, QEvent* Event);
    QObject* ApplicationEvents1 = nullptr;
    // Tab: selects the next of the objects under the cursor, across layers, and wraps around.
    void ACT_SELECT_DRILLExecute();
    // A double click with the select tool: a selected label starts the label dialog.
    void FindSelectedLabel(bool& Handled);
    // A double click with the select tool on a theme legend starts the theme dialog.
    void HitThemeLegend(bool& Handled);
    // Delete: the selected labels lose their selected and editing marks.
    void ClearLabelSelection();
    // MapX editing of the editable layer on for the select tools 1007-1010, off otherwise.
    void SyncEditableWithTool();
    // The current view is remembered as the previous view.
    void SavePreviousView() override;
    // The label a double click found (its layer and its 1-based index in the layer's labels).
    struct THitLabel {
        std::weak_ptr<engine::Layer> Layer;
        int Index = 0;
        // The label while its layer and its place exist, else nullptr.
        engine::Label* Get() const;
    };
    THitLabel FHitLabel;

    // ---- Mouse, key and tool events ----
    // (TFormMainMapMouse.cpp)
    // Connects the view's mouse, key and tool events and the two waiting timers to the handlers
    // below (once, when the window is made).
    void ConnectMapEvents();
    // X, Y in view pixels; Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt.
    void Map1MouseDown(int Button, int Shift, double X, double Y);
    void Map1MouseUp(int Button, int Shift, double X, double Y);
    void Map1MouseMove(int Shift, double X, double Y);
    void Map1DblClick();
    // Points of the map's numeric system; Distance 0 for a click.
    void Map1ToolUsed(int ToolNum, double X1, double Y1, double X2, double Y2, double Distance, bool Shift,
                      bool Ctrl, bool& EnableDefault);
    // Flags: 0 begun, 1 in progress, 2 ended, 3 ended by escape.
    void Map1PolyToolUsed(int ToolNum, int Flags, const engine::PointList& Points, bool Shift, bool Ctrl,
                          bool& EnableDefault);
    void Map1MouseWheel(int Flags, int Delta, double X, double Y, bool& EnableDefault);
    // Key: the virtual key code.
    void Map1KeyDown(int& Key, int Shift);
    void TimerSelectionWaitingTimer();
    void TimerMouseDownWaitingTimer();
    // The three dialog timers (TFormMainMapDialogTimers.cpp): the theme list with the theme whose
    // legend was double-clicked, the dialog of the double-clicked label, and the object chooser at
    // the cursor (after OK the selection is announced and, with the information tool, shown).
    void TimerThemeDlgTimer();
    void TimerLabelDlgTimer();
    void TimerSelectLayerTimer();
    // The second step of a pending operation after a selection (select tool) or a click (tool 4).
    void ContinueAfterSelection();
    void ContinueAfterClick();
    // The pending operation is OpCode and waits for a selection.
    bool WaitsForSelection(int OpCode) const override;
    // The routines of the constructions, map operations, adjoiner creation and plot design, as
    // installed in MapWindowHooks (nothing when none is).
    void RunGisOperation(int Code) override;
    void RunConstruction(int Code) override;
    void CreateAdjoiner(int Code) override;
    void DesignPlotByArea(int Code) override;
    void ImportPickets(const TPicketImportRun& Run) override;
    bool BuildMouseConstruction(int Tool, bool Preview, engine::Feature& Feature);

private: // mouse, key and tool events
    // The Delete key outside a drawing: the selected objects of the editable layer go.
    void deleteEditableSelection(TMapXLayer* Record);

public:
    // ---- Object creation ----
    // (TFormMainMapObjects.cpp)
    // The handler of WM_MAP_OBJECT_EVENT: the object-creation state machine of the current tool.
    void ProcessObjectEvent(qintptr Event);
    // Sends Event to this window (synchronously, as the handlers do).
    void SendObjectEvent(int Event);
    // Drops the object under construction (oeCancel).
    void CancelObjectProcess();
    // The construction commands. With a construction tool: the last reference point and its marker
    // go; the previous construction's points come back and are used again (oeToolUsed); the pending
    // constructed object is saved (oeFinish) or dropped from the creation layer.
    void CancelLastPoint();
    void RestorePreviousPoints();
    void SaveConstruction();
    void CancelConstruction();
    // The creation service layer, nullptr when the window has none.
    engine::Layer* CreationLayer() const override;
    // Adds Feature to the creation layer and keeps the stored object in Slot; false (Slot
    // unchanged) when there is no creation layer or the add fails.
    bool AddPreview(std::optional<engine::Feature>& Slot, const engine::Feature& Feature) override;
    // Slot's object takes Source's geometry and style; failures are ignored.
    void UpdatePreview(std::optional<engine::Feature>& Slot, const engine::Feature& Source) override;
    // Deletes Slot's object from the creation layer (errors ignored) and empties the slot.
    void RemovePreview(std::optional<engine::Feature>& Slot) override;

private: // object creation
    // The finish event; false when the numeric system is left as the event's routines set it.
    bool finishObject(int Tool, TMapToolKind Kind, class TObjectProcessBranch* Branch,
                      const engine::CoordSys& WindowCoordSys);
    void rotateSelectedText();

public:
    // ---- Messages ----
    qintptr SendToMain(unsigned Msg, qintptr LParam) override;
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
    // Reads a working copy that changed on disk (or, with Force, in any case) into the layer and
    // its dataset, marks the layer modified and tells the main window. True when it was read.
    bool reloadChangedWorkCopy(TMapXLayer& Rec, bool Force);
    void refreshChangedWorkCopies();
    // Every window's analysis target on a layer of this working copy gets its own style back;
    // false when one stays marked.
    bool releaseTargetsOnWorkFile(const QString& WorkFile);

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
