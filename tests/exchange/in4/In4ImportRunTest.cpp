// An IN4 import run into a real exchange import table, read back through GDAL: the scenario file,
// the reader's cases, failures with and without silent mode, and a block of many points.
#include "In4TestSupport.h"

#include "common/ValueScope.h"
#include "construction/PaletteColors.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/in4/In4ImportRun.h"
#include "platform/RecordingMessageService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

using namespace in4test;

namespace {

// Written in lower case with a leading #, the form in which PenColour gives them. Plots are drawn
// in blue, quarters in black and land uses in teal.
const QString Blue = QStringLiteral("#0000ff");
const QString Black = QStringLiteral("#000000");
const QString Teal = QStringLiteral("#008080");

// Runs TIn4ImportRun straight on a layer, without the dialog or main window. The import options
// are global, so they are reset on both sides of a test.
class In4ImportRunTest : public ::testing::Test {
protected:
    void SetUp() override { ResetExchangeImportOptions(); }
    void TearDown() override { ResetExchangeImportOptions(); }

    // Imports the files' texts in turn into a new table; the results of the files.
    QList<bool> ImportFiles(const QList<QStringList>& Files, const TIn4ImportKinds& Kinds)
    {
        // The table is made anew on each call, so a test may import several times and see only the
        // rows of the last call.
        MakeImportTable(Table);
        QList<bool> results;
        // Local to the call, so the map and its layer are gone before the test reads the table
        // through GDAL.
        engine::Map map;
        engine::Layer& layer = map.Layers().Add(Table);
        // A single run takes all the files, so whatever it carries from one file to the next can
        // be tested.
        TIn4ImportRun run(layer, map, Kinds);
        // The paths are only names for the messages, numbered from 1. The text goes in as bytes
        // and nothing is read from /data.
        for (int i = 0; i < Files.size(); ++i)
            results << run.ImportBytes(In4Text(Files[i]), QStringLiteral("/data/f%1.in4").arg(i + 1));
        // Must come after the last file and before the rows are read back.
        run.Finish();
        Made = run.Made().size();
        return results;
    }
    bool Import(const QStringList& Lines, const TIn4ImportKinds& Kinds)
    {
        return ImportFiles(QList<QStringList>{Lines}, Kinds).value(0);
    }

    testsupport::ScratchDir Scratch;
    // Built from Scratch, so it has to be declared after it.
    QString Table = Scratch.file(QStringLiteral("import.tab"));
    platform::RecordingMessageService Messages;
    qsizetype Made = 0;
};

// The corners without the closing point, as OpenRing gives them. In each pair x is the file's Y
// and y is the file's X.
const QList<QPointF> QuarterRing{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1100, 5000}};

} // namespace

TEST_F(In4ImportRunTest, ScenarioGivesTheQuarterAndThePlot)
{
    // The four flags stand for quarters, plots, land uses and adjoining owners, in that order.
    ASSERT_TRUE(Import(ScenarioLines(), {true, true, false, false}));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(Made, 2);
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 2);

    // The whole set of values is compared, so a value that strays into another field fails too.
    EXPECT_EQ(rows[0].Values, Fields({{"DS", "3220880000"}, {"SD", "01"}, {"BC", "002"}}));
    EXPECT_EQ(rows[0].Kind, QStringLiteral("region"));
    EXPECT_EQ(OpenRing(rows[0].Points), QuarterRing);
    EXPECT_EQ(PenColour(rows[0].Style), Black) << rows[0].Style.toStdString();

    // The plot's SC is split: its first three digits go to BC and the other four to SC. CADNUM
    // joins DS, SD and the unsplit number: 3220880000, 01 and 0020015 give 3220880000010020015.
    EXPECT_EQ(rows[1].Values, Fields({{"CADNUM", "3220880000010020015"},
                                      {"DS", "3220880000"},
                                      {"SD", "01"},
                                      {"BC", "002"},
                                      {"SC", "0015"},
                                      {"AD", "м. Київ, вул. Сонячна, 5,-,-,-"},
                                      {"NM", "Власник Тест"},
                                      {"TX", "Для будівництва"},
                                      {"AU", "-,-,-,-,-,-,-,-,-"},
                                      {"KZ", "-"},
                                      {"CV", "02.01"},
                                      {"AS", "1.0000"},
                                      {"TD", "техдок"},
                                      {"PZ", "рішення 12"},
                                      {"LE", "оренда"}}));
    EXPECT_EQ(rows[1].Kind, QStringLiteral("region"));
    // The plot uses the first three corners of the quarter, so it is a triangle.
    EXPECT_EQ(OpenRing(rows[1].Points), QuarterRing.mid(0, 3));
    EXPECT_EQ(PenColour(rows[1].Style), Blue) << rows[1].Style.toStdString();
}

TEST_F(In4ImportRunTest, LandUsesAddARegionOfThreeIdenticalPoints)
{
    ASSERT_TRUE(Import(ScenarioLines(), {true, true, true, false}));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].Values, Fields({}));
    EXPECT_EQ(rows[2].Kind, QStringLiteral("region"));
    QList<QPointF> ring = rows[2].Points;
    // Reading back may add a closing point, so the ring is at least three points long and only its
    // start is compared.
    ASSERT_GE(ring.size(), 3);
    EXPECT_EQ(ring.mid(0, 3), QList<QPointF>(3, QPointF(1000, 5000)));
    EXPECT_EQ(PenColour(rows[2].Style), Teal) << rows[2].Style.toStdString();
}

TEST_F(In4ImportRunTest, ReaderCases)
{
    // Longer than the field, and in Cyrillic, where a letter takes two bytes in UTF-8. The
    // expected 250 counts letters, so a cut by bytes would fail.
    const QString longName(300, QChar(u'ж'));
    struct Case {
        // Several cases turn on what is left out. A quarter or plot without points makes no row,
        // and points or unknown keys before the first block are ignored. With plots off, the bad
        // X=abc inside the plot does not fail the file, as the points of a skipped kind are not
        // converted.
        const char* Name;
        QStringList Lines;
        // A row is written as CADNUM|BC|SC|NM@x,y. The line N=1,X=1,Y=2 gives @2,1 because the
        // file's X is the map's y, and a missing Y counts as 0, giving @0,5000. With quarters off,
        // DS 12 and SD 34 still go before the plot number 5556666 and make 12345556666.
        TIn4ImportKinds Kinds;
        // Per row: CADNUM|BC|SC|NM and the first point.
        QStringList Rows;
    } cases[] = {
        {"a block without points leaves no row",
         {"BL,", "DS=\"1\",", "SR,", "SC=\"0020015\",", "NM=\"x\",", "CL,", "N=1,X=1,Y=2"},
         {true, true, true, false},
         {"|||@2,1"}},
        {"a plot before any quarter",
         {"SR,", "SC=\"0020015\",", "N=1,X=1,Y=2"},
         {false, true, false, false},
         {"0020015|002|0015|@2,1"}},
        {"a one-line plot start",
         {"BL,", "DS=\"3220880000\",", "SD=\"01\",", "SR,SC=\"0030016\",", "NM=\"y\",", "N=1,X=1,Y=2"},
         {false, true, false, false},
         {"3220880000010030016|003|0016|y@2,1"}},
        {"quotes inside a value",
         {"SR,", "NM=\"ТОВ \\\"Агро\\\"\",", "N=1,X=1,Y=2"},
         {false, true, false, false},
         {"|||ТОВ \"Агро\"@2,1"}},
        {"a value cut to its field",
         {"SR,", "NM=\"" + longName + "\",", "N=1,X=1,Y=2"},
         {false, true, false, false},
         {"|||" + longName.left(250) + "@2,1"}},
        {"a point without Y",
         {"SR,", "N=1,NP=\"1\",X=5000.00,MX=0.00,MY=0.00"},
         {false, true, false, false},
         {"|||@0,5000"}},
        {"plots off, land uses on",
         {"SR,", "SC=\"0020015\",", "N=1,X=1,Y=2", "N=2,X=abc,Y=2", "CL,", "N=1,X=7,Y=8"},
         {false, false, true, false},
         {"|||@8,7"}},
        {"quarters off: DS and SD still reach the plot",
         {"BL,", "DS=\"12\",", "SD=\"34\",", "N=1,X=1,Y=1", "SR,", "SC=\"5556666\",", "N=1,X=1,Y=2"},
         {false, true, false, false},
         {"12345556666|555|6666|@2,1"}},
        {"adjoining owners: a line with its name",
         {"NB,", "NM=\"Сусід\",", "N=1,X=1,Y=2", "N=2,X=3,Y=4"},
         {false, false, false, true},
         {"|||Сусід@2,1"}},
        {"unknown keys and block 0 are skipped",
         {"N=1,X=1,Y=1", "ZZ=\"1\",", "SR,", "QQ=\"q\",", "N=1,X=1,Y=2"},
         {false, true, false, false},
         {"|||@2,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        ASSERT_TRUE(Import(c.Lines, c.Kinds));
        EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
        QStringList got;
        // The four strings are filled in one step and the two coordinates after them. arg() writes
        // a double with six significant digits, so a case with longer coordinates would not show
        // them exactly.
        for (const GdalRow& row : ReadRows(Table))
            got << QStringLiteral("%1|%2|%3|%4@%5,%6")
                       .arg(row.Values.value("CADNUM"), row.Values.value("BC"), row.Values.value("SC"),
                            row.Values.value("NM"))
                       .arg(row.Points.value(0).x())
                       .arg(row.Points.value(0).y());
        EXPECT_EQ(got, c.Rows);
    }
}

TEST_F(In4ImportRunTest, DsSdBcOfTheLastQuarterCarryAcrossFiles)
{
    // Quarters are switched off and the first file has no points, so it makes no row of its own.
    // It still succeeds, and its DS and SD stay in the run for the plot of the second file.
    const QList<bool> ok = ImportFiles({{"BL,", "DS=\"1111111111\",", "SD=\"22\",", "BC=\"333\","},
                                        {"SR,", "SC=\"4445555\",", "N=1,X=1,Y=2"}},
                                       {false, true, false, false});
    EXPECT_EQ(ok, QList<bool>({true, true}));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 1);
    // 1111111111, 22 and 4445555 joined. The quarter's BC, 333, is not part of it, since the plot
    // number brings its own first three digits.
    EXPECT_EQ(rows[0].Values.value("CADNUM"), QStringLiteral("1111111111224445555"));
    EXPECT_EQ(rows[0].Values.value("DS"), QStringLiteral("1111111111"));
}

TEST_F(In4ImportRunTest, AValueThatIsNotANumberFailsTheFileNamingIt)
{
    const QStringList bad{"SR,", "NM=\"перший\",", "N=1,X=1,Y=2", "N=2,X=abc,Y=2", "N=3,X=5,Y=5",
                          "SR,", "NM=\"другий\",", "N=1,X=1,Y=2"};
    const QStringList good{"SR,", "NM=\"третій\",", "N=1,X=1,Y=2"};
    const QString expected =
        QStringLiteral("Операция: Построение объекта.\rЗначение X=\"abc\" не является числом. Строка 4 файла "
                       "\"/data/f1.in4\".");
    {
        // Outside silent mode the message is shown; the object being built is dropped.
        const QList<bool> ok = ImportFiles({bad}, {false, true, false, false});
        EXPECT_EQ(ok, QList<bool>{false});
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error), QStringList{expected});
        // The first plot already had one good point, yet no part of it may be written.
        EXPECT_TRUE(ReadRows(Table).isEmpty());
    }
    Messages.Clear();
    {
        // In silent mode only LastMessage gets it; the rest of the file is skipped, the next file read.
        const ValueScope<bool> silent(SilentMode, true);
        const ValueScope<QString> last(LastMessage, QString());
        const QList<bool> ok = ImportFiles({bad, good}, {false, true, false, false});
        EXPECT_EQ(ok, QList<bool>({false, true}));
        EXPECT_EQ(LastMessage, expected);
        EXPECT_TRUE(Messages.Shown.isEmpty());
        const QList<GdalRow> rows = ReadRows(Table);
        // Only the second file's plot is there. The failure costs the rest of its own file but not
        // the run.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].Values.value("NM"), QStringLiteral("третій"));
    }
}

// A line of fifty megabytes is no IN4 line: the file is refused as damaged at that line, at once and
// without holding the line, and the objects finished before it stay.
TEST_F(In4ImportRunTest, ALineOfFiftyMegabytesIsRefusedAtOnce)
{
    MakeImportTable(Table);
    // ImportFile needs a real file here, because the point is how it reads from disk.
    const QString path = Scratch.file(QStringLiteral("long.in4"));
    {
        // The inner block closes the file, so everything is on disk before the run opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(In4Text({"BL,", "N=1,X=1,Y=2", "SR,", "N=1,X=1,Y=2"}));
        file.write("N=2,X=5000");
        // One mebibyte of zeros, written fifty times, so the test itself does not hold the long
        // line in memory either.
        const QByteArray digits(1 << 20, '0');
        for (int i = 0; i < 50; ++i)
            file.write(digits);
        // Ends the long line as a well-formed point and adds a good one after it. Only the length
        // can be the reason for refusing the file.
        file.write(",Y=7\r\nN=3,X=1,Y=1\r\n");
    }
    engine::Map map;
    engine::Layer& layer = map.Layers().Add(Table);
    TIn4ImportRun run(layer, map, {true, true, false, false});
    QElapsedTimer time;
    time.start();
    EXPECT_FALSE(run.ImportFile(path));
    // A wide limit meant to catch a reader that works through the whole line, not to measure
    // speed.
    EXPECT_LT(time.elapsed(), 5000);
    run.Finish();
    EXPECT_EQ(
        Messages.TextsOfKind(platform::MessageKind::Error),
        QStringList{QStringLiteral("Операция: Чтение файла.\rФайл повреждён: строка длиннее 65536 байт. "
                                   "Строка 5 файла \"%1\".")
                        .arg(path)});
    const QList<GdalRow> rows = ReadRows(Table);
    // The quarter was finished when the SR line began the plot, so it stays. The plot was still
    // open at the damaged line and is dropped.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Points.value(0), QPointF(2, 1));
}

// A value a message quotes is cut to its first 80 characters and "…".
TEST_F(In4ImportRunTest, AMessageQuotesTheStartOfALongValue)
{
    // The value has 10005 characters, well below the 65536 bytes allowed for a line, so the length
    // check does not step in. Only the x at its end makes it no number, and that x lies beyond the
    // 80 characters quoted.
    const QString value = QStringLiteral("5000") + QString(10000, QLatin1Char('0')) + QStringLiteral("x");
    EXPECT_FALSE(Import({"SR,", "N=1,X=" + value + ",Y=2"}, {false, true, false, false}));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{QStringLiteral("Операция: Построение объекта.\rЗначение X=\"") + value.left(80) +
                          QStringLiteral("…\" не является числом. Строка 2 файла \"/data/f1.in4\".")});
}

// A file that holds no block of the format (NUL bytes, nothing, comments only) says so; it is no
// file that was read and made nothing.
TEST_F(In4ImportRunTest, AFileWithoutBlocksSaysSo)
{
    // The last entry has a comment, a key and a point but no block start. Lines that look like IN4
    // are therefore not enough.
    const QList<std::pair<const char*, QByteArray>> files{
        {"NUL bytes", QByteArray(4096, '\0')},
        {"nothing", QByteArray()},
        {"comments and junk", "# Квартал\r\nZZ=1\r\nN=1,X=1,Y=2\r\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Messages.Clear();
        MakeImportTable(Table);
        engine::Map map;
        engine::Layer& layer = map.Layers().Add(Table);
        // All four kinds are on, so an empty table cannot be put down to a kind that was switched
        // off.
        TIn4ImportRun run(layer, map, {true, true, true, true});
        EXPECT_FALSE(run.ImportBytes(bytes, QStringLiteral("/data/нуль.in4")));
        // Finish follows a failed import as well as a successful one.
        run.Finish();
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
                  QStringList{QStringLiteral("Файл \"/data/нуль.in4\" не содержит блоков IN4.")});
        EXPECT_TRUE(ReadRows(Table).isEmpty());
    }
}

TEST_F(In4ImportRunTest, AFileThatCannotBeOpenedIsNamed)
{
    MakeImportTable(Table);
    engine::Map map;
    engine::Layer& layer = map.Layers().Add(Table);
    // The kinds are left at their defaults. These include plots, as the single row at the end
    // shows.
    TIn4ImportRun run(layer, map, {});
    const QString missing = Scratch.file(QStringLiteral("нет.in4"));
    EXPECT_FALSE(run.ImportFile(missing));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(missing)});
    const QString present = WriteIn4(Scratch.file(QStringLiteral("a.in4")), {"SR,", "N=1,X=1,Y=2"});
    // The same run goes on after the failure, so a file that cannot be opened does not spoil the
    // ones that follow.
    EXPECT_TRUE(run.ImportFile(present));
    run.Finish();
    EXPECT_EQ(ReadRows(Table).size(), 1);
}

TEST_F(In4ImportRunTest, AdjoiningOwnersTakeThePaletteColour)
{
    // With one colour in the palette the random choice has only one outcome. The former list
    // returns at the end of the test.
    const ValueScope<QStringList> palette(PaletteColours, {QStringLiteral("255")});
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << "NB," << QStringLiteral("NM=\"n%1\",").arg(i) << "N=1,X=1,Y=2"
              << "N=2,X=3,Y=4";
    ASSERT_TRUE(Import(lines, {false, false, false, true}));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 5);
    for (const GdalRow& row : rows) {
        EXPECT_EQ(row.Kind, QStringLiteral("line"));
        // 255 reads as red, not blue: the lowest byte of a palette number is the red part.
        EXPECT_EQ(PenColour(row.Style), QStringLiteral("#ff0000")) << row.Style.toStdString();
    }
}

TEST_F(In4ImportRunTest, ABlockOfAHundredThousandPoints)
{
    QStringList lines{"SR,", "NM=\"великий\","};
    const int count = 100000;
    // Room for the points and the two lines already in the list.
    lines.reserve(count + 2);
    // The points go up in columns of a thousand. For i = 0 the map point is (1000, 5000), for 999
    // it is (1000, 5999), and 1000 starts the next column at (1001, 5000).
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("N=%1,X=%2,Y=%3").arg(i + 1).arg(5000 + (i % 1000)).arg(1000 + i / 1000);
    ASSERT_TRUE(Import(lines, {false, true, false, false}));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 1);
    // All points must survive in one region. The count may be higher by a closing point.
    EXPECT_GE(rows[0].Points.size(), count);
    // The second point is enough to show that the order was kept and that X and Y were exchanged.
    EXPECT_EQ(rows[0].Points.value(1), QPointF(1000, 5001));
}
