// "Подстройка растра" as the surveyor runs it from the main window: the dialog opens on the table's
// state, a colour made transparent is drawn so, transparency taken off, a GeoTIFF without a table
// gets one, a JPEG without one is refused; and the rewrite of the RasterStyle lines.
#include "MapObjectToolsSupport.h"

#include "app/mapwindow/TFormMainMap.h"
#include "documents/GeoTiffTab.h"
#include "core/coords/Projections.h"
#include "documents/RasterTransparency.h"
#include "documents/TFormGetTables.h"
#include "engine/Layers.h"
#include "engine/support/Cp1251.h"
#include "engine/view/MapView.h"

#include <QColorDialog>
#include <QImage>
#include <QListWidget>

namespace {

// Both values are 0xRRGGBB without alpha. The dialog and the RasterStyle 7 line keep red in the
// low byte instead, so this red, 0xFF0000, is 255 there.
constexpr QRgb RedColour = 0xFF0000, Blue = 0x0000FF;

class RasterTransparency : public MapObjectTools {
protected:
    // scan.png: 40 x 20 pixels, the left half red, the right half blue, 1 m a pixel with the upper
    // left corner at (1000, 2000); its table holds the Extra lines.
    QString ScanTable(const QStringList& Extra)
    {
        // Format_RGB32 carries no alpha and PNG is lossless, so any see-through pixel on the map
        // comes from the table's lines and the two colours can be compared exactly.
        QImage image(40, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, x < 20 ? RedColour : Blue);
        const QString png = Scratch.file(QStringLiteral("ras/scan.png"));
        QDir().mkpath(QFileInfo(png).path());
        EXPECT_TRUE(image.save(png));
        // The three points tie 40 columns to 40 m and 20 rows to 20 m, with y falling as the row
        // grows. The colours therefore meet at x = 1020, and y = 1990 runs through the middle row.
        QStringList lines = {QStringLiteral("!table"),
                             QStringLiteral("!version 300"),
                             QStringLiteral("!charset WindowsCyrillic"),
                             QString(),
                             QStringLiteral("Definition Table"),
                             QStringLiteral("  File \"scan.png\""),
                             QStringLiteral("  Type \"RASTER\""),
                             QStringLiteral("  (1000,2000) (0,0) Label \"Точка 1\","),
                             QStringLiteral("  (1040,2000) (40,0) Label \"Точка 2\","),
                             QStringLiteral("  (1000,1980) (0,20) Label \"Точка 3\""),
                             QStringLiteral("  CoordSys NonEarth Units \"m\""),
                             QStringLiteral("  Units \"m\"")};
        lines += Extra;
        const QString tab = Scratch.file(QStringLiteral("ras/scan.tab"));
        // The text is encoded as the !charset line declares, and every line, the last included,
        // ends in CR LF.
        EXPECT_TRUE(
            testsupport::writeBytes(tab, engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")) + "\r\n")));
        return tab;
    }
    static QStringList TableLines(const QString& Path)
    {
        // Because the file ends in CR LF, the split yields one more, empty element at the end.
        // Expected lists must finish with QString() to match.
        return engine::Cp1251Decode(testsupport::readBytes(Path)).split(QStringLiteral("\r\n"));
    }
    static int PositionOf(engine::Map& Map, const QString& Name)
    {
        // Layers are numbered from 1, which leaves 0 free to mean that no layer has the name.
        for (int i = 1; i <= Map.Layers().Count(); ++i)
            if (Map.Layers().Item(i).Name() == Name)
                return i;
        return 0;
    }
    // Picks Layer; Script works the parameter dialog (nothing: the dialog is not expected).
    void Run(TFormMain& Form, const QString& Layer, std::function<void()> Script)
    {
        // The handlers are queued before Trigger, since the dialogs open while the action runs,
        // and they are used up in the order they were added: first the table list, then the
        // parameter dialog.
        Dialogs.Then([Layer](QDialog& D) {
            auto& pick = dynamic_cast<TFormGetTables&>(D);
            const auto items = pick.ListBoxFiles->findItems(Layer, Qt::MatchExactly);
            // The check guards first() on an empty list. A failure leaves only this lambda, not
            // the test.
            ASSERT_EQ(items.size(), 1) << Layer.toStdString();
            items.first()->setSelected(true);
            pick.BOk->click();
        });
        // For a null Script no second handler is queued. One left waiting would break the count of
        // pending handlers below.
        if (Script)
            Dialogs.Then([Script](QDialog&) { Script(); });
        Trigger(Form, "ACT_RASTR_CORRECT");
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // Whether the window comes to draw the blue half with the red half drawn red (Red true) or
    // see-through (false); the view keeps its last picture until the new one is ready.
    bool Draws(bool Red)
    {
        // The raster covers 1000..1040 by 1980..2000, so these bounds show all of it with a margin
        // of 10 m on each side.
        Map->Map().SetBounds(engine::Rectangle(990, 1970, 1050, 2010));
        return testsupport::WaitUntil([&] {
            // The window is grabbed anew on every poll, because a single grab could still hold the
            // previous picture.
            const QImage image = Map->Map1->grab().toImage();
            auto at = [&](double X, double Y) {
                const QPoint p = Map->Map().MapToScreen(engine::Point(X, Y)).toPoint();
                // A point outside the grabbed picture gives 0, which is neither of the two
                // colours. The blue test then fails and the wait goes on.
                return image.rect().contains(p) ? image.pixel(p) & 0xFFFFFF : 0u;
            };
            // Blue is required in both cases: without it an empty map, where nothing is red, would
            // pass for a see-through red half. The points fall in columns 30 and 10, well away
            // from the seam at column 20.
            return at(1030, 1990) == Blue && (at(1010, 1990) == RedColour) == Red;
        });
    }
};

} // namespace

TEST_F(RasterTransparency, AColourMadeTransparentIsDrawnSoAndTakenOffAgain)
{
    // Transparency is on for white, a colour that neither half has, so both halves are drawn at
    // the start.
    const QString tab =
        ScanTable({QStringLiteral("  RasterStyle 4 1"), QStringLiteral("  RasterStyle 7 16777215")});
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("id"));
    // With a second layer in the map, the raster could come back at another position after its
    // table is rewritten, and the position check below would notice.
    const QString plots = Objects(QStringLiteral("ras/plots.tab"), fields, {Rect(0, 0, 10, 10)});
    auto form = Open({plots, tab});
    engine::Map& map = Map->Map();
    const int position = PositionOf(map, QStringLiteral("scan"));
    ASSERT_GT(position, 0);
    const QStringList before = TableLines(tab);
    EXPECT_TRUE(Draws(true)) << "white is the see-through colour at first";

    // The dialog shows the table's state: on, white. Red chosen.
    Run(*form, QStringLiteral("scan"), [this] {
        EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Настройка растра"));
        EXPECT_TRUE(FormDialog->FieldChecked(QStringLiteral("B0")));
        EXPECT_EQ(FormDialog->FieldColor(QStringLiteral("B1")), 16777215);
        // FieldPick opens the colour dialog, so its handler has to be queued before that call.
        Dialogs.Then([](QDialog& D) {
            auto& colours = static_cast<QColorDialog&>(D);
            colours.setCurrentColor(QColor(255, 0, 0));
            colours.accept();
        });
        FormDialog->FieldPick(FormDialog->FieldIndex(QStringLiteral("B1")));
        FormDialog->BSave->click();
    });
    // ScanTable wrote 12 fixed lines and 2 extra ones, and the split adds an empty one: 15
    // elements, of which mid keeps the first 12.
    QStringList expected = before.mid(0, before.size() - 3); // without the two lines and the last ""
    expected << QStringLiteral("  RasterStyle 4 1") << QStringLiteral("  RasterStyle 7 255") << QString();
    EXPECT_EQ(TableLines(tab), expected);
    EXPECT_EQ(PositionOf(map, QStringLiteral("scan")), position) << "back at the same place";
    TMapXLayer& rec = Record(QStringLiteral("scan"));
    EXPECT_EQ(rec.FileName, tab);
    ASSERT_TRUE(rec.Layer && rec.Layer->RasterSource());
    // The map and the record must refer to the same layer object. If only one of them were
    // updated, the other would keep a stale layer.
    EXPECT_EQ(&map.Layers().Item(position), rec.Layer.get());
    // Red is see-through now, blue still drawn.
    EXPECT_TRUE(Draws(false));

    // Unchecked: both lines go, none comes.
    Run(*form, QStringLiteral("scan"), [] {
        // The value saved by the first run is read back here, so this run depends on the one
        // before it.
        EXPECT_EQ(FormDialog->FieldColor(QStringLiteral("B1")), 255);
        qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B0")))->setChecked(false);
        FormDialog->BSave->click();
    });
    expected = before.mid(0, before.size() - 3);
    expected << QString();
    EXPECT_EQ(TableLines(tab), expected);
    EXPECT_TRUE(Draws(true));
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
}

TEST_F(RasterTransparency, AGeoTiffGetsItsTableAndAJpegWithoutOneIsRefused)
{
    if (FindListGeoProgram().isEmpty())
        GTEST_SKIP() << "listgeo is not installed";
    // The entry describes the projection that EPSG 32633 gives the image below: central meridian
    // 15, scale 0.9996, false easting 500000.
    ReadProjectionCatalogueText(QStringLiteral("\"--- Земля ---\"\r\n"
                                               "\"UTM 33N\", 8, 104, 7, 15, 0, 0.9996, 500000, 0\r\n"));
    // A GeoTIFF in UTM 33N, 2 m a pixel from (500000, 6000000), opened from the image itself.
    const QString tif = Scratch.file(QStringLiteral("geo/ortho.tif"));
    QDir().mkpath(QFileInfo(tif).path());
    {
        // GDAL finds a driver by name only after the drivers are registered.
        engine::RegisterGdalDrivers();
        GDALDataset* ds =
            engine::GdalDriver("GTiff")->Create(tif.toUtf8().constData(), 20, 10, 1, GDT_Byte, nullptr);
        ASSERT_NE(ds, nullptr);
        // The order is x origin, pixel width, rotation, y origin, rotation, pixel height. The
        // height is negative because rows run south, so the 20 x 10 image spans 500000..500040 and
        // 5999980..6000000.
        double gt[6] = {500000, 2, 0, 6000000, 0, -2};
        ds->SetGeoTransform(gt);
        OGRSpatialReference srs;
        srs.importFromEPSG(32633);
        ds->SetSpatialRef(&srs);
        // Closing the dataset writes out what GDAL still holds in memory, so it must come before
        // the window opens the file.
        GDALClose(ds);
    }
    auto form = Open({tif});
    // value(0) gives an empty string when no data layer was opened, and the next check stops the
    // test on it.
    const QString name = DataLayerNames(Map->Map()).value(0);
    ASSERT_FALSE(name.isEmpty());
    const int position = PositionOf(Map->Map(), name);
    const QString table = Scratch.file(QStringLiteral("geo/ortho.tab"));
    ASSERT_FALSE(QFileInfo::exists(table));
    Run(*form, name, [] {
        EXPECT_FALSE(FormDialog->FieldChecked(QStringLiteral("B0")));
        EXPECT_EQ(FormDialog->FieldColor(QStringLiteral("B1")), 0) << "black without a line";
        // Only the box changes. The colour stays 0, which is why the table must end with
        // "RasterStyle 7 0".
        qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B0")))->setChecked(true);
        FormDialog->BSave->click();
    });
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty())
        << Texts(platform::MessageKind::Error).join('|').toStdString();
    const QStringList lines = TableLines(table);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[5], QStringLiteral("  File \"ortho.tif\""));
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("  RasterStyle 4 1"),
                                                        QStringLiteral("  RasterStyle 7 0"), QString()}));
    TMapXLayer& rec = Record(name);
    // The layer was opened from the .tif, but after the run its record must name the new .tab.
    EXPECT_EQ(rec.FileName, table);
    ASSERT_TRUE(rec.Layer && rec.Layer->RasterSource());
    EXPECT_EQ(PositionOf(Map->Map(), name), position);

    // A JPEG placed by its world file has no raster table and gets none.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString jpg = Scratch.file(QStringLiteral("geo/photo.jpg"));
    ASSERT_TRUE(image.save(jpg));
    // The six lines of a world file are pixel width, two rotations, negative pixel height, then x
    // and y of the centre of the upper left pixel.
    ASSERT_TRUE(testsupport::writeBytes(Scratch.file(QStringLiteral("geo/photo.jgw")),
                                        "2\r\n0\r\n0\r\n-2\r\n500000\r\n6000000\r\n"));
    TMapXLayer* photo = nullptr;
    ASSERT_TRUE(Map->OpenTableLayer(jpg, true, photo, true));
    ASSERT_NE(photo, nullptr);
    // Only the table list is answered: the refusal has to come before any parameter dialog opens.
    Run(*form, photo->Name, nullptr);
    EXPECT_EQ(
        Texts(platform::MessageKind::Error),
        QStringList{QStringLiteral("Невозможно создать файл привязок. Подробности: \rНе поддерживается.")});
    EXPECT_FALSE(QFileInfo::exists(Scratch.file(QStringLiteral("geo/photo.tab"))));
}

TEST(RasterStyleLines, ReadAndRewrite)
{
    // The sample mixes indents, a double space, a trailing space and a repeated pair of lines.
    // Reading takes the later pair, so "4 1" gives way to "4 0" and 16777215 to 255.
    const QStringList lines{QStringLiteral("!table"),
                            QStringLiteral("  RasterStyle 4 1"),
                            QStringLiteral("  RasterStyle 7 16777215"),
                            QStringLiteral("Units \"m\""),
                            QStringLiteral("RasterStyle 4 0"),
                            QStringLiteral(" RasterStyle 7  255 ")};
    const TRasterTransparency read = ReadRasterTransparency(lines);
    EXPECT_FALSE(read.On) << "the last line decides";
    EXPECT_EQ(read.Color, 255);
    EXPECT_EQ(ReadRasterTransparency({}).Color, 0);
    EXPECT_FALSE(ReadRasterTransparency({}).On);
    // A colour that is not a number reads as 0, the same as a missing line.
    EXPECT_EQ(ReadRasterTransparency({QStringLiteral("  RasterStyle 7 red")}).Color, 0);

    // All four old lines go, wherever they stand, and one new pair is appended after the remaining
    // lines, which keep their order.
    EXPECT_EQ(WriteRasterTransparency(lines, {true, 65280}),
              (QStringList{QStringLiteral("!table"), QStringLiteral("Units \"m\""),
                           QStringLiteral("  RasterStyle 4 1"), QStringLiteral("  RasterStyle 7 65280")}));
    // When transparency is off neither line is written, so the colour 65280 is not kept.
    EXPECT_EQ(WriteRasterTransparency(lines, {false, 65280}),
              (QStringList{QStringLiteral("!table"), QStringLiteral("Units \"m\"")}));
}
