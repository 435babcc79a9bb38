// What the main window calls of its map windows, table windows and 3D-surface windows. The window
// classes implement these interfaces and register a factory; the main window knows no more of them.
#pragma once

#include "app/surface3d/SurfaceWindowHost.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TFormMain;
class TMapXLayer;

// The tag every MDI child and tool window carries (QWidget property "Tag").
enum TWindowKind : int {
    wkNone = 0,
    wkMap = 1,
    wkTable = 2,
    wkInfo = 3,
    wkRuler = 4,
    wkReports = 5,
    wkSurface3D = 6,
    wkMessage = 7,
    wkStyles = 8,
};

// Reads and sets the tag of a window (wkNone when it has none).
TWindowKind WindowKindOf(const QWidget* Window);
void SetWindowKind(QWidget* Window, TWindowKind Kind);

// A map window as the main window uses it. Opening routines report their own failures and
// return false; the workspace readers set WindowNumber to the next window a file announces.
class MapWindowHost {
public:
    virtual ~MapWindowHost() = default;

    // The MDI child widget of the window (tag wkMap).
    virtual QWidget* Window() = 0;

    virtual bool OpenLayers(const QStringList& Files, bool ReadOnly) = 0;
    virtual bool OpenWorkspace(const QString& File, int& WindowNumber) = 0;
    virtual bool OpenGeoset(const QString& File) = 0;
    virtual bool OpenMapInfoWorkspace(const QString& File, int& WindowNumber) = 0;
    virtual bool OpenPicketsCsv(const QStringList& Files) = 0;
    virtual bool OpenPicketsTxt(const QStringList& Files) = 0;
    virtual bool OpenCadastralXml(const QStringList& Files) = 0;
    virtual bool OpenJsonFiles(const QStringList& Files) = 0;

    // Appends this window's part of a workspace to FileName (the file exists already).
    virtual bool WriteWorkspace(const QString& FileName) = 0;
    // Closes the layers of these files without asking and without saving their changes.
    virtual void CloseTablesByFile(const QStringList& Files, bool Silent) = 0;
    // Clears the read-only mark of the layers opened from these files.
    virtual void ClearReadOnly(const QStringList& Files) = 0;

    // The edit switches of the main window put on a new window (Mode 0 off, 1 on).
    virtual void SetShowNodes(int Mode) = 0;
    virtual void SetNodeSnap(int Mode) = 0;
    virtual void SetNodeAdding(int Mode) = 0;
    virtual void SetZoomLock(int Mode) = 0;

    // The watch for tables changed or removed by other users (every 500 ms).
    virtual void CheckExternalTableChanges() = 0;

    // Status texts shown by the main window's status buttons.
    virtual QString GetScaleText() = 0;
    virtual QString GetCursorText() = 0;
    virtual QString GetMeasureText() = 0;
    virtual QString GetEditableLayerName() = 0;
    virtual QString GetSelectedLayerName() = 0;
};

// A table window (tag wkTable): the grid of one layer of a map window. The main window reads its
// position and selection for the action states and keeps its rows in step with the table.
class TableWindowHost {
public:
    virtual ~TableWindowHost() = default;
    virtual QWidget* Window() = 0;
    // The map window whose layer is shown (nullptr when it is gone) and that layer's record.
    virtual MapWindowHost* MapWindow() = 0;
    virtual TMapXLayer* LayerRecord() = 0;

    // Current row + " из " + record count.
    virtual QString RowPositionText() = 0;
    // The shown layer's name when it has selected objects, else "(нет)".
    virtual QString SelectionLayerName() = 0;
    // The grid is active, has records and the current row is a live record.
    virtual bool HasCurrentRecord() = 0;
    // Its map window's modified-layer name.
    virtual QString GetModifiedLayerName() = 0;

    // The grid's dataset. The skip-once flag is set by the grid before it changes the table
    // itself; TakeSkipOnce returns it and clears it.
    virtual bool TakeSkipOnce() = 0;
    virtual void LockDrawing() = 0;
    virtual void UnlockDrawing() = 0;
    virtual int RecordCount() = 0;
    // The current row, 1-based; 0 when the dataset is not active.
    virtual int CurrentRow() = 0;
    virtual void GotoRow(int Row) = 0;
    // Fields and record count read again from the layer.
    virtual void ReopenDataset() = 0;
    // The selection marks of the grid read again (skipped once when the grid caused the change).
    virtual void MapSelectionChanged() = 0;
    // Closes the window (it is freed when it closes).
    virtual void CloseWindow() = 0;

    // The main window's commands on the table: close its table, close the window, save, revert;
    // the clipboard (0 cut, 1 copy, 2 paste, 3 delete) and selection commands (1 all, 2 none,
    // 3 invert, 4 show) on its own layer; the next selected row; the current row's object in the
    // information window; the spreadsheet export; the text search.
    virtual void CloseTable() = 0;
    virtual void CloseAllTables() = 0;
    virtual void SaveTable() = 0;
    virtual void RevertTable() = 0;
    virtual void ClipboardCommand(int Command) = 0;
    virtual void SelectionCommand(int Command) = 0;
    virtual void ShowNextSelected() = 0;
    virtual void ShowCurrentFeature() = 0;
    virtual void ExportToWorkbook() = 0;
    virtual void FindText() = 0;
};

// Makes the child windows of the main window. Until the window classes register theirs, the
// main window cannot open documents and says so.
struct ChildWindowFactory {
    std::function<MapWindowHost*(TFormMain* Main)> CreateMapWindow;
    std::function<SurfaceWindowHost*(TFormMain* Main)> CreateSurfaceWindow;
    // A table window on Layer of Map ("Новый список"); it throws when its data cannot be loaded.
    std::function<TableWindowHost*(TFormMain* Main, MapWindowHost* Map, TMapXLayer* Layer)> CreateTableWindow;
};

// Installs Factory and returns the one installed before.
ChildWindowFactory InstallChildWindowFactory(ChildWindowFactory Factory);
const ChildWindowFactory& CurrentChildWindowFactory();

// The map window behind a child widget (a table window is not one), or nullptr. The map-window
// class derives from QWidget and MapWindowHost, so the widget itself is the host.
MapWindowHost* MapWindowOf(QWidget* Window);
// The table window behind a child widget, or nullptr; the same rule.
TableWindowHost* TableWindowOf(QWidget* Window);
// The 3D-surface window behind a child widget, or nullptr; the same rule.
SurfaceWindowHost* SurfaceWindowOf(QWidget* Window);
