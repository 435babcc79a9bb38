// Ostrawn in this test process: its window sized by the request, its page written and loaded
// against a stand-in of the Maps script on 127.0.0.1 that draws a coloured area and keeps what the
// page asked of it, the capture, and the request's checks.
#include "LoaderTestSupport.h"
#include "snapshot/TFormGoogleSearchMap.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

using namespace loadertest;
using platform::MessageKind;

namespace {

// The Map constructor notes the type and centre it is given and each setZoom call adds to zooms,
// so a test can read back what the page asked for. setCenter and addListener do nothing, so a
// callback handed to addListener never runs. The last line calls initMap at once when the page has
// already defined it, and otherwise waits for the load event.
const char* const StandInMaps = R"JS(
window.standIn = {zooms: [], type: null, centre: null};
var google = {maps: {
  MapTypeId: {SATELLITE: "satellite", NORMAL: "roadmap", HYBRID: "hybrid", PHYSICAL: "terrain", AERIAL: "aerial"},
  ControlPosition: {TOP_LEFT: 1},
  LatLng: function (lat, lng) { this.lat = lat; this.lng = lng; },
  Map: function (element, options) {
    standIn.type = options.mapTypeId; standIn.centre = [options.center.lat, options.center.lng];
    element.style.background = "rgb(200, 40, 60)";
    this.setZoom = function (z) { standIn.zooms.push(z); };
    this.setCenter = function () {};
    this.addListener = function () {};
  }
}};
if (window.initMap) initMap(); else window.addEventListener("load", function () { initMap(); });
)JS";

class Ostrawn : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        Maps.Serve("/maps/api/js", StandInMaps, "text/javascript");
        WebMapSettings.GoogleMapsApi = Maps.Origin();
        WebMapSettings.GoogleMapsKey = "key-of-the-settings";
    }
    std::unique_ptr<TFormGoogleSearchMap> Window(const QStringList& Lines)
    {
        return std::make_unique<TFormGoogleSearchMap>(Arguments(Request(Lines)));
    }
    static QStringList Lines(const QString& W, const QString& H, const QString& Lat = "47.9707126963226")
    {
        return {"X=5306079.19455946", "Y=5313463.82814775",   "W=" + W,  "H=" + H,
                "LAT=" + Lat,         "LON=35.6787519870388", "ZOOM=17", "MAPID=0"};
    }
    QString PageText(const TFormGoogleSearchMap& W) const
    {
        return QString::fromUtf8(testsupport::readBytes(W.PageFile()));
    }

    testsupport::StandInHttpServer Maps;
};

} // namespace

TEST_F(Ostrawn, TheWindowTakesTheRequestsSize)
{
    // The first window is 192 wider and 100 higher than its browser area. The same margins would
    // make the second 692 by 400, but it is expected at 950 by 600, so a small request does not
    // shrink the window with it.
    const struct {
        const char *W, *H;
        int WindowW, WindowH;
    } cases[] = {{"1200", "700", 1392, 800}, {"500", "300", 950, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.W);
        auto w = Window(Lines(c.W, c.H));
        ASSERT_TRUE(w->RequestRead());
        w->show();
        EXPECT_EQ(w->ChromiumWindow1->size(), QSize(QString(c.W).toInt(), QString(c.H).toInt()));
        EXPECT_EQ(w->size(), QSize(c.WindowW, c.WindowH));
        EXPECT_EQ(w->EZoom->currentText(), "100  M");
        EXPECT_FALSE(w->BParams->isVisible());
    }
}

TEST_F(Ostrawn, ThePageShowsTheMapAndInTheMapCapturesIt)
{
    auto w = Window(Lines("640", "480"));
    Show(*w);
    const QString page = w->PageFile();
    EXPECT_EQ(QFileInfo(page).absolutePath(), Scratch.file("Cashe/run")) << "beside the bitmap";
    ASSERT_TRUE(WaitForPage(*w, QUrl::fromLocalFile(page).toString()));
    EXPECT_EQ(w->EAddress->text(), QUrl::fromLocalFile(page).toString());
    // A complete page does not prove that initMap has run, so this polls until one setZoom call is
    // recorded. Until the script has defined standIn the expression gives 0.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return Js(w->Page, "window.standIn ? standIn.zooms.length : 0").toInt() == 1; }));
    const QString text = PageText(*w);
    EXPECT_TRUE(text.contains("charset=utf-8"));
    EXPECT_TRUE(text.contains("google.maps.MapTypeId.SATELLITE,"));
    // The call stands twice in the text though one was recorded by now, so the second does not run
    // as part of the load.
    EXPECT_EQ(text.count("map.setZoom(17);"), 2);
    EXPECT_EQ(text.count("\r\n"), 35);
    EXPECT_EQ(Js(w->Page, "standIn.type").toString(), "satellite");
    EXPECT_EQ(Js(w->Page, "standIn.zooms[0]").toInt(), 17);
    EXPECT_DOUBLE_EQ(Js(w->Page, "standIn.centre[0]").toDouble(), 47.9707126963226);
    EXPECT_DOUBLE_EQ(Js(w->Page, "standIn.centre[1]").toDouble(), 35.6787519870388);
    ASSERT_FALSE(Maps.Targets.isEmpty());
    EXPECT_EQ(Maps.Targets[0], "/maps/api/js?language=ru&key=key-of-the-settings&callback=initMap");

    ASSERT_TRUE(ShowsColour(*w, QColor(200, 40, 60)));
    w->BSave->click();
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    const QImage picture(w->FBitmapFile, "BMP");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(640, 480));
    EXPECT_EQ(QColor(picture.pixel(320, 240)), QColor(200, 40, 60));
    // The whole file is compared: OK has replaced the status of the show, and no centre or size
    // follows it as in Vantrel's result.
    EXPECT_EQ(testsupport::readBytes(ResultFile()), "[RESULT]\r\nSTATUS=OK\r\n");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Ostrawn, TheMapTypeAndZoomOfTheRequestAreThePages)
{
    auto w = Window({"W=500", "H=300", "LAT=48", "LON=35", "ZOOM=14", "MAPID=2"});
    EXPECT_EQ(w->EMapID->checkedId(), 2);
    const QString page = w->BuildGooglePage();
    EXPECT_TRUE(page.contains("google.maps.MapTypeId.HYBRID,"));
    EXPECT_EQ(page.count("map.setZoom(14);"), 2);
    // Thirty-five parts mean 34 carriage returns in the built text; the written file in the test
    // above has 35 line ends.
    EXPECT_EQ(page.split('\r').size(), 35);
}

TEST_F(Ostrawn, RequestTextEntersThePageOnlyAsJsonData)
{
    // The first text would close a call and add a statement, the second would end the script
    // element and open another. Either would change the title if it ran as code.
    for (const QString& lat : {QStringLiteral("1);document.title='x';("),
                               QStringLiteral("</script><script>document.title='x'</script>")}) {
        SCOPED_TRACE(lat.toStdString());
        auto w = Window(Lines("400", "300", lat));
        ASSERT_TRUE(w->RequestRead());
        Show(*w);
        ASSERT_TRUE(WaitForPage(*w, QUrl::fromLocalFile(w->PageFile()).toString()));
        EXPECT_EQ(Js(w->Page, "document.title").toString(), "map v4");
        const QString text = PageText(*w);
        const QString json =
            lat == QStringLiteral("1);document.title='x';(")
                ? QStringLiteral("Number(\"1);document.title='x';(\")")
                : QStringLiteral("Number(\"\\u003c/script\\u003e\\u003cscript\\u003edocument.title='x'"
                                 "\\u003c/script\\u003e\")");
        EXPECT_TRUE(text.contains(json)) << text.toStdString();
        // Nowhere else: without its JSON string the page holds no part of the text.
        EXPECT_FALSE(QString(text).remove(json).contains("document.title"));
    }
}

TEST_F(Ostrawn, ARequestOutOfItsRulesEndsItWithoutAResult)
{
    auto w = Window({"W=abc", "H=300", "ZOOM=17", "MAPID=0"});
    EXPECT_FALSE(w->RequestRead());
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Error),
              QStringList{"Значение W=\"abc\" запроса не является целым числом от 1 до 20000."});
    // The window was never shown, so not even a CANCEL status is there.
    EXPECT_FALSE(QFileInfo::exists(ResultFile()));
}

TEST_F(Ostrawn, WithoutZoomOrMapTypeNothingIsCapturedAndItSaysSo)
{
    auto w = Window({"W=400", "H=300", "LAT=48", "LON=35", "MAPID=0"});
    ASSERT_TRUE(w->RequestRead());
    EXPECT_EQ(w->EZoom->currentIndex(), -1);
    Show(*w);
    // A request without ZOOM is still accepted and its page still written, but with no script in
    // it, so no map is asked for.
    EXPECT_FALSE(PageText(*w).contains("<script"));
    w->BSave->click();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{"В запросе нет масштаба или типа карты."});
    EXPECT_FALSE(QFileInfo::exists(w->FBitmapFile));
    EXPECT_EQ(Result("STATUS"), "CANCEL");
    EXPECT_TRUE(w->isVisible());
}
