// The index map of IN4 files into a real table, read back through GDAL: the codes from the items
// and from the file names, the first run of point lines, lines taken as they stand, files without
// points and with a broken point line.
#include "../in4/In4TestSupport.h"

#include "core/coords/Projections.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/index/In4IndexMapRun.h"
#include "exchange/index/IndexMapTable.h"
#include "platform/RecordingMessageService.h"

using namespace in4test;

namespace {

// One row of the made table as the tests compare it: the three codes and the outline in map axes.
struct IndexRow {
    QString Koatuu, Zone, Quarter;
    QList<QPointF> Ring;
};

// The import runs here without the main window or a dialog: a table is created, a run fills it
// through a layer, and GDAL reads it back.
class IndexMapRunTest : public ::testing::Test {
protected:
    // The files' texts, each named by its path, imported in turn into a new index map table.
    QList<IndexRow> Import(const QList<std::pair<QString, QStringList>>& Files,
                           const TIndexMapCodeSource& Source)
    {
        // The table lies in a subfolder of the scratch folder, which has to exist before the table
        // is created. Each call makes the table anew at the same path, so rows of an earlier
        // import do not remain.
        QDir().mkpath(QFileInfo(Table).absolutePath());
        EXPECT_TRUE(CreateTabFile(Table, PlanProjection(), IndexMapFields(), false))
            << LastMessage.toStdString();
        {
            // The map and the run live in a block of their own, so both are gone before GDAL opens
            // the table below. The run is declared last and ends first, while its layer and map
            // still exist.
            engine::Map map;
            engine::Layer& layer = map.Layers().Add(Table);
            TIn4IndexMapRun run(layer, map, engine::Style(), Source);
            // The text is handed over directly and the path serves for its name only, so paths
            // such as "/x/01002.in4" need not exist.
            for (const auto& [path, lines] : Files)
                EXPECT_TRUE(run.ImportBytes(In4Text(lines), path));
            // The run is finished before the table is read; regions may still be waiting to be
            // written until then.
            run.Finish();
        }
        QList<IndexRow> rows;
        for (const GdalRow& r : ReadRows(Table)) {
            EXPECT_EQ(r.Kind, QStringLiteral("region"));
            EXPECT_EQ(r.Values.value("код"), QString());
            rows << IndexRow{r.Values.value("код_коатуу"), r.Values.value("код_зоны"),
                             r.Values.value("код_квартала"), OpenRing(r.Points)};
        }
        return rows;
    }

    testsupport::ScratchDir Scratch;
    // Built from Scratch, which must therefore stay declared above it.
    QString Table = Scratch.file(QStringLiteral("map/kvartals.tab"));
    platform::RecordingMessageService Messages;
};

// There is no SD line, so a zone in the result can only have come from the file name.
const QStringList Quarter999{"BL,",           "DS=\"3220880000\",", "BC=\"999\",",
                             "N=1,X=10,Y=20", "N=2,X=10,Y=30",      "N=3,X=20,Y=30"};
// The file's Y comes first: X=10,Y=20 becomes (20, 10).
const QList<QPointF> Ring999{{20, 10}, {30, 10}, {30, 20}};

} // namespace

TEST_F(IndexMapRunTest, CodesFromTheItemsAndTheFileNames)
{
    // Source holds the full form first, then the short one. The short form takes two characters
    // for the zone and three for the quarter: "01002" gives "01" and "002", while "ab" fills the
    // zone alone and leaves the quarter to BC. In the last case the codes are cut to 10, 2 and 3
    // characters, so BC "00245" becomes "002".
    struct Case {
        const char* What;
        QString Path;
        QStringList Lines;
        TIndexMapCodeSource Source;
        QString Koatuu, Zone, Quarter;
    } cases[] = {
        {"full name: the 13th digit alone is the quarter, BC does not override it",
         "/x/3220880000010.in4",
         Quarter999,
         {true, false},
         "3220880000",
         "01",
         "0"},
        {"short name: zone and quarter, KOATUU from DS",
         "/x/01002.in4",
         Quarter999,
         {false, true},
         "3220880000",
         "01",
         "002"},
        {"both: the short form wins",
         "/x/3220880000010020015.in4",
         Quarter999,
         {true, true},
         "3220880000",
         "32",
         "208"},
        {"no options: the items", "/x/anything.in4", Quarter999, {false, false}, "3220880000", "", "999"},
        {"a name in capitals is read in lower case",
         "/x/AB.in4",
         Quarter999,
         {false, true},
         "3220880000",
         "ab",
         "999"},
        {"codes are cut to the fields",
         "/x/q.in4",
         {"DS=\"32208800001234\",", "SD=\"0123\",", "BC=\"00245\",", "N=1,X=10,Y=20", "N=2,X=10,Y=30",
          "N=3,X=20,Y=30"},
         {false, false},
         "3220880000",
         "01",
         "002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QList<IndexRow> rows = Import({{c.Path, c.Lines}}, c.Source);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].Koatuu, c.Koatuu);
        EXPECT_EQ(rows[0].Zone, c.Zone);
        EXPECT_EQ(rows[0].Quarter, c.Quarter);
        // The outline is the same in every case: where the codes come from has no effect on the
        // points.
        EXPECT_EQ(rows[0].Ring, Ring999);
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(IndexMapRunTest, TheRegionIsTheFirstRunOfPointLines)
{
    // A file of the export: the quarter block's outline and codes.
    QList<IndexRow> rows = Import({{"/x/plot.in4", ExportedPlotLines()}}, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Koatuu, QStringLiteral("3220880000"));
    EXPECT_EQ(rows[0].Zone, QStringLiteral("01"));
    EXPECT_EQ(rows[0].Quarter, QStringLiteral("002"));
    EXPECT_EQ(rows[0].Ring, (QList<QPointF>{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1100, 5000}}));

    // A point line counts only when "N=" stands at its very start. Once points have begun, the
    // first other line ends the outline for good: after "SR," or the unreadable X=abc, the later
    // N= lines are not added.
    struct Case {
        const char* What;
        QStringList Lines;
        QList<QPointF> Ring; // empty: no region
    } cases[] = {
        {"no point lines", {"BL,", "DS=\"3220880000\",", "SD=\"01\","}, {}},
        {"an indented N= line is no point line", {"BL,", " N=1,X=1,Y=2", "  N=2,X=3,Y=4"}, {}},
        {"indented lines before the points change nothing",
         {" N=1,X=1,Y=2", " # note", "N=1,X=10,Y=20", "N=2,X=10,Y=30", "N=3,X=20,Y=30"},
         Ring999},
        {"one point makes a region", {"N=1,X=5,Y=7"}, {{7, 5}}},
        {"the next item ends the outline",
         {"N=1,X=10,Y=20", "N=2,X=10,Y=30", "N=3,X=20,Y=30", "SR,", "N=1,X=0,Y=0"},
         Ring999},
        {"a broken point line ends it too",
         {"N=1,X=10,Y=20", "N=2,X=10,Y=30", "N=3,X=20,Y=30", "N=4,X=abc,Y=0", "N=5,X=0,Y=0"},
         Ring999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        rows = Import({{"/x/f.in4", c.Lines}}, {});
        // An empty ring means that the file makes no row at all, not a row without points.
        if (c.Ring.isEmpty()) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1);
        // Only the leading points are compared, so the ring read back may hold more than the
        // expected ones, which matters for the region of a single point.
        EXPECT_EQ(rows[0].Ring.mid(0, c.Ring.size()), c.Ring);
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(IndexMapRunTest, EachFileHasItsOwnCodes)
{
    // The second file has neither DS nor BC. Its KOATUU and quarter must be empty, not the
    // "3220880000" and "999" of the file before it. The third has no points and adds no row, so
    // three files give two rows.
    const QList<IndexRow> rows =
        Import({{"/x/a.in4", Quarter999},
                {"/x/b.in4", {"SD=\"02\",", "N=1,X=0,Y=0", "N=2,X=0,Y=5", "N=3,X=5,Y=5"}},
                {"/x/c.in4", {"# nothing"}}},
               {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Zone, QString());
    EXPECT_EQ(rows[0].Quarter, QStringLiteral("999"));
    EXPECT_EQ(rows[1].Koatuu, QString());
    EXPECT_EQ(rows[1].Zone, QStringLiteral("02"));
    EXPECT_EQ(rows[1].Quarter, QString());
}

TEST_F(IndexMapRunTest, AFileThatCannotBeReadFailsTheRun)
{
    QDir().mkpath(QFileInfo(Table).absolutePath());
    ASSERT_TRUE(CreateTabFile(Table, PlanProjection(), IndexMapFields(), false));
    engine::Map map;
    engine::Layer& layer = map.Layers().Add(Table);
    TIn4IndexMapRun run(layer, map, engine::Style(), {});
    const QString missing = Scratch.file(QStringLiteral("нема.in4"));
    // ImportFile reads from disk, unlike the ImportBytes used by the other tests. A missing file
    // gives false and one error that names the path.
    EXPECT_FALSE(run.ImportFile(missing));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(missing)});
    // Finish is called after the failure too, and with nothing imported the list of made regions
    // stays empty.
    run.Finish();
    EXPECT_TRUE(run.Made().isEmpty());
}
