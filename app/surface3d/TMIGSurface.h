// The 3D-surface view of a height grid: a Q3DSurface in a window container, with the grid file
// and the mouse tool as its two properties (0 none: Qt's rotation by dragging, 1 pan: a drag
// moves the camera target, 2 zoom in and 3 zoom out: a click doubles or halves the zoom level).
// Decisions:
// - Setting GridFileName loads the grid (GridSurfaceLoader) and throws the reason in the
//   program's words when it cannot; the view keeps the grid it had.
// - Without an OpenGL context Q3DSurface crashes when a series or an input handler is added: the
//   grid and the tool are then kept (Grid, CurrentTool) but not handed to the graph, and the view
//   says that it cannot draw.
#pragma once

#include "app/surface3d/GridSurfaceLoader.h"

#include <QWidget>
#include <QtDataVisualization/Q3DInputHandler>

class Q3DSurface;
class QLabel;
class QSurface3DSeries;

// The view's mouse handling for the window's tools; tool 0 leaves everything to Qt's handler.
class TSurfaceInputHandler : public Q3DInputHandler {
    Q_OBJECT
public:
    explicit TSurfaceInputHandler(QObject* Parent = nullptr) : Q3DInputHandler(Parent) {}
    int Tool = 0;

    void mousePressEvent(QMouseEvent* Event, const QPoint& MousePos) override;
    void mouseMoveEvent(QMouseEvent* Event, const QPoint& MousePos) override;
    void mouseReleaseEvent(QMouseEvent* Event, const QPoint& MousePos) override;

private:
    bool Dragging_ = false;
    QPoint Last_;
};

class TMIGSurface : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString GridFileName READ GridFileName WRITE setGridFileName)
    Q_PROPERTY(int CurrentTool READ CurrentTool WRITE setCurrentTool)
public:
    explicit TMIGSurface(QWidget* Parent = nullptr);

    QString GridFileName() const { return FileName_; }
    // Throws std::runtime_error (a Russian text) when the grid cannot be shown.
    void setGridFileName(const QString& FileName);
    int CurrentTool() const { return Handler_->Tool; }
    void setCurrentTool(int Tool);

    // The graph, and whether it has the OpenGL context it needs to draw.
    Q3DSurface* Graph() const { return Graph_; }
    bool CanDraw() const;
    // The grid last loaded.
    const TGridSurface& Grid() const { return Grid_; }

private:
    void showGrid();

    Q3DSurface* Graph_ = nullptr;
    QWidget* Container_ = nullptr;
    QLabel* NoGl_ = nullptr;
    QSurface3DSeries* Series_ = nullptr;
    TSurfaceInputHandler* Handler_ = nullptr;
    TGridSurface Grid_;
    QString FileName_;
};
