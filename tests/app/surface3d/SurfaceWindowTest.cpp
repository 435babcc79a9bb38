// The 3D-surface window drawing with OpenGL: the grid in the graph's data, the picture, and the
// view tools on the camera. CTest runs this suite under Xvfb on the xcb platform; without an
// OpenGL context the process ends with 77 (skipped) there, and the suite skips elsewhere.
#include "app/mainwindow/ProgramMain.h"
#include "app/AppTestSupport.h"
#include "app/SurfaceGridFiles.h"
#include "app/surface3d/TFormMainMig.h"
#include "app/surface3d/TMIGSurface.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSet>

#include <cstdio>
#include <cstdlib>

using namespace surfacetest;

namespace {

bool HaveGlContext()
{
    // Creating a throwaway graph makes Qt try to set up OpenGL, and hasContext() then tells
    // whether that worked. The probe is destroyed on return, before the test creates its own
    // graph.
    Q3DSurface probe;
    return probe.hasContext();
}

// Restores the global map tool when the fixture is destroyed, since the tests change it through
// WM_MAIN_SET_TOOL. The unnamed namespace keeps this type apart from the one of the same name in
// the grid tests.
struct MapToolScope {
    int Saved = CurrentMapTool;
    ~MapToolScope() { CurrentMapTool = Saved; }
};

// Held is the set of buttons still down after the event, so a release passes NoButton there while
// Button names the one let go. A move has no button of its own. sendEvent delivers at once, so the
// camera can be checked right after the call.
void SendMouse(QWindow* To, QEvent::Type Type, QPoint At, Qt::MouseButtons Held,
               Qt::MouseButton Button = Qt::LeftButton)
{
    QMouseEvent event(Type, QPointF(At), QPointF(To->mapToGlobal(At)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Button, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(To, &event);
}

class SurfaceWindow : public AppTest {
protected:
    void SetUp() override
    {
        // The probe comes first, so without OpenGL neither the base set-up nor the test body runs.
        if (!HaveGlContext()) {
            if (qEnvironmentVariableIsSet("VELDMARK_GL_SKIP")) {
                std::fprintf(stderr, "No OpenGL context: the 3D-surface tests are skipped.\n");
                std::fflush(stderr);
                // _Exit ends the whole process at the first test, without destructors or exit
                // handlers, so the stream is flushed by hand just before. GTEST_SKIP below skips
                // only the current test.
                std::_Exit(77);
            }
            GTEST_SKIP() << "no OpenGL context";
        }
        AppTest::SetUp();
        ProgramMain::InstallSurfaceWindowFactory();
    }
    // Opens Grid through the main window and returns its 3D window.
    TFormMainMig* Open(TFormMain& Form, const QString& Grid)
    {
        Form.OpenFiles({Grid}, nullptr, 0, false);
        // Stays null when no 3D window was opened, so callers assert on the result before using
        // it. With several open, the last in the child list is returned.
        TFormMainMig* last = nullptr;
        for (QWidget* child : Form.ChildWindows())
            if (auto* w = dynamic_cast<TFormMainMig*>(SurfaceWindowOf(child)))
                last = w;
        return last;
    }
    MapToolScope Tool;
};

} // namespace

TEST_F(SurfaceWindow, GridOpenedThroughTheMainWindowIsTheSurfacesDataAndDraws)
{
    const QString grid = Scratch.file(QStringLiteral("grid.mig"));
    ASSERT_TRUE(WriteGrid(grid, 60, 40, GDT_Float32, [](int x, int y) { return x + 2.0 * y; }));
    CountingMain form;
    form.resize(900, 700);
    form.show();
    TFormMainMig* w = Open(form, grid);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3D поверхность :: ") + Scratch.file(QStringLiteral("grid")));
    EXPECT_EQ(form.Count(WM_MAP_LAYERS_CHANGED, MessageParam(static_cast<QWidget*>(w))), 1);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    Q3DSurface* graph = w->MIGSurface1->Graph();
    ASSERT_TRUE(graph->hasContext());
    ASSERT_EQ(graph->seriesList().size(), 1);
    const QSurfaceDataProxy* proxy = graph->seriesList().first()->dataProxy();
    // A grid of 60 x 40 is below the limit of 512, so the graph gets one item per cell.
    ASSERT_EQ(proxy->rowCount(), 40);
    ASSERT_EQ(proxy->columnCount(), 60);
    // The graph runs north (rows) and east (columns) upwards: its first row is the grid's last line.
    struct Corner {
        int ProxyRow, ProxyColumn, GridX, GridY;
    };
    for (const Corner& c :
         {Corner{0, 0, 0, 39}, Corner{0, 59, 59, 39}, Corner{39, 0, 0, 0}, Corner{39, 59, 59, 0}}) {
        SCOPED_TRACE(testing::Message() << c.ProxyRow << "," << c.ProxyColumn);
        const QSurfaceDataItem* item = proxy->itemAt(c.ProxyRow, c.ProxyColumn);
        // In an item y is the height, x runs east and z runs north. For Corner{0, 59, 59, 39} the
        // height is 59 + 78 = 137, with x 59.5 cells east and z 39.5 cells south of the origin.
        EXPECT_FLOAT_EQ(item->y(), float(c.GridX + 2 * c.GridY));
        EXPECT_FLOAT_EQ(item->x(), float(kOriginX + kCell * (c.GridX + 0.5)));
        EXPECT_FLOAT_EQ(item->z(), float(kOriginY - kCell * (c.GridY + 0.5)));
    }

    // The picture is rendered off screen with 0 samples of antialiasing, so it does not depend on
    // what the window currently displays.
    const QImage picture = graph->renderToImage(0, QSize(240, 180));
    ASSERT_FALSE(picture.isNull());
    QSet<QRgb> colours;
    // Every third pixel both ways gives 80 x 60 = 4800 samples; a blank picture would yield a
    // single colour.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 10) << "a drawn surface, not a blank picture";
}

TEST_F(SurfaceWindow, LargeGridIsShownAsAtMost512By512Samples)
{
    const QString grid = Scratch.file(QStringLiteral("big.mig"));
    // The sum is at most 99 + 99 = 198, so the values fit a byte without wrapping.
    ASSERT_TRUE(WriteGrid(grid, 5000, 5000, GDT_Byte, [](int x, int y) { return (x / 50 + y / 50) % 256; },
                          {"COMPRESS=DEFLATE", "TILED=YES"}));
    CountingMain form;
    form.show();
    TFormMainMig* w = Open(form, grid);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    const QSurfaceDataProxy* proxy = w->MIGSurface1->Graph()->seriesList().value(0)->dataProxy();
    EXPECT_EQ(proxy->rowCount(), 512);
    EXPECT_EQ(proxy->columnCount(), 512);
    // The samples span the whole extent: the last one's centre lies in the last 10 m of the grid.
    const QSurfaceDataItem* last = proxy->itemAt(511, 511);
    // A sample spans 5000 / 512, about 9.77 cells, so the centre of the last one lies about 4.9
    // cells from the east edge. Reading only a part of the grid would leave it much further away.
    EXPECT_GT(last->x(), kOriginX + kCell * 5000 - 10);
    EXPECT_LT(last->x(), kOriginX + kCell * 5000);
}

TEST_F(SurfaceWindow, ViewToolsZoomByTwoAndDragTheCameraTarget)
{
    const QString grid = Scratch.file(QStringLiteral("tools.mig"));
    ASSERT_TRUE(WriteGrid(grid, 30, 30, GDT_Float32, [](int x, int y) { return x * y; }));
    CountingMain form;
    form.resize(900, 700);
    form.show();
    TFormMainMig* w = Open(form, grid);
    ASSERT_NE(w, nullptr);
    Q3DSurface* graph = w->MIGSurface1->Graph();
    Q3DCamera* camera = graph->scene()->activeCamera();
    // The click position is taken from the graph's size, so the graph must have one first; at zero
    // width and height the centre would be (0, 0).
    ASSERT_TRUE(testsupport::WaitUntil([&] { return graph->isExposed() || graph->width() > 0; }));
    const QPoint centre(graph->width() / 2, graph->height() / 2);
    auto click = [&] {
        SendMouse(graph, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        SendMouse(graph, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    };

    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtZoomIn);
    ASSERT_EQ(w->MIGSurface1->CurrentTool(), 2);
    // The zoom checks are relative to this value, so they do not rely on the camera's default
    // level.
    const float start = camera->zoomLevel();
    click();
    EXPECT_FLOAT_EQ(camera->zoomLevel(), start * 2);
    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtZoomOut);
    click();
    click();
    // One click in and two out: a start of 100 goes to 200, back to 100 and then to 50. The level
    // stays at half the start for the rest of the test.
    EXPECT_FLOAT_EQ(camera->zoomLevel(), start / 2);

    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtPan);
    // Target and rotation are recorded before the drag because panning must change the first and
    // leave the second alone.
    const QVector3D target = camera->target();
    const float xRotation = camera->xRotation();
    SendMouse(graph, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(graph, QEvent::MouseMove, centre + QPoint(60, 40), Qt::LeftButton);
    SendMouse(graph, QEvent::MouseButtonRelease, centre + QPoint(60, 40), Qt::NoButton);
    // The camera target is in the graph's own range of -1 to 1 per axis, not in map coordinates,
    // which is why the threshold is so small.
    EXPECT_GT((camera->target() - target).length(), 0.01f) << "the target moved";
    EXPECT_FLOAT_EQ(camera->xRotation(), xRotation) << "panning does not rotate";
    EXPECT_FLOAT_EQ(camera->zoomLevel(), start / 2);

    // Tool 0: Qt's own handling rotates the view on a right-button drag; the left button does not pan.
    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtSelectPoint);
    ASSERT_EQ(w->MIGSurface1->CurrentTool(), 0);
    const QVector3D panned = camera->target();
    // This is the same drag that moved the target under the pan tool, so the tool is the only
    // difference between the two results.
    SendMouse(graph, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(graph, QEvent::MouseMove, centre + QPoint(60, 40), Qt::LeftButton);
    SendMouse(graph, QEvent::MouseButtonRelease, centre + QPoint(60, 40), Qt::NoButton);
    EXPECT_EQ(camera->target(), panned);
    EXPECT_FLOAT_EQ(camera->zoomLevel(), start / 2);
    // The right button is passed explicitly because SendMouse otherwise reports the left one. The
    // drag is purely horizontal, matching the xRotation check that follows.
    SendMouse(graph, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
    SendMouse(graph, QEvent::MouseMove, centre + QPoint(60, 0), Qt::RightButton);
    SendMouse(graph, QEvent::MouseMove, centre + QPoint(120, 0), Qt::RightButton);
    SendMouse(graph, QEvent::MouseButtonRelease, centre + QPoint(120, 0), Qt::NoButton, Qt::RightButton);
    // The rotation is compared with the value recorded before the pan, while the target is
    // compared with the one left by the pan.
    EXPECT_NE(camera->xRotation(), xRotation) << "a right drag rotates";
    EXPECT_EQ(camera->target(), panned);
}
