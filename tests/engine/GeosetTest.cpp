// Geosets: the reader on a hand-written file (CP1251 names, table numbers with gaps, a cosmetic
// entry, zoom ranges in kilometres, labels), the map they fill, and broken or missing files that
// must leave the map as it was.
#include "engine/Geoset.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "engine/MapEngine.h"
#include "engine/MapEngineError.h"
#include "engine/support/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using engine::MapEngineError;

// A MapInfo table at Path with one 10 m square at (X, 0).
void MakeTable(const QString& Path, double X)
{
    // Y stays at 0 and the side at 10, so X alone sets one table's square apart from another's.
    // The tests here use 0, 50 and 100.
    testsupport::WriteSquareTable(Path, X, 0, 10);
}

// The fixture's folder: the geoset and its two tables, one in a sub-folder under another case.
struct Folder {
    // The geoset copy, both tables and the files made by Write all lie under this folder, so a
    // test has to keep its Folder alive while a map uses any of them.
    testsupport::ScratchDir dir;
    QString gsp;
    Folder()
    {
        gsp = dir.file(QStringLiteral("two_tables.gsp"));
        // The geoset is copied next to the tables because the paths expected below are built on
        // the folder that holds it.
        QFile::copy(testsupport::fixturePath(QStringLiteral("geoset/two_tables.gsp")), gsp);
        MakeTable(dir.file(QStringLiteral("Участки.tab")), 0);
        MakeTable(dir.file(QStringLiteral("дороги/Дороги.tab")), 100);
    }
    // A geoset of this folder from lines of text (CRLF, CP1251).
    QString Write(const QString& Name, const QStringList& Lines) const
    {
        const QString path = dir.file(Name);
        // The last line gets its CRLF too. A test may also pass one string that already holds LF
        // line ends; it then goes out as it is with one CRLF after it, so an empty text gives a
        // file of just a line break.
        testsupport::writeBytes(
            path, engine::Cp1251Encode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }
};

QStringList Names(const engine::Map& M)
{
    // Names come in layer order, position 1 first, so comparing the lists checks the order as well
    // as the set.
    QStringList names;
    for (const auto& l : M.Layers())
        names << l->Name();
    return names;
}

// A map with one memory layer and a view of its own, to see that a refused geoset keeps them.
void FillMap(engine::Map& M)
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("id"));
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("old"));
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    M.Layers().Add(info);
    // No geoset in these tests sets a view of 777 at (5, 6), so finding these numbers after a
    // refusal shows that the view was not touched.
    M.ZoomTo(777, 5, 6);
}

} // namespace

TEST(Geoset, ReadsTheMapAndItsTablesFromAHandWrittenFile)
{
    Folder f;
    // Read needs no map: it gives the file's values in the file's own units, and converting them
    // is left to Map::SetGeoSet.
    const engine::Geoset g = engine::Geoset::Read(f.gsp);
    EXPECT_EQ(g.Name, QStringLiteral("Земли сельсовета"));
    EXPECT_EQ(g.Version, QStringLiteral("5.0"));
    // ASSERT ends the test here when there is no projection, because the lines below dereference
    // the optional, which is undefined when it is empty. The centre is guarded in the same way.
    ASSERT_TRUE(g.Projection.has_value());
    EXPECT_FALSE(g.Projection->IsEarth());
    EXPECT_EQ(g.Projection->Units(), engine::unit::Meter);
    EXPECT_DOUBLE_EQ(g.Projection->Bounds().XMax, 100000);
    ASSERT_TRUE(g.Center.has_value());
    EXPECT_DOUBLE_EQ(g.Center->X, 150.5);
    EXPECT_DOUBLE_EQ(g.Center->Y, -20);
    // Still the number from the file, counted in MapUnit, here kilometres. The next test finds the
    // same zoom as 800 in a map that counts in metres.
    EXPECT_DOUBLE_EQ(g.ZoomLevel, 0.8);
    EXPECT_EQ(g.MapUnit, engine::unit::Kilometer);

    // Table 2 is the cosmetic entry; 1 and 5 remain, in number order.
    ASSERT_EQ(g.Tables.size(), 2);
    const engine::GeosetTable& plots = g.Tables[0];
    EXPECT_EQ(plots.Number, 1);
    // File keeps the name as the geoset gives it, while Path is the full path of the table found
    // on disk.
    EXPECT_EQ(plots.File, QStringLiteral("Участки.tab"));
    EXPECT_EQ(plots.Path, f.dir.file(QStringLiteral("Участки.tab")));
    EXPECT_EQ(plots.Description, QStringLiteral("Земельные участки"));
    EXPECT_TRUE(plots.Visible);
    EXPECT_TRUE(plots.ZoomLayer);
    EXPECT_DOUBLE_EQ(plots.ZoomMin, 0.1);
    EXPECT_DOUBLE_EQ(plots.ZoomMax, 2.5);
    EXPECT_TRUE(plots.AutoLabel);
    EXPECT_EQ(plots.Label.DataField(), QStringLiteral("obj_id"));
    EXPECT_TRUE(plots.Label.LabelZoom());
    EXPECT_DOUBLE_EQ(plots.Label.LabelZoomMax(), 0.5);
    EXPECT_TRUE(plots.Label.Overlap());
    EXPECT_FALSE(plots.Label.Duplicate());
    EXPECT_EQ(plots.Label.Offset(), 4);
    EXPECT_EQ(plots.Label.Position(), 7);

    const engine::GeosetTable& roads = g.Tables[1];
    EXPECT_EQ(roads.Number, 5);
    // "\" separators, and the file found under its other case.
    EXPECT_EQ(roads.Path, f.dir.file(QStringLiteral("дороги/Дороги.tab")));
    EXPECT_FALSE(roads.Visible);
    EXPECT_FALSE(roads.ZoomLayer);
}

TEST(Geoset, OpeningReplacesTheLayersAndSetsTheView)
{
    Folder f;
    engine::Map map;
    // The old layer and view are put in first, so the checks below show that opening replaces them
    // and does not add to them.
    FillMap(map);
    map.SetGeoSet(f.gsp);

    // The layers are named after the tables' files without the extension, and the table with the
    // lowest number gets position 1.
    EXPECT_EQ(Names(map), (QStringList{QStringLiteral("Участки"), QStringLiteral("Дороги")}));
    engine::Layer& plots = map.Layers().Item(1);
    engine::Layer& roads = map.Layers().Item(2);
    EXPECT_EQ(plots.FeatureCount(), 1);
    EXPECT_EQ(roads.FeatureCount(), 1);
    // Zoom values come in kilometres and the map counts in metres.
    EXPECT_EQ(map.MapUnit(), engine::unit::Meter);
    EXPECT_TRUE(plots.ZoomLayer());
    // 0.1 km becomes 100 m and 2.5 km becomes 2500 m, so zoom 800 lies in the range and zoom 3000
    // outside it.
    EXPECT_DOUBLE_EQ(plots.ZoomMin(), 100);
    EXPECT_DOUBLE_EQ(plots.ZoomMax(), 2500);
    EXPECT_TRUE(plots.VisibleAtZoom(800));
    EXPECT_FALSE(plots.VisibleAtZoom(3000));
    EXPECT_TRUE(plots.AutoLabel());
    EXPECT_EQ(plots.LabelProperties().DataField(), QStringLiteral("obj_id"));
    // The label's own zoom limit is converted as well: 0.5 km becomes 500 m.
    EXPECT_DOUBLE_EQ(plots.LabelProperties().LabelZoomMax(), 500);
    EXPECT_FALSE(roads.Visible());
    EXPECT_FALSE(roads.AutoLabel());

    EXPECT_NEAR(map.Zoom(), 800, 1e-6);
    // The centre is a coordinate and not a distance in MapUnit, so it arrives as written while the
    // zoom of 0.8 is multiplied by 1000.
    EXPECT_NEAR(map.CenterX(), 150.5, 1e-9);
    EXPECT_NEAR(map.CenterY(), -20, 1e-9);
    // The geoset's projection reaches both the numeric and the display system; its bounds of
    // 100000 either way show up in the latter.
    EXPECT_FALSE(map.NumericCoordSys().IsEarth());
    EXPECT_DOUBLE_EQ(map.DisplayCoordSys().Bounds().XMin, -100000);
    // Opening a geoset adds layers only; no dataset is made for them.
    EXPECT_EQ(map.Datasets().Count(), 0);
}

TEST(Geoset, ProjectionForms)
{
    struct Case {
        const char* Value;
        bool Earth;
        int Units;
    } cases[] = {
        {"mapinfo:coordsys 0,7", false, engine::unit::Meter},
        {"mapinfo:coordsys 0, 1, -10, -10, 10, 10", false, engine::unit::Kilometer},
        {"MAPINFO:COORDSYS 8,104,7,33,0,0.9996,500000,0", true, engine::unit::Meter},
        {"mapinfo:coordsys 1,104", true, engine::unit::Degree},
        {"mapinfo:coordsys CoordSys NonEarth Units \"ft\" Bounds (0, 0) (10, 10)", false, engine::unit::Foot},
    };
    // The cases cover a unit code with and without bounds, a prefix in capitals, an earth system
    // without a unit, which counts in degrees, and a whole CoordSys clause. That clause has quotes
    // round ft inside the quoted value, so an inner quote must not end the value.
    for (const Case& c : cases) {
        const QByteArray text = QByteArray("!GEOSET\r\nbegin_metadata\r\n\"\\GEOSET\\PROJECTION\" = \"") +
                                c.Value + "\"\r\n\"\\TABLE\\1\\FILE\" = \"a.tab\"\r\nend_metadata\r\n";
        // The folder does not have to exist: Parse still joins it with the table's name, so no
        // table files are needed here.
        const engine::Geoset g = engine::Geoset::Parse(text, QStringLiteral("/nowhere"));
        ASSERT_TRUE(g.Projection.has_value()) << c.Value;
        EXPECT_EQ(g.Projection->IsEarth(), c.Earth) << c.Value;
        EXPECT_EQ(g.Projection->Units(), c.Units) << c.Value;
        // value(0) gives a default entry when the list is empty, so a lost table shows as a wrong
        // path and not as an access out of range.
        EXPECT_EQ(g.Tables.value(0).Path, QStringLiteral("/nowhere/a.tab"));
    }
}

TEST(Geoset, TablesOfTheSameTitleGetDistinctLayerNames)
{
    Folder f;
    // The same file name in another folder, so both tables would give the same layer name.
    MakeTable(f.dir.file(QStringLiteral("b/Участки.tab")), 50);
    const QString gsp =
        f.Write(QStringLiteral("same.gsp"), {QStringLiteral("!GEOSET"), QStringLiteral("begin_metadata"),
                                             QStringLiteral("\"\\TABLE\\1\\FILE\" = \"Участки.tab\""),
                                             QStringLiteral("\"\\TABLE\\2\\FILE\" = \"b\\участки.TAB\""),
                                             QStringLiteral("end_metadata")});
    engine::Map map;
    map.SetGeoSet(gsp);
    // The second entry is written in another letter case, yet its layer is called after the file
    // found on disk, with _2 added to keep the names distinct.
    EXPECT_EQ(Names(map), (QStringList{QStringLiteral("Участки"), QStringLiteral("Участки_2")}));
    // Different files behind the two names show that the first table was not simply opened twice.
    EXPECT_NE(map.Layers().Item(1).FileSpec(), map.Layers().Item(2).FileSpec());
}

TEST(Geoset, BrokenOrMissingFilesLeaveTheMapAsItWas)
{
    Folder f;
    // This file exists but cannot be opened as a table, which leads to another message than a file
    // that is not there.
    testsupport::writeBytes(f.dir.file(QStringLiteral("junk.tab")), "not a table at all");
    const QString head = QStringLiteral("!GEOSET\n!VERSION 5.0\nbegin_metadata\n");
    const QString table = QStringLiteral("\"\\TABLE\\1\\FILE\" = \"Участки.tab\"\n");
    const QString end = QStringLiteral("end_metadata\n");
    struct Case {
        QString Text;
        QString Expected; // part of the message
    } cases[] = {
        {QString(), QStringLiteral("нет заголовка !GEOSET")},
        {QStringLiteral("GEOSET\n") + table, QStringLiteral("нет заголовка !GEOSET")},
        {QStringLiteral("!GEOSET\n"), QStringLiteral("нет раздела begin_metadata")},
        {QStringLiteral("!GEOSET\nsomething\n"), QStringLiteral("строка 2: ожидалось begin_metadata")},
        {head + table, QStringLiteral("не завершён строкой end_metadata")},
        {head + QStringLiteral("\"\\TABLE\\1\\FILE\" = Участки.tab\n") + end,
         QStringLiteral("строка 4: неверная запись")},
        {head + QStringLiteral("\"\\TABLE\\1\\FILE = \"a\"\n") + end,
         QStringLiteral("строка 4: неверная запись")},
        {head + table + QStringLiteral("\"\\TABLE\\1\\ISVISIBLE\" = \"может быть\"\n") + end,
         QStringLiteral("строка 5: неверное логическое значение")},
        {head + table + QStringLiteral("\"\\GEOSET\\CENTER\" = \"12\"\n") + end,
         QStringLiteral("строка 5: центр карты")},
        {head + table + QStringLiteral("\"\\GEOSET\\CENTER\" = \"1,nan\"\n") + end,
         QStringLiteral("неверное число")},
        {head + table + QStringLiteral("\"\\GEOSET\\ZOOMLEVEL\" = \"0\"\n") + end,
         QStringLiteral("больше нуля")},
        {head + table + QStringLiteral("\"\\GEOSET\\MAPUNIT\" = \"парсек\"\n") + end,
         QStringLiteral("неизвестная единица")},
        {head + table + QStringLiteral("\"\\GEOSET\\PROJECTION\" = \"mapinfo:coordsys 99,1\"\n") + end,
         QStringLiteral("строка 5: неверная проекция")},
        {head + table + QStringLiteral("\"\\TABLE\\1\\LABEL\\OFFSET\" = \"500\"\n") + end,
         QStringLiteral("строка 5:")},
        {head + QStringLiteral("\"\\TABLE\\0\\FILE\" = \"a.tab\"\n") + end,
         QStringLiteral("неверный номер таблицы")},
        {head + QStringLiteral("\"\\TABLE\\1\\ISVISIBLE\" = \"TRUE\"\n") + end,
         QStringLiteral("для таблицы 1 не указан файл")},
        {head + QStringLiteral("\"\\GEOSET\\NAME\" = \"пусто\"\n") + end, QStringLiteral("нет таблиц")},
        {head + table + QStringLiteral("\"\\TABLE\\1\\ZOOM\\ISVISIBLE\" = \"TRUE\"\n") +
             QStringLiteral("\"\\TABLE\\1\\ZOOM\\MIN\" = \"5\"\n\"\\TABLE\\1\\ZOOM\\MAX\" = \"1\"\n") + end,
         QStringLiteral("наименьший масштаб")},
        // A good first table does not get in: the whole geoset is refused.
        {head + table + QStringLiteral("\"\\TABLE\\2\\FILE\" = \"нет такой.tab\"\n") + end,
         QStringLiteral("Таблица рабочего набора не найдена: \"нет такой.tab\"")},
        {head + table + QStringLiteral("\"\\TABLE\\2\\FILE\" = \"junk.tab\"\n") + end,
         QStringLiteral("Не удалось открыть таблицу рабочего набора \"junk.tab\"")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString gsp = f.Write(QStringLiteral("bad%1.gsp").arg(++n), {c.Text});
        // Each case gets a fresh map, so that one geoset wrongly accepted cannot spoil the checks
        // of the next.
        engine::Map map;
        FillMap(map);
        try {
            map.SetGeoSet(gsp);
            // ADD_FAILURE does not leave the test, unlike FAIL, so the state checks below and the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.Text.toStdString();
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().contains(c.Expected))
                << e.text().toStdString() << " / " << c.Text.toStdString();
            // A message starts with the geoset's full path when its text is at fault, or else with
            // the table that was not found or could not be opened.
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Рабочий набор \"") + gsp + QLatin1Char('"')) ||
                        e.text().startsWith(QStringLiteral("Таблица")) ||
                        e.text().startsWith(QStringLiteral("Не удалось")))
                << e.text().toStdString();
        }
        // This matters most for the last two cases, where the first table is good and only the
        // second one fails: the old layer must not have been removed by then.
        EXPECT_EQ(Names(map), QStringList{QStringLiteral("old")}) << c.Text.toStdString();
        EXPECT_NEAR(map.Zoom(), 777, 1e-9);
        EXPECT_NEAR(map.CenterX(), 5, 1e-9);
    }
}

TEST(Geoset, MissingFileIsNamed)
{
    testsupport::ScratchDir dir;
    engine::Map map;
    const QString missing = dir.file(QStringLiteral("нет.gsp"));
    try {
        map.SetGeoSet(missing);
        // Reached only if nothing was thrown; FAIL then ends the test at once.
        FAIL();
    } catch (const MapEngineError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Файл рабочего набора не найден: \"") + missing + QLatin1Char('"'));
    }
    EXPECT_THROW(map.SetGeoSet(dir.path()), MapEngineError); // a folder is no geoset
    // The map was empty at the start, and neither refused call has left a layer in it.
    EXPECT_EQ(map.Layers().Count(), 0);
}
