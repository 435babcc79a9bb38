// The coordinate check page of "СК63-WGS84": the vertex list, the page file as written, and the page
// loaded in a real browser (Qt WebEngine) against a stand-in of the Maps script on 127.0.0.1: the
// map gets the plot's outline, and the public map's overlay asks the stand-in WMS host for the
// tile's box in spherical Web Mercator metres.
#include "common/StandInHttpServer.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "engine/support/Cp1251.h"
#include "platform/RecordingMessageService.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The desktop's "open" of the page, caught.
class FileOpenCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by slot name, so "open" must stay a slot that takes a QUrl, and the
    // class needs Q_OBJECT and the .moc include at the end of the file.
    FileOpenCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration belongs to the whole process and points at this object, so it must not
    // outlive it.
    ~FileOpenCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    // Only records the URL, so no real browser starts during a test.
    void open(const QUrl& Url) { Urls << Url; }

public:
    QList<QUrl> Urls;
};

// A stand-in of the Maps script: it keeps what the page makes (maps with their options and
// overlays, polygons with their paths) in window.standIn, and projects as web maps do (world
// coordinates of 256 units, spherical Mercator).
const char* const StandInMaps = R"JS(
window.standIn = {maps: [], polygons: []};
var google = {maps: {
  MapTypeId: {SATELLITE: "satellite", HYBRID: "hybrid", ROADMAP: "roadmap"},
  MapTypeControlStyle: {DROPDOWN_MENU: 2},
  ControlPosition: {TOP_RIGHT: 3},
  LatLng: function (lat, lng) { this.lat = function () { return lat; }; this.lng = function () { return lng; }; },
  Point: function (x, y) { this.x = x; this.y = y; },
  Size: function (w, h) { this.width = w; this.height = h; },
  Map: function (element, options) {
    this.element = element; this.options = options; this.overlayMapTypes = [];
    this.getProjection = function () { return {fromPointToLatLng: function (p) {
      var lng = p.x / 256 * 360 - 180;
      var lat = Math.atan(Math.sinh(Math.PI * (1 - p.y / 128))) * 180 / Math.PI;
      return new google.maps.LatLng(lat, lng); }}; };
    standIn.maps.push(this);
  },
  ImageMapType: function (options) { this.options = options; this.getTileUrl = options.getTileUrl; },
  Polygon: function (options) { this.options = options; this.setMap = function (m) { this.map = m; standIn.polygons.push(this); }; }
}};
)JS";

// Run inside the page after loading. %1, %2 and %3 are the tile's x, y and zoom. If the page made
// no map or no polygon, the script throws, the caller gets an empty answer, and its check for an
// empty JSON object fails. The identity test in "onMap" proves that the polygon was put on this
// very map and not on another one.
const char* const Report = R"JS(
(function () {
  var map = standIn.maps[0], polygon = standIn.polygons[0];
  var overlay = map.overlayMapTypes[0];
  var c = map.options.center;
  var tile = overlay ? overlay.getTileUrl({x: %1, y: %2}, %3) : "";
  return JSON.stringify({
    canvas: map.element ? map.element.id : "",
    centre: [c.lat(), c.lng()], zoom: map.options.zoom, type: map.options.mapTypeId,
    vertices: polygon.options.paths.map(function (p) { return [p.lat(), p.lng()]; }),
    onMap: polygon.map === map, stroke: polygon.options.strokeColor,
    overlays: map.overlayMapTypes.length, name: overlay ? overlay.options.name : "",
    opacity: overlay ? overlay.options.opacity : 0, tile: tile});
})()
)JS";

class CheckPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: the AppDir used below is set up here, inside the scratch folder.
        ASSERT_TRUE(SetupGlobalVar(Scratch.file("veldmark")));
        // WebMapSettings is global and the tests overwrite it, so TearDown puts this copy back.
        Saved = WebMapSettings;
        const QString proj4 = GlobalVar.Settings.AppDir + "/proj4";
        for (const char* file : {"proj4js-combined.js", "defs/GOOGLE.js"}) {
            const QString target = proj4 + "/" + file;
            // QFile::copy makes no folders, so the target's own folder is made first; for
            // "defs/GOOGLE.js" that is a level below "proj4".
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QString("resources/proj4/") + file), target));
        }
        Form = std::make_unique<TFormCK63>();
    }
    void TearDown() override
    {
        // The form deletes its check page when it is destroyed, so it goes while the scratch
        // folder still exists.
        Form.reset();
        WebMapSettings = Saved;
    }

    // Declared first and therefore destroyed last, after the form that keeps a file in it.
    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    TWebMapSettings Saved;
    std::unique_ptr<TFormCK63> Form;
};

// The standard box of a web-map tile in spherical Mercator metres: min x, min y, max x, max y.
std::array<double, 4> TileBox(int X, int Y, int Z)
{
    // Half the equator of a sphere of radius 6378137 m. The whole square is twice that wide, and
    // each zoom level halves the tile: at zoom 1, tile (0, 0) spans x from -half to 0 and y from 0
    // to half.
    const double half = 20037508.342789244, size = 2 * half / std::pow(2.0, Z);
    // Tile rows count southwards from the top while metres grow northwards, so the lower edge
    // comes from Y + 1.
    return {-half + X * size, half - (Y + 1) * size, -half + (X + 1) * size, half - Y * size};
}

} // namespace

TEST_F(CheckPage, OneLineGivesOneEntryAndThePageCentresOnIt)
{
    QString list;
    // The text holds the easting first and the northing second; the entry that comes out is
    // latitude, then longitude.
    ConvertVertexList(*Form, "5313463.82814775,5306079.19455946", list);
    EXPECT_EQ(list, "[47.9707126963226,35.6787519870388]");
    ConvertVertexList(*Form, "5313463.82814775,5306079.19455946\r5313473.82814775,5306079.19455946\r", list);
    EXPECT_EQ(list.count('['), 3);
    // A wrong separator and a non-numeric coordinate both end in an exception; WriteCheckPage
    // below reports such a text by returning false instead.
    EXPECT_THROW(ConvertVertexList(*Form, "5313463.8;5306079.1", list), std::runtime_error);
    EXPECT_THROW(ConvertVertexList(*Form, "abc,5306079.1", list), std::runtime_error);

    WebMapSettings.GoogleMapsApi = "https://maps.example.test";
    WebMapSettings.GoogleMapsKey = "test-key-123";
    WebMapSettings.PublicMapWms = "http://wms.example.test:8080";
    // Builds the page in memory only. No file is written and nothing is opened, so the host names
    // set above are never contacted.
    const QStringList page = Form->CheckPageLines("5313463.82814775,5306079.19455946");
    const QString text = page.join('\n');
    // Inside an HTML attribute each "&" of the address has to be written "&amp;"; the browser
    // turns it back, as the request seen in the last test shows.
    EXPECT_TRUE(
        text.contains("<script src=\"https://maps.example.test/maps/api/js?v=3&amp;key=test-key-123&amp;"
                      "sensor=false&amp;libraries=geometry\"></script>"))
        << text.toStdString();
    // The centre is the first vertex, not a mean of the outline: the browser test expects this
    // same point with three vertices.
    EXPECT_TRUE(text.contains("center: new google.maps.LatLng(47.9707126963226,35.6787519870388),"));
    EXPECT_TRUE(
        text.contains("var RgnLatlng = [new google.maps.LatLng(47.9707126963226,35.6787519870388)];"));
    EXPECT_TRUE(text.contains("name: \"PublicUKR\","));
    EXPECT_TRUE(text.contains("var wms = \"http://wms.example.test:8080\";"));
    // The declared charset has to match the encoding of the bytes on disk, which the next test
    // checks.
    EXPECT_TRUE(text.contains("<meta charset=\"windows-1251\">"));
    // Without a WMS address, no overlay at all.
    WebMapSettings.PublicMapWms.clear();
    EXPECT_FALSE(Form->CheckPageLines("5313463.82814775,5306079.19455946").join('\n').contains("PublicUKR"));
    // A key of odd characters cannot leave its attribute.
    WebMapSettings.GoogleMapsKey = "a\"><script>x</script>";
    // Written raw, the quote and the ">" in this key would close the src attribute and start a new
    // element. The vertex only has to be numeric here.
    EXPECT_FALSE(Form->CheckPageLines("1,2").join('\n').contains("<script>x"));
}

TEST_F(CheckPage, ThePageIsWrittenInTheCodePageOpenedAndGoneWithTheForm)
{
    // Must exist before WriteCheckPage, which opens the page through the desktop as soon as it is
    // written.
    FileOpenCatcher opened;
    WebMapSettings.PublicMapWms = "http://127.0.0.1:1";
    ASSERT_TRUE(Form->WriteCheckPage("5313463.82814775,5306079.19455946\r5313473.82814775,5306069.19455946"));
    // Copied, because the form is gone by the time the file's absence is checked.
    const QString file = Form->FCheckPageFile;
    EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^map[0-9]{6}\\.html$")));
    // The page lies beside the proj4 scripts that SetUp copied.
    EXPECT_EQ(QFileInfo(file).absolutePath(), GlobalVar.Settings.AppDir + "/proj4");
    ASSERT_EQ(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls[0].toLocalFile(), file);
    const QByteArray bytes = testsupport::readBytes(file);
    // Compared as raw bytes, since reading in text mode could hide the CR LF line ends and the
    // blank before each of them.
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html> \r\n<html> \r\n"));
    EXPECT_TRUE(bytes.endsWith("</html> \r\n"));
    // The same text in UTF-8 would be other bytes, so this fails if the page is saved in the wrong
    // encoding.
    EXPECT_TRUE(bytes.contains(engine::Cp1251Encode("alt: \"Публична карта\"")));
    // Catches a stray bare LF after a line end. An empty line written as CR LF would pass, because
    // a CR stands between the two LFs.
    EXPECT_FALSE(bytes.contains("\n\n"));
    // A vertex that is not a number writes nothing and says why.
    EXPECT_FALSE(Form->WriteCheckPage("x,y"));
    EXPECT_EQ(LastMessage, "\"x\" не является числом.");
    EXPECT_EQ(opened.Urls.size(), 1);
    // Destroying the form removes the page; the reset in TearDown then finds an empty pointer and
    // does nothing.
    Form.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(CheckPage, TheBrowserDrawsTheOutlineAndAsksTheOverlayTilesOfTheWmsHost)
{
    // Chromium reads the flags when the engine starts, so they are set before the profile is made.
    // Without the sandbox it also starts where it otherwise refuses to, such as under root.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    testsupport::StandInHttpServer maps;
    maps.Serve("/maps/api/js", StandInMaps, "text/javascript");
    WebMapSettings.GoogleMapsApi = maps.Origin();
    WebMapSettings.GoogleMapsKey = "stand-in-key";
    WebMapSettings.PublicMapWms = "http://127.0.0.1:9";
    FileOpenCatcher opened;
    // Two legs of 100 m, one east and one south. There is no "\r" after the last vertex, so three
    // entries are expected.
    const QString vertices = "5313463.82814775,5306079.19455946\r5313563.82814775,5306079.19455946\r"
                             "5313563.82814775,5305979.19455946";
    ASSERT_TRUE(Form->WriteCheckPage(vertices));
    ASSERT_EQ(opened.Urls.size(), 1);

    // The profile has to outlive its page, hence this order of declaration.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    // As a desktop browser opening a saved page, the page may load its scripts from the web.
    page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    bool loaded = false, ok = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool Ok) {
        loaded = true;
        ok = Ok;
    });
    // Loads the URL handed to the desktop, not the form's file name, so the URL itself is tested
    // too.
    page.load(opened.Urls[0]);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return loaded; }, 30000));
    ASSERT_TRUE(ok);

    // The tile of zoom 16 that holds the first vertex.
    const double lat = 47.9707126963226, lon = 35.6787519870388;
    const int z = 16, n = 1 << z;
    // With n = 65536 this is 215.67875 / 360 * 65536 = 39263.1, so column 39263.
    const int tx = int(std::floor((lon + 180) / 360 * n));
    // asinh(tan(lat)) is the Mercator ordinate. Counted from the north edge, it gives 22789.2, so
    // row 22789.
    const int ty = int(std::floor((1 - std::asinh(std::tan(lat * M_PI / 180)) / M_PI) / 2 * n));
    QString json;
    bool answered = false;
    // Each arg() fills the lowest marker left, so the order x, y, zoom matters. The answer comes
    // later through the event loop, hence the wait below.
    page.runJavaScript(QString::fromUtf8(Report).arg(tx).arg(ty).arg(z), [&](const QVariant& V) {
        json = V.toString();
        answered = true;
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered; }, 30000));
    const QJsonObject r = QJsonDocument::fromJson(json.toUtf8()).object();
    ASSERT_FALSE(r.isEmpty()) << json.toStdString();
    EXPECT_EQ(r["canvas"].toString(), "map-canvas");
    EXPECT_EQ(r["zoom"].toInt(), 16);
    EXPECT_EQ(r["type"].toString(), "satellite");
    EXPECT_DOUBLE_EQ(r["centre"].toArray()[0].toDouble(), lat);
    EXPECT_DOUBLE_EQ(r["centre"].toArray()[1].toDouble(), lon);
    // The outline reached the map, vertex by vertex, as the form converts them.
    const QJsonArray got = r["vertices"].toArray();
    ASSERT_EQ(got.size(), 3);
    const QStringList lines = vertices.split('\r');
    for (int i = 0; i < 3; ++i) {
        // The northing, second in the text, is the first argument; the easting is the second.
        const TCk63Pair expected =
            Form->Sk63ToWgs84(lines[i].section(',', 1).toDouble(), lines[i].section(',', 0, 0).toDouble());
        // The page prints 15 significant digits, 13 decimals for these values, so rounding stays
        // far below this tolerance.
        EXPECT_NEAR(got[i].toArray()[0].toDouble(), expected.First, 1e-12);
        EXPECT_NEAR(got[i].toArray()[1].toDouble(), expected.Second, 1e-12);
    }
    EXPECT_TRUE(r["onMap"].toBool());
    EXPECT_EQ(r["stroke"].toString(), "#0000FF");
    EXPECT_EQ(r["overlays"].toInt(), 1);
    EXPECT_EQ(r["name"].toString(), "PublicUKR");
    EXPECT_DOUBLE_EQ(r["opacity"].toDouble(), 0.85);
    // The overlay's tile names the WMS host and the tile's box in metres.
    const QUrl tile(r["tile"].toString());
    EXPECT_EQ(tile.scheme() + "://" + tile.authority(), "http://127.0.0.1:9");
    EXPECT_EQ(tile.path(), "/geowebcache/service/wms");
    const QUrlQuery query(tile);
    for (const auto& [key, value] : {std::pair{"tiled", "true"},
                                     {"version", "1.1.1"},
                                     {"request", "GetMap"},
                                     {"layers", "kadastr"},
                                     {"styles", ""},
                                     {"format", "image/png"},
                                     {"TRANSPARENT", "TRUE"},
                                     {"srs", "EPSG:900913"},
                                     {"width", "256"},
                                     {"height", "256"}})
        EXPECT_EQ(query.queryItemValue(key), value) << key;
    // WMS 1.1.1 orders the box min x, min y, max x, max y, as TileBox does.
    const QStringList box = query.queryItemValue("bbox").split(',');
    ASSERT_EQ(box.size(), 4);
    // A tile of zoom 16 is about 611.5 m wide, so a neighbouring tile or a flipped row fails the
    // millimetre tolerance clearly.
    const std::array<double, 4> expected = TileBox(tx, ty, z);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(box[i].toDouble(), expected[i], 1e-3) << i;
    // The page asked the API with the key of the settings.
    ASSERT_FALSE(maps.Targets.isEmpty());
    // The server sees plain "&" signs, which shows that the escaped address in the page is decoded
    // correctly.
    EXPECT_TRUE(
        maps.Targets[0].startsWith("/maps/api/js?v=3&key=stand-in-key&sensor=false&libraries=geometry"));
}

#include "CheckPageTest.moc"
