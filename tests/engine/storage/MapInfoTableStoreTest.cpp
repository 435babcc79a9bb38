// The compact row store of MapInfo tables: every kind of object and value comes back from memory
// as written and as read from the files, extents come without building the rows, and rows
// overwritten or deleted leave the others intact.
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/Feature.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTable.h"

#include <QDate>

using namespace engine;
using mapinfotest::points;

namespace {

CoordSys plan()
{
    return CoordSys::NonEarth(7, Rectangle(0, 0, 100000, 100000));
}

QList<FieldDef> fields()
{
    return {{QStringLiteral("Имя"), FieldType::String, 20, 0, false},
            {QStringLiteral("Номер"), FieldType::Integer, 0, 0, false},
            {QStringLiteral("Площадь"), FieldType::Float, 0, 0, false},
            {QStringLiteral("Дата"), FieldType::Date, 0, 0, false},
            {QStringLiteral("Есть"), FieldType::Logical, 0, 0, false}};
}

GeometryData shape(FeatureType type, QList<PointList> parts, Point anchor = Point())
{
    GeometryData g;
    g.Type = type;
    g.Parts = std::move(parts);
    g.Anchor = anchor;
    return g;
}

struct Row {
    GeometryData Geometry;
    QList<QVariant> Values;
    bool PlainStyle = true;
};

// The object kinds of every table test, each with a row of values (blank ones too); the
// second region has a style of its own.
QList<Row> rows()
{
    const QList<QList<QVariant>> values = {
        {QStringLiteral("один"), 1, 1.5, QDate(2024, 3, 1), true},
        {QString(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral(""), -7, 0.0, QDate(1999, 12, 31), false},
        {QStringLiteral("точка"), 0, -2.25, QVariant(), true},
        {QStringLiteral("текст")},
        {QStringLiteral("пусто"), 42},
    };
    QList<Row> out;
    for (const mapinfotest::ObjectKind& kind : mapinfotest::objectKinds())
        out.append({kind.Geometry, values[out.size() % values.size()], out.size() != 1});
    return out;
}

Style redRegion()
{
    Style s;
    s.SetRegionColor(ColorFromRgb(255, 0, 0));
    s.SetRegionPattern(2);
    return s;
}

void expectRowsAsWritten(MapInfoTable& t, const QList<Row>& written)
{
    ASSERT_EQ(t.RowCount(), written.size());
    EXPECT_EQ(t.LiveRowCount(), written.size());
    Record r;
    for (qsizetype i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        const int key = int(i + 1);
        ASSERT_TRUE(t.ReadRow(key, r));
        const GeometryData expected = mapinfotest::storedForm(written[i].Geometry);
        mapinfotest::expectSameCoordinates(r.Geometry, expected, 1e-4); // the table's integer grid
        EXPECT_EQ(r.Geometry.Caption, expected.Caption);
        const GeometryData* direct = t.RowGeometry(key);
        ASSERT_NE(direct, nullptr);
        mapinfotest::expectSameCoordinates(*direct, expected, 1e-4); // the table's integer grid

        // A region of one ring or a polyline of one section read in place: its very corners and
        // style; any other row is left to ReadRow.
        PlainObject plain;
        const bool oneRing =
            r.Geometry.Parts.size() == 1 && !r.Geometry.Smooth &&
            (r.Geometry.Type == FeatureType::Region || r.Geometry.Type == FeatureType::Polyline);
        EXPECT_EQ(t.ReadPlain(key, plain), oneRing);
        if (oneRing) {
            EXPECT_EQ(plain.Type, r.Geometry.Type);
            ASSERT_EQ(plain.Count, size_t(r.Geometry.Parts.first().size()));
            std::vector<Point> read;
            const Point* corners = plain.Points(read);
            for (size_t k = 0; k < plain.Count; ++k) {
                EXPECT_EQ(corners[k].X, r.Geometry.Parts.first()[qsizetype(k)].X);
                EXPECT_EQ(corners[k].Y, r.Geometry.Parts.first()[qsizetype(k)].Y);
            }
            ASSERT_NE(plain.ObjectStyle, nullptr);
            EXPECT_TRUE(*plain.ObjectStyle == r.ObjectStyle);
        }

        // Extents without building the row: the same as from the object itself.
        Rectangle box;
        EXPECT_EQ(t.RowBounds(key, box), !r.Geometry.IsEmpty());
        if (!r.Geometry.IsEmpty()) {
            const Rectangle b = GeometryBounds(r.Geometry);
            EXPECT_DOUBLE_EQ(box.XMin, b.XMin);
            EXPECT_DOUBLE_EQ(box.YMin, b.YMin);
            EXPECT_DOUBLE_EQ(box.XMax, b.XMax);
            EXPECT_DOUBLE_EQ(box.YMax, b.YMax);
        }

        ASSERT_EQ(r.Values.size(), 5);
        for (int f = 0; f < 5; ++f) {
            const QVariant w = f < written[i].Values.size() ? written[i].Values[f] : QVariant();
            const bool blank = !w.isValid() || (f == 0 && w.toString().isEmpty());
            if (blank) {
                // MapInfo keeps no null numbers: a blank one reads back as zero (or false).
                const QVariant& v = r.Values[f];
                EXPECT_TRUE(!v.isValid() || v.toString().isEmpty() || v.toDouble() == 0) << "field " << f;
                continue;
            }
            EXPECT_EQ(r.Values[f], w) << "field " << f;
        }
        if (r.Geometry.Type == FeatureType::Region) {
            EXPECT_EQ(r.ObjectStyle == redRegion(), !written[i].PlainStyle);
        }
    }
}

// Adds the rows in order, in one batch or one by one.
void addRows(MapInfoTable& t, const QList<Row>& written, bool batch)
{
    if (batch)
        t.BeginBatch();
    for (const Row& w : written) {
        Record r;
        r.Geometry = w.Geometry;
        r.Values = w.Values;
        if (!w.PlainStyle)
            r.ObjectStyle = redRegion();
        t.AddRow(r);
    }
    if (batch)
        t.EndBatch();
}

} // namespace

TEST(MapInfoTableStore, EveryKindOfRowComesBackFromMemoryAndFromTheFiles)
{
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "written in one go" : "written row by row");
        testsupport::ScratchDir dir;
        const QString path = dir.file(QStringLiteral("склад.tab"));
        const QList<Row> written = rows();
        {
            auto t = MapInfoTable::Create(path, fields(), plan());
            addRows(*t, written, batch);
            expectRowsAsWritten(*t, written);
        }
        auto reopened = MapInfoTable::Open(path, false);
        expectRowsAsWritten(*reopened, written);
    }
}

TEST(MapInfoTableStore, OverwrittenAndDeletedRowsLeaveTheOthersIntact)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("правка.tab"));
    QList<Row> written = rows();
    auto t = MapInfoTable::Create(path, fields(), plan());
    addRows(*t, written, false);
    // A longer object in place of the first, then the third row deleted.
    Record r;
    r.Geometry = shape(FeatureType::Polyline, {points({{5, 5}, {6, 6}, {7, 5}, {8, 6}, {9, 5}})});
    r.Values = {QStringLiteral("новая"), 9};
    t->UpdateRow(1, r);
    written[0] = {r.Geometry, {QStringLiteral("новая"), 9, QVariant(), QVariant(), QVariant()}};
    t->DeleteRow(3);

    for (MapInfoTable* table : {t.get(), MapInfoTable::Open(path, false).release()}) {
        std::unique_ptr<MapInfoTable> owned(table == t.get() ? nullptr : table);
        EXPECT_EQ(table->RowCount(), written.size());
        EXPECT_EQ(table->LiveRowCount(), written.size() - 1);
        EXPECT_FALSE(table->IsLive(3));
        EXPECT_TRUE(table->IsLive(4));
        Rectangle box;
        EXPECT_FALSE(table->RowBounds(3, box));
        EXPECT_EQ(table->RowGeometry(3), nullptr);
        PlainObject plain;
        EXPECT_FALSE(table->ReadPlain(3, plain));
        Record back;
        EXPECT_FALSE(table->ReadRow(3, back));
        ASSERT_TRUE(table->ReadRow(1, back));
        mapinfotest::expectSameCoordinates(back.Geometry, written[0].Geometry, 1e-4);
        EXPECT_EQ(back.Values[0].toString(), QStringLiteral("новая"));
        EXPECT_EQ(back.Values[1].toInt(), 9);
        ASSERT_TRUE(table->ReadRow(2, back));
        EXPECT_EQ(back.Geometry.Parts.size(), 3);
        ASSERT_TRUE(table->ReadRow(4, back));
        EXPECT_EQ(back.Geometry.Anchor.X, written[3].Geometry.Anchor.X);
        EXPECT_EQ(back.Values[0].toString(), QStringLiteral("точка"));
    }

    t->Pack();
    EXPECT_EQ(t->RowCount(), written.size() - 1);
    ASSERT_TRUE(t->ReadRow(3, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Symbol);
}

namespace {
// Thousands of rows of every kind, each moved by its number, which is also its "Номер"; every
// seventh a multipoint (kept whole in the side file).
QList<Row> manyRows()
{
    const QList<Row> kinds = rows();
    QList<Row> written;
    for (int i = 0; written.size() < 4500; ++i) {
        for (Row w : kinds) {
            const double dx = (written.size() % 300) * 10.0;
            for (PointList& part : w.Geometry.Parts)
                for (Point& p : part)
                    p.X += dx;
            if (w.Geometry.Type == FeatureType::Symbol || w.Geometry.Type == FeatureType::Text)
                w.Geometry.Anchor.X += dx;
            while (w.Values.size() < 5)
                w.Values.append(QVariant());
            w.Values[1] = int(written.size() + 1);
            written.append(w);
        }
        GeometryData multi;
        multi.Type = FeatureType::MultiPoint;
        multi.Parts = {points({{10.0 + i, 20}, {30.0 + i, 40}, {50.0 + i, 60}})};
        written.append(
            {multi, {QStringLiteral("мульти"), int(written.size() + 1), QVariant(), QVariant(), QVariant()}});
    }
    return written;
}

void writeTable(const QString& path, const QList<Row>& written)
{
    auto t = MapInfoTable::Create(path, fields(), plan());
    addRows(*t, written, true);
}
} // namespace

// A table of thousands of rows is read in several batches (GDAL reads while another thread
// stores the rows): every row lands under its own key in order, deleted rows keep their
// numbers, and objects kept in the side file are matched to their rows in every batch.
TEST(MapInfoTableStore, ManyRowsComeBackUnderTheirKeys)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("много.tab"));
    const QList<Row> written = manyRows();
    writeTable(path, written);
    const QList<int> deleted = {1, 1024, 1025, 2049, 3500, int(written.size())};
    {
        auto t = MapInfoTable::Open(path, true);
        t->BeginBatch();
        for (int key : deleted)
            t->DeleteRow(key);
        t->EndBatch();
    }
    auto t = MapInfoTable::Open(path, false);
    ASSERT_EQ(t->RowCount(), written.size());
    EXPECT_EQ(t->LiveRowCount(), written.size() - deleted.size());
    Record r;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const int key = int(i + 1);
        SCOPED_TRACE(key);
        if (deleted.contains(key)) {
            EXPECT_FALSE(t->ReadRow(key, r));
            continue;
        }
        ASSERT_TRUE(t->ReadRow(key, r));
        EXPECT_EQ(r.Geometry.Type, written[i].Geometry.Type);
        EXPECT_EQ(r.Values.value(1).toInt(), key);
        EXPECT_EQ(r.Values.value(0).toString(), written[i].Values.value(0).toString());
        const GeometryData expected = mapinfotest::storedForm(written[i].Geometry);
        mapinfotest::expectSameCoordinates(r.Geometry, expected, 1e-4);
        if (r.Geometry.Type == FeatureType::Region) {
            EXPECT_EQ(r.ObjectStyle == redRegion(), !written[i].PlainStyle);
        }
    }
}

// A table of thousands of rows damaged part way through gives MapEngineError naming the table,
// however far the reading got; reading it again after a repair works.
TEST(MapInfoTableStore, ManyRowsDamagedPartWayGiveAnError)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("порча.tab"));
    const QList<Row> written = manyRows();
    writeTable(path, written);
    const QString map = path.chopped(3) + QStringLiteral("map");
    const QByteArray whole = testsupport::readBytes(map);
    for (const double kept : {0.3, 0.6, 0.9}) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(testsupport::writeBytes(map, whole.left(qsizetype(whole.size() * kept))));
        try {
            auto t = MapInfoTable::Open(path, false);
            ADD_FAILURE() << "opened a damaged table";
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("порча"))) << e.what();
        }
    }
    ASSERT_TRUE(testsupport::writeBytes(map, whole));
    auto t = MapInfoTable::Open(path, false);
    EXPECT_EQ(t->RowCount(), written.size());
}
