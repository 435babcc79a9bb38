// The loaders' routines without a window: angle texts, delimited fields, Web Mercator, what an
// address says of zoom and centre, cs2cs's output and the real cs2cs, the loader's program folder,
// and the Google page with its request checks.
#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "snapshot/Cs2csConversion.h"
#include "snapshot/GooglePage.h"
#include "snapshot/PublicMapRoutines.h"
#include "snapshot/TFormSnapshotLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Checks the loaders' helper routines by calling them directly with fixed inputs, so most cases
// need no window, network or process. Degree texts are turned into decimal text, cs2cs output into
// points, and page addresses into a zoom check, a reload address and a centre; these meet in the
// conversion test, which runs the real cs2cs and then scripts standing in for it. That test alone
// changes shared state, the cs2cs search folders, and puts it back before it ends. The page test
// fills a set of values from a request and compares the generated HTML line by line.
TEST(LoaderRoutines, ParseDmsTextGivesDecimalDegreesWithTheirHemisphere)
{
    // The result is text with 13 decimals: 30 + 31/60 + 22.5/3600 = 30.5229166666667, negated for
    // W and S. Unreadable input gives an empty text, not zero, so it stays distinct from a true 0
    // degrees. In the last row each number fits a double, but 1.79e308 + 1e308/60 goes past the
    // largest one.
    const struct {
        const char *Text, *Degrees;
    } cases[] = {
        {"30d31'22.5\"E", "30.5229166666667"},
        {"30d31'22.5\"W", "-30.5229166666667"},
        {"35d40'43.507\"E", "35.6787519444444"},
        {"47d58'14.566\"N", "47.9707127777778"},
        {"47d58'14.566\"S", "-47.9707127777778"},
        {"0d0'0\"N", "0.0000000000000"},
        {"30 31'22.5\"E", ""},
        {"30d31'x\"E", ""},
        {"", ""},
        {"d'\"", ""},
        {"1.79e308d1e308'0\"N", ""}, // beyond any number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseDmsText(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Degrees));
    }
}

TEST(LoaderRoutines, ReplaceDelimitedFieldSetsOneFieldAddingEmptyOnes)
{
    // Fields count from 1. Missing ones are added empty, so field 3 of "a" needs two delimiters,
    // and an empty text already counts as one empty field. Index 0 leaves the text as it was.
    EXPECT_EQ(ReplaceDelimitedField("a&b&c", "&", 2, "z=16"), "a&z=16&c");
    EXPECT_EQ(ReplaceDelimitedField("a", "&", 3, "x"), "a&&x");
    EXPECT_EQ(ReplaceDelimitedField("", "&", 2, "z=16"), "&z=16");
    EXPECT_EQ(ReplaceDelimitedField("a&b", "&", 0, "x"), "a&b");
    EXPECT_EQ(ReplaceDelimitedField("a&&c", "&", 2, "b"), "a&b&c");
}

TEST(LoaderRoutines, LatLonToWebMercatorOnTheWebMapsSphere)
{
    // Both start at 1 so that a zero found later must have been written by the call.
    double x = 1, y = 1;
    EXPECT_TRUE(LatLonToWebMercator(x, y, 0, 0));
    EXPECT_EQ(x, 0);
    EXPECT_NEAR(y, 0, 1e-9);
    // Latitude comes before longitude here, while the results are x, then y: x is 6378137 * 30 *
    // pi/180, and y is 6378137 * ln(tan 75°).
    EXPECT_TRUE(LatLonToWebMercator(x, y, 60, 30));
    EXPECT_NEAR(x, 3339584.72379821, 1e-6);
    EXPECT_NEAR(y, 8399737.88981836, 1e-6);
    // At the pole the logarithm has no finite value. The call reports failure and also clears both
    // results, so the numbers of the previous call do not linger.
    EXPECT_FALSE(LatLonToWebMercator(x, y, -90, 30));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(LoaderRoutines, AnAddressGivesItsZoomAndCentre)
{
    // Fields between "&" are taken by position, not by name: the centre comes from the first and
    // the zoom from the second. In the last row z=16 stands first, so it is read as the centre's
    // x, and the reload address replaces cc=1,2 in the second field. A missing y becomes "0".
    const struct {
        const char* Address;
        bool FullZoom;
        const char* Reload; // when the zoom is not full
        const char *XM, *YM;
    } cases[] = {
        {"https://map.test/?cc=3971740.5,6101983.8&z=16&l=kadastr&bl=ortho10k_all", true, "", "3971740.5",
         "6101983.8"},
        {"https://map.test/?cc=3971740.5,6101983.8&z=15&l=kadastr", false,
         "https://map.test/?cc=3971740.5,6101983.8&z=16&l=kadastr", "3971740.5", "6101983.8"},
        {"https://map.test/", false, "https://map.test/?&z=16", "", "0"},
        {"https://map.test/?cc=3971740.5&z=16", true, "", "3971740.5", "0"},
        {"https://map.test/?cc&z=16", true, "", "cc", "0"},
        {"https://map.test/?z=16&cc=1,2", false, "https://map.test/?z=16&z=16", "16", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        const TMapAddress address = SplitMapAddress(QString::fromLatin1(c.Address));
        EXPECT_EQ(HasFullZoom(address), c.FullZoom);
        // The reload address is compared only for rows without full zoom; the empty Reload of the
        // others is a filler.
        if (!c.FullZoom) {
            EXPECT_EQ(FullZoomAddress(address), QString::fromLatin1(c.Reload));
        }
        QString xm, ym;
        AddressCentre(address, xm, ym);
        EXPECT_EQ(xm, QString::fromLatin1(c.XM));
        EXPECT_EQ(ym, QString::fromLatin1(c.YM));
    }
}

TEST(LoaderRoutines, Cs2csOutputGivesTwoPointsOrAReason)
{
    QList<TLonLat> points;
    QString reason;
    // Longitude comes first on each line, and the blank line between the two points is not counted
    // as one.
    ASSERT_TRUE(
        ReadCs2csOutput("35d40'43.507\"E\t47d58'14.566\"N 0.000\n\n35d40'43.507\"E\t47d58'14.566\"N 0.000\n",
                        2, points, reason));
    EXPECT_NEAR(points[1].Lon, 35.6787519444444, 1e-12);
    EXPECT_NEAR(points[1].Lat, 47.9707127777778, 1e-12);
    EXPECT_FALSE(ReadCs2csOutput("", 2, points, reason));
    EXPECT_EQ(reason, "cs2cs вернул 0 строк с координатами вместо 2.");
    EXPECT_FALSE(ReadCs2csOutput("*\t* 0.000\n*\t* 0.000\n", 2, points, reason));
    EXPECT_EQ(reason, "cs2cs вернул строку без координат: \"*\t* 0.000\".");
    // A readable line is not enough: one point where two are expected fails as well.
    EXPECT_FALSE(ReadCs2csOutput("35d40'43.507\"E\t47d58'14.566\"N 0.000\n", 2, points, reason));
}

TEST(LoaderRoutines, TheRealCs2csConvertsTheCentreAndAMissingOneIsNamed)
{
    testsupport::ScratchDir dir;
    double lat = 0, lon = 0;
    // The arguments go in as x, y and come back as latitude, longitude. A tolerance of 1e-12 holds
    // because the expected values are themselves cs2cs angles rounded to 0.001 second, such as
    // 47d58'14.566"N.
    ASSERT_TRUE(MercatorToWgs84(3971740.50333666, 6101983.85338932, dir.path(), lat, lon))
        << LastMessage.toStdString();
    EXPECT_NEAR(lat, 47.9707127777778, 1e-12);
    EXPECT_NEAR(lon, 35.6787519444444, 1e-12);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "both temporary files are gone";

    // Looked up in an empty folder only: not found, not started, nothing left.
    SetCs2csSearchFolders({dir.path()});
    EXPECT_EQ(FindCs2cs(), "");
    EXPECT_FALSE(MercatorToWgs84(3971740.5, 6101983.8, dir.path(), lat, lon));
    EXPECT_EQ(LastMessage, "Процесс \"cs2cs.exe\" не запущен. Проверьте наличие файла.");
    // A cs2cs that fails is an error, never a point at 0, 0.
    testsupport::writeBytes(dir.file("cs2cs"), "#!/bin/sh\necho broken >&2\nexit 3\n");
    // Without the execute bit the script could not be started, and the exit code 3 and its error
    // text would never be seen. The next script is written over this file and relies on the same
    // bit.
    QFile::setPermissions(dir.file("cs2cs"), QFile::permissions(dir.file("cs2cs")) | QFileDevice::ExeOwner);
    EXPECT_FALSE(MercatorToWgs84(3971740.5, 6101983.8, dir.path(), lat, lon));
    EXPECT_EQ(LastMessage, "Ошибка преобразование координат: cs2cs завершился с кодом 3. broken");
    // One that answers nothing useful.
    testsupport::writeBytes(dir.file("cs2cs"), "#!/bin/sh\ncat >/dev/null\necho '*\t* 0.000'\n");
    EXPECT_FALSE(MercatorToWgs84(3971740.5, 6101983.8, dir.path(), lat, lon));
    EXPECT_TRUE(LastMessage.startsWith("Ошибка преобразование координат: cs2cs вернул строку без координат"));
    SetCs2csSearchFolders({});
    EXPECT_EQ(QDir(dir.path()).entryList({"cs2cs*.txt"}, QDir::Files), QStringList());
    EXPECT_TRUE(QFileInfo(FindCs2cs()).isAbsolute());
}

TEST(LoaderRoutines, AProgramFolderIsTheLoaderFoldersParent)
{
    testsupport::ScratchDir dir;
    QDir().mkpath(dir.file("Veldmark/dcef3"));
    // Here "dcef3" also begins the parent's name: only a last folder named exactly so is taken
    // off, and any other folder is its own program folder.
    QDir().mkpath(dir.file("dcef3data/dcef3"));
    QDir().mkpath(dir.file("loaders"));
    EXPECT_EQ(LoaderAppDir(dir.file("Veldmark/dcef3")), dir.file("Veldmark"));
    EXPECT_EQ(LoaderAppDir(dir.file("dcef3data/dcef3")), dir.file("dcef3data"));
    EXPECT_EQ(LoaderAppDir(dir.file("loaders")), dir.file("loaders"));
}

TEST(LoaderRoutines, TheGooglePageTakesOnlyWhatItsRequestRulesAllow)
{
    TSnapshotRequestText request;
    request.W = "1200";
    request.H = "700";
    request.Lat = "47.97";
    request.Lon = "35.67";
    request.Zoom = "17";
    request.MapId = "2";
    TGooglePageValues values;
    values.Api = "https://maps.test";
    // The ampersand shows two escapes at once: inside the key it becomes %26, while those
    // separating the parameters become &amp; in the HTML attribute.
    values.Key = "k&y";
    QString reason;
    ASSERT_TRUE(GooglePageValuesOf(request, values, reason));
    const QStringList page = GooglePageLines(values);
    ASSERT_EQ(page.size(), 35);
    EXPECT_EQ(page[5],
              "<script async defer src=\"https://maps.test/maps/api/js?language=ru&amp;key=k%26y&amp;"
              "callback=initMap\" type=\"text/javascript\" ></script>");
    EXPECT_EQ(page[8], "  var latlng = new google.maps.LatLng(Number(\"47.97\"),Number(\"35.67\"));");
    EXPECT_EQ(page[12], "     mapTypeId: google.maps.MapTypeId.HYBRID,");
    EXPECT_EQ(page[21], "    map.setZoom(17);");
    EXPECT_EQ(page[23], "      map.setZoom(17);");
    EXPECT_EQ(page[32], "<div id=\"map_canvas\" style=\"width: 1200px; height: 700px\"></div>");

    // The limits are tried from just outside, such as 0 and 20001 for a size of 1 to 20000. The
    // whole value must be a number, since it is written into the page's script: "1;alert(1)" is
    // refused despite its leading 1.
    const struct {
        const char *Key, *Value, *Reason;
    } refused[] = {
        {"W", "abc", "Значение W=\"abc\" запроса не является целым числом от 1 до 20000."},
        {"H", "0", "Значение H=\"0\" запроса не является целым числом от 1 до 20000."},
        {"W", "20001", "Значение W=\"20001\" запроса не является целым числом от 1 до 20000."},
        {"ZOOM", "21", "Значение ZOOM=\"21\" запроса не является целым числом от 0 до 20."},
        {"ZOOM", "", "Значение ZOOM=\"\" запроса не является целым числом от 0 до 20."},
        {"MAPID", "5", "Значение MAPID=\"5\" запроса не является целым числом от 0 до 4."},
        {"MAPID", "1;alert(1)", "Значение MAPID=\"1;alert(1)\" запроса не является целым числом от 0 до 4."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.Key) + "=" + r.Value);
        TSnapshotRequestText bad = request;
        const QString value = QString::fromLatin1(r.Value);
        // Any key other than W, H and ZOOM lands in MapId, so a row with a new key needs its own
        // branch.
        if (QLatin1String(r.Key) == "W")
            bad.W = value;
        else if (QLatin1String(r.Key) == "H")
            bad.H = value;
        else if (QLatin1String(r.Key) == "ZOOM")
            bad.Zoom = value;
        else
            bad.MapId = value;
        TGooglePageValues kept = values;
        EXPECT_FALSE(GooglePageValuesOf(bad, kept, reason));
        EXPECT_EQ(reason, QString::fromUtf8(r.Reason));
        EXPECT_EQ(kept.W, 1200) << "the values stay as they were";
    }
    // Without a zoom or a map type: no map script at all.
    TSnapshotRequestText noZoom = request;
    // An absent zoom differs from the empty one refused above: it is accepted and stored as -1,
    // replacing the 17 left in values.
    noZoom.Zoom.reset();
    ASSERT_TRUE(GooglePageValuesOf(noZoom, values, reason));
    EXPECT_EQ(values.Zoom, -1);
    EXPECT_FALSE(GooglePageLines(values).join('\n').contains("script"));
    EXPECT_EQ(GooglePageLines(values).size(), 11);
}
