// Remote database layers (layer description type 4) against a real PostgreSQL/PostGIS server.
#include "RemoteTestServer.h"

#include "engine/MapEngine.h"
#include "engine/storage/RemoteTable.h"

#include <ogr_geometry.h>

#include <QDate>

#include <map>

#include <gtest/gtest.h>

using namespace engine;
using remotetest::DatasetPtr;

namespace {

// Runs the remote layer code end to end on a live server: a test makes a table with SQL, opens it
// as a layer through a LayerInfo, then compares what the layer gives with what the server holds.
// The fixture builds the layer descriptions and the sample table, and reads rows back over a
// second connection, so a write counts as done once another session can see it. Tests create their
// table before adding the layer, since the layer reads the rows on opening and shows later changes
// by others after Refresh. The connection in read_ is shared by the reading helpers, and each use
// replaces the one before.
class RemoteLayer : public remotetest::ServerTest {
protected:
    // The description the program builds for a PostGIS table.
    LayerInfo PostGisInfo(const QString& name, const QString& query, const QString& password) const
    {
        LayerInfo info(LayerInfo::Server);
        // An empty name leaves NAME out altogether, which is how a test gets a layer named after
        // its table.
        if (!name.isEmpty())
            info.AddParameter(QStringLiteral("NAME"), name);
        info.AddParameter(QStringLiteral("TOOLKIT"), QStringLiteral("ODBC"));
        // The password is a parameter, not taken from server_, so that a test can describe a logon
        // that must fail.
        info.AddParameter(QStringLiteral("CONNECTSTRING"), server_.ConnectString(password));
        info.AddParameter(QStringLiteral("QUERY"), query);
        info.AddParameter(QStringLiteral("CACHE"), QStringLiteral("ON"));
        info.AddParameter(QStringLiteral("MBRSEARCH"), QStringLiteral("ON"));
        return info;
    }
    LayerInfo PostGisInfo(const QString& table) const
    {
        // The plain "all columns of one table" form, the one that gives a writable layer. The name
        // goes in unquoted, so it has to be one PostgreSQL finds after folding it to lower case.
        return PostGisInfo(table, QStringLiteral("Select *  From public.") + table, server_.Password);
    }

    // Five rows of every kind of object with ids 1..5, row 3 deleted again (a gap in the keys).
    QString MakeParcels()
    {
        const QString t = NewTableName(QStringLiteral("parcels"));
        // geometry(Geometry, 0) takes any kind of object, so polygons, lines and points can stand
        // in one table; SRID 0 means no known coordinate system.
        Exec(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, name varchar(40), area numeric(12,2), "
                            "cnt integer, born date, flag boolean, geom geometry(Geometry, 0))")
                 .arg(t));
        Exec(QStringLiteral(
                 "INSERT INTO %1 (name, area, cnt, born, flag, geom) VALUES "
                 "('Участок №1', 12.5, 7, '2020-05-17', true, ST_GeomFromText('POLYGON((0 0,10 0,10 10,0 "
                 "10,0 0))')),"
                 "('Дорога', NULL, 2, NULL, false, ST_GeomFromText('LINESTRING(0 0,5 5,10 0)')),"
                 "('Удалить', 1, 1, NULL, NULL, ST_GeomFromText('POINT(1 1)')),"
                 "('Скважина', 0.25, 3, '1999-12-31', NULL, ST_GeomFromText('POINT(3 4)')),"
                 "('Два куска', 100, 4, NULL, true, "
                 "ST_GeomFromText('MULTIPOLYGON(((20 20,30 20,30 30,20 20)),((40 40,50 40,50 50,40 40)))'))")
                 .arg(t));
        // Deleting does not turn the serial's sequence back: ids 1, 2, 4 and 5 stay, and the next
        // insert gets 6, not 3. Several tests count on that number.
        Exec(QStringLiteral("DELETE FROM %1 WHERE id = 3").arg(t));
        return t;
    }

    // A row read through a connection of the test's own.
    std::unique_ptr<OGRFeature> ServerRow(const QString& table, GIntBig id)
    {
        // A new connection on each call sees what has been committed and holds nothing from an
        // earlier read. It is kept in the member, not in a local, so that it stays open while the
        // caller uses the returned feature.
        read_ = Connect();
        if (!read_)
            return nullptr;
        OGRLayer* l = read_->GetLayerByName(table.toUtf8().constData());
        const engine::QuietGdalErrors quiet; // a missing row is what some tests expect
        // GetFeature hands the feature over to the caller, hence the unique_ptr. A null result
        // means no such row or no such table, and callers assert on it or expect it.
        return std::unique_ptr<OGRFeature>(l ? l->GetFeature(id) : nullptr);
    }
    int ServerRowCount(const QString& table)
    {
        read_ = Connect();
        OGRLayer* l = read_ ? read_->GetLayerByName(table.toUtf8().constData()) : nullptr;
        // -1 for a failed connection or an unknown table, so that neither passes for an empty
        // table with its count of 0.
        return l ? int(l->GetFeatureCount()) : -1;
    }

    static QString Text(const OGRFeature& f, const char* field)
    {
        // GDAL gives the text as UTF-8 whatever the type of the field; a date comes out as
        // "2021/01/02".
        return QString::fromUtf8(f.GetFieldAsString(field));
    }

    static Record Row(const Layer& l, int key)
    {
        // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a failed read the caller gets the record as it stands, and the key is in the
        // message.
        Record r;
        EXPECT_TRUE(l.Table()->Storage->ReadRow(key, r)) << key;
        return r;
    }

    static QString ErrorOf(const std::function<void()>& f)
    {
        // Only the engine's own error is turned into text. An exception of another type passes
        // through and fails the test, so it cannot be taken for an expected refusal.
        try {
            f();
        } catch (const MapEngineError& e) {
            return e.text();
        }
        // An empty text means f finished without an error; tests that expect a refusal check for a
        // text that is not empty.
        return QString();
    }

    // The connection behind the last ServerRow, ServerRowCount or exact query; the next one of
    // them closes it.
    DatasetPtr read_;
};

// A closed ring that starts and ends at the lower left corner: square(60, 60, 5) runs (60,60),
// (65,60), (65,65), (60,65), (60,60), with an area of 25. The feature has no attributes.
Feature square(double x, double y, double side)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts.append(PointList{Point(x, y), Point(x + side, y), Point(x + side, y + side), Point(x, y + side),
                             Point(x, y)});
    Feature f;
    f.SetGeometry(g);
    return f;
}

} // namespace

// Checks the opened layer from the outside in: its name and kind, the numbering of its rows, the
// columns, the values with their nulls, the objects, and last the coordinate system and bounds.
TEST_F(RemoteLayer, OpensAPostGisTableAsTheProgramDescribesIt)
{
    const QString t = MakeParcels();
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(QStringLiteral("Участки"), QStringLiteral("Select *  From public.") + t,
                                      server_.Password));
    EXPECT_EQ(l.Name(), QStringLiteral("Участки"));
    EXPECT_EQ(l.Type(), 0);
    EXPECT_TRUE(l.FileSpec().isEmpty());
    EXPECT_FALSE(l.IsReadOnly());
    // The cast gives null for any other kind of storage, so the assert stops the test before the
    // pointer is used.
    auto* remote = dynamic_cast<RemoteTable*>(l.Table()->Storage.get());
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->KeysAreDatabaseKeys());

    // Keys are the database ids: 3 was deleted on the server.
    EXPECT_EQ(l.FeatureCount(), 4);
    // RowCount goes up to the highest key and counts the gap at 3, while FeatureCount counts the
    // rows that exist: 5 against 4.
    EXPECT_EQ(l.Table()->Storage->RowCount(), 5);
    EXPECT_FALSE(l.HasFeature(3));
    EXPECT_TRUE(l.HasFeature(5));

    const QList<FieldDef> cols = l.Columns();
    ASSERT_EQ(cols.size(), 5); // the key column is the key, not a field
    EXPECT_EQ(cols[0].Name, QStringLiteral("name"));
    EXPECT_EQ(cols[0].Type, FieldType::String);
    // The declared sizes come over from the server: varchar(40) gives width 40, numeric(12,2)
    // gives width 12 with 2 decimals.
    EXPECT_EQ(cols[0].Width, 40);
    EXPECT_EQ(cols[1].Type, FieldType::Numeric);
    EXPECT_EQ(cols[1].Width, 12);
    EXPECT_EQ(cols[1].Decimals, 2);
    EXPECT_EQ(cols[2].Type, FieldType::Integer);
    EXPECT_EQ(cols[3].Type, FieldType::Date);
    EXPECT_EQ(cols[4].Type, FieldType::Logical);

    // Values stand in the order of Columns(), without the key: index 0 is name, 1 area, 2 cnt, 3
    // born, 4 flag.
    const QList<QVariant> first = l.RowData(1);
    EXPECT_EQ(first[0].toString(), QStringLiteral("Участок №1"));
    EXPECT_DOUBLE_EQ(first[1].toDouble(), 12.5);
    EXPECT_EQ(first[2].toInt(), 7);
    EXPECT_EQ(first[3].toDate(), QDate(2020, 5, 17));
    EXPECT_EQ(first[4].toBool(), true);
    const QList<QVariant> road = l.RowData(2);
    EXPECT_FALSE(road[1].isValid()); // null stays null
    EXPECT_FALSE(road[3].isValid());
    EXPECT_EQ(road[4].toBool(), false);

    const Record polygon = Row(l, 1);
    EXPECT_EQ(polygon.Geometry.Type, FeatureType::Region);
    ASSERT_EQ(polygon.Geometry.Parts.size(), 1);
    EXPECT_EQ(polygon.Geometry.Parts[0].size(), 5);
    // The table has no column for a style, so the object comes with the default one.
    EXPECT_EQ(polygon.ObjectStyle, Style());
    const Record line = Row(l, 2);
    EXPECT_EQ(line.Geometry.Type, FeatureType::Polyline);
    ASSERT_EQ(line.Geometry.Parts.size(), 1);
    EXPECT_EQ(line.Geometry.Parts[0].size(), 3);
    const Record point = Row(l, 4);
    EXPECT_EQ(point.Geometry.Type, FeatureType::Symbol);
    EXPECT_DOUBLE_EQ(point.Geometry.Anchor.X, 3);
    EXPECT_DOUBLE_EQ(point.Geometry.Anchor.Y, 4);
    // A multipolygon becomes a single region, with the outer rings of its two pieces as two parts.
    const Record multi = Row(l, 5);
    EXPECT_EQ(multi.Geometry.Type, FeatureType::Region);
    EXPECT_EQ(multi.Geometry.Parts.size(), 2);

    // SRID 0: a plan system in metres round the data.
    const CoordSys cs = l.CoordSys();
    EXPECT_FALSE(cs.IsEarth());
    EXPECT_EQ(cs.Units(), 7);
    // XMin comes from the first parcel, which starts at 0, and XMax from the second piece of row
    // 5, which spans 40 to 50.
    const Rectangle b = l.Bounds();
    EXPECT_DOUBLE_EQ(b.XMin, 0);
    EXPECT_DOUBLE_EQ(b.XMax, 50);
}

// Three ways to name a table in the query: quoted in mixed case, bare in the wrong case, and
// quoted with a schema. All must be recognised as a whole table, which shows in the layer not
// being read-only.
TEST_F(RemoteLayer, OpensQuotedSchemaQualifiedAndEarthTables)
{
    // A quoted mixed-case Cyrillic name, as the Oracle and SQL Server forms quote every name.
    const QString quoted = QStringLiteral("Зоны ") + UniqueName(QStringLiteral("Q"));
    // Registered before the table is made, so a failure further down still leaves it marked for
    // removal. IF EXISTS covers the case where the CREATE itself fails.
    CleanupLater(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(quoted));
    Exec(QStringLiteral(
             "CREATE TABLE \"%1\" (gid serial PRIMARY KEY, \"Вид\" text, geom geometry(Point, 4326))")
             .arg(quoted));
    Exec(QStringLiteral(
             "INSERT INTO \"%1\" (\"Вид\", geom) VALUES ('охранная', ST_SetSRID(ST_MakePoint(37.6, 55.7), "
             "4326))")
             .arg(quoted));
    Layers layers(nullptr);
    Layer& q = layers.Add(
        PostGisInfo(QString(), QStringLiteral("SELECT * FROM \"%1\"").arg(quoted), server_.Password));
    EXPECT_EQ(q.Name(), quoted); // no NAME: the table's name
    EXPECT_EQ(q.FeatureCount(), 1);
    // value(0) gives a default item when the list is empty, so a missing column fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(q.Columns().value(0).Name, QStringLiteral("Вид"));
    EXPECT_EQ(q.RowData(1).value(0).toString(), QStringLiteral("охранная"));
    // SRID 4326 is longitude and latitude, hence an earth system; X is the longitude, 37.6.
    EXPECT_TRUE(q.CoordSys().IsEarth());
    EXPECT_NEAR(Row(q, 1).Geometry.Anchor.X, 37.6, 1e-9);
    EXPECT_FALSE(q.IsReadOnly());

    // A bare name in another case: PostgreSQL folds it to lower case.
    const QString lower = NewTableName(QStringLiteral("lower"));
    Exec(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, geom geometry(Point, 0))").arg(lower));
    Exec(QStringLiteral("INSERT INTO %1 (geom) VALUES ('POINT(1 2)')").arg(lower));
    Layer& bare = layers.Add(PostGisInfo(
        QStringLiteral("bare"), QStringLiteral("SELECT * FROM Public.") + lower.toUpper(), server_.Password));
    EXPECT_EQ(bare.FeatureCount(), 1);
    EXPECT_FALSE(bare.IsReadOnly());

    // A table of another schema, named schema-qualified with quotes.
    const QString schema = UniqueName(QStringLiteral("s"));
    // CASCADE is needed because the schema still holds the roads table when it is dropped.
    CleanupLater(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    Exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    Exec(QStringLiteral("CREATE TABLE %1.roads (id serial PRIMARY KEY, geom geometry(LineString, 0))")
             .arg(schema));
    Exec(QStringLiteral("INSERT INTO %1.roads (geom) VALUES (ST_GeomFromText('LINESTRING(0 0,1 1)')),"
                        "(ST_GeomFromText('LINESTRING(2 2,3 3)'))")
             .arg(schema));
    // Lower-case keywords and a closing semicolon must not turn this into an "other" query: the
    // layer still has to be writable.
    Layer& s = layers.Add(PostGisInfo(QStringLiteral("roads"),
                                      QStringLiteral("select * from \"%1\".\"roads\";").arg(schema),
                                      server_.Password));
    EXPECT_EQ(s.FeatureCount(), 2);
    EXPECT_EQ(Row(s, 2).Geometry.Type, FeatureType::Polyline);
    EXPECT_FALSE(s.IsReadOnly());
}

// A list of columns, a condition or an ordering makes the query something other than a whole
// table. Such a layer can be read and refreshed but takes no edits.
TEST_F(RemoteLayer, AnyOtherQueryGivesAReadOnlyLayer)
{
    const QString t = MakeParcels();
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(
        QStringLiteral("big"), QStringLiteral("SELECT name, geom FROM %1 WHERE cnt > 2 ORDER BY id").arg(t),
        server_.Password));
    EXPECT_TRUE(l.IsReadOnly());
    // cnt > 2 holds for ids 1, 4 and 5 with 7, 3 and 4; id 2 has exactly 2 and falls out.
    EXPECT_EQ(l.FeatureCount(), 3);
    QStringList names;
    // The names are compared unsorted on purpose: the layer must keep the order the query's ORDER
    // BY gives.
    for (const Feature& f : l.AllFeatures())
        names << l.RowData(f.FeatureKey()).value(0).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Участок №1"), QStringLiteral("Скважина"),
                                  QStringLiteral("Два куска")}));
    // The refusal must come as an error the user can read, and the server's count after it shows
    // that no row got through.
    const QString refused = ErrorOf([&] { l.AddFeature(square(0, 0, 1)); });
    EXPECT_TRUE(refused.contains(QStringLiteral("только для чтения"))) << refused.toStdString();
    EXPECT_EQ(ServerRowCount(t), 4);
    // Refresh runs the query again.
    Exec(QStringLiteral("UPDATE %1 SET cnt = 0 WHERE id = 5").arg(t));
    l.Refresh();
    // Row 5 now has cnt 0 and no longer meets the condition, which leaves ids 1 and 4.
    EXPECT_EQ(l.FeatureCount(), 2);
}

// Takes one row through each kind of edit in turn: attributes, object, insert, delete and Pack.
// The steps build on each other, so the counts and keys further down depend on the earlier ones
// having been made.
TEST_F(RemoteLayer, WritesReachTheServer)
{
    const QString t = MakeParcels();
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(t));

    // Attributes.
    l.WriteRowData(1, {QStringLiteral("Участок «Север»"), 13.456, 8, QDate(2021, 1, 2), false});
    auto row1 = ServerRow(t, 1);
    ASSERT_TRUE(row1);
    EXPECT_EQ(Text(*row1, "name"), QStringLiteral("Участок «Север»"));
    EXPECT_DOUBLE_EQ(row1->GetFieldAsDouble("area"), 13.46); // numeric(12,2) rounds on the server
    EXPECT_EQ(row1->GetFieldAsInteger("cnt"), 8);
    EXPECT_EQ(Text(*row1, "born"), QStringLiteral("2021/01/02"));
    EXPECT_EQ(row1->GetFieldAsInteger("flag"), 0);
    EXPECT_DOUBLE_EQ(l.RowData(1).value(1).toDouble(), 13.46); // the layer holds what the server stored

    // A region with a hole stays one polygon with a hole on the server.
    GeometryData holed;
    holed.Type = FeatureType::Region;
    holed.Parts.append(PointList{Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100), Point(0, 0)});
    holed.Parts.append(PointList{Point(10, 10), Point(20, 10), Point(20, 20), Point(10, 20), Point(10, 10)});
    // The target names the row to change, and the source carries the new object and no attributes;
    // the name checked afterwards shows that the source's lack of them does not clear the row.
    Feature target = l.GetFeatureByID(1);
    Feature source;
    source.SetGeometry(holed);
    l.UpdateFeature(target, &source);
    row1 = ServerRow(t, 1);
    ASSERT_TRUE(row1);
    const OGRGeometry* g = row1->GetGeometryRef();
    ASSERT_NE(g, nullptr);
    // wkbFlatten drops the Z and M flags, so the test is on the basic kind alone. It has to be an
    // assert because toPolygon() below is valid only for a polygon; two separate outer rings would
    // have come back as a multipolygon.
    ASSERT_EQ(wkbFlatten(g->getGeometryType()), wkbPolygon);
    EXPECT_EQ(g->toPolygon()->getNumInteriorRings(), 1);
    // get_Area takes the holes off: 10000 - 100 = 9900. If the inner ring were lost, it would be
    // 10000.
    EXPECT_DOUBLE_EQ(g->toPolygon()->get_Area(), 100 * 100 - 10 * 10);
    EXPECT_EQ(Text(*row1, "name"), QStringLiteral("Участок «Север»")); // attributes kept

    // A new object takes the server's next id as its key.
    Fields fields(l.Columns());
    // Values are set by column name against the layer's own columns; area, born and flag are left
    // unset here.
    RowValues values(fields);
    values.Item(QStringLiteral("name")).SetValue(QStringLiteral("Новый"));
    values.Item(QStringLiteral("cnt")).SetValue(42);
    const Feature added = l.AddFeature(square(60, 60, 5), values);
    // MakeParcels used up 1 to 5, so the sequence gives 6. The layer has to take the key from the
    // server, not from its count of rows, which is 4.
    EXPECT_EQ(added.FeatureKey(), 6);
    auto row6 = ServerRow(t, 6);
    ASSERT_TRUE(row6);
    EXPECT_EQ(Text(*row6, "name"), QStringLiteral("Новый"));
    EXPECT_EQ(row6->GetFieldAsInteger("cnt"), 42);
    ASSERT_NE(row6->GetGeometryRef(), nullptr);
    EXPECT_DOUBLE_EQ(row6->GetGeometryRef()->toPolygon()->get_Area(), 25);
    EXPECT_EQ(l.RowData(6).value(0).toString(), QStringLiteral("Новый"));

    // Deleting.
    l.DeleteFeature(2);
    EXPECT_FALSE(l.HasFeature(2));
    EXPECT_FALSE(ServerRow(t, 2));
    // Four rows at the start, one added and one deleted.
    EXPECT_EQ(ServerRowCount(t), 4);

    // Pack keeps the database's keys.
    l.Pack();
    // Ids 1, 4, 5 and 6 are left. Renumbering them 1 to 4 would make key 2 exist and key 6 vanish,
    // and the layer's keys would no longer point at the server's rows.
    EXPECT_TRUE(l.HasFeature(6));
    EXPECT_FALSE(l.HasFeature(2));
}

// Goes through refusals of different origin: a CHECK rule, a text that is too long, a value of the
// wrong type and an object of the wrong kind. After each one both the layer and the server are
// looked at, since they must not drift apart.
TEST_F(RemoteLayer, AWriteTheServerRefusesChangesNothing)
{
    const QString t = MakeParcels();
    const QString points = NewTableName(QStringLiteral("points"));
    Exec(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, geom geometry(Point, 0))").arg(points));
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(t));

    // Against a rule of the table.
    Exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT cnt_positive CHECK (cnt > 0)").arg(t));
    // Only cnt breaks the rule; the new name and area are valid. The old name still being there
    // shows that the row is refused as a whole and not column by column. The list also stops after
    // three of the five columns.
    const QString e1 = ErrorOf([&] { l.WriteRowData(4, {QStringLiteral("Новое имя"), 1.0, -5}); });
    EXPECT_TRUE(e1.startsWith(QStringLiteral("Не удалось изменить запись 4 на сервере: ")))
        << e1.toStdString();
    EXPECT_TRUE(e1.contains(QStringLiteral("cnt_positive"))) << e1.toStdString(); // the server's reason
    EXPECT_FALSE(e1.contains(server_.Password));
    EXPECT_EQ(l.RowData(4).value(0).toString(), QStringLiteral("Скважина"));
    EXPECT_EQ(Text(*ServerRow(t, 4), "name"), QStringLiteral("Скважина"));

    // Longer than varchar(40): refused whole, not cut short.
    const QString e2 = ErrorOf([&] { l.WriteRowData(4, {QString(41, QChar(u'ж'))}); });
    // 41 letters is one too many, and 40 is the longest text that fits. The limit counts
    // characters, not bytes: 40 of these letters take 80 bytes in UTF-8 and must still go through.
    EXPECT_FALSE(e2.isEmpty());
    EXPECT_EQ(l.RowData(4).value(0).toString(), QStringLiteral("Скважина"));
    EXPECT_EQ(Text(*ServerRow(t, 4), "name"), QStringLiteral("Скважина"));
    l.WriteRowData(4, {QString(40, QChar(u'ж'))});
    EXPECT_EQ(Text(*ServerRow(t, 4), "name"), QString(40, QChar(u'ж')));

    // A value that is no number is refused before anything is sent.
    EXPECT_FALSE(ErrorOf([&] {
                     // The name "x" would be accepted on its own, but it shares the write with a
                     // bad number for area, so it must not arrive either.
                     l.WriteRowData(4, {QStringLiteral("x"), QStringLiteral("много")});
                 }).isEmpty());
    EXPECT_EQ(Text(*ServerRow(t, 4), "name"), QString(40, QChar(u'ж')));

    // A region into a point column.
    Layer& p = layers.Add(PostGisInfo(points));
    // The column is declared for points, so the server turns the polygon down. The layer must not
    // keep the new row on its side: both counts stay 0.
    const QString e3 = ErrorOf([&] { p.AddFeature(square(0, 0, 1)); });
    EXPECT_TRUE(e3.startsWith(QStringLiteral("Не удалось добавить запись на сервере"))) << e3.toStdString();
    EXPECT_EQ(p.FeatureCount(), 0);
    EXPECT_EQ(ServerRowCount(points), 0);
}

// The changes are made outside the layer, one of each kind, so that Refresh has to pick up a new
// row, a lost row and a changed value.
TEST_F(RemoteLayer, RefreshShowsWhatOtherConnectionsWrote)
{
    const QString t = MakeParcels();
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(t));
    ASSERT_EQ(l.FeatureCount(), 4);
    Exec(
        QStringLiteral("INSERT INTO %1 (name, geom) VALUES ('Чужой', ST_GeomFromText('POINT(7 7)'))").arg(t));
    Exec(QStringLiteral("DELETE FROM %1 WHERE id = 4").arg(t));
    Exec(QStringLiteral("UPDATE %1 SET name = 'Переименован' WHERE id = 1").arg(t));
    EXPECT_EQ(l.FeatureCount(), 4); // nothing read until asked
    l.Refresh();
    // One row came and one went, so the count is 4 before and after and proves nothing by itself;
    // the keys 6 and 4 below show that the rows were really read again.
    EXPECT_EQ(l.FeatureCount(), 4);
    EXPECT_TRUE(l.HasFeature(6));
    EXPECT_FALSE(l.HasFeature(4));
    EXPECT_EQ(l.RowData(6).value(0).toString(), QStringLiteral("Чужой"));
    EXPECT_EQ(l.RowData(1).value(0).toString(), QStringLiteral("Переименован"));
}

// Two maps that describe the same table must end up with the same table object, so an edit made in
// one is seen in the other without a Refresh.
TEST_F(RemoteLayer, TheSameTableInTwoMapsSharesOneStorage)
{
    const QString t = MakeParcels();
    Map m1, m2;
    Layer& a = m1.Layers().Add(PostGisInfo(t));
    Layer& b = m2.Layers().Add(PostGisInfo(t));
    // Compares the pointers: it must be the same object, not two tables with equal content.
    EXPECT_EQ(a.Table(), b.Table());
    // The key tells tables apart and may end up in places where a password must not, so the
    // password has no part in it.
    EXPECT_FALSE(a.Table()->Key.contains(server_.Password));
    a.WriteRowData(1, {QStringLiteral("Общий")});
    EXPECT_EQ(b.RowData(1).value(0).toString(), QStringLiteral("Общий"));
    // Another query is another table.
    Layer& c = m2.Layers().Add(PostGisInfo(
        QStringLiteral("c"), QStringLiteral("SELECT * FROM %1 WHERE id < 3").arg(t), server_.Password));
    EXPECT_NE(c.Table(), a.Table());
}

// Makes opening a layer fail at the logon, at finding the table and at running the query. The
// messages have to keep the server's reason and leave out the connection details.
TEST_F(RemoteLayer, FailuresNeverShowThePassword)
{
    const QString t = MakeParcels();
    Layers layers(nullptr);
    const QString wrong = QStringLiteral("Wrong-Pass-7713");
    const QString e1 =
        ErrorOf([&] { layers.Add(PostGisInfo(t, QStringLiteral("SELECT * FROM ") + t, wrong)); });
    EXPECT_TRUE(e1.startsWith(QStringLiteral("Не удалось подключиться к серверу"))) << e1.toStdString();
    EXPECT_FALSE(e1.contains(wrong)) << e1.toStdString();
    // "PG:" starts GDAL's own connection string, so finding it would mean the whole string had
    // slipped into the message.
    EXPECT_FALSE(e1.contains(QStringLiteral("PG:"))) << e1.toStdString();
    EXPECT_TRUE(e1.contains(QStringLiteral("password authentication failed")))
        << e1.toStdString(); // the reason

    // The right password followed by a keyword of its own stays one (wrong) password: were the
    // keyword taken, the logon would reach another database instead.
    const QString hostile = server_.Password + QStringLiteral("' dbname='vm_no_such_database");
    // The braces are ODBC's way to quote a value with special characters; what stands between them
    // is the password.
    const QString e4 = ErrorOf(
        [&] { layers.Add(PostGisInfo(t, QStringLiteral("SELECT * FROM ") + t, u'{' + hostile + u'}')); });
    EXPECT_TRUE(e4.contains(QStringLiteral("password authentication failed"))) << e4.toStdString();
    EXPECT_FALSE(e4.contains(server_.Password)) << e4.toStdString();

    // The whole message is compared, because here it is the engine's own text, with the schema and
    // table as the query named them.
    const QString e2 = ErrorOf([&] { layers.Add(PostGisInfo(QStringLiteral("vm_no_such_table_here"))); });
    EXPECT_EQ(e2, QStringLiteral("Таблица «public.vm_no_such_table_here» не найдена на сервере"));

    // The logon and the table are fine here; only the column does not exist, so the failure comes
    // from the query itself.
    const QString e3 = ErrorOf([&] {
        layers.Add(
            PostGisInfo(QStringLiteral("q"), QStringLiteral("SELECT nonsense FROM ") + t, server_.Password));
    });
    EXPECT_TRUE(e3.startsWith(QStringLiteral("Не удалось выполнить запрос к серверу"))) << e3.toStdString();
    for (const QString& e : {e2, e3}) {
        EXPECT_FALSE(e.contains(server_.Password)) << e.toStdString();
        EXPECT_FALSE(e.contains(QStringLiteral("PWD="), Qt::CaseInsensitive)) << e.toStdString();
    }
    // A failed Add must leave nothing behind, not even an empty layer.
    EXPECT_EQ(layers.Count(), 0);
}

// Where the database ids cannot serve as row keys, the layer numbers the rows itself. It then has
// no sure way back from a row to its record, so edits are refused.
TEST_F(RemoteLayer, KeysThatCannotNumberTheRowsGiveAReadOnlyLayer)
{
    // "%1" in both statements stands for the table's name.
    struct Case {
        const char* Tag;
        const char* Create;
        const char* Insert;
    };
    const Case cases[] = {
        // No primary key: GDAL numbers the rows itself.
        {"nopk", "CREATE TABLE %1 (name text, geom geometry(Point, 0))",
         "INSERT INTO %1 VALUES ('a', 'POINT(0 0)'), ('b', 'POINT(1 1)'), ('c', 'POINT(2 2)')"},
        // Keys far beyond the row count.
        {"sparse", "CREATE TABLE %1 (id integer PRIMARY KEY, name text, geom geometry(Point, 0))",
         "INSERT INTO %1 VALUES (1000000000, 'a', 'POINT(0 0)'), (5, 'b', 'POINT(1 1)'), (2000000000, 'c', "
         "'POINT(2 2)')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        const QString t = NewTableName(QString::fromLatin1(c.Tag));
        Exec(QString::fromLatin1(c.Create).arg(t));
        Exec(QString::fromLatin1(c.Insert).arg(t));
        Layers layers(nullptr);
        Layer& l = layers.Add(PostGisInfo(t));
        EXPECT_TRUE(l.IsReadOnly());
        // The cast to a reference throws for any other kind of storage, which fails the test at
        // this line.
        EXPECT_FALSE(dynamic_cast<RemoteTable&>(*l.Table()->Storage).KeysAreDatabaseKeys());
        // In the sparse case this is 3 even though the highest id is 2000000000: the storage is
        // sized by the rows, not by the ids.
        EXPECT_EQ(l.Table()->Storage->RowCount(), 3);
        EXPECT_EQ(l.FeatureCount(), 3);
        QStringList names;
        for (int key = 1; key <= 3; ++key)
            names << l.RowData(key).value(0).toString();
        // The numbering does not have to follow the order of insertion, so the names are compared
        // as a sorted list.
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        EXPECT_FALSE(ErrorOf([&] { l.DeleteFeature(1); }).isEmpty());
        EXPECT_EQ(ServerRowCount(t), 3);
    }
}

// The rows are kept in blocks of 32,768: a table longer than two blocks reads, writes and grows
// across their edges, and every row keeps its own values and object.
TEST_F(RemoteLayer, ATableLongerThanTwoBlocksKeepsEveryRowAcrossTheirEdges)
{
    const QString t = NewTableName(QStringLiteral("long"));
    Exec(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, name text, geom geometry(Geometry, 0))")
             .arg(t));
    // The name and the point are both made from i, which equals the id, so a row that got the
    // values or the object of another shows up at once.
    Exec(QStringLiteral("INSERT INTO %1 (name, geom) SELECT 'Участок ' || i, ST_MakePoint(i, -i) "
                        "FROM generate_series(1, 70000) AS i")
             .arg(t));
    // 32769 is the key right after the first 32,768, so the gap lies right at a block's edge.
    Exec(QStringLiteral("DELETE FROM %1 WHERE id = 32769").arg(t));
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(t));
    ASSERT_EQ(l.FeatureCount(), 69999);
    EXPECT_FALSE(l.HasFeature(32769));
    // Keys on both sides of 32,768 and of 65,536 (twice that), where an index off by one would
    // show, plus the first and the last row.
    for (const int key : {1, 32768, 32770, 65536, 65537, 65538, 70000}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(l.HasFeature(key));
        EXPECT_EQ(l.RowData(key).value(0).toString(), QStringLiteral("Участок %1").arg(key));
        const GeometryData g = l.GetFeatureByID(key).Geometry();
        EXPECT_EQ(g.Type, FeatureType::Symbol);
        EXPECT_EQ(g.Anchor, Point(key, -key));
    }

    // A row written in the second block, and a new row at the end.
    l.WriteRowData(40000, {QStringLiteral("Изменен")});
    Fields fields(l.Columns());
    RowValues values(fields);
    values.Item(QStringLiteral("name")).SetValue(QStringLiteral("Новый"));
    const Feature added = l.AddFeature(square(1, 1, 1), values);
    // The sequence stands at 70000 whatever was deleted, so the new key is 70001, while the count
    // goes from 69999 to 70000.
    EXPECT_EQ(added.FeatureKey(), 70001);
    EXPECT_EQ(l.FeatureCount(), 70000);
    EXPECT_EQ(l.RowData(40000).value(0).toString(), QStringLiteral("Изменен"));
    // Rows next to the written ones must keep their values: 39999 beside 40000, and 70000 beside
    // the new row.
    EXPECT_EQ(l.RowData(39999).value(0).toString(), QStringLiteral("Участок 39999"));
    EXPECT_EQ(l.RowData(70001).value(0).toString(), QStringLiteral("Новый"));
    EXPECT_EQ(l.RowData(70000).value(0).toString(), QStringLiteral("Участок 70000"));
    auto row = ServerRow(t, 40000);
    ASSERT_TRUE(row);
    EXPECT_EQ(Text(*row, "name"), QStringLiteral("Изменен"));
}

// A table of more than RemoteTable::BytesToReadInParts is read in parts over connections of
// their own, split into ranges of keys: every row arrives once, with its own values and object,
// whatever the keys and the table's schema; the ranges of a connection the server refuses are read
// over the table's own connection.
TEST_F(RemoteLayer, ALargeTableReadInPartsKeepsEveryRowOnce)
{
    // One table to build and the way its rows are expected to be numbered; "dense" is the plain
    // case and the others each change one thing about it.
    struct Case {
        const char* Tag;
        const char* Key;   // of the series i = 1..16000
        bool DatabaseKeys; // else rows numbered 1..n in the order of their keys
        bool OneConnection;
        bool OwnSchema = false; // the table in a schema other than "public"
    };
    // "negative" runs from (1 - 9000) * 3 = -26997 to (16000 - 9000) * 3 = 21000. Keys below 1
    // cannot number rows, so the layer counts them itself, but the reading must still cut this
    // range into parts without losing any.
    const Case cases[] = {
        {"dense", "i", true, false},
        {"negative", "(i - 9000) * 3", false, false},
        {"oneconnection", "i", true, true},
        {"schema", "i", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        QString user = server_.User, password = server_.Password;
        // The first connection uses up the limit, so the further ones for the parts are refused
        // and their ranges have to be read over the first.
        if (c.OneConnection) {
            // The test server's role with a limit of one connection.
            user = QStringLiteral("lone_reader");
            password = QStringLiteral("lone-reader-1");
        }
        QString t = NewTableName(QString::fromLatin1(c.Tag));
        if (c.OwnSchema) {
            const QString schema = UniqueName(QStringLiteral("s"));
            CleanupLater(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            Exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
            // From here on t is schema.table, and the same text serves the SQL, GDAL's lookup and
            // the layer's query.
            t = schema + QLatin1Char('.') + t;
        }
        Exec(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, name text, geom geometry(Point, 0))")
                 .arg(t));
        // The 600 letters are there for size: 16000 rows make over 9 MB of text. A row stays under
        // the roughly 2 kB at which PostgreSQL starts to compress, so the repeated letter really
        // takes up its space.
        Exec(QStringLiteral(
                 "INSERT INTO %1 SELECT k, 'Участок ' || k || ' ' || repeat('x', 600), ST_MakePoint(k, -k) "
                 "FROM (SELECT %2 AS k FROM generate_series(1, 16000) AS i) AS s")
                 .arg(t, QString::fromLatin1(c.Key)));
        // Makes gaps spread over the whole range. In the dense tables ids 7, 1007 and so on to
        // 15007 go, 16 in all, which leaves 15984 rows.
        Exec(QStringLiteral("DELETE FROM %1 WHERE id % 1000 = 7").arg(t));
        if (c.OneConnection)
            Exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(t, user));
        {
            // Checks the premise of the test: a smaller table would be read in one go, and
            // everything below would pass without the parts ever being used.
            OGRLayer* size = admin_->ExecuteSQL(
                QStringLiteral("SELECT pg_table_size('%1') AS s").arg(t).toUtf8().constData(), nullptr,
                nullptr);
            ASSERT_NE(size, nullptr);
            std::unique_ptr<OGRFeature> f(size->GetNextFeature());
            ASSERT_TRUE(f);
            EXPECT_GE(f->GetFieldAsInteger64(0), RemoteTable::BytesToReadInParts);
            admin_->ReleaseResultSet(size);
        }

        // The rows as one plain reading gives them, by key.
        std::map<GIntBig, QString> expected;
        {
            // Read over a connection of the test's own in a single pass, so the expected rows do
            // not depend on the code being tested.
            DatasetPtr own = Connect();
            ASSERT_TRUE(own);
            OGRLayer* g = own->GetLayerByName(t.toUtf8().constData());
            ASSERT_NE(g, nullptr);
            for (auto& f : *g)
                expected[f->GetFID()] = QString::fromUtf8(f->GetFieldAsString("name"));
        }
        ASSERT_GT(expected.size(), size_t(15900));

        // Built by hand, not with PostGisInfo, because the user differs from case to case as well
        // as the password.
        LayerInfo info(LayerInfo::Server);
        info.AddParameter(QStringLiteral("TOOLKIT"), QStringLiteral("ODBC"));
        info.AddParameter(QStringLiteral("CONNECTSTRING"),
                          QStringLiteral("DSN=geo;DATABASE=%1;SERVER=%2;PORT=%3;UID=%4;PWD=%5")
                              .arg(server_.Db, server_.Host, server_.Port, user, password));
        info.AddParameter(QStringLiteral("QUERY"), QStringLiteral("SELECT * FROM ") + t);
        Layers layers(nullptr);
        Layer& l = layers.Add(info);
        EXPECT_EQ(dynamic_cast<RemoteTable&>(*l.Table()->Storage).KeysAreDatabaseKeys(), c.DatabaseKeys);
        // Catches a row lost or read twice where two ranges meet; the loop below then checks that
        // each row is the right one.
        ASSERT_EQ(l.FeatureCount(), int(expected.size()));
        int place = 0;
        for (const auto& [id, name] : expected) {
            // The map is walked in rising order of id, so place gives the number expected for rows
            // counted by the layer: id -26997 is row 1, -26994 is row 2.
            const int key = c.DatabaseKeys ? int(id) : ++place;
            ASSERT_TRUE(l.HasFeature(key)) << id;
            ASSERT_EQ(l.RowData(key).value(0).toString(), name) << id;
            // The point is made from the database id, not from the row's number, so it also shows
            // that a renumbered row kept its own object.
            ASSERT_EQ(l.GetFeatureByID(key).Geometry().Anchor, Point(double(id), double(-id))) << id;
        }
        if (c.DatabaseKeys) {
            EXPECT_FALSE(l.HasFeature(7));
            EXPECT_FALSE(l.HasFeature(15007));
        }
        // The table's own connection still writes after the parts were read.
        if (c.DatabaseKeys) {
            // Row 8 lies right after the gap at 7. With the one-connection role this also shows
            // that its single connection is still in working order. Renumbered rows are left out
            // because that layer is read-only.
            l.WriteRowData(8, {QStringLiteral("Изменен")});
            auto row = ServerRow(t, 8);
            ASSERT_TRUE(row);
            EXPECT_EQ(Text(*row, "name"), QStringLiteral("Изменен"));
        }
    }
}

// The engine has no curves, so an arc must arrive as a polyline that follows it.
TEST_F(RemoteLayer, CurvesAreReadAsLines)
{
    const QString t = NewTableName(QStringLiteral("curves"));
    Exec(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, geom geometry(Geometry, 0))").arg(t));
    Exec(QStringLiteral("INSERT INTO %1 (geom) VALUES (ST_GeomFromText('CIRCULARSTRING(0 0,1 1,2 0)'))")
             .arg(t));
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(t));
    const Record r = Row(l, 1);
    EXPECT_EQ(r.Geometry.Type, FeatureType::Polyline);
    ASSERT_EQ(r.Geometry.Parts.size(), 1);
    // The arc is given by three points. Exactly three here would mean they had just been joined by
    // straight lines; more of them means the curve was divided into short pieces, with its ends at
    // 0 and 2 kept.
    EXPECT_GT(r.Geometry.Parts[0].size(), 3);
    EXPECT_NEAR(r.Geometry.Parts[0].first().X, 0, 1e-9);
    EXPECT_NEAR(r.Geometry.Parts[0].last().X, 2, 1e-9);
}

// Uses values finer than a double can hold, to show that an edit does not write the engine's
// rounded copy over what the server stores.
TEST_F(RemoteLayer, WritesKeepWhatTheEngineDoesNotHold)
{
    const QString t = NewTableName(QStringLiteral("exact"));
    Exec(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, name text, exact numeric(30,15), "
                        "big bigint, stamp timestamp, status text DEFAULT 'новый', geom geometry(PointZ, 0))")
             .arg(t));
    // The number has 24 digits, more than a double can carry, and 9007199254740993 is 2^53 + 1,
    // the first whole number a double cannot hold. The stamp goes down to microseconds, and the
    // point has a height.
    Exec(QStringLiteral(
             "INSERT INTO %1 (name, exact, big, stamp, geom) VALUES ('a', 123456789.123456789012345, "
             "9007199254740993, '2024-03-01 10:20:30.123456', ST_GeomFromText('POINT Z (1 2 5)'))")
             .arg(t));
    Layers layers(nullptr);
    Layer& l = layers.Add(PostGisInfo(t));

    // Changing one value leaves the others exactly as stored, and the object its height.
    QList<QVariant> values = l.RowData(1);
    values[0] = QStringLiteral("b");
    // The whole row is handed back, unchanged values included. Columns whose value did not change
    // must not be sent, or their rounded form would replace the exact one.
    l.WriteRowData(1, values);
    // One value as the server prints it ("%1" is the table).
    auto exact = [&](const QString& sql) {
        // Replaces the fixture's read_, so the query sees what the layer has committed.
        read_ = Connect();
        OGRLayer* r = read_->ExecuteSQL(QString(sql).arg(t).toUtf8().constData(), nullptr, nullptr);
        EXPECT_NE(r, nullptr) << sql.toStdString();
        QString out;
        if (r) {
            std::unique_ptr<OGRFeature> f(r->GetNextFeature());
            if (f)
                out = QString::fromUtf8(f->GetFieldAsString(0));
            // A result of ExecuteSQL belongs to its dataset and has to be given back to it, not
            // deleted.
            read_->ReleaseResultSet(r);
        }
        return out;
    };
    // The server turns everything into one text itself, so no number or time is rounded on its way
    // to the comparison.
    EXPECT_EQ(
        exact(QStringLiteral("SELECT name || '|' || exact::text || '|' || big::text || '|' || stamp::text || "
                             "'|' || ST_AsText(geom) AS v FROM %1 WHERE id = 1")),
        QStringLiteral("b|123456789.123456789012345|9007199254740993|2024-03-01 10:20:30.123456|"
                       "POINT Z (1 2 5)"));

    // A moved object is written in the column's kind (its height is not the engine's to keep).
    Feature target = l.GetFeatureByID(1);
    Feature moved;
    GeometryData p;
    p.Type = FeatureType::Symbol;
    p.Anchor = Point(3, 4);
    moved.SetGeometry(p);
    l.UpdateFeature(target, &moved);
    // The column accepts only points with a Z, so the flat point is written with a height of 0 in
    // place of the old 5.
    EXPECT_EQ(exact(QStringLiteral("SELECT 'g ' || ST_AsText(geom) AS v FROM %1 WHERE id = 1")),
              QStringLiteral("g POINT Z (3 4 0)"));

    // A new row leaves its nulls to the server's defaults.
    Feature point;
    point.SetGeometry(p);
    const Feature added = l.AddFeature(point);
    EXPECT_EQ(
        exact(QStringLiteral("SELECT status AS v FROM %1 WHERE id = ") + QString::number(added.FeatureKey())),
        QStringLiteral("новый"));
    // Index 4 is status, after name, exact, big and stamp. The layer must show the default the
    // server filled in, not the null it was given.
    EXPECT_EQ(l.RowData(added.FeatureKey()).value(4).toString(), QStringLiteral("новый"));
}
