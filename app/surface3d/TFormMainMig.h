// The 3D-surface window: an MDI child of the main window showing one height grid (".mig" files
// and any raster GDAL reads) as a shaded surface that follows the main window's view tools.
#pragma once

#include "app/commands/WindowMessages.h"
#include "app/surface3d/SurfaceWindowHost.h"

#include <QWidget>

class TMIGSurface;

class TFormMainMig : public QWidget, public SurfaceWindowHost, public WindowMessageTarget {
    Q_OBJECT
public:
    // Main: the main window, told when the window's grid changes.
    explicit TFormMainMig(QObject* Main);

    TMIGSurface* MIGSurface1 = nullptr;

    // SurfaceWindowHost
    QWidget* Window() override { return this; }
    // Shows the grid of FileName; a failure is shown in the error box and leaves the window as it was.
    bool OpenGrid(const QString& FileName) override;
    void CloseTable() override;
    void CloseAllTables() override;

    // The status bar's editable layer: a surface has none.
    QString GetEditableLayerName() const { return QString(); }

    // WM_CHILD_TOOL_CHANGED: the view tool that matches the main window's current tool.
    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override;

    // The surface's tool for a map tool: 1 pan, 2 zoom in, 3 zoom out, 0 any other.
    static int SurfaceToolOf(int MapTool);

private:
    void CloseWindow();

    QObject* FMainForm = nullptr;
};
