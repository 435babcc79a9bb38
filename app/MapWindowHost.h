// What the main window calls of its map windows and 3D-surface windows. The map-window classes
// implement these interfaces and register a factory; the main window knows no more of them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TFormMain;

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

// A 3D-surface window (tag wkSurface3D).
class SurfaceWindowHost {
public:
    virtual ~SurfaceWindowHost() = default;
    virtual QWidget* Window() = 0;
    virtual bool OpenGrid(const QString& File) = 0;
};

// Makes the child windows of the main window. Until the window classes register theirs, the
// main window cannot open documents and says so.
struct ChildWindowFactory {
    std::function<MapWindowHost*(TFormMain* Main)> CreateMapWindow;
    std::function<SurfaceWindowHost*(TFormMain* Main)> CreateSurfaceWindow;
};

// Installs Factory and returns the one installed before.
ChildWindowFactory InstallChildWindowFactory(ChildWindowFactory Factory);
const ChildWindowFactory& CurrentChildWindowFactory();

// The map window behind a child widget (a table window is not one), or nullptr. The map-window
// class derives from QWidget and MapWindowHost, so the widget itself is the host.
MapWindowHost* MapWindowOf(QWidget* Window);
