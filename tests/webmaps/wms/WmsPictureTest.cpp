// The WMS picture of a map window, in the real main window with the web maps installed and a
// stand-in WMS server on 127.0.0.1: the commands of the WMS menu, the GetMap request of the view,
// the picture's raster table and layer, the refresh, and every failure ending in one box.
#include "webmaps/wms/WmsPicture.h"
#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Strings.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/support/Cp1251.h"
#include "engine/view/MapView.h"
#include "webmaps/InstallWebMaps.h"
#include "webmaps/RasterControlPoints.h"
#include "webmaps/SnapshotMapWindow.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsDefinition.h"

#include "WmsTestSupport.h"
#include "common/DialogScripts.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrlQuery>

using platform::MessageKind;
using testsupport::StandInHttpServer;

namespace {

// The plan view of the checks: X 5313000..5314000, Y 5305800..5306550 on 800 x 600 pixels.
constexpr double ViewX = 5313500, ViewY = 5306175, ViewWidth = 1000;

// Encodes the picture in memory. The halves differ from left to right, so a picture that is
// mirrored or badly placed sideways shows up when single pixels are read. The same size has to
// give the same bytes each time, because the first test compares the saved file with a fresh call
// of this function.
QByteArray Png(int Width, int Height)
{
    // Left half red, right half blue.
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    for (int y = 0; y < Height; ++y)
        for (int x = Width / 2; x < Width; ++x)
            image.setPixel(x, y, qRgb(20, 20, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The query values of a request target.
QString Parameter(const QString& Target, const QString& Name)
{
    // Everything after the first question mark is the query. FullyDecoded turns percent escapes
    // back into characters, so a comma sent as an escape still splits in Numbers.
    return QUrlQuery(Target.section('?', 1)).queryItemValue(Name, QUrl::FullyDecoded);
}

// Splits a BBOX value into numbers. A part that is no number becomes 0, and an empty text gives
// one 0, not an empty list, so callers check for a size of 4 before they compare the values.
QList<double> Numbers(const QString& Text)
{
    QList<double> out;
    for (const QString& n : Text.split(','))
        out << n.toDouble();
    return out;
}

} // namespace

class WmsMapWindow : public RealMapWindows {
protected:
    void SetUp() override
    {
        // The base class sets up first, because the steps below use the settings directories and
        // the scratch folder. The server and its list file are ready before the web maps are
        // installed and the window is opened.
        RealMapWindows::SetUp();
        // The addresses form a chain: the list file names /wms, the capabilities served there name
        // /getmap, and that address returns the picture. A test can therefore go from the server's
        // name to the image without setting any address itself.
        Site.Serve("/wms", wmstest::Capabilities130(Site.Url("/getmap")), "text/xml");
        Site.Serve("/getmap", Png(800, 600), "image/png");
        testsupport::writeBytes(GlobalVar.Settings.AppDir + "/WMS_ServerList.xml",
                                wmstest::ServerList(wmstest::Server("Кадастр", Site.Url("/wms"))));
        InstallWebMaps();
        // A fatal failure inside the helper returns from the helper alone. The wrapper ends SetUp
        // as well, before the next line dereferences a W that may still be null.
        ASSERT_NO_FATAL_FAILURE(snapshottest::OpenPlotWindow(Scratch, Form, W));
        ShowPlanView(*W);
    }
    void TearDown() override
    {
        // The main form goes first, while the WMS dialogs and the engine behind its menu still
        // exist. The base class cleans up last.
        Form.reset();
        DeleteWmsDialogs();
        WmsEngine.reset();
        delete FormCK63;
        RealMapWindows::TearDown();
    }
    // The zoom is the width of the view in map units. 1000 units on 800 pixels are 1.25 per pixel,
    // so 600 pixels cover 750 units, and 5306175 plus and minus 375 gives the Y range 5305800 to
    // 5306550.
    static void ShowPlanView(TFormMainMap& Window)
    {
        engine::Map& map = Window.Map();
        map.SetSize(800, 600);
        map.SetCenterX(ViewX);
        map.SetCenterY(ViewY);
        map.SetZoom(ViewWidth);
    }
    // Answers the layer dialog: the server, both layers, PNG, Crs, "Открыть".
    void AnswerLayerDialog(const QString& Crs)
    {
        // The script is only queued here and runs when the dialog opens, after this function has
        // returned. That is why Crs is captured by value and why the call has to come before the
        // menu item is triggered.
        Dialogs.Then([Crs](QDialog& D) {
            auto& f = dynamic_cast<TFormOpenWMS&>(D);
            // Setting the index from code does not emit activated, which Qt keeps for a choice by
            // the user, so the signal is sent by hand. When the server is already shown, nothing
            // needs to be chosen.
            if (f.ComboBoxServers->currentText() != "Кадастр") {
                f.ComboBoxServers->setCurrentIndex(0);
                emit f.ComboBoxServers->activated(0);
            }
            f.BAddAll->click();
            // findText gives -1 for a text that is not offered, which would clear the combo box.
            // The format and the code must therefore be among those the chosen server lists.
            f.CImgFormat->setCurrentIndex(f.CImgFormat->findText("image/png"));
            f.CCoordSys->setCurrentIndex(f.CCoordSys->findText(Crs));
            f.BOk->click();
        });
    }
    // Looks the action up by its object name, not its caption. The result is null when the menu or
    // the item does not exist; the first test asserts this for the settings item, while the others
    // trigger the item directly.
    QAction* WmsItem(const char* Name)
    {
        QMenu* menu = Form->WebMenu("PopupMenuWMS");
        return menu ? menu->findChild<QAction*>(Name) : nullptr;
    }
    // Sends the menu's aboutToShow signal without opening the menu, so its handlers can bring the
    // item up to date before the enabled state is read. Reading the state without the signal could
    // give an old answer.
    bool RefreshEnabledOnShow()
    {
        QMenu* menu = Form->WebMenu("PopupMenuWMS");
        emit menu->aboutToShow();
        return WmsItem("POPUP_WMS_REFRESH")->isEnabled();
    }
    // The server records every request target, including those for the capabilities. The filter
    // keeps the picture requests alone, in the order they arrived.
    QStringList GetMaps() const { return Site.Targets.filter(QRegularExpression("^/getmap\\?")); }
    QString PictureTable() const { return GlobalVar.Settings.CacheDir + "/tmp/wmsсервер.tab"; }
    // The table is Cyrillic text in code page 1251 with CR LF line ends. Splitting leaves an empty
    // last entry when the file ends with a line end.
    QStringList PictureLines() const
    {
        return engine::Cp1251Decode(testsupport::readBytes(PictureTable())).split("\r\n");
    }
    QString LastLayerName(TFormMainMap& Window) const
    {
        // Layers are numbered from 1, so Count() is itself the index of the last one.
        engine::Layers& layers = Window.Map().Layers();
        return layers.Item(layers.Count()).Name();
    }
    // Checks that a load has given the window back: the busy flag is down and automatic redrawing
    // is on again. It is called after a successful load and after each failing one, since an early
    // exit must restore both too.
    void ExpectOutOfTheBracket()
    {
        EXPECT_FALSE(W->FBusy);
        EXPECT_TRUE(W->Map().AutoRedraw());
    }

    // Members are destroyed in reverse order, so Form would go before the hooks, the scripts and
    // the server that it may use. TearDown already resets it explicitly. W is a plain pointer that
    // the fixture does not own, and it must not be used after Form is reset.
    StandInHttpServer Site;
    testsupport::DialogScripts Dialogs;
    TMapWindowHooksScope Hooks;
    TMainWindowHooksScope MainHooks;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
};

TEST_F(WmsMapWindow, LoadingAServerPutsThePictureOfTheViewUnderTheMap)
{
    ASSERT_NE(WmsItem("POPUP_WMS_SETT"), nullptr);
    EXPECT_EQ(WmsItem("POPUP_WMS_SETT")->text(), "Загрузить сервер WMS");
    EXPECT_EQ(WmsItem("POPUP_WMS_REFRESH")->text(), "Обновить текущее окно");
    // Before a first load there is no server to ask again, so the refresh has to be disabled. The
    // end of this test checks the opposite state.
    EXPECT_FALSE(RefreshEnabledOnShow());

    AnswerLayerDialog("EPSG:4326");
    WmsItem("POPUP_WMS_SETT")->trigger();
    EXPECT_EQ(Dialogs.Shown, QStringList({"FormOpenWMS"}));
    EXPECT_EQ(Messages.Shown.size(), 0) << Messages.Shown.value(0).Text.toStdString();

    // One GetMap of the view in WGS84, north first (1.3.0).
    const QStringList getMaps = GetMaps();
    ASSERT_EQ(getMaps.size(), 1);
    const QString target = getMaps[0];
    EXPECT_TRUE(target.startsWith("/getmap?VERSION=1.3.0&REQUEST=GetMap&CRS=EPSG:4326&BBOX="))
        << target.toStdString();
    EXPECT_TRUE(target.endsWith("&WIDTH=800&HEIGHT=600&LAYERS=a,b&STYLES=,&FORMAT=image/png&BGCOLOR=0xFFFFFF"
                                "&TRANSPARENT=True"))
        << target.toStdString();
    // Version 1.3.0 gives EPSG:4326 as latitude before longitude, so the four values are south,
    // west, north and east. The tolerance of 1e-9 degrees is about 0.1 mm on the ground.
    const QList<double> bbox = Numbers(Parameter(target, "BBOX"));
    const QList<double> expected = {47.9681903625204, 35.6725317724939, 47.9749563999098, 35.6859478938797};
    ASSERT_EQ(bbox.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(bbox[i], expected[i], 1e-9) << i;

    // The picture's table: the program's 16 lines, the image corners at their map places.
    const QStringList lines = PictureLines();
    ASSERT_EQ(lines.size(), 17) << lines.join('|').toStdString(); // 16 lines and the last line end
    EXPECT_EQ(lines.mid(0, 8), QStringList({"!table", "!version 300", "!type wms",
                                            "!file \"" + GlobalVar.Settings.CacheDir + "/WMSСервер.tab\"",
                                            "!charset WindowsCyrillic", "Definition Table",
                                            "FILE \"wmsсервер.png\"", "Type \"RASTER\""}));
    EXPECT_EQ(lines.mid(12), QStringList({"CoordSys NonEarth Units \"m\"", "Units \"m\"", "RasterStyle 4 1",
                                          "RasterStyle 7 16777215", ""}));
    const QList<ControlPoint> points = ControlPoints(lines);
    // The order is top left, top right, bottom left, bottom right. The picture is a rectangle in
    // degrees, which lies slightly turned in the plan system: its top left corner falls at X
    // 5312998.327, about 1.7 m west of the view's edge at 5313000.
    const ControlPoint want[] = {{5312998.327, 5306549.997, 0, 0},
                                 {5313999.995, 5306552.320, 800, 0},
                                 {5313000.006, 5305797.682, 0, 600},
                                 {5314001.805, 5305800.005, 800, 600}};
    ASSERT_EQ(points.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].X, want[i].X, 0.01);
        EXPECT_NEAR(points[i].Y, want[i].Y, 0.01);
        EXPECT_EQ(points[i].PixelX, want[i].PixelX);
        EXPECT_EQ(points[i].PixelY, want[i].PixelY);
    }
    // The image is stored exactly as the server sent it, without being encoded again.
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.CacheDir + "/tmp/wmsсервер.png"), Png(800, 600));

    // The layer, last, temporary; drawn where its points say.
    EXPECT_EQ(LastLayerName(*W), "wmsсервер");
    TMapXLayer* record = W->FindRecord("wmsсервер");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Temporary);
    EXPECT_FALSE(record->Hidden);
    // Drawing is forced here, so the picture read on the next line already contains the new layer.
    W->Map1->RenderNow();
    const QImage shown = W->Map1->Picture();
    ASSERT_EQ(shown.size(), QSize(800, 600));
    // The colours meet near x = 400. The points at 150 and 650 lie far from that edge, so the
    // small turn of the picture cannot change the result. The third point checks the left half
    // near the bottom as well.
    EXPECT_EQ(QColor(shown.pixel(150, 150)), QColor(220, 20, 20));
    EXPECT_EQ(QColor(shown.pixel(650, 150)), QColor(20, 20, 220));
    EXPECT_EQ(QColor(shown.pixel(150, 500)), QColor(220, 20, 20));
    ExpectOutOfTheBracket();
    EXPECT_TRUE(W->FReportViewChange);

    // The server is the next run's first choice; the refresh is offered now.
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile2, "WMS", "DEFAULT", ""), "Кадастр");
    EXPECT_TRUE(RefreshEnabledOnShow());
}

TEST_F(WmsMapWindow, TheRefreshAsksForTheViewOfThatMoment)
{
    // This system counts in metres, so differences between two BBOX values can be read directly as
    // distances on the ground.
    AnswerLayerDialog("EPSG:28406");
    WmsItem("POPUP_WMS_SETT")->trigger();
    ASSERT_EQ(GetMaps().size(), 1);
    const QList<double> first = Numbers(Parameter(GetMaps()[0], "BBOX"));

    W->Map().SetCenterX(ViewX + 500); // half a view to the east
    ASSERT_TRUE(RefreshEnabledOnShow());
    WmsItem("POPUP_WMS_REFRESH")->trigger();
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    ASSERT_EQ(GetMaps().size(), 2);
    const QList<double> second = Numbers(Parameter(GetMaps()[1], "BBOX"));
    ASSERT_EQ(second.size(), 4);
    // EPSG:28406 goes north first: the eastings moved by about 500 m, the northings stayed (zone 6
    // against the map's zone 5 turns the grid a little).
    EXPECT_NEAR(second[1] - first[1], 500, 30);
    EXPECT_NEAR(second[3] - first[3], 500, 30);
    EXPECT_NEAR(second[0] - first[0], 0, 30);
    EXPECT_NEAR(second[2] - first[2], 0, 30);
    // One picture layer, now at the new view.
    int pictures = 0;
    // The names are compared by their beginning, so a second picture layer left behind under a
    // longer name would be counted too.
    for (const TMapXLayer* rec : W->FLayers)
        pictures += rec->Name.startsWith("wmsсервер") ? 1 : 0;
    EXPECT_EQ(pictures, 1);
    const QList<ControlPoint> points = ControlPoints(PictureLines());
    ASSERT_EQ(points.size(), 4);
    // Point 0 is the top left corner. The centre moved to ViewX + 500 and half the view is 500
    // wide, so the left edge now lies at ViewX. The 5 m allow for the turn between the two
    // systems.
    EXPECT_NEAR(points[0].X, ViewX, 5);

    // A second map window gets its own picture of the same name.
    Form->OpenFiles({Scratch.file("shared/plots.tab")}, nullptr, 1, true);
    // The new window may not be there yet when OpenFiles returns, so the test waits for the count
    // before it asks for the active window.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Form->MapWindows().size() == 2; }));
    auto* second_window = dynamic_cast<TFormMainMap*>(Form->ActiveMapForm());
    ASSERT_NE(second_window, nullptr);
    ASSERT_NE(second_window, W);
    ShowPlanView(*second_window);
    // The menu belongs to the main form and works on the active map window, which is now the
    // second one. No dialog is answered here: the server chosen for the first window serves this
    // one too.
    WmsItem("POPUP_WMS_REFRESH")->trigger();
    EXPECT_EQ(GetMaps().size(), 3);
    EXPECT_EQ(LastLayerName(*second_window), "wmsсервер");
    EXPECT_EQ(LastLayerName(*W), "wmsсервер");
}

TEST_F(WmsMapWindow, AMapInLongitudeAndLatitudeSendsItsOwnNumbers)
{
    // A map without a window is enough here, because building the address sends no request.
    // Display and numeric system are both WGS84, so ScreenToMap returns longitude as X and
    // latitude as Y.
    engine::Map map;
    const engine::CoordSys wgs84 = engine::CoordSys::FromClause("CoordSys Earth Projection 1, 104");
    map.SetDisplayCoordSys(wgs84);
    map.SetNumericCoordSys(wgs84);
    map.SetSize(800, 600);
    map.SetBounds(engine::Rectangle(35.67, 47.968, 35.69, 47.975));
    // The bounds are 0.02 by 0.007 degrees, a ratio of about 2.9, while the screen has 4 to 3. The
    // corners are therefore read back from the map and not taken from the rectangle. Screen Y
    // grows downwards, so the bottom left corner is pixel (0, 600).
    const engine::Point bl = map.ScreenToMap(QPointF(0, 600)), tr = map.ScreenToMap(QPointF(800, 0));
    const QString file = Scratch.file("definition.xml");
    const auto n = [](double V) { return FloatToStrGeneral(V); };
    // The two versions differ in two ways: 1.3.0 calls the parameter CRS and puts latitude first,
    // while 1.1.1 calls it SRS and puts longitude first. Swapping just one of them would ask for
    // the wrong place.
    const struct {
        const char* Version;
        QString Crs;
        QString Bbox;
    } cases[] = {
        {"1.3.0", "CRS=EPSG:4326", n(bl.Y) + "," + n(bl.X) + "," + n(tr.Y) + "," + n(tr.X)},
        {"1.1.1", "SRS=EPSG:4326", n(bl.X) + "," + n(bl.Y) + "," + n(tr.X) + "," + n(tr.Y)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        TWmsDefinition definition;
        definition.WmsVersion = c.Version;
        definition.GetMap = "http://h/map";
        definition.Srs = "EPSG:4326";
        definition.Transparent = "True";
        definition.Format = "image/png";
        WMSLayer a, b;
        a.Name = "a";
        b.Name = "b";
        definition.Layers = {a, b};
        QString error;
        // The definition goes through its file, since the address is built from the file and not
        // from the structure. The case thus also covers writing and reading the fields it sets.
        ASSERT_TRUE(WriteWmsDefinition(file, definition, error));
        TWmsView view;
        const QString url = BuildWmsGetMapUrl(map, file, 0xFFFFFF, view);
        // The whole address is compared, including the order of the parameters. STYLES holds one
        // empty style for each layer, so two layers give a single comma.
        EXPECT_EQ(url, "http://h/map?VERSION=" + QString(c.Version) + "&REQUEST=GetMap&" + c.Crs +
                           "&BBOX=" + c.Bbox +
                           "&WIDTH=800&HEIGHT=600&LAYERS=a,b&STYLES=,&FORMAT=image/png&BGCOLOR=0xFFFFFF"
                           "&TRANSPARENT=True");
        // The picture's points are the view's corners themselves.
        ASSERT_EQ(view.Points.size(), 4);
        // The doubles are compared exactly. The request system is the map's own, so no projection
        // may change a digit.
        EXPECT_EQ(view.Points[2].X, bl.X);
        EXPECT_EQ(view.Points[1].Y, tr.Y);
    }
}

TEST_F(WmsMapWindow, FailuresEndInOneBoxOutOfTheBracket)
{
    // The dialog writes the table and definition once; the cases change the definition and server.
    AnswerLayerDialog("EPSG:4326");
    WmsItem("POPUP_WMS_SETT")->trigger();
    ASSERT_NE(W->FindRecord("wmsсервер"), nullptr);
    const QString table = WmsEngine->FTableFile;
    const QString definition = GlobalVar.Settings.CacheDir + "/wmsсервер.xml";
    // The untouched definition is kept, and each case starts from this copy, so the changes do not
    // add up.
    const QByteArray good = testsupport::readBytes(definition);
    Site.Serve("/error", "<?xml version=\"1.0\"?><ServiceExceptionReport/>", "text/xml");
    Site.Responses["/fault"] = StandInHttpServer::Response(500, "fault");
    Site.Serve("/xml", Png(800, 600), "application/xml");
    const QString getMap = Site.Url("/getmap");
    // In a case, From is replaced by To throughout the definition. Errors holds the beginnings of
    // the expected error texts, and Requests tells whether the server should see a request at all.
    const struct {
        const char* Name;
        QByteArray From, To;
        QStringList Errors;
        bool Requests;
    } cases[] = {
        {"another format", // the box, then the load goes on with the picture the server sent
         "format=\"image/png\"",
         "format=\"application/xml\"",
         {"Данный формат FORMAT=application/xml не поддерживается"},
         true},
        {"an error document",
         getMap.toUtf8(),
         Site.Url("/error").toUtf8(),
         {"Не удалось загрузить изображение: Файл не является PNG. Возможно, сервер вернул ошибку."},
         true},
        {"status 500",
         getMap.toUtf8(),
         Site.Url("/fault").toUtf8(),
         {"Не удалось получить изображение по адресу: "},
         true},
        {"a file address",
         getMap.toUtf8(),
         "file:///etc/hostname",
         {"Не удалось получить изображение по адресу: "},
         false},
        {"an unknown code",
         "<SRS>EPSG:4326</SRS>",
         "<SRS>EPSG:99999</SRS>",
         {"Ошибка содержимого файла: " + table + "\rСистема координат не поддерживается: EPSG:99999"},
         false},
        {"no layer name", // GetMap asks for one: refused before any request
         "Name>",
         "Title>",
         {"Ошибка содержимого файла: " + table +
          "\rВ описании карты WMS не указано имя ни одного слоя: " + definition},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray text = good;
        // Without this check, a definition that no longer contains the text would stay valid, and
        // the case would test an ordinary load.
        ASSERT_TRUE(text.contains(c.From));
        // Every occurrence is replaced. "Name>" therefore changes opening and closing tags alike,
        // and the file stays well-formed XML with no layer name in it.
        text.replace(c.From, c.To);
        ASSERT_TRUE(testsupport::writeBytes(definition, text));
        Messages.Clear();
        // The target list grows over the whole test, so each case counts from the length it finds.
        const int before = Site.Targets.size();
        WmsItem("POPUP_WMS_REFRESH")->trigger();
        const QStringList errors = Messages.TextsOfKind(MessageKind::Error);
        // This has to be fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(errors.size(), c.Errors.size()) << errors.join('|').toStdString();
        for (int i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].startsWith(c.Errors[i])) << errors[i].toStdString();
        // The old picture is gone; only the load that went on has a new one.
        EXPECT_EQ(W->FindRecord("wmsсервер") != nullptr,
                  c.Errors.size() == 1 && c.Requests && c.Errors[0].startsWith("Данный формат"));
        // A file address, an unknown code and a missing layer name lead to no request. The other
        // three cases send exactly one, with no second try.
        EXPECT_EQ(Site.Targets.size() - before, c.Requests ? 1 : 0);
        ExpectOutOfTheBracket();
    }
    // The caption of the format box, and the reason of status 500.
    Messages.Clear();
    QByteArray text = good;
    ASSERT_TRUE(
        testsupport::writeBytes(definition, text.replace(getMap.toUtf8(), Site.Url("/fault").toUtf8())));
    WmsItem("POPUP_WMS_REFRESH")->trigger();
    // Shown counts messages of every kind, so this also rules out an extra warning or notice
    // beside the error.
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_TRUE(Messages.Shown[0].Text.startsWith("Не удалось получить изображение по адресу: " +
                                                  Site.Url("/fault") + "?VERSION=1.3.0&REQUEST=GetMap&"));
    // The part after the first carriage return is the reason, which has to carry the status code.
    EXPECT_TRUE(Messages.Shown[0].Text.section('\r', 1).contains("500"))
        << Messages.Shown[0].Text.toStdString();
    text = good;
    ASSERT_TRUE(testsupport::writeBytes(definition,
                                        text.replace("format=\"image/png\"", "format=\"application/xml\"")));
    Messages.Clear();
    WmsItem("POPUP_WMS_REFRESH")->trigger();
    ASSERT_GE(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, "Ошибка формата");
}

TEST(WmsImageFile, TheExtensionComesFromTheFormatAndStaysAName)
{
    // Parameters after a semicolon are dropped, and a text without a slash is taken whole. A
    // double dot shrinks to one, so "x..y" becomes "x.y". An empty subtype, one with further
    // slashes or one with letters outside ASCII falls back to "img", which keeps the result usable
    // as the end of a file name.
    const struct {
        const char* Format;
        const char* Extension;
    } cases[] = {
        {"image/png", "png"},
        {"image/jpeg", "jpeg"},
        {"image/png; mode=24bit", "png"},
        {"image/svg+xml", "svg+xml"},
        {"application/xml", "xml"},
        {"image/../../etc/x", "img"},
        {"image/x..y", "x.y"},
        {"image/", "img"},
        {"png", "png"},
        {"image/\xd0\xbf\xd0\xbd\xd0\xb3", "img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(WmsImageExtension(QString::fromUtf8(c.Format)), c.Extension);
    }
}

TEST_F(WmsMapWindow, TheLayerDialogsServersButtonShowsTheServerList)
{
    QStringList listed;
    // The inner script must be queued before the button is clicked, because the click opens the
    // second dialog and returns only after it has closed. Capturing by reference works since both
    // dialogs end before trigger() returns.
    Dialogs.Then([&](QDialog& D) {
        auto& f = dynamic_cast<TFormOpenWMS&>(D);
        EXPECT_TRUE(f.BServers->isEnabled());
        Dialogs.Then([&](QDialog& L) {
            EXPECT_EQ(L.windowTitle(), "Список серверов WMS");
            // If the list is not found, nothing is collected and the comparison at the end of the
            // test fails.
            if (auto* list = L.findChild<QTreeWidget*>("ListServers"))
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    listed << list->topLevelItem(i)->text(0);
            L.reject();
        });
        f.BServers->click();
        // Cancelling ends the layer dialog without choosing a server, so no picture is loaded.
        f.BCancel->click();
    });
    WmsItem("POPUP_WMS_SETT")->trigger();
    EXPECT_EQ(Dialogs.Shown, QStringList({"FormOpenWMS", "FormWMSServerList"}));
    EXPECT_EQ(listed, QStringList{"Кадастр"});
}
