// JSON coordinate files: the text form JsonToText prints (members in file order, numbers as the
// library prints them), and the import of its lines into a real exchange import table read back
// through GDAL: points, regions of one or more parts, negative rings, the mode, and files that make
// nothing.
#include "../in4/In4TestSupport.h"

#include "common/ValueScope.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/json/JsonText.h"

#include <nlohmann/json.hpp>

using namespace in4test;

namespace {

QStringList TextLines(const QByteArray& Json)
{
    nlohmann::ordered_json tree;
    EXPECT_TRUE(ParseJsonBytes(Json, tree)) << Json.constData();
    int level = 0;
    return JsonToText(tree, level).split(QLatin1Char('\r'));
}

class JsonCoordinatesTest : public ::testing::Test {
protected:
    // The rows the file's text gives in a new table.
    QList<GdalRow> Import(const QByteArray& Json)
    {
        MakeImportTable(Table);
        nlohmann::ordered_json tree;
        const bool parsed = ParseJsonBytes(Json, tree);
        TJsonImportMode mode = TJsonImportMode::Points;
        const QStringList lines = JsonCoordinateLines(parsed ? &tree : nullptr, mode);
        {
            engine::Map map;
            engine::Layer& layer = map.Layers().Add(Table);
            Made =
                int(ImportJsonLines(lines, mode, layer, map, CurrentStyle, RememberedParams.PicketsCsvStyle)
                        .size());
        }
        return ReadRows(Table);
    }
    testsupport::ScratchDir Scratch;
    QString Table = Scratch.file(QStringLiteral("json.tab"));
    int Made = 0;
};

} // namespace

TEST(JsonText, PrintsEveryListAndObjectOverLinesInFileOrder)
{
    EXPECT_EQ(TextLines("{\"type\":\"MultiPoint\",\"coordinates\":[[10.5,20.25],[30,40]]}"),
              (QStringList{"{", "\"type\":\"MultiPoint\",", "\"coordinates\":[", "[", "10.5,20.25", "],[",
                           "30,40", "]", "]", "}"}));
    EXPECT_EQ(TextLines("{\"z\":1,\"a\":2}"), (QStringList{"{", "\"z\":1,", "\"a\":2", "}"}));
    EXPECT_EQ(TextLines("{\"e\":{},\"l\":[],\"s\":\"a\\\"b\\u0416\",\"n\":[true,null,1e20,0.5,-0.0001,1.0]}"),
              (QStringList{"{", "\"e\":{},", "\"l\":[],", "\"s\":\"a\\\"bЖ\",", "\"n\":[",
                           "true,null,1e+20,0.5,-0.0001,1.0", "]", "}"}));
    EXPECT_EQ(JsonIndent(7), QString());
    // The coordinate lines break "],[" apart: the MultiPoint prints as eleven lines.
    nlohmann::ordered_json tree;
    ASSERT_TRUE(ParseJsonBytes("{\"type\":\"MultiPoint\",\"coordinates\":[[10.5,20.25],[30,40]]}", tree));
    TJsonImportMode mode = TJsonImportMode::Regions;
    EXPECT_EQ(JsonCoordinateLines(&tree, mode),
              (QStringList{"{", "\"type\":\"MultiPoint\",", "\"coordinates\":[", "[", "10.5,20.25", "],", "[",
                           "30,40", "]", "]", "}"}));
    EXPECT_EQ(mode, TJsonImportMode::Points);
}

TEST(JsonText, FilesThatGiveNoTree)
{
    QByteArray deep = "{\"a\":" + QByteArray("[").repeated(600) + QByteArray("]").repeated(600) + "}";
    QByteArray deepest = QByteArray("[").repeated(MaxJsonDepth) + QByteArray("]").repeated(MaxJsonDepth);
    nlohmann::ordered_json tree;
    for (const QByteArray& bad : {QByteArray("{\"type\":"), QByteArray(), deep, QByteArray("{\"a\":1}x")}) {
        SCOPED_TRACE(bad.left(40).constData());
        EXPECT_FALSE(ParseJsonBytes(bad, tree));
    }
    EXPECT_TRUE(ParseJsonBytes(deepest, tree));
    EXPECT_FALSE(ParseJsonFile(QStringLiteral("/nonexistent/none.json"), tree));
    // Windows-1251 text is read as such.
    ASSERT_TRUE(ParseJsonBytes(QByteArray("{\"name\":\"\xcf\xf0\"}"), tree));
    EXPECT_EQ(tree["name"].get<std::string>(), "Пр");
}

TEST_F(JsonCoordinatesTest, MultiPointGivesPointsInThePicketStyle)
{
    const QList<GdalRow> rows = Import("{\"type\":\"MultiPoint\",\"coordinates\":[[10.5,20.25],[30,40]]}");
    EXPECT_EQ(Made, 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Kind, QStringLiteral("point"));
    EXPECT_EQ(rows[0].Points, QList<QPointF>{QPointF(10.5, 20.25)});
    EXPECT_EQ(rows[1].Points, QList<QPointF>{QPointF(30, 40)});
    for (const GdalRow& r : rows) {
        EXPECT_EQ(r.Values, Fields({}));
        // The picket style: font symbol 37.
        EXPECT_TRUE(r.Style.contains(QStringLiteral("SYMBOL(")) &&
                    r.Style.contains(QStringLiteral("c:#000000")))
            << r.Style.toStdString();
    }
}

TEST_F(JsonCoordinatesTest, RegionsAndModes)
{
    struct Case {
        const char* Name;
        QByteArray Json;
        QString Kind;
        QList<QList<QPointF>> Parts; // regions: its rings; points: one point a row
    };
    const QList<Case> cases{
        {"one ring, its closing point kept",
         "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[1000,5000],[1000,5100],[1100,5100],[1000,5000]]]]}",
         "region",
         {{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1000, 5000}}}},
        {"two polygons, one region of two parts",
         "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[0,0],[0,10],[10,10],[0,0]]],[[[20,0],[20,10],[30,10]"
         ","
         "[20,0]]]]}",
         "region",
         {{{0, 0}, {0, 10}, {10, 10}, {0, 0}}, {{20, 0}, {20, 10}, {30, 10}, {20, 0}}}},
        {"a ring of negative pairs",
         "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[-10,-20],[-10,-10],[0,-10],[-10,-20]]]]}",
         "region",
         {{{-10, -20}, {-10, -10}, {0, -10}, {-10, -20}}}},
        {"both type names: points",
         "{\"type\":\"MultiPolygon\",\"was\":\"MultiPoint\",\"coordinates\":[[[[1,2],[3,4],[5,6],[1,2]]]]}",
         "point",
         {{{1, 2}}, {{3, 4}}, {{5, 6}}, {{1, 2}}}},
        {"a single polygon: points",
         "{\"type\":\"Polygon\",\"coordinates\":[[[1,2],[3,4],[5,6],[1,2]]]}",
         "point",
         {{{1, 2}}, {{3, 4}}, {{5, 6}}, {{1, 2}}}},
        {"three numbers do not read as two",
         "{\"type\":\"MultiPoint\",\"coordinates\":[[1,2,3],[4,5]]}",
         "point",
         {{{4, 5}}}},
        {"an empty object", "{}", "", {}},
        {"not valid JSON", "{\"type\":", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<GdalRow> rows = Import(c.Json);
        if (c.Kind == QLatin1String("region")) {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].Kind, c.Kind);
            EXPECT_EQ(rows[0].Points, c.Parts.first());
            // Every part as GDAL reads the region.
            engine::Map map;
            engine::Layer& layer = map.Layers().Add(Table);
            const engine::Feature f = layer.AllFeatures().Item(1);
            ASSERT_EQ(f.Parts().Count(), c.Parts.size());
            for (int p = 1; p <= f.Parts().Count(); ++p)
                for (int k = 1; k <= f.Parts().Item(p).Count(); ++k)
                    EXPECT_EQ(QPointF(f.Parts().Item(p).X(k), f.Parts().Item(p).Y(k)),
                              c.Parts[p - 1].value(k - 1))
                        << "part " << p << " point " << k;
        } else {
            ASSERT_EQ(rows.size(), c.Parts.size());
            for (qsizetype i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].Kind, c.Kind);
                EXPECT_EQ(rows[i].Points, c.Parts[i]);
            }
        }
    }
}

// The file's import on the layers of a plain map, without a window: the objects go into the open
// exchange import table, and the view is brought to them unless asked not to.
TEST_F(JsonCoordinatesTest, TheFileImportRunsOnAPlainMapAndBringsTheViewToTheObjects)
{
    MakeImportTable(Table);
    const ValueScope<QString> target(XmlImportTable, Table);
    const QString file = Scratch.file(QStringLiteral("plot.json"));
    ASSERT_TRUE(testsupport::writeBytes(
        file,
        "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[1000,5000],[1000,5100],[1100,5100],[1000,5000]]]]}"));
    for (const bool noZoom : {true, false}) {
        SCOPED_TRACE(noZoom ? "no zoom" : "zoom");
        engine::Map map;
        map.SetSize(400, 300);
        map.Layers().Add(Table);
        map.SetCenterX(0);
        map.SetCenterY(0);
        TPlainMapLayers layers(map);
        ASSERT_TRUE(ImportJsonCoordinatesFile(layers, file, noZoom)) << LastMessage.toStdString();
        if (noZoom) {
            EXPECT_EQ(map.CenterX(), 0);
            EXPECT_EQ(map.CenterY(), 0);
        } else {
            EXPECT_NEAR(map.CenterX(), 1050, 1e-6);
            EXPECT_NEAR(map.CenterY(), 5050, 1e-6);
        }
    }
    // Both runs wrote their region into the table's file.
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].Kind, QStringLiteral("region"));
    EXPECT_EQ(rows[1].Points, (QList<QPointF>{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1000, 5000}}));
}
