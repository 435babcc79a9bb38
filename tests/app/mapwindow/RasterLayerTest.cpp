/*
 * Runs TMapXRasterLayer against a real MapView: opening raster tables, placing the picture by
 * control points, picking a resolution level, the timed render cycle and the refusals. The tests
 * write small tables, mostly with a container of the same generated picture, into a scratch
 * directory and pass them to AddRaster. An accepted raster gives the map a work layer named after
 * the table and a drawing layer with the prefix "GEOCONTAINER: ". A test then renders at once
 * through draw() or waits for the timer, and checks the raster object, the view's pixels or the
 * recorded messages.
 */
#include "app/mapwindow/RasterLayer.h"
#include "core/coords/Projections.h"
#include "engine/Layer.h"
#include "engine/support/Cp1251.h"
#include "engine/view/MapView.h"

#include "common/TestSupport.h"
#include "common/WidgetInput.h"
#include "core/RasterTestSupport.h"
#include "platform/RecordingMessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

#include <cmath>

using namespace rastertest;
using platform::RecordingMessageService;
using testsupport::ScratchDir;
using testsupport::WaitUntil;

namespace {

// 100 x 100: red, green, blue and yellow quadrants with a white square in the middle.
QImage picture()
{
    QImage img(100, 100, QImage::Format_RGB888);
    QPainter p(&img);
    p.fillRect(0, 0, 50, 50, Qt::red);
    p.fillRect(50, 0, 50, 50, Qt::green);
    p.fillRect(0, 50, 50, 50, Qt::blue);
    p.fillRect(50, 50, 50, 50, Qt::yellow);
    // Painted last, because it covers the inner 10 pixels of all four quadrants: columns and rows
    // 40..59.
    p.fillRect(40, 40, 20, 20, Qt::white);
    return img;
}

// x and y are world coordinates; u is the pixel column and v the pixel row, counted downwards.
struct ControlPoint {
    double x, y;
    int u, v;
};

// World point of pixel (u, v) of the 100 x 100 picture turned by Angle about (1050, 1950), 1 m per pixel.
ControlPoint turned(int u, int v, double angle)
{
    const double a = angle * M_PI / 180.0;
    // Rows grow downwards but world y grows upwards, hence 50 - v. At angle 0 pixel (0, 0) becomes
    // (1000, 2000); at 30 degrees pixel (100, 50) has dx = 50, dy = 0 and becomes about (1093.301,
    // 1975), so positive angles turn counterclockwise.
    const double dx = u - 50.0, dy = 50.0 - v;
    return {1050 + dx * std::cos(a) - dy * std::sin(a), 1950 + dx * std::sin(a) + dy * std::cos(a), u, v};
}

// Writes name.tab and, unless withContainer is false, name.gdc beside it, and returns the path of
// the table. The .bmp named in the table is not created; the pixels are in the container. The text
// is encoded as Windows-1251 to match the charset in its header, which matters for the Cyrillic
// labels.
QString writeTable(const ScratchDir& dir, const QString& name, const QList<ControlPoint>& points,
                   const QString& clause = QStringLiteral("NonEarth Units \"m\""), int levels = 3,
                   bool withContainer = true)
{
    QString text =
        QStringLiteral("!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n"
                       "  File \"%1.bmp\"\r\n  Type \"RASTER\"\r\n")
            .arg(name);
    int i = 1;
    for (const ControlPoint& p : points)
        text += QStringLiteral("  (%1,%2) (%3,%4) Label \"Точка %5\",\r\n")
                    .arg(QString::number(p.x, 'f', 6), QString::number(p.y, 'f', 6))
                    .arg(p.u)
                    .arg(p.v)
                    .arg(i++);
    text += QStringLiteral("  CoordSys ") + clause + QStringLiteral("\r\n  Units \"m\"\r\n");
    const QString tab = dir.file(name + QStringLiteral(".tab"));
    // EXPECT and not ASSERT: the ASSERT macros return without a value, so they don't compile in a
    // function that returns a QString.
    EXPECT_TRUE(testsupport::writeBytes(tab, engine::Cp1251Encode(text)));
    if (withContainer) {
        EXPECT_TRUE(testsupport::writeBytes(dir.file(name + QStringLiteral(".gdc")),
                                            MakeGdc(MakeLevels(picture(), levels))));
    }
    return tab;
}

// Top left, top right and bottom left. These give two different columns and two different rows,
// which the placement needs in both directions.
QList<ControlPoint> corners(double angle)
{
    return {turned(0, 0, angle), turned(100, 0, angle), turned(0, 100, angle)};
}

QString shown(const RecordingMessageService& rec)
{
    QString s;
    for (const auto& m : rec.Shown)
        s += m.Text + QStringLiteral("\n");
    return s;
}

struct RasterLayer : ::testing::Test {
    void SetUp() override
    {
        ReadProjectionCatalogueText(PlanCatalogue);
        view.resize(200, 200);
        view.Map().SetSize(200, 200);
        // Grey differs from all five picture colours, so a pixel where nothing was drawn can be
        // told apart.
        view.Map().SetBackColor(0x808080);
        rasters.AttachToView(view);
    }
    engine::Map& map() { return view.Map(); }
    // Renders without the timer. The rasters go first, so that their bitmaps are ready when the
    // view is drawn and its picture taken.
    QImage draw()
    {
        rasters.RenderNow();
        view.RenderNow();
        return view.Picture();
    }
    RecordingMessageService rec;
    ScratchDir dir;
    engine::MapView view;
    // Declared after view because it is built on the view's map, and members are destroyed in
    // reverse order, so it goes before the map does.
    TMapXRasterLayer rasters{view.Map()};
};

// Expects a 200 x 200 view centred on the picture at 1 m per pixel. The picture then starts at
// view pixel 50, so 55 is its pixel 5 and 145 its pixel 95, one sample near each corner. A failed
// ASSERT leaves only this function, not the calling test.
void expectPicture(const QImage& pic)
{
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(QColor(pic.pixel(55, 55)), QColor(Qt::red));
    EXPECT_EQ(QColor(pic.pixel(145, 55)), QColor(Qt::green));
    EXPECT_EQ(QColor(pic.pixel(55, 145)), QColor(Qt::blue));
    EXPECT_EQ(QColor(pic.pixel(145, 145)), QColor(Qt::yellow));
    // Outside the picture and in its white middle the grey background shows.
    EXPECT_EQ(pic.pixel(20, 20), pic.pixel(100, 100));
    EXPECT_NE(QColor(pic.pixel(100, 100)), QColor(Qt::white));
    EXPECT_EQ(pic.pixel(20, 20), pic.pixel(180, 100));
}

} // namespace

TEST_F(RasterLayer, PictureLandsWhereItsControlPointsSay)
{
    const QString tab = writeTable(dir, QStringLiteral("scan"), corners(0));
    ASSERT_TRUE(rasters.AddRaster(tab)) << shown(rec).toStdString();
    EXPECT_TRUE(rec.Shown.isEmpty());
    ASSERT_NE(map().Layers().Find(QStringLiteral("scan")), nullptr);
    ASSERT_NE(map().Layers().Find(QStringLiteral("GEOCONTAINER: scan")), nullptr);
    EXPECT_EQ(map().Layers().Find(QStringLiteral("scan"))->FeatureCount(), 4);
    ASSERT_NE(rasters.LastWorkLayer, nullptr);
    EXPECT_EQ(rasters.LastWorkLayer->LayerType, 2);
    EXPECT_EQ(rasters.LastWorkLayer->FileName, tab);
    EXPECT_TRUE(IsRasterObjectLayer(QStringLiteral("scan"), &rasters));
    // The name is matched with its case.
    EXPECT_FALSE(IsRasterObjectLayer(QStringLiteral("Scan"), &rasters));
    EXPECT_EQ(map().Rotation(), 0.0);

    map().ZoomTo(200, 1050, 1950); // 1 m per pixel: the picture covers pixels 50..150
    const QImage pic = draw();
    expectPicture(pic);
    TMapXRasterObject* o = rasters.Objects().first();
    // Level 1 is the full-size picture, used here because one picture pixel falls on one view
    // pixel.
    EXPECT_EQ(o->LastLevel, 1);
    EXPECT_EQ(o->ViewBitmap.size(), QSize(100, 100));

    // Only the visible part is read: the view's right half shows the picture's left 50 columns.
    map().ZoomTo(200, 950, 1950);
    draw();
    // The view spans x 850..1050 and the picture starts at x 1000, which leaves 50 columns. All
    // 100 rows fit, as y 1850..2050 includes 1900..2000.
    EXPECT_EQ(o->LastSource, QRect(0, 0, 50, 100));
    EXPECT_EQ(o->ViewBitmap.size(), QSize(50, 100));

    // A view beside the picture prepares nothing.
    map().ZoomTo(200, 5000, 5000);
    draw();
    EXPECT_TRUE(o->ViewBitmap.isNull() || o->ViewBitmap.width() == 0);
    // Level 0 means that the last render read nothing.
    EXPECT_EQ(o->LastLevel, 0);
}

TEST_F(RasterLayer, TurnedPictureIsShownUprightOnTheTurnedMap)
{
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("turned"), corners(30))))
        << shown(rec).toStdString();
    EXPECT_NEAR(rasters.Objects().first()->Rotation, 30.0, 1e-6);
    // The map turns by the opposite angle, which brings the picture upright, so the same sample
    // pixels as for an unturned one apply.
    EXPECT_NEAR(map().Rotation(), -30.0, 1e-6);
    map().ZoomTo(200, 1050, 1950);
    expectPicture(draw());
}

TEST_F(RasterLayer, LevelFollowsTheZoom)
{
    // Four levels, each half as wide as the one before, rounded down: 100, 50, 25 and 12 pixels.
    ASSERT_TRUE(rasters.AddRaster(
        writeTable(dir, QStringLiteral("levels"), corners(0), QStringLiteral("NonEarth Units \"m\""), 4)));
    TMapXRasterObject* o = rasters.Objects().first();
    struct Case {
        double percent;
        int level;
        int levelWidth;
    };
    // percent is the picture's size on the screen relative to level 1. At 30 the zoom is about
    // 666.7 m over 200 pixels, so the 100 m picture takes 30 pixels, and level 3 with 25 is the
    // closest width. At 10 it takes 10 pixels and level 4 with 12 is closest. The chosen level may
    // thus be narrower or wider than what is shown.
    for (const Case& c : {Case{30, 3, 25}, Case{60, 2, 50}, Case{10, 4, 12}, Case{95, 1, 100}}) {
        // The picture is 100 m wide; the view is 200 pixels.
        map().ZoomTo(200 * 100 / c.percent, 1050, 1950);
        draw();
        EXPECT_EQ(o->LastLevel, c.level) << c.percent;
        // The source rectangle counts pixels of the chosen level, not of the full picture.
        EXPECT_EQ(o->LastSource, QRect(0, 0, c.levelWidth, c.levelWidth)) << c.percent;
    }
}

TEST_F(RasterLayer, RenderCycleRunsOnTheTimerAfterAViewChange)
{
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("cycle"), corners(0))));
    TMapXRasterObject* o = rasters.Objects().first();
    map().ZoomTo(200, 1050, 1950); // the view's change event schedules a render
    EXPECT_TRUE(rasters.TimerActive());
    // The change only starts the timer; the bitmap stays empty until the event loop runs.
    EXPECT_TRUE(o->ViewBitmap.isNull() || o->ViewBitmap.width() == 0);
    // Being idle with no timer is also the state before any work, so the bitmap must be there as
    // well.
    ASSERT_TRUE(
        WaitUntil([&] { return rasters.Idle() && !rasters.TimerActive() && o->ViewBitmap.width() != 0; }));
    EXPECT_EQ(o->ViewBitmap.size(), QSize(100, 100));
    // The refresh that shows the picture is no view change: once its events have run, no new cycle
    // is scheduled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rasters.TimerActive());
    EXPECT_TRUE(rasters.Idle());

    // A stop while idle does nothing; Redraw schedules a new cycle.
    rasters.Stop();
    EXPECT_TRUE(rasters.Idle());
    rasters.Redraw();
    EXPECT_TRUE(rasters.TimerActive());
    rasters.RemoveRaster(QStringLiteral("cycle"));
    EXPECT_TRUE(WaitUntil([&] { return !rasters.TimerActive(); })); // with no rasters the timer ends itself
}

TEST_F(RasterLayer, RemovingARasterRemovesItsDrawingLayer)
{
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("gone"), corners(0))));
    // A name in the wrong case removes nothing, so the raster is still there for the next call.
    EXPECT_FALSE(rasters.RemoveRaster(QStringLiteral("Gone")));
    EXPECT_TRUE(rasters.RemoveRaster(QStringLiteral("gone")));
    EXPECT_EQ(map().Layers().Find(QStringLiteral("GEOCONTAINER: gone")), nullptr);
    EXPECT_TRUE(rasters.Objects().isEmpty());
    // The pointer must be cleared, or it would still name the layer of a removed raster.
    EXPECT_EQ(rasters.LastWorkLayer, nullptr);
}

TEST_F(RasterLayer, RefusalsWithTheirMessages)
{
    // The first raster sets the rotation and the coordinate system that later ones have to match.
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("first"), corners(30))));
    const int layers = map().Layers().Count();
    struct Case {
        QString tab;
        QString text;
    };
    // Each table differs from an acceptable one in a single respect: unit, turn, all points in
    // column 5, all points in row 5, or no container. The tables are written while the array is
    // built, before the first of them is opened.
    const Case cases[] = {
        {writeTable(dir, QStringLiteral("km"), corners(30), QStringLiteral("NonEarth Units \"km\"")),
         QStringLiteral(
             "Операция: Установка проекции\rОшибка: В карте есть растровые слои с другими проекциями. "
             "Открыть растр в этой карте нельзя.")},
        {writeTable(dir, QStringLiteral("other_turn"), corners(10)),
         QStringLiteral("Операция: Установка поворота карты\rОшибка: В карте есть растровые слои с другими "
                        "заданными поворотами карт.")},
        {writeTable(dir, QStringLiteral("column"), {turned(5, 0, 30), turned(5, 50, 30), turned(5, 100, 30)}),
         QStringLiteral("Операция: Привязка растра\rОшибка: Нет точек для горизонтальной привязки.")},
        {writeTable(dir, QStringLiteral("row"), {turned(0, 5, 30), turned(50, 5, 30), turned(100, 5, 30)}),
         QStringLiteral("Операция: Привязка растра\rОшибка: Нет точек для вертикальной привязки.")},
        {writeTable(dir, QStringLiteral("bare"), corners(30), QStringLiteral("NonEarth Units \"m\""), 3,
                    false),
         QStringLiteral("Операция: Загрузка геоконтейнера\rОшибка: Файл \"") +
             dir.file(QStringLiteral("bare.gdc")) + QStringLiteral("\" не существует.")},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count below proves exactly one message per refusal.
        rec.Clear();
        EXPECT_FALSE(rasters.AddRaster(c.tab));
        ASSERT_EQ(rec.Shown.size(), 1) << shown(rec).toStdString();
        EXPECT_EQ(rec.Shown[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(rec.Shown[0].Text, c.text);
        EXPECT_EQ(map().Layers().Count(), layers); // nothing left behind
        EXPECT_EQ(rasters.Objects().size(), 1);
    }
    // The same rotation and system are accepted.
    rec.Clear();
    // Accepted after five refusals, so these did not change the rotation or system that new
    // rasters are compared with.
    EXPECT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("second"), corners(30))))
        << shown(rec).toStdString();
    EXPECT_EQ(rasters.Objects().size(), 2);
}

TEST_F(RasterLayer, EarthProjectionInDegreesIsRefused)
{
    // The points have two columns and two rows and the map holds no other raster, so only the
    // projection can cause the refusal.
    EXPECT_FALSE(rasters.AddRaster(writeTable(dir, QStringLiteral("deg"),
                                              {{20, 50, 0, 0}, {21, 50, 100, 0}, {20, 49, 0, 100}},
                                              QStringLiteral("Earth Projection 1, 104"))));
    ASSERT_EQ(rec.Shown.size(), 1);
    EXPECT_EQ(rec.Shown[0].Text,
              QStringLiteral("Операция: Установка проекции\rОшибка: Поддерживаются растры только в проекции "
                             "План-схема (метры)."));
}

TEST_F(RasterLayer, UnreadablePixelsShowTheCopyMessageAndLeaveNoPicture)
{
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("cut"), corners(0))));
    // The file loses its pixel rows after it was opened.
    QFile f(dir.file(QStringLiteral("cut.gdc")));
    // Done after AddRaster, so that opening succeeds and the failure comes when the pixels are
    // read for drawing.
    ASSERT_TRUE(f.resize(168 + 60));
    map().ZoomTo(200, 1050, 1950);
    draw();
    TMapXRasterObject* o = rasters.Objects().first();
    EXPECT_TRUE(o->ViewBitmap.isNull() || o->ViewBitmap.width() == 0);
    ASSERT_FALSE(rec.Shown.isEmpty());
    // Only the start is compared; the rest is the reason for the failed read.
    EXPECT_TRUE(rec.Shown.last().Text.startsWith(
        QStringLiteral("Операция: Копирование части изображения из файла\rОшибка: ")))
        << rec.Shown.last().Text.toStdString();
}

namespace {

// Calls a hook whenever a box is shown (the render cycle shows one when a read fails).
class HookMessageService final : public platform::MessageService {
public:
    // Called in the middle of a render cycle, which lets a test act while the cycle is still
    // running. May be left empty.
    std::function<void()> OnShow;
    void ShowMessage(platform::MessageKind, const QString&, const QString&) override
    {
        if (OnShow)
            OnShow();
    }
    // Questions get Cancel or no text at once, so a test never waits for a user.
    platform::MessageButton Ask(const platform::QuestionRequest&) override
    {
        return platform::MessageButton::Cancel;
    }
    void ShowBalloon(const platform::BalloonRequest&) override {}
    void CloseBalloon() override {}
    std::optional<QString> AskText(const platform::TextQuestionRequest&) override { return std::nullopt; }
};

} // namespace

TEST_F(RasterLayer, ARedrawDuringARenderEndsItAndSchedulesANewOne)
{
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("first"), corners(0))));
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("second"), corners(0))));
    TMapXRasterObject* a = rasters.Objects()[0];
    TMapXRasterObject* b = rasters.Objects()[1];
    map().ZoomTo(200, 1050, 1950);
    // One full cycle first: it gives the second raster a 100 x 100 bitmap, and finding it
    // unchanged later shows that the broken-off cycle did not reach that raster.
    ASSERT_TRUE(
        WaitUntil([&] { return rasters.Idle() && !rasters.TimerActive() && b->ViewBitmap.width() != 0; }));
    ASSERT_EQ(b->ViewBitmap.size(), QSize(100, 100));

    // The first raster's read fails; while its box is up the view changes again.
    ASSERT_TRUE(QFile(dir.file(QStringLiteral("first.gdc"))).resize(168 + 60));
    HookMessageService hook;
    // The file stays cut, so the next cycle fails on it and shows the box again. Without this flag
    // each box would call for another redraw and the cycles would not end.
    bool redrawn = false;
    hook.OnShow = [&] {
        if (!redrawn) {
            redrawn = true;
            rasters.Redraw();
        }
    };
    platform::ScopedMessageService scoped(&hook);
    map().ZoomTo(400, 1050, 1950); // schedules a cycle; it is run here directly
    rasters.OnTimerRender();
    EXPECT_TRUE(redrawn);
    EXPECT_EQ(a->LastLevel, 0);
    EXPECT_EQ(b->ViewBitmap.size(), QSize(100, 100)); // the second raster was not reached
    EXPECT_TRUE(rasters.TimerActive());               // a new cycle is scheduled
    // At 400 m over 200 pixels the picture takes 50 pixels, so width 50 tells the new bitmap from
    // the old one of 100.
    EXPECT_TRUE(
        WaitUntil([&] { return rasters.Idle() && !rasters.TimerActive() && b->ViewBitmap.width() == 50; }));
    EXPECT_EQ(b->ViewBitmap.size(), QSize(50, 50));
    EXPECT_EQ(b->LastLevel, 2);
}

TEST_F(RasterLayer, HiddenOrOutOfZoomRangeWorkLayerShowsNothing)
{
    ASSERT_TRUE(rasters.AddRaster(writeTable(dir, QStringLiteral("vis"), corners(0))));
    TMapXRasterObject* o = rasters.Objects().first();
    engine::Layer* work = map().Layers().Find(QStringLiteral("vis"));
    engine::Layer* drawing = map().Layers().Find(QStringLiteral("GEOCONTAINER: vis"));
    ASSERT_TRUE(work && drawing);
    map().ZoomTo(200, 1050, 1950);
    work->SetVisible(false);
    QImage pic = draw();
    EXPECT_FALSE(drawing->Visible()); // the drawing layer follows the work layer
    EXPECT_EQ(o->LastLevel, 0);
    // A point inside the red quadrant has the same colour as one outside the picture, so nothing
    // was drawn.
    EXPECT_EQ(pic.pixel(55, 55), pic.pixel(20, 20));

    work->SetVisible(true);
    work->SetZoomLayer(true);
    // The map's zoom is still 200, below this minimum. The drawing layer is visible again, as it
    // follows the visible flag, but no pixels are read.
    work->SetZoomMin(300);
    work->SetZoomMax(1000);
    draw();
    EXPECT_TRUE(drawing->Visible());
    EXPECT_EQ(o->LastLevel, 0);
    work->SetZoomMin(200); // both ends inclusive
    expectPicture(draw());
}
