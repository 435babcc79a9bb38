// The handshake files on the program's side: the request keys in their order and written whole,
// the result's status rule and the checks of the place a public-map loader reports.
#include "webmaps/ck63/SnapshotFiles.h"
#include "common/TestSupport.h"
#include "core/base/IniFiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::ScratchDir;

// Two requests go to the same path. With Google set the file has eight keys, without it just X, Y,
// W and H. The whole file is compared byte for byte, so the key order, the CRLF ends and the
// digits of the numbers are all fixed here.
TEST(SnapshotFiles, RequestsCarryTheirKeysInOrderAndAreWrittenWhole)
{
    TSnapshotRequest google;
    google.Google = true;
    // The coordinates have 15 significant digits and must reach the file with all of them; a
    // six-digit default format would turn this one into 5.30608e+06.
    google.X = 5306079.19455946;
    google.Y = 5313463.82814775;
    google.W = 800;
    google.H = 600;
    google.Lat = 47.9707126963226;
    google.Lon = 35.6787519870388;
    google.Zoom = 17;
    google.MapId = 2;
    ScratchDir dir;
    const QString file = dir.file("dcef3/def123456.ini");
    ASSERT_TRUE(QDir().mkpath(dir.file("dcef3")));
    ASSERT_TRUE(WriteSnapshotRequest(file, google));
    EXPECT_EQ(testsupport::readBytes(file), "[INPUT]\r\nX=5306079.19455946\r\nY=5313463.82814775\r\nW=800\r\n"
                                            "H=600\r\nLAT=47.9707126963226\r\nLON=35.6787519870388\r\n"
                                            "ZOOM=17\r\nMAPID=2\r\n");
    // Nothing but the request is left in the folder.
    EXPECT_EQ(QDir(dir.file("dcef3")).entryList(QDir::Files), QStringList{"def123456.ini"});

    // Google stays false here. The new text is shorter than the one already in the file, so a tail
    // left from the first request, such as ZOOM or MAPID, would fail the comparison.
    TSnapshotRequest publicMap;
    publicMap.X = 5313463.8;
    publicMap.Y = 5306079.2;
    publicMap.W = 640;
    publicMap.H = 480;
    ASSERT_TRUE(WriteSnapshotRequest(file, publicMap));
    EXPECT_EQ(testsupport::readBytes(file), "[INPUT]\r\nX=5313463.8\r\nY=5306079.2\r\nW=640\r\nH=480\r\n");
    // A folder that does not exist makes the write return false, and the write does not create it;
    // the caller has to make the folder first, as mkpath does above.
    EXPECT_FALSE(WriteSnapshotRequest(dir.file("missing/def.ini"), publicMap));
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing")));
}

// The status is compared as a whole word: "CANCELLED" begins with CANCEL and still counts as Done,
// and so does an empty status.
TEST(SnapshotFiles, StatusCancelInAnyCaseIsACancelAndOnlyErrorIsAnError)
{
    const struct {
        const char* Status;
        TSnapshotStatus Expected;
    } cases[] = {
        {"CANCEL", TSnapshotStatus::Cancel},  {"cancel", TSnapshotStatus::Cancel},
        {"Cancel", TSnapshotStatus::Cancel},  {"ERROR", TSnapshotStatus::Error},
        {"OK", TSnapshotStatus::Done},        {"", TSnapshotStatus::Done},
        {"CANCELLED", TSnapshotStatus::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        EXPECT_EQ(SnapshotStatusOf(QString::fromLatin1(c.Status)), c.Expected);
    }
}

// ReadSnapshotPlace works on a place that already holds values: a key that is absent keeps its
// value, and one bad value refuses the result and leaves the place as it was. W and H take whole
// numbers from 1 to 20000, both ends included. A key present but empty ("X=") is an error, unlike
// an absent one, and 1e999 is refused because it overflows a double.
TEST(SnapshotFiles, APlaceIsTakenOnlyWhenEveryValueGivenHoldsItsRule)
{
    const TSnapshotPlace defaults{100.5, 200.5, 800, 600};
    const struct {
        const char* Result;
        bool Read;
        TSnapshotPlace Expected;
        const char* Reason;
    } cases[] = {
        {"[RESULT]\r\nX=5313963.82814775\r\nY=5306079.19455946\r\nW=640\r\nH=480\r\nSTATUS=OK\r\n",
         true,
         {5313963.82814775, 5306079.19455946, 640, 480},
         ""},
        {"[RESULT]\r\nSTATUS=OK\r\n", true, defaults, ""},
        {"[RESULT]\r\nW=20000\r\nH=1\r\n", true, {100.5, 200.5, 20000, 1}, ""},
        {"[RESULT]\r\nW=abc\r\n", false, defaults,
         "Значение W=\"abc\" результата не является целым числом от 1 до 20000."},
        {"[RESULT]\r\nH=0\r\n", false, defaults,
         "Значение H=\"0\" результата не является целым числом от 1 до 20000."},
        {"[RESULT]\r\nW=20001\r\n", false, defaults,
         "Значение W=\"20001\" результата не является целым числом от 1 до 20000."},
        {"[RESULT]\r\nW=640.5\r\n", false, defaults,
         "Значение W=\"640.5\" результата не является целым числом от 1 до 20000."},
        {"[RESULT]\r\nX=nan\r\n", false, defaults, "Значение X=\"nan\" результата не является числом."},
        {"[RESULT]\r\nY=1e999\r\n", false, defaults, "Значение Y=\"1e999\" результата не является числом."},
        {"[RESULT]\r\nX=\r\n", false, defaults, "Значение X=\"\" результата не является числом."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        // The place is both input and output, so every case starts from a new copy of the
        // defaults.
        TSnapshotPlace place = defaults;
        QString reason;
        EXPECT_EQ(ReadSnapshotPlace(SnapshotResultFromBytes(c.Result), place, reason), c.Read);
        // Exact comparison works because the text in the file and the literal in the table round
        // to the same double.
        EXPECT_EQ(place.X, c.Expected.X);
        EXPECT_EQ(place.Y, c.Expected.Y);
        EXPECT_EQ(place.W, c.Expected.W);
        EXPECT_EQ(place.H, c.Expected.H);
        // The reason has to stay empty when the place is read, so success is checked for a stray
        // text too.
        EXPECT_EQ(reason, QString::fromUtf8(c.Reason));
    }
}

TEST(SnapshotFiles, AResultIsReadFromItsFileInTheCodePage)
{
    ScratchDir dir;
    TSnapshotResult result;
    // The file has not been written yet: a missing result gives false, which differs from a result
    // without a status.
    EXPECT_FALSE(ReadSnapshotResult(dir.file("out1.ini"), result));
    // The ERROR text is given as Windows-1251 bytes, one for each Cyrillic letter; read as UTF-8
    // they would not give the words expected below.
    ASSERT_TRUE(testsupport::writeBytes(dir.file("out1.ini"),
                                        "[RESULT]\r\nSTATUS=ERROR\r\nERROR=\xcd\xe5\xf2 "
                                        "\xf1\xe2\xff\xe7\xe8\r\n"));
    ASSERT_TRUE(ReadSnapshotResult(dir.file("out1.ini"), result));
    EXPECT_EQ(result.Status, "ERROR");
    EXPECT_EQ(result.Error, QStringLiteral("Нет связи"));
    // An absent X stays without a value instead of becoming 0, so that a reader can tell "not
    // given" from a real coordinate.
    EXPECT_FALSE(result.X.has_value());
}
