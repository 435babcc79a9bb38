// The height-grid loader of the 3D-surface window (sizes, averaging, no data, bad files) and the
// window's part in the main window that needs no OpenGL: opening, errors, tools and closing.
#include "app/mainwindow/ProgramMain.h"
#include "app/AppTestSupport.h"
#include "app/SurfaceGridFiles.h"
#include "app/surface3d/GridSurfaceLoader.h"
#include "app/surface3d/TFormMainMig.h"
#include "app/surface3d/TMIGSurface.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QPointer>

#include <cmath>
#include <limits>

using namespace surfacetest;

namespace {

// GoogleTest builds a new fixture object for each test, so Scratch is constructed anew every time
// and its files are made by the test that reads them. These tests call the loader directly,
// without any window.
class GridSurfaceLoaderTest : public ::testing::Test {
protected:
    testsupport::ScratchDir Scratch;
};

} // namespace

TEST_F(GridSurfaceLoaderTest, SmallGridIsTakenCellByCellWithItsGeoreference)
{
    const QString path = Scratch.file(QStringLiteral("small.tif"));
    // The factor 2 on y tells rows from columns: cell (x 1, y 0) holds 1 and cell (x 0, y 1) holds
    // 2, so swapped axes fail the cell loop. The unequal sizes do the same for Columns and Rows.
    ASSERT_TRUE(WriteGrid(path, 60, 40, GDT_Float32, [](int x, int y) { return x + 2.0 * y; }));
    TGridSurface grid;
    QString error;
    ASSERT_TRUE(GridSurfaceLoader::Load(path, grid, error)) << error.toStdString();
    EXPECT_EQ(grid.Columns, 60);
    EXPECT_EQ(grid.Rows, 40);
    // Exact comparison is right here: the heights are whole numbers up to 137, which a float holds
    // without rounding.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 60; ++c)
            ASSERT_EQ(grid.At(r, c), float(c + 2 * r)) << r << " " << c;
    EXPECT_EQ(grid.MinHeight, 0);
    EXPECT_EQ(grid.MaxHeight, 59 + 78);
    // X0 and Y0 are the centre of the first cell, half a cell in from the corner of the grid.
    // StepY is negative because row numbers grow while the y coordinate falls.
    EXPECT_DOUBLE_EQ(grid.X0, kOriginX + kCell / 2);
    EXPECT_DOUBLE_EQ(grid.Y0, kOriginY - kCell / 2);
    EXPECT_DOUBLE_EQ(grid.StepX, kCell);
    EXPECT_DOUBLE_EQ(grid.StepY, -kCell);
}

TEST_F(GridSurfaceLoaderTest, LargeGridIsAveragedOverItsFullExtent)
{
    // 1024 columns give pairs of cells per sample; 700 rows give 512 uneven bands of rows.
    const QString path = Scratch.file(QStringLiteral("large.tif"));
    // The x part averages to 2j + 0.5 over cells 2j and 2j + 1, and the row part is 0 on even rows
    // and 3 on odd ones. The source is integer, yet the averages must keep their fractions.
    ASSERT_TRUE(WriteGrid(path, 1024, 700, GDT_Int16, [](int x, int y) { return x + 3 * (y % 2); }));
    TGridSurface grid;
    QString error;
    ASSERT_TRUE(GridSurfaceLoader::Load(path, grid, error)) << error.toStdString();
    // Each axis is reduced to 512 on its own, so the proportions of the source are not kept: a
    // sample is 2 cells wide but about 1.37 cells high.
    ASSERT_EQ(grid.Columns, 512);
    ASSERT_EQ(grid.Rows, 512);
    // Sample j covers cells 2j and 2j + 1; a sample covers one row (offset 0 or 3) or two
    // neighbouring rows, one odd (offset 1.5); 700 rows over 512 samples make 188 of two rows.
    int twoRowSamples = 0;
    for (int r = 0; r < 512; ++r) {
        // Sample 0 averages cells 0 and 1 to 0.5, so subtracting that leaves the part that depends
        // on the rows alone. The same offset must then hold along the entire row.
        const float offset = grid.At(r, 0) - 0.5f;
        ASSERT_TRUE(offset == 0 || offset == 1.5f || offset == 3) << r << ": " << offset;
        twoRowSamples += offset == 1.5f ? 1 : 0;
        // Steps of 7 test 73 columns per row, odd and even ones alike. For c = 1 the cells are 2
        // and 3, which gives 2.5 plus the row offset.
        for (int c = 1; c < 512; c += 7)
            ASSERT_EQ(grid.At(r, c), float(2 * c) + 0.5f + offset) << r << " " << c;
    }
    // Each source row must be used once: 188 samples of two rows and 324 of one row make 376 + 324
    // = 700.
    EXPECT_EQ(twoRowSamples, 700 - 512);
    EXPECT_DOUBLE_EQ(grid.StepX, 2 * kCell);
    // The first sample is two cells wide, so its centre lies one whole cell from the edge, not
    // half a cell as in the small grid.
    EXPECT_DOUBLE_EQ(grid.X0, kOriginX + kCell);
}

TEST_F(GridSurfaceLoaderTest, NoDataNanAndInfinityTakeTheLowestValidHeight)
{
    const double noData = -9999;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 4 x 3 cells; the valid ones run 5..14 except the holes.
    const double cells[3][4] = {{noData, 6, 7, 8}, {9, nan, 11, inf}, {13, 14, -inf, 5}};
    const QString path = Scratch.file(QStringLiteral("holes.tif"));
    // The callback receives x first while the table is indexed by row first, hence cells[y][x].
    // The last argument declares -9999 as the file's no-data value; NaN and the infinities must be
    // recognised without any declaration.
    ASSERT_TRUE(WriteGrid(
        path, 4, 3, GDT_Float64, [&](int x, int y) { return cells[y][x]; }, {}, &noData));
    TGridSurface grid;
    QString error;
    ASSERT_TRUE(GridSurfaceLoader::Load(path, grid, error)) << error.toStdString();
    // The lowest valid height is in the very last cell, after all the holes, so the holes can only
    // be filled once the whole grid has been examined. Counting -inf or -9999 as a height would
    // also break this minimum.
    EXPECT_EQ(grid.MinHeight, 5);
    EXPECT_EQ(grid.MaxHeight, 14);
    // The holes at (0,0), (1,1), (1,3) and (2,2) become 5; the 5 at (2,3) is a real height.
    const float expected[3][4] = {{5, 6, 7, 8}, {9, 5, 11, 5}, {13, 14, 5, 5}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.At(r, c), expected[r][c]) << r << " " << c;
}

TEST_F(GridSurfaceLoaderTest, BadFilesFailWithTheirReasonAndLeaveNothing)
{
    const QString random = Scratch.file(QStringLiteral("bad.mig"));
    QByteArray bytes;
    // The formula gives the same bytes on every run, starting 13, 151, which is not a TIFF
    // signature, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 251));
    testsupport::writeBytes(random, bytes);
    const QString empty = Scratch.file(QStringLiteral("empty.mig"));
    testsupport::writeBytes(empty, QByteArray());
    const QString allNoData = Scratch.file(QStringLiteral("nodata.tif"));
    // Zero is both the declared no-data value and the content of all 25 cells, so a file that
    // opens normally still has no height to show.
    const double noData = 0;
    ASSERT_TRUE(WriteGrid(
        allNoData, 5, 5, GDT_Byte, [](int, int) { return 0; }, {}, &noData));
    const QString allNan = Scratch.file(QStringLiteral("nan.tif"));
    // No no-data value is passed here, so the NaN cells themselves have to be rejected.
    ASSERT_TRUE(WriteGrid(allNan, 5, 5, GDT_Float32, [](int, int) { return std::nan(""); }));
    const QString complex = Scratch.file(QStringLiteral("complex.tif"));
    // The cells hold valid numbers, but of a complex type, so the refusal must come from the type
    // and not from the content.
    ASSERT_TRUE(WriteGrid(complex, 5, 5, GDT_CFloat32, [](int x, int) { return x; }));

    struct Case {
        QString File;
        QString Error;
    };
    const Case cases[] = {
        {random, QStringLiteral("Файл не является сеткой высот.")},
        {empty, QStringLiteral("Файл не является сеткой высот.")},
        {Scratch.file(QStringLiteral("missing.mig")), QStringLiteral("Файл не найден.")},
        {allNoData, QStringLiteral("В файле нет ни одного значения высоты.")},
        {allNan, QStringLiteral("В файле нет ни одного значения высоты.")},
        {complex, QStringLiteral("Неподдерживаемый тип значений сетки.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        TGridSurface grid;
        // A non-zero start value shows that Load itself clears the grid on failure; with a fresh
        // grid the check for 0 below could pass without any clearing.
        grid.Columns = 7;
        QString error;
        EXPECT_FALSE(GridSurfaceLoader::Load(c.File, grid, error));
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(grid.Columns, 0);
        EXPECT_TRUE(grid.Heights.empty());
    }
}

TEST_F(GridSurfaceLoaderTest, GridsClaimingHugeSizesAreReadDecimatedOrRefused)
{
    // Sparse files with one written corner block: what they claim is never allocated.
    auto sparse = [&](const QString& Name, int Width, int Height) {
        const QString path = Scratch.file(Name);
        // SPARSE_OK leaves unwritten blocks out of the file, and they read back as 0. GDAL's
        // default tile is 256 x 256, so the write below fills exactly one tile. The null pointer
        // ends the option list.
        const char* options[] = {"TILED=YES", "SPARSE_OK=YES", "COMPRESS=DEFLATE", nullptr};
        // The dataset is closed when ds goes out of scope at the end of the lambda, so the file is
        // complete before the loader opens it.
        std::unique_ptr<GDALDataset> ds(engine::GdalDriver("GTiff")->Create(
            path.toUtf8().constData(), Width, Height, 1, GDT_Byte, const_cast<char**>(options)));
        // The ASSERT macros return without a value, which a lambda returning QString does not
        // allow; hence EXPECT together with the explicit test of ds.
        EXPECT_TRUE(ds);
        std::vector<GByte> corner(256 * 256, 200);
        if (ds)
            EXPECT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 256, 256, corner.data(), 256, 256,
                                                     GDT_Byte, 0, 0, nullptr),
                      CE_None);
        return path;
    };
    // Both loads share these variables, so the refused file must also wipe the 512 x 512 result of
    // the one before it.
    TGridSurface grid;
    QString error;
    // 108 M cells: read decimated.
    const QString large = sparse(QStringLiteral("large.tif"), 12000, 9000);
    ASSERT_TRUE(GridSurfaceLoader::Load(large, grid, error)) << error.toStdString();
    EXPECT_EQ(grid.Columns, 512);
    EXPECT_EQ(grid.Rows, 512);
    EXPECT_EQ(grid.SourceWidth, 12000);
    // Sample (0, 0) covers about 23 columns and 18 rows, well inside the 256 x 256 block of 200s.
    // The far corner was never written, and its 0 counts as a height because the file declares no
    // no-data value.
    EXPECT_EQ(grid.At(0, 0), 200.0f) << "the written corner block is seen";
    EXPECT_EQ(grid.At(511, 511), 0.0f);
    // This file has no georeference, so the step is in cells: 12000 / 512 = 23.4375.
    EXPECT_DOUBLE_EQ(grid.StepX, 12000.0 / 512);

    // 1.2 G cells without overviews: refused before anything is read.
    const QString huge = sparse(QStringLiteral("huge.tif"), 40000, 30000);
    // The timer starts here, so it measures only the refusal.
    QDeadlineTimer deadline(5000);
    EXPECT_FALSE(GridSurfaceLoader::Load(huge, grid, error));
    EXPECT_FALSE(deadline.hasExpired());
    EXPECT_EQ(error,
              QStringLiteral("Сетка слишком велика для показа (40000 x 30000) и не имеет обзорных уровней."));
    EXPECT_TRUE(grid.Heights.empty());
}

namespace {

// Puts the current map tool back.
struct MapToolScope {
    // The value is saved on construction and restored on destruction, so it comes back even when a
    // failed ASSERT leaves the test early.
    int Saved = CurrentMapTool;
    ~MapToolScope() { CurrentMapTool = Saved; }
};

class SurfaceWindowTools : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // This runs before the test body, so the factory is installed ahead of any OpenFiles call.
        ProgramMain::InstallSurfaceWindowFactory();
    }
    QList<TFormMainMig*> Surfaces(TFormMain& Form)
    {
        // The list is rebuilt from the child windows on each call, so it shows windows opened or
        // closed since the last one. Children that are not 3D windows drop out because the cast
        // gives null.
        QList<TFormMainMig*> list;
        for (QWidget* child : Form.ChildWindows())
            if (auto* w = dynamic_cast<TFormMainMig*>(SurfaceWindowOf(child)))
                list << w;
        return list;
    }
    MapToolScope Tool;
};

} // namespace

TEST_F(SurfaceWindowTools, OpeningAGridThroughTheMainWindowCaptionsAndReportsTheWindow)
{
    const QString grid = Scratch.file(QStringLiteral("grids/grid.mig"));
    // The grid goes into a subfolder, which has to exist before the file can be created in it.
    QDir().mkpath(QFileInfo(grid).path());
    ASSERT_TRUE(WriteGrid(grid, 60, 40, GDT_Float32, [](int x, int y) { return x + 2.0 * y; }));
    CountingMain form;
    form.show();
    form.OpenFiles({grid}, nullptr, 0, false);
    const QList<TFormMainMig*> windows = Surfaces(form);
    ASSERT_EQ(windows.size(), 1);
    TFormMainMig* w = windows.first();
    EXPECT_EQ(WindowKindOf(w), wkSurface3D);
    // The caption holds the full path without its extension.
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("3D поверхность :: ") + Scratch.file(QStringLiteral("grids/grid")));
    EXPECT_EQ(form.Count(WM_MAP_LAYERS_CHANGED, MessageParam(static_cast<QWidget*>(w))), 1);
    EXPECT_EQ(w->MIGSurface1->GridFileName(), grid);
    EXPECT_EQ(w->MIGSurface1->Grid().Columns, 60);
    EXPECT_EQ(w->GetEditableLayerName(), QString());
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_GE(w->minimumWidth(), 50);
}

TEST_F(SurfaceWindowTools, ADamagedGridShowsTheOperationErrorAndKeepsTheCaption)
{
    const QString bad = Scratch.file(QStringLiteral("bad.mig"));
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes.append(char((i * 31 + 7) % 256));
    testsupport::writeBytes(bad, bytes);
    CountingMain form;
    form.OpenFiles({bad}, nullptr, 0, false);
    const QList<TFormMainMig*> windows = Surfaces(form);
    // The window stays open although its grid failed to load; only the path in the caption and the
    // layers-changed message are absent.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->windowTitle(), QStringLiteral("3D поверхность"));
    EXPECT_EQ(form.Count(WM_MAP_LAYERS_CHANGED, MessageParam(static_cast<QWidget*>(windows.first()))), 0);
    const QList<platform::ShownMessage> errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Ошибка"));
    // The text names the operation with the full path, then a carriage return, then the loader's
    // own reason, unchanged.
    const QString head = QStringLiteral("Операция: Открыть таблицу \"%1\"\rОшибка: ").arg(bad);
    EXPECT_EQ(errors[0].Text, head + QStringLiteral("Файл не является сеткой высот."));
}

TEST_F(SurfaceWindowTools, ViewToolFollowsTheMainWindowsToolAndCloseTableClosesTheWindow)
{
    const QString grid = Scratch.file(QStringLiteral("t.mig"));
    ASSERT_TRUE(WriteGrid(grid, 8, 8, GDT_Byte, [](int x, int y) { return x * y; }));
    CountingMain form;
    form.show();
    // New windows start with the current tool, so it is set to a known one before the grids are
    // opened.
    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtSelectPoint);
    // The same file given twice opens two windows, which lets the loop below check that one
    // message reaches both.
    form.OpenFiles({grid, grid}, nullptr, 0, false);
    ASSERT_EQ(Surfaces(form).size(), 2);
    for (TFormMainMig* w : Surfaces(form))
        EXPECT_EQ(w->MIGSurface1->CurrentTool(), 0);

    struct Case {
        int MapTool;
        int SurfaceTool;
    };
    // Pan comes again after tool 0 to show that a window can return to it, and the last case shows
    // a further map tool that also gives 0.
    const Case cases[] = {{mtPan, 1}, {mtZoomIn, 2}, {mtZoomOut, 3}, {mtSelectPoint, 0}, {mtPan, 1}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MapTool);
        SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, c.MapTool);
        for (TFormMainMig* w : Surfaces(form))
            EXPECT_EQ(w->MIGSurface1->CurrentTool(), c.SurfaceTool);
    }

    // A window made while zoom-in is current starts with it.
    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtZoomIn);
    form.OpenFiles({grid}, nullptr, 0, false);
    ASSERT_EQ(Surfaces(form).size(), 3);
    EXPECT_EQ(Surfaces(form).last()->MIGSurface1->CurrentTool(), 2);

    // "Закрыть таблицу" and "Закрыть окно" close the active 3D window.
    for (const char* name : {"ACT_TABLE_CLOSE", "ACT_TABLE_CLOSE_ALL"}) {
        SCOPED_TRACE(name);
        const int before = int(Surfaces(form).size());
        // QPointer turns null when the window is destroyed, which is what the wait below looks
        // for; a plain pointer would be left dangling.
        QPointer<TFormMainMig> active = Surfaces(form).last();
        form.ShowChildWindow(active);
        QAction* action = form.Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        // A disabled QAction ignores trigger(), so the action is enabled explicitly whatever state
        // the form gave it.
        action->setEnabled(true);
        action->trigger();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return active.isNull(); }));
        // Both actions take away just one window, so the count goes from 3 to 2 and then to 1.
        EXPECT_EQ(Surfaces(form).size(), before - 1);
    }
}
