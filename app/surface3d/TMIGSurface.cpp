/*
 * Draws a height grid with Qt Data Visualization and turns mouse input into camera moves. A file
 * name goes through the loader into Grid_, and from there into the rows of one series that is
 * reused for later grids. The current tool is a number kept in the input handler, which either
 * moves the camera itself or leaves the event to Qt's handler. Without an OpenGL context the grid
 * and tool are still stored, but nothing is drawn.
 */
#include "app/surface3d/TMIGSurface.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// One click doubles or halves the zoom level, so 100 becomes 200 or 50, within the camera's own
// limits.
constexpr float kZoomFactor = 2.0f;

// Null while the handler has no scene; press and move events then go to the base handler.
Q3DCamera* cameraOf(QAbstract3DInputHandler& Handler)
{
    return Handler.scene() ? Handler.scene()->activeCamera() : nullptr;
}

} // namespace

void TSurfaceInputHandler::mousePressEvent(QMouseEvent* Event, const QPoint& MousePos)
{
    Q3DCamera* camera = cameraOf(*this);
    if (Tool == 0 || !camera || Event->button() != Qt::LeftButton) {
        Q3DInputHandler::mousePressEvent(Event, MousePos);
        return;
    }
    if (Tool == 2 || Tool == 3) {
        const float zoom = Tool == 2 ? camera->zoomLevel() * kZoomFactor : camera->zoomLevel() / kZoomFactor;
        camera->setZoomLevel(std::clamp(zoom, camera->minZoomLevel(), camera->maxZoomLevel()));
    } else if (Tool == 1) {
        Dragging_ = true;
        Last_ = MousePos;
    }
}

void TSurfaceInputHandler::mouseMoveEvent(QMouseEvent* Event, const QPoint& MousePos)
{
    Q3DCamera* camera = cameraOf(*this);
    if (Tool == 0 || !camera) {
        Q3DInputHandler::mouseMoveEvent(Event, MousePos);
        return;
    }
    if (Tool != 1 || !Dragging_)
        return;
    const QPoint delta = MousePos - Last_;
    // Moved on at each event, so the next delta holds only the new movement and is not counted
    // twice.
    Last_ = MousePos;
    // A drag across the whole view moves the target by the width of the graph at zoom 100, along
    // the screen's directions turned by the camera's horizontal angle.
    const QRect view = scene()->viewport();
    // At zoom 200 the span is 1, so dragging 400 pixels right in a view 800 wide gives dx = -0.5:
    // the target moves against the mouse. The lower bounds of 1 here and below prevent division by
    // zero.
    const float span = 2.0f * 100.0f / std::max(1.0f, camera->zoomLevel());
    const float dx = -float(delta.x()) / float(std::max(1, view.width())) * span;
    const float dz = -float(delta.y()) / float(std::max(1, view.height())) * span;
    const float angle = qDegreesToRadians(camera->xRotation());
    QVector3D target = camera->target();
    // The camera target is limited to -1..1 on each axis; Y is left alone, so panning never
    // changes the target's height.
    target.setX(std::clamp(target.x() + dx * std::cos(angle) - dz * std::sin(angle), -1.0f, 1.0f));
    target.setZ(std::clamp(target.z() + dx * std::sin(angle) + dz * std::cos(angle), -1.0f, 1.0f));
    camera->setTarget(target);
}

void TSurfaceInputHandler::mouseReleaseEvent(QMouseEvent* Event, const QPoint& MousePos)
{
    // Cleared whatever the tool is, so a tool switched in mid-drag leaves no drag pending.
    Dragging_ = false;
    if (Tool == 0)
        Q3DInputHandler::mouseReleaseEvent(Event, MousePos);
}

TMIGSurface::TMIGSurface(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("MIGSurface1"));
    Graph_ = new Q3DSurface;
    // The tool is kept even where the graph cannot draw (it crashes when given a handler then).
    Handler_ = new TSurfaceInputHandler(this);
    if (CanDraw())
        Graph_->setActiveInputHandler(Handler_);
    // The container takes ownership of the graph, which was created without a parent.
    Container_ = QWidget::createWindowContainer(Graph_, this);
    Container_->setMinimumSize(10, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Container_, 1);
    if (!CanDraw()) {
        NoGl_ = new QLabel(QStringLiteral("Нет поддержки OpenGL: поверхность не может быть показана."), this);
        NoGl_->setAlignment(Qt::AlignCenter);
        NoGl_->setWordWrap(true);
        layout->addWidget(NoGl_);
        Container_->hide();
    }
}

bool TMIGSurface::CanDraw() const
{
    return Graph_->hasContext();
}

void TMIGSurface::setCurrentTool(int Tool)
{
    // A number outside 0..3 becomes 0, which leaves the mouse to Qt's own handler.
    Handler_->Tool = Tool >= 0 && Tool <= 3 ? Tool : 0;
}

void TMIGSurface::setGridFileName(const QString& FileName)
{
    // Loaded into a local first, so a throw leaves Grid_ and FileName_ describing the previous
    // file.
    TGridSurface grid;
    QString error;
    if (!GridSurfaceLoader::Load(FileName, grid, error))
        throw std::runtime_error(error.toStdString());
    Grid_ = std::move(grid);
    FileName_ = FileName;
    showGrid();
}

void TMIGSurface::showGrid()
{
    if (!CanDraw())
        return;
    // The graph wants X and Z increasing along its rows and columns.
    const bool flipX = Grid_.StepX < 0;
    // With Y0 = 95, StepY = -10 and 3 rows, i = 0 takes r = 2 at z = 75 and i = 2 takes r = 0 at z
    // = 95, so z increases.
    const bool flipZ = Grid_.StepY < 0;
    auto* rows = new QSurfaceDataArray;
    rows->reserve(Grid_.Rows);
    for (int i = 0; i < Grid_.Rows; ++i) {
        const int r = flipZ ? Grid_.Rows - 1 - i : i;
        // Computed from r, not i, so each height keeps its own position when the order is
        // reversed.
        const float z = float(Grid_.Y0 + Grid_.StepY * r);
        auto* row = new QSurfaceDataRow(Grid_.Columns);
        for (int j = 0; j < Grid_.Columns; ++j) {
            const int c = flipX ? Grid_.Columns - 1 - j : j;
            (*row)[j].setPosition(QVector3D(float(Grid_.X0 + Grid_.StepX * c), Grid_.At(r, c), z));
        }
        rows->append(row);
    }
    if (!Series_) {
        Series_ = new QSurface3DSeries;
        Series_->setDrawMode(QSurface3DSeries::DrawSurface);
        Series_->setFlatShadingEnabled(false);
        QLinearGradient heights;
        heights.setColorAt(0.0, QColor(0x2B, 0x83, 0xBA));
        heights.setColorAt(0.35, QColor(0xAB, 0xDD, 0xA4));
        heights.setColorAt(0.65, QColor(0xFD, 0xAE, 0x61));
        heights.setColorAt(1.0, QColor(0xD7, 0x19, 0x1C));
        Series_->setBaseGradient(heights);
        // Colours are spread over the whole range of the height axis, blue at the bottom and red
        // at the top.
        Series_->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
        Graph_->addSeries(Series_);
    }
    // The proxy takes ownership of the new array and its rows and frees the previous ones, so
    // nothing is deleted here.
    Series_->dataProxy()->resetArray(rows);
    Graph_->axisY()->setTitle(QStringLiteral("Высота"));
}
