// JSON coordinate files: the text form JsonToText prints (members in file order, numbers as the
// library prints them), and the import of its lines into a real exchange import table read back
// through GDAL: points, regions of one or more parts, negative rings, the mode, and files that make
// nothing.
#include "../in4/In4TestSupport.h"

#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/json/JsonCoordinateStream.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/json/JsonText.h"

#include "core/tables/ExchangeImportTable.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "platform/RecordingMessageService.h"

#include <QLocale>
#include <QRandomGenerator>
#include <cstring>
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

// The same double, bit for bit (NaN never comes up here).
bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Every object the objects hold: kind, then each part's points.
QList<QList<QPointF>> Shapes(const QList<engine::Feature>& Made)
{
    QList<QList<QPointF>> shapes;
    for (const engine::Feature& f : Made) {
        if (f.Parts().Count() == 0)
            shapes.append({QPointF(f.CenterX(), f.CenterY())});
        for (int p = 1; p <= f.Parts().Count(); ++p) {
            QList<QPointF> part;
            for (int k = 1; k <= f.Parts().Item(p).Count(); ++k)
                part.append(QPointF(f.Parts().Item(p).X(k), f.Parts().Item(p).Y(k)));
            shapes.append(part);
        }
    }
    return shapes;
}

// The objects of Json in a layer kept in memory: through the printed lines of its tree, or straight
// from its text as the file import reads it.
QList<engine::Feature> MadeInMemory(const QByteArray& Json, bool FromText)
{
    engine::Map map;
    const engine::CoordSys plan =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1e21, -1e21, 1e21, 1e21));
    map.SetNumericCoordSys(plan);
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("import"));
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("CoordSys"), plan);
    info.AddParameter(QStringLiteral("Fields"), ExchangeImportFields());
    engine::Layer& layer = map.Layers().Add(info, 1);
    if (FromText) {
        QList<engine::Feature> made;
        const std::string utf8 = JsonUtf8(Json);
        const TJsonTextFacts facts = ScanJsonText(utf8);
        std::optional<engine::Feature> last;
        if (facts.Kind == TJsonText::Sound) {
            const qsizetype count =
                ImportJsonText(utf8, facts.Mode, layer, map, engine::Style(), engine::Style(), last, &made);
            EXPECT_EQ(count, made.size());
        }
        return made;
    }
    nlohmann::ordered_json tree;
    const bool parsed = ParseJsonBytes(Json, tree);
    TJsonImportMode mode = TJsonImportMode::Points;
    const QStringList lines = JsonCoordinateLines(parsed ? &tree : nullptr, mode);
    return ImportJsonLines(lines, mode, layer, map, engine::Style(), engine::Style());
}

} // namespace

// A coordinate is read as QLocale::c() reads its text, to the last bit, whether the text takes
// the short way (plain digits) or not.
TEST(JsonText, CoordinatesReadAsTheCLocaleReadsThem)
{
    QStringList texts{"0",
                      "-0",
                      "-0.0",
                      "0.1",
                      "0.30000000000000004",
                      "5000000.125",
                      "-1234567.891",
                      "9007199254740993",
                      "18446744073709551615",
                      "123456789012345678901234567890",
                      "1234567890123456789012345678901234567890.5",
                      "0.0000000000000000000000000000000000000001",
                      "1e+20",
                      "1.5E-5",
                      "1.7976931348623157e308",
                      "4.9e-324",
                      "1e400",
                      "1e-400",
                      "00.5",
                      "01",
                      "1.",
                      ".5",
                      "+1",
                      " 1",
                      "1 ",
                      "2,345",
                      "1,2,3",
                      "0x10",
                      "nan",
                      "inf",
                      "-",
                      "--1",
                      "",
                      "1e",
                      "1.2.3",
                      "Ж1",
                      "]",
                      "[1"};
    QRandomGenerator random(20261216);
    for (int i = 0; i < 2000; ++i) {
        const double v = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-3, 13));
        texts << QString::fromStdString(nlohmann::ordered_json(v).dump())
              << QString::number(v, 'f', random.bounded(0, 18)) << QString::number(v, 'g', 17);
    }
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        bool ok = false;
        const double expected = QLocale::c().toDouble(t, &ok);
        // A line splits at its first comma: a text with a comma is read as the second number only.
        for (const bool second : {false, true}) {
            if (!second && t.contains(QLatin1Char(',')))
                continue;
            const std::string line = (second ? "7," + t : t + ",7").toStdString();
            engine::Point p;
            ASSERT_EQ(ReadJsonCoordinatePair(line, p), ok) << line;
            if (ok)
                EXPECT_TRUE(SameBits(second ? p.Y : p.X, expected) && SameBits(second ? p.X : p.Y, 7.0))
                    << line << ": " << p.X << " " << p.Y;
        }
    }
    engine::Point p;
    EXPECT_FALSE(ReadJsonCoordinatePair("12", p));
}

// The objects of the printed lines and those of the text read straight, a list by list, the same to
// the last bit.
void ExpectSameObjects(const QByteArray& Json)
{
    QList<QList<QPointF>> fromLines, fromText;
    QString linesError, textError;
    try {
        fromLines = Shapes(MadeInMemory(Json, false));
    } catch (const engine::MapEngineError& e) {
        linesError = e.text();
    }
    try {
        fromText = Shapes(MadeInMemory(Json, true));
    } catch (const engine::MapEngineError& e) {
        textError = e.text();
    }
    EXPECT_EQ(textError, linesError);
    ASSERT_EQ(fromText.size(), fromLines.size());
    for (qsizetype s = 0; s < fromText.size(); ++s) {
        ASSERT_EQ(fromText[s].size(), fromLines[s].size()) << "object part " << s;
        for (qsizetype k = 0; k < fromText[s].size(); ++k)
            ASSERT_TRUE(SameBits(fromText[s][k].x(), fromLines[s][k].x()) &&
                        SameBits(fromText[s][k].y(), fromLines[s][k].y()))
                << "part " << s << " point " << k << ": " << fromText[s][k].x() << " " << fromLines[s][k].x();
    }
}

// The file import reads the text straight, without its tree, and takes the numbers of a list of two
// as they are: the objects are the very ones the printed lines give, to the last bit, for awkward
// numbers and odd documents alike.
TEST(JsonText, TheTextGivesTheObjectsOfItsPrintedLines)
{
    QByteArray ring = "[";
    QRandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        const double x = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-2, 10));
        const double y = random.generateDouble() * 1e6;
        ring += (i ? "," : "") + QByteArray("[") + nlohmann::ordered_json(x).dump().c_str() + "," +
                QByteArray::number(y, 'f', random.bounded(0, 9)) + "]";
    }
    ring += ",[1e+20,-0.0],[9007199254740993,18446744073709551615],[-9223372036854775808,1.5E-7]]";
    const QList<QByteArray> documents{
        "{\"type\":\"MultiPolygon\",\"coordinates\":[[" + ring + "]]}",
        "{\"type\":\"MultiPoint\",\"coordinates\":" + ring + "}",
        "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[0,0],[0,10],[10,10],[0,0]]],[[[20,0],[20,10],"
        "[30,10],[20,0]],[[21,1],[22,1],[21,2],[21,1]]]]}",
        // Lists that are not two numbers, and texts that look like lists.
        "{\"type\":\"MultiPoint\",\"coordinates\":[[1,2,3],[4,\"5\"],[[6,7]],[8],[true,9],[10,11],[12,null]"
        ",\"],[13,14],[\",[15.5,-16.25]],\"n\":\"MultiPolygon\"}",
        "{\"a\":[[1,2,345],[1e400,3],[3,1e400],[],[[]],{},[{}],[1,[2,3]],[[2,3],1],[7,8,[9,10]],"
        "\"\\\"MultiPolygon\"]}",
        "{\"type\":\"MultiPolygon\",\"c\":[[[[1,2],[3,4]],[[5,6],[7,8]]],[[[[9,10]]]],[[1,2],[3,4],[5,6]],5,["
        "6]],"
        "\"d\":{\"e\":[1,2],\"f\":{}}}",
        "[1,2]",
        "[[1,2]]",
        "\"MultiPolygon\"",
        "7",
        "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[1,2],[3,4]],[5,6],[[7,8],[9,10],[11,12]]]],\"x\":[1,"
        "2]}",
        "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[-1,-2],[-3,-4],[-5,-6],[-1,-2]]]]}",
        "{\"MultiPolygon\":[[[[1,2],[3,4],[5,6],[1,2]]]]}",
        "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[1,2],[1,2]]]]}",
        "[[1,2],[3,4],[5,6]]",
        "{}",
    };
    for (const QByteArray& json : documents) {
        SCOPED_TRACE(json.left(120).constData());
        ExpectSameObjects(json);
    }
    // The large ring (closed by the region) and the points are all there.
    EXPECT_EQ(Shapes(MadeInMemory(documents[0], true)).value(0).size(), 304);
    EXPECT_EQ(Shapes(MadeInMemory(documents[1], true)).size(), 303);
}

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
    QByteArray oneTooDeep = "[" + deepest + "]";
    nlohmann::ordered_json tree;
    for (const QByteArray& bad :
         {QByteArray("{\"type\":"), QByteArray(), deep, oneTooDeep, QByteArray("{\"a\":1}x")}) {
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
        ASSERT_TRUE(ImportJsonCoordinatesFile(layers, Table, file, noZoom)) << LastMessage.toStdString();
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

// A document nested a hundred thousand deep is refused with its reason, as a top level that is no
// object is; the table gets nothing.
TEST_F(JsonCoordinatesTest, ADocumentNestedTooDeepIsRefusedWithItsReason)
{
    MakeImportTable(Table);
    const QString deep = Scratch.file(QStringLiteral("deep.json"));
    ASSERT_TRUE(testsupport::writeBytes(
        deep, "{\"type\":\"MultiPoint\",\"coordinates\":" + QByteArray("[").repeated(100000) + "1,2" +
                  QByteArray("]").repeated(100000) + "}"));
    const QString list = Scratch.file(QStringLiteral("list.json"));
    ASSERT_TRUE(testsupport::writeBytes(list, "[[1,2],[3,4],[5,6]]"));
    for (const auto& [file, reason] :
         {std::pair{deep, QStringLiteral("Вложенность списков и объектов глубже 512 уровней.")},
          std::pair{list, QStringLiteral("Верхний уровень файла JSON не является объектом.")}}) {
        SCOPED_TRACE(reason.toStdString());
        platform::RecordingMessageService messages;
        engine::Map map;
        map.Layers().Add(Table);
        TPlainMapLayers layers(map);
        EXPECT_FALSE(ImportJsonCoordinatesFile(layers, Table, file, true));
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_EQ(messages.Shown[0].Kind, platform::MessageKind::Error);
        EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(messages.Shown[0].Text, file + QStringLiteral("\r") + reason);
    }
    EXPECT_TRUE(ReadRows(Table).isEmpty());
}

// A large document read straight from its text gives the objects its printed lines give: a
// multipoint and a multipolygon of many rings, with awkward numbers among them.
TEST(JsonText, ALargeDocumentGivesTheObjectsOfItsPrintedLines)
{
    QRandomGenerator random(99);
    const auto number = [&random] {
        const double v = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-2, 9));
        return QByteArray(nlohmann::ordered_json(v).dump().c_str());
    };
    QByteArray points = "{\"type\":\"MultiPoint\",\"coordinates\":[";
    for (int i = 0; i < 20000; ++i)
        points += (i ? ",[" : "[") + number() + "," + number() + "]";
    points += "]}";
    QByteArray polygons = "{\"type\":\"MultiPolygon\",\"coordinates\":[";
    for (int p = 0; p < 400; ++p) {
        polygons += p ? ",[[" : "[[";
        for (int k = 0; k < 20; ++k)
            polygons += (k ? ",[" : "[") + number() + "," + number() + (k % 7 == 3 ? ",1]" : "]");
        polygons += "]]";
    }
    polygons += "]}";
    for (const QByteArray& json : {points, polygons}) {
        SCOPED_TRACE(json.left(40).constData());
        ExpectSameObjects(json);
    }
    EXPECT_EQ(Shapes(MadeInMemory(points, true)).size(), 20000);
}
