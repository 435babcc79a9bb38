// Images with a world file and ".kat" files opened through the main window's file opening: the
// raster table written beside the image, the raster drawn where its control points put it, and the
// refusals in the list opener's error box.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/TFormMainMap.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/storage/RasterImage.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/MapView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gdal_priv.h>

#include <algorithm>

namespace {

// A black image made by GDAL, without placement of its own.
void MakeTiff(const QString& Path, int Width, int Height)
{
    // The drivers have to be registered before one can be asked for by name.
    engine::RegisterGdalDrivers();
    QDir().mkpath(QFileInfo(Path).path());
    // One band of bytes. No pixel is written, so they all read back as 0, which is black.
    GDALDataset* ds =
        engine::GdalDriver("GTiff")->Create(Path.toUtf8().constData(), Width, Height, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    // Closing flushes the image to disk; before that the file may be incomplete for other readers.
    GDALClose(ds);
}

// Creates the folder if needed and replaces an existing file. The file is flushed and closed when
// f goes out of scope.
void Write(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// A file that can't be opened gives empty bytes, so a missing table shows up as a failed
// comparison.
QByteArray Read(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TFormMainMap* MapAt(TFormMain& Form, int I)
{
    // value() gives null for an index out of range, and the cast gives null for a window of
    // another type, so callers need just one null check.
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

// Whether the view shows the raster (black) at (X, Y) as Dark says; the view draws after a refresh.
bool ShowsDark(TFormMainMap& W, const QList<std::pair<engine::Point, bool>>& Expected)
{
    W.Map().Refresh();
    // Every try grabs a new image, and all points have to match in that same image. A gray value
    // below 60 counts as dark: black gives 0 and white 255. A point outside the image counts as a
    // mismatch, so the zoom must keep all points in view.
    return drawtest::WaitUntil([&] {
        const QImage image = W.Map1->grab().toImage();
        for (const auto& [p, dark] : Expected) {
            const QPoint px = W.Map().MapToScreen(p).toPoint();
            if (!image.rect().contains(px) || (qGray(image.pixel(px)) < 60) != dark)
                return false;
        }
        return true;
    });
}

} // namespace

TEST_F(RealMapWindows, AnImageWithAWorldFileOpensAsARasterWhereItsPointsSay)
{
    const QString folder = Scratch.file(QStringLiteral("scan"));
    MakeTiff(folder + QStringLiteral("/plan.tif"), 1000, 500);
    // Order of the values: x size of a pixel, two turn terms, y size, then x and y of the upper
    // left. 1000 columns of 0.5 m reach from x 1000 to 1500, and 500 rows of -0.5 m from y 2000
    // down to 1750.
    Write(folder + QStringLiteral("/plan.tfw"), "0.5\r\n0\r\n0\r\n-0.5\r\n1000\r\n2000\r\n");
    TFormMain form;
    form.OpenFiles({folder + QStringLiteral("/plan.tif")}, nullptr, 1, true);
    ASSERT_EQ(form.MapWindows().size(), 1);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plan"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->FileName, folder + QStringLiteral("/plan.tab"));
    ASSERT_TRUE(rec->Layer && rec->Layer->RasterSource());
    const QByteArray table = Read(folder + QStringLiteral("/plan.tab"));
    // All four corners are written, computed from the image size and the world file; only the last
    // line has no comma.
    EXPECT_TRUE(
        table.contains("  (1000,2000) (0,0) Label \"A\",\r\n  (1500,2000) (1000,0) Label \"B\",\r\n"
                       "  (1000,1750) (0,500) Label \"C\",\r\n  (1500,1750) (1000,500) Label \"D\"\r\n"))
        << table.constData();

    // The raster covers 1000..1500 x 1750..2000 and nothing else.
    form.resize(1000, 800);
    // The map gets its real size only when the window is shown and its layout events have run. The
    // zoom below and the pixel checks depend on that size.
    form.show();
    w->showMaximized();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    engine::Map& map = w->Map();
    ASSERT_GT(map.Width(), 50);
    ASSERT_GT(map.Height(), 50);
    // 700 x 350 metres around the raster fit the view whatever its shape.
    map.ZoomTo(std::max(700.0, 350.0 * map.Width() / map.Height()), 1250, 1875);
    // Dark points lie 10 m inside two opposite corners and in the centre, light ones 10 m outside
    // each of the four sides. A map of 1000 x 400 pixels gets a zoom of max(700, 875) = 875 m and
    // shows 350 m of height, y 1700..2050, so even the points above and below are visible.
    EXPECT_TRUE(ShowsDark(*w, {{engine::Point(1010, 1990), true},
                               {engine::Point(1490, 1760), true},
                               {engine::Point(1250, 1875), true},
                               {engine::Point(990, 1875), false},
                               {engine::Point(1510, 1875), false},
                               {engine::Point(1250, 2010), false},
                               {engine::Point(1250, 1740), false}}));

    // The same image again into the window: nothing new, the table unchanged.
    const int layers = w->Map().Layers().Count();
    // This time the world file is named instead of the image, and the target window is given.
    form.OpenFiles({folder + QStringLiteral("/plan.tfw")}, w, 0, true);
    EXPECT_EQ(w->Map().Layers().Count(), layers);
    EXPECT_EQ(Read(folder + QStringLiteral("/plan.tab")), table);
}

TEST_F(RealMapWindows, AKatFileOpensItsImageAtTheTop)
{
    const QString folder = Scratch.file(QStringLiteral("kat"));
    MakeTiff(folder + QStringLiteral("/sheet.tif"), 100, 50);
    // File names a folder that is not the scratch one, while the image lies beside the .kat. The X
    // and Y pairs are the pixel corners, and N, W, S and E the world bounds: 100 columns over
    // 1000..1100 and 50 rows over 1950..2000, 1 m per pixel.
    Write(folder + QStringLiteral("/sheet.kat"),
          "File=D:\\old\\sheet.tif\r\nX1=0\r\nY1=0\r\nX2=0\r\nY2=50\r\n"
          "X3=100\r\nY3=0\r\nX4=100\r\nY4=50\r\n"
          "N=2000\r\nW=1000\r\nS=1950\r\nE=1100\r\n");
    TFormMain form;
    form.OpenFiles({folder + QStringLiteral("/sheet.kat")}, nullptr, 1, true);
    ASSERT_EQ(form.MapWindows().size(), 1);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("sheet"));
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(rec->Layer && rec->Layer->RasterSource());
    const engine::Rectangle b = rec->Layer->RasterSource()->Bounds();
    EXPECT_NEAR(b.XMin, 1000, 1e-6);
    EXPECT_NEAR(b.XMax, 1100, 1e-6);
    EXPECT_NEAR(b.YMin, 1950, 1e-6);
    EXPECT_NEAR(b.YMax, 2000, 1e-6);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sheet.tab")));
}

TEST_F(RealMapWindows, RasterRefusalsAreShownAndTheOtherFilesStillOpen)
{
    const QString folder = Scratch.file(QStringLiteral("bad"));
    // A world file with no image beside it.
    Write(folder + QStringLiteral("/lost.tfw"), "1\n0\n0\n-1\n0\n0\n");
    // The start of a TIFF header followed by a meaningless offset. The length is passed because
    // the text holds a zero byte, where a plain string would end.
    Write(folder + QStringLiteral("/broken.tif"), QByteArray("II*\0", 4) + QByteArray(4, '\xff'));
    Write(folder + QStringLiteral("/broken.tfw"), "1\n0\n0\n-1\n0\n0\n");
    Write(folder + QStringLiteral("/short.kat"), "File=a.tif\r\nX=1\r\n");
    // A readable image with no placement file, unlike good.tif, which has one.
    MakeTiff(folder + QStringLiteral("/bare.tif"), 10, 10);
    MakeTiff(folder + QStringLiteral("/good.tif"), 10, 10);
    Write(folder + QStringLiteral("/good.tfw"), "1\n0\n0\n-1\n0\n10\n");
    const QStringList files = {folder + QStringLiteral("/lost.tfw"), folder + QStringLiteral("/broken.tif"),
                               folder + QStringLiteral("/short.kat"), folder + QStringLiteral("/bare.tif"),
                               folder + QStringLiteral("/good.tif")};
    TFormMain form;
    form.OpenFiles(files, nullptr, 1, true);
    // One window for five files: the refused ones open none of their own.
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->FindRecord(QStringLiteral("good")), nullptr);
    const QList<platform::ShownMessage> errors = Messages.OfKind(platform::MessageKind::Error);
    // One box per refused file, in the order of the list, so errors[i] belongs to files[i]. The
    // count is asserted before the indexing below.
    ASSERT_EQ(errors.size(), 4);
    const auto box = [](const QString& File, const QString& Text) {
        return QStringLiteral("Операция: Открыть таблицу \"") + File + QStringLiteral("\"\rОшибка: ") + Text;
    };
    EXPECT_EQ(errors[0].Text,
              box(files[0], QStringLiteral("Не найдено изображение. Ожидалось lost.tif(.sid)")));
    // broken.tfw is well formed and the image is what can't be read, but the message still names
    // the tfw.
    EXPECT_EQ(errors[1].Text, box(files[1], QStringLiteral("Ошибка обработки файла привязки \"tfw\"")));
    EXPECT_EQ(errors[2].Text, box(files[2], QStringLiteral("Ошибка обработки файла привязки \"kat\"")));
    // An image that does not place itself is refused by the engine with its reason.
    EXPECT_TRUE(errors[3].Text.startsWith(box(files[3], QString()))) << errors[3].Text.toStdString();
    EXPECT_TRUE(errors[3].Text.contains(QStringLiteral("не привязан"))) << errors[3].Text.toStdString();
    // A refused image must not leave a raster table behind.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/broken.tab")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/short.tab")));
}
