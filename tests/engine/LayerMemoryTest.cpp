/*
 * Exercises layers through the map that owns them, mostly tables held in memory: storing,
 * changing, deleting and searching objects, and ordering the layers. Most tests follow one path: a
 * helper adds a layer with a dataset of the same name, the map's factory makes an object, the
 * dataset supplies a row of values, and the layer stores both under a row number that serves as
 * the key. Results are then read back through the layer, the dataset or a search, which must agree
 * after every write. The layer has to be added before values are made for it, because they take
 * their columns from its dataset.
 */
#include "common/TestSupport.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine;

namespace {
// The order of the fields matters: the tests also address columns by position, counted from 1 in
// Dataset::Value and from 0 in RowData, so obj_id is column 1 in the one and 0 in the other.
Fields parcelFields()
{
    Fields f;
    f.AddIntegerField(QStringLiteral("obj_id"));
    f.AddStringField(QStringLiteral("parent_rel"), 20);
    f.AddFloatField(QStringLiteral("area"));
    return f;
}

Layer& addMemoryLayer(Map& m, const QString& name, const Fields& fields)
{
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), name);
    // Written in small letters on purpose or not, this is accepted like the MemTable used further
    // down: the storage type ignores case.
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("memtable"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    // Creates the dataset under the layer's name, which is how values() and the tests look it up.
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    return m.Layers().Add(info, 1);
}

// A new MapInfo table at Path as a layer named "t" with its dataset.
Layer& addTableLayer(Map& m, const QString& path, const Fields& fields)
{
    LayerInfo info(LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("t"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    // A MapInfo table keeps coordinates on a grid spread over its bounds, so the bounds must
    // enclose every object the test stores.
    info.AddParameter(QStringLiteral("CoordSys"),
                      CoordSys::NonEarth(unit::Meter, Rectangle(-100000, -100000, 100000, 100000)));
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    return m.Layers().Add(info, 1);
}

Feature squareAt(Map& m, double x, double y, double side = 10)
{
    // Only the four corners are given, starting at the lowest x and y; the ring gets its closing
    // point when a layer stores it. Until then the object belongs to no layer.
    Points p;
    p.AddXY(x, y);
    p.AddXY(x + side, y);
    p.AddXY(x + side, y + side);
    p.AddXY(x, y + side);
    return m.FeatureFactory().CreateRegion(p);
}

RowValues values(Map& m, const QString& layer, int id, const QString& rel)
{
    // An object that is in no table gives a blank row with the dataset's columns. The area column
    // is left as it comes.
    RowValues v = m.Datasets().Item(layer).RowValues(Feature());
    v.Item(QStringLiteral("obj_id")).SetValue(id);
    v.Item(QStringLiteral("parent_rel")).SetValue(rel);
    return v;
}
} // namespace

TEST(LayerMemory, AcceptsFactoryFeaturesAndLeavesMapAsBeforeWhenRemoved)
{
    Map m;
    Layer& base = addMemoryLayer(m, QStringLiteral("base"), parcelFields());
    base.AddFeature(squareAt(m, 0, 0));
    // The counts and bounds are taken with the base layer already in place, so that removing the
    // second layer must restore a state that is not empty.
    const int layersBefore = m.Layers().Count();
    const int datasetsBefore = m.Datasets().Count();
    const Rectangle boundsBefore = m.Layers().Bounds();

    Layer& tmp = addMemoryLayer(m, QStringLiteral("tmp"), parcelFields());
    EXPECT_EQ(m.Layers().IndexOf(&tmp), 1); // position 1 = top
    Feature stored =
        tmp.AddFeature(squareAt(m, 100, 100), values(m, QStringLiteral("tmp"), 7, QStringLiteral("pts")));
    EXPECT_EQ(stored.FeatureKey(), 1);
    EXPECT_EQ(stored.Layer(), &tmp);
    EXPECT_EQ(stored.Parts().Item(1).Count(), 5); // closed when stored
    EXPECT_EQ(m.Datasets().Item(QStringLiteral("tmp")).Value(1, QStringLiteral("obj_id")),
              QStringLiteral("7"));
    // The temporary square runs from 100 to 110, so it alone sets the upper bound; base ends at
    // 10.
    EXPECT_EQ(m.Layers().Bounds().XMax, 110);

    m.Layers().Remove(QStringLiteral("tmp"));
    EXPECT_EQ(m.Layers().Count(), layersBefore);
    EXPECT_EQ(m.Datasets().Count(), datasetsBefore);
    EXPECT_EQ(m.Layers().Bounds(), boundsBefore);
    EXPECT_EQ(m.Layers().Find(QStringLiteral("tmp")), nullptr);
    EXPECT_EQ(stored.Layer(), nullptr); // the object outlives its layer without dangling
}

TEST(LayerMemory, KeysStableAcrossDeletionUntilPack)
{
    Map m;
    Layer& l = addMemoryLayer(m, QStringLiteral("t"), parcelFields());
    // Four squares 10 wide start at x = 0, 20, 40 and 60, with obj_id equal to the key, so a value
    // read later tells which original row it came from.
    for (int i = 0; i < 4; ++i)
        l.AddFeature(squareAt(m, i * 20, 0), values(m, QStringLiteral("t"), i + 1, QStringLiteral("x")));
    // Deleting leaves a gap and moves no other row. Asking for row 2 then fails just as asking for
    // row 9, which never existed.
    l.DeleteFeature(2);
    EXPECT_THROW(l.GetFeatureByKey(QStringLiteral("2")), MapEngineError);
    EXPECT_THROW(l.GetFeatureByKey(QStringLiteral("abc")), MapEngineError);
    EXPECT_EQ(l.GetFeatureByKey(QStringLiteral("3")).FeatureKey(), 3);
    EXPECT_FALSE(l.HasFeature(2));
    EXPECT_TRUE(l.HasFeature(3));
    EXPECT_FALSE(l.HasFeature(9));
    EXPECT_THROW(l.RowData(2), MapEngineError);
    EXPECT_THROW(l.RowData(9), MapEngineError);
    EXPECT_EQ(l.RowData(3).value(0).toInt(), 3);
    Dataset& ds = m.Datasets().Item(QStringLiteral("t"));
    EXPECT_EQ(ds.RowCount(), 4); // the highest row, deleted rows included
    EXPECT_THROW(ds.Value(2, 1), MapEngineError);
    // The collection skips the deleted row, so its second item is the object with key 3: positions
    // in a collection are not keys.
    Features all = l.AllFeatures();
    ASSERT_EQ(all.Count(), 3);
    EXPECT_EQ(all.Item(2).FeatureKey(), 3);
    // A new row takes the next number, never the deleted one.
    EXPECT_EQ(l.AddFeature(squareAt(m, 200, 0)).FeatureKey(), 5);
    // Packing closes the gap: rows 1, 3, 4 and 5 become 1, 2, 3 and 4. Keys taken before this call
    // may therefore name another row afterwards.
    l.Pack();
    // The same number as before but for another reason: five rows had been used and one of them
    // was dropped.
    EXPECT_EQ(ds.RowCount(), 4);
    EXPECT_EQ(ds.Value(2, QStringLiteral("obj_id")), QStringLiteral("3"));
    EXPECT_TRUE(l.SearchAtPoint(Point(25, 5)).IsEmpty()); // the deleted square is gone from the index
    // The point lies in the square from 40 to 50, which was row 3 and is now row 2, so the spatial
    // index must carry the new numbers.
    EXPECT_EQ(l.SearchAtPoint(Point(45, 5)).Item(1).FeatureKey(), 2);
}

TEST(LayerMemory, UpdateFeatureWritesGeometryStyleAndValues)
{
    Map m;
    Layer& l = addMemoryLayer(m, QStringLiteral("t"), parcelFields());
    l.AddFeature(squareAt(m, 0, 0), values(m, QStringLiteral("t"), 1, QStringLiteral("a")));
    // The object is a copy of the stored state; the move and the new style reach the table only
    // with Update.
    Feature f = l.GetFeatureByID(1);
    f.Offset(1000, 0);
    Style s = f.Style();
    s.SetRegionPattern(2);
    f.SetStyle(s);
    f.Update();
    Feature again = l.GetFeatureByID(1);
    EXPECT_EQ(again.Bounds(), Rectangle(1000, 0, 1010, 10));
    EXPECT_EQ(again.Style().RegionPattern(), 2);
    // Update without values writes the object and its style and leaves the row's columns alone.
    EXPECT_EQ(m.Datasets().Item(QStringLiteral("t")).Value(1, QStringLiteral("parent_rel")),
              QStringLiteral("a"));
    // The index follows the move.
    EXPECT_TRUE(l.SearchAtPoint(Point(5, 5)).IsEmpty());
    EXPECT_EQ(l.SearchAtPoint(Point(1005, 5)).Count(), 1);

    // UpdateFeature(target, source, values): geometry and style from the source, values as given.
    RowValues v = m.Datasets().Item(QStringLiteral("t")).RowValues(again);
    v.Item(QStringLiteral("parent_rel")).SetValue(QStringLiteral("b"));
    Feature source = squareAt(m, 50, 50, 1);
    l.UpdateFeature(again, &source, &v);
    EXPECT_EQ(again.Bounds(), Rectangle(50, 50, 51, 51)); // the target reflects the stored state
    EXPECT_EQ(l.GetFeatureByID(1).Bounds(), Rectangle(50, 50, 51, 51));
    EXPECT_EQ(m.Datasets().Item(QStringLiteral("t")).Value(1, 2), QStringLiteral("b"));
    // Column 1 is obj_id, which the update wrote back unchanged.
    EXPECT_EQ(m.Datasets().Item(QStringLiteral("t")).Value(1, 1), QStringLiteral("1"));

    // An unattached object cannot be updated; an empty one cannot be stored.
    EXPECT_THROW(squareAt(m, 0, 0).Update(), MapEngineError);
    EXPECT_THROW(l.AddFeature(m.FeatureFactory().CreateRegion(Parts())), MapEngineError);
}

TEST(LayerMemory, FeaturesWithoutFieldsCopySourceSchemaAndValues)
{
    Map m;
    Layer& src = addMemoryLayer(m, QStringLiteral("src"), parcelFields());
    for (int i = 1; i <= 3; ++i)
        src.AddFeature(squareAt(m, i * 20, 0),
                       values(m, QStringLiteral("src"), i * 10, QStringLiteral("r%1").arg(i)));
    // The collection is empty but still tied to src, which is where the new layer finds its
    // columns.
    Features some = src.NoFeatures();
    // Row 3 goes in before row 1, and the copy keeps this order: its row 1 has obj_id 30 and its
    // row 2 has parent_rel r1. The keys are given out anew.
    some.Add(src.GetFeatureByID(3));
    some.Add(src.GetFeatureByID(1));

    LayerInfo info(LayerInfo::Temporary);
    // Parameter names are matched without regard to case, as this line and the next one show.
    info.AddParameter(QStringLiteral("NAME"), QStringLiteral("copy"));
    info.AddParameter(QStringLiteral("tablestoragetype"), QStringLiteral("MemTable"));
    // No Fields parameter is given, so both the columns and the values come from the features' own
    // layer.
    info.AddParameter(QStringLiteral("Features"), some);
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    // Replaces the layer's name as the name of the dataset.
    info.AddParameter(QStringLiteral("DatasetName"), QStringLiteral("copy_ds"));
    Layer& copy = m.Layers().Add(info, 1);
    Dataset& ds = m.Datasets().Item(QStringLiteral("copy_ds"));
    ASSERT_EQ(ds.Fields().Count(), 3);
    EXPECT_EQ(ds.Fields().Item(2).Name(), QStringLiteral("parent_rel"));
    EXPECT_EQ(ds.Fields().Item(2).Width(), 20);
    EXPECT_EQ(ds.RowCount(), 2);
    EXPECT_EQ(ds.Value(1, QStringLiteral("obj_id")), QStringLiteral("30"));
    EXPECT_EQ(ds.Value(2, QStringLiteral("parent_rel")), QStringLiteral("r1"));
    EXPECT_EQ(copy.GetFeatureByID(1).Bounds(), src.GetFeatureByID(3).Bounds());

    // An empty collection still carries its source's schema.
    LayerInfo empty(LayerInfo::Temporary);
    empty.AddParameter(QStringLiteral("Name"), QStringLiteral("empty"));
    empty.AddParameter(QStringLiteral("Features"), src.NoFeatures());
    Layer& e = m.Layers().Add(empty, 1);
    // This layer was added without a dataset, so its columns are read from the layer itself.
    EXPECT_EQ(e.Columns().size(), 3);
    EXPECT_EQ(e.FeatureCount(), 0);
}

TEST(LayerMemory, SearchReturnsRightRowsInStoredOrder)
{
    Map m;
    Layer& l = addMemoryLayer(m, QStringLiteral("t"), parcelFields());
    // The ids 5 and 3 each occur twice and the last text is empty, so conditions can match several
    // rows, one row or a blank. Keys follow the order of the list, from 1 to 6.
    const struct {
        int id;
        const char* rel;
        double x;
    } rows[] = {{5, "nam", 0}, {3, "pts", 20}, {5, "pts", 40}, {12, "le1", 60}, {3, "le2", 80}, {7, "", 100}};
    for (const auto& r : rows)
        l.AddFeature(squareAt(m, r.x, 0), values(m, QStringLiteral("t"), r.id, QString::fromUtf8(r.rel)));
    // The window spans x from 35 to 65, so it holds the square at 40 whole and cuts the one at 60;
    // overlapping is enough for Intersects.
    Feature window = squareAt(m, 35, -5, 30); // covers rows 3 and 4 (x 40..50 and 60..70)
    Variables vars;
    vars.Add(QStringLiteral("objRegion"), window);

    // Expected keys rise with the row number whatever the order of the conditions, and a row
    // matched twice by OR appears once. In LIKE, _ stands for one character and % for any run, so
    // le_ finds le1 and le2, while %s finds the two rows with pts.
    const struct {
        const char* condition;
        QList<int> keys;
    } cases[] = {
        {"obj_id=5", {1, 3}},
        {"obj_id=3 OR obj_id=5 or obj_id=3", {1, 2, 3, 5}},
        {"obj_id=5 AND parent_rel=\"pts\"", {3}},
        {"(obj_id=3) and (parent_rel=\"pts\")", {2}},
        {"obj_id=3 AND (parent_rel=\"le1\" OR parent_rel=\"le2\")", {5}},
        {"parent_rel<>\"\"", {1, 2, 3, 4, 5}},
        {"parent_rel LIKE \"le_\"", {4, 5}},
        {"parent_rel like \"%s\"", {2, 3}},
        {"obj Intersects objRegion", {3, 4}},
        {"objRegion INTERSECTS obj", {3, 4}},
        {"(obj Intersects objRegion) and (parent_rel=\"pts\")", {3}},
        {"obj_id=99", {}},
    };
    for (const auto& c : cases) {
        const Features found = l.Search(QString::fromUtf8(c.condition), vars);
        QList<int> keys;
        for (const Feature& f : found)
            keys.append(f.FeatureKey());
        EXPECT_EQ(keys, c.keys) << c.condition;
    }
    // The column index follows writes: a new row, a changed value, a deleted row.
    auto keysOf = [&](const char* condition) {
        QList<int> k;
        for (const Feature& f : l.Search(QString::fromUtf8(condition)))
            k.append(f.FeatureKey());
        return k;
    };
    // Six rows exist, so this one gets key 7.
    l.AddFeature(squareAt(m, 200, 0), values(m, QStringLiteral("t"), 5, QStringLiteral("new")));
    EXPECT_EQ(keysOf("obj_id=5"), (QList<int>{1, 3, 7}));
    // Row 6 had obj_id 7. It must now be found under 5, while row 1 drops out, which turns 1, 3, 7
    // into 3, 6, 7.
    Feature f6 = l.GetFeatureByID(6);
    RowValues v6 = m.Datasets().Item(QStringLiteral("t")).RowValues(f6);
    v6.Item(QStringLiteral("obj_id")).SetValue(5);
    f6.Update(v6);
    l.DeleteFeature(1);
    EXPECT_EQ(keysOf("obj_id=5"), (QList<int>{3, 6, 7}));
    EXPECT_EQ(keysOf("obj_id=\"5\" AND parent_rel=\"NEW\""), (QList<int>{7})); // texts ignore case
    // A condition without a value, an unknown column and a variable that was never bound are
    // errors, not searches that find nothing.
    EXPECT_THROW(l.Search(QStringLiteral("obj_id = ")), MapEngineError);
    EXPECT_THROW(l.Search(QStringLiteral("nosuch = 1")), MapEngineError);
    EXPECT_THROW(l.Search(QStringLiteral("obj Intersects unbound")), MapEngineError);
}

// The column indexes follow single writes instead of being rebuilt: after every write of a seeded
// run (new rows, changed values with and without a new object, values alone, deletions), each search
// finds exactly the rows a scan of every row finds; in a table in memory and in a MapInfo table
// (whose index is built from the values alone, and follows writes with the values read back).
TEST(LayerMemory, ColumnIndexFollowsEveryWriteLikeAScan)
{
    // Declared outside the loop so that the folder outlives the map that has a table open in it.
    testsupport::ScratchDir dir;
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "MapInfo table" : "table in memory");
        Map m;
        Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        fields.AddStringField(QStringLiteral("parent_rel"), 3); // longer texts are cut when stored
        Layer& l = onDisk ? addTableLayer(m, dir.file(QStringLiteral("t.tab")), fields)
                          : addMemoryLayer(m, QStringLiteral("t"), fields);
        Dataset& ds = m.Datasets().Item(QStringLiteral("t"));
        // ptsx is longer than the column's 3 characters and is stored as pts, so the index must
        // hold the text as stored, not as handed over.
        const QStringList rels = {QStringLiteral("pts"), QStringLiteral("lin"), QStringLiteral("ptsx"),
                                  QStringLiteral("")};
        // The fixed seed makes the same build replay the same steps, and the step number in the
        // trace then leads back to a failing write.
        std::mt19937 random(47);
        // Gives 0 to n - 1. n must not be 0, as the remainder would be undefined; hence the checks
        // for an empty table below.
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        auto rowValues = [&](int id, const QString& rel) {
            RowValues v = ds.RowValues(Feature());
            v.Item(QStringLiteral("obj_id")).SetValue(id);
            v.Item(QStringLiteral("parent_rel")).SetValue(rel);
            return v;
        };
        // The reference answer: it reads every live row through the dataset and compares trimmed
        // text without regard to case, so it does not depend on the column index.
        auto scan = [&](const QString& field, const QString& value) {
            QList<int> keys;
            for (const Feature& f : l.AllFeatures())
                if (ds.Value(f, field).trimmed().compare(value, Qt::CaseInsensitive) == 0)
                    keys << f.FeatureKey();
            return keys;
        };
        // The value is bound as a variable and needs no quoting in the condition. Keys are kept in
        // the order found, so the comparison with scan checks the order too.
        auto search = [&](const QString& field, const QString& value) {
            Variables vars;
            vars.AddValue(QStringLiteral("v"), value);
            QList<int> keys;
            for (const Feature& f : l.Search(field + QStringLiteral("=v"), vars))
                keys << f.FeatureKey();
            return keys;
        };
        for (int i = 0; i < 20; ++i)
            l.AddFeature(squareAt(m, 20 * i, 0), rowValues(pick(5), rels[pick(rels.size())]));
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            // Worked out anew at each step, because the write before it may have added or removed
            // a key.
            const QList<int> live = [&] {
                QList<int> k;
                for (const Feature& f : l.AllFeatures())
                    k << f.FeatureKey();
                return k;
            }();
            // An empty table leaves only adding a row; otherwise the five actions are drawn alike.
            const int action = live.isEmpty() ? 0 : pick(5);
            const int key = live.isEmpty() ? 0 : live[pick(live.size())];
            if (action == 0) {
                l.AddFeature(squareAt(m, pick(500), 0), rowValues(pick(5), rels[pick(rels.size())]));
            } else if (action == 1) {
                Feature f = l.GetFeatureByID(key);
                // New values with the object unchanged: the row must leave its old place in the
                // index and enter the new one.
                f.Update(rowValues(pick(5), rels[pick(rels.size())]));
            } else if (action == 2) {
                Feature f = l.GetFeatureByID(key);
                // Only the object moves here, so the row must still be found under its old values.
                f.Offset(1, 1);
                f.Update();
            } else if (action == 3) {
                // Writes the values alone, without going through an object. Position 0 is obj_id,
                // and the other columns go back as they were read.
                QList<QVariant> row = l.RowData(key);
                row[0] = pick(5);
                l.WriteRowData(key, row);
            } else {
                l.DeleteFeature(key);
            }
            // pick(5) gives ids from 0 to 4, so these searches cover every id a row can have,
            // including ids that no row has at the moment.
            for (int id = 0; id < 5; ++id)
                ASSERT_EQ(search(QStringLiteral("obj_id"), QString::number(id)),
                          scan(QStringLiteral("obj_id"), QString::number(id)))
                    << id;
            for (const QString& rel : {QStringLiteral("pts"), QStringLiteral("lin")})
                ASSERT_EQ(search(QStringLiteral("parent_rel"), rel), scan(QStringLiteral("parent_rel"), rel))
                    << rel.toStdString();
        }
    }
}

TEST(LayerMemory, SearchAtPointAndWithinFeature)
{
    Map m;
    m.SetSize(100, 100);
    m.ZoomTo(100, 0, 0); // 1 unit per pixel: pick tolerance 3 units
    Layer& l = addMemoryLayer(m, QStringLiteral("t"), parcelFields());
    l.AddFeature(squareAt(m, 0, 0, 10));                          // 1
    l.AddFeature(squareAt(m, 5, 5, 10));                          // 2 overlaps 1
    l.AddFeature(m.FeatureFactory().CreateSymbol(Point(30, 30))); // 3
    Points line;
    line.AddXY(50, 0);
    line.AddXY(50, 40);
    l.AddFeature(m.FeatureFactory().CreateLine(line)); // 4
    auto keys = [](const Features& fs) {
        QList<int> k;
        for (const Feature& f : fs)
            k.append(f.FeatureKey());
        return k;
    };
    // The point lies in the overlap of the squares 0 to 10 and 5 to 15, and both are returned, in
    // row order.
    EXPECT_EQ(keys(l.SearchAtPoint(Point(7, 7))), (QList<int>{1, 2}));
    // Square 2 begins at y = 5, which is 4 units away and beyond the tolerance of 3.
    EXPECT_EQ(keys(l.SearchAtPoint(Point(10, 1))), (QList<int>{1})); // on the boundary
    // The symbol at (30, 30) is about 2.2 units away, within the tolerance.
    EXPECT_EQ(keys(l.SearchAtPoint(Point(32, 31))), (QList<int>{3}));
    EXPECT_EQ(keys(l.SearchAtPoint(Point(52, 20), -2)), (QList<int>{4}));
    // The nearest object is the line, 10 units away, so nothing is picked.
    EXPECT_TRUE(l.SearchAtPoint(Point(40, 10)).IsEmpty());

    // The window runs from 10 to 40 and meets square 1 only in the corner (10, 10); the line at x
    // = 50 stays outside.
    EXPECT_EQ(keys(l.SearchWithinFeature(squareAt(m, 10, 10, 30), 1)),
              (QList<int>{1, 2, 3})); // touching counts
    // With 2 an overlap is not enough: square 2 lies wholly inside the window from 4 to 16, while
    // square 1 sticks out and is left out, although its centre (5, 5) is inside.
    EXPECT_EQ(keys(l.SearchWithinFeature(squareAt(m, 4, 4, 12), 2)), (QList<int>{2}));
    // The line runs from y = 0 to 40 and only its middle crosses the rectangle, which is enough
    // here.
    EXPECT_EQ(keys(l.SearchWithinRectangle(Rectangle(45, 10, 60, 20))), (QList<int>{4}));
}

TEST(LayerMemory, CosmeticLayerAcceptsEveryTypeAndLayersOrder)
{
    Map m;
    Layer& a = m.Layers().CreateLayer(QStringLiteral("Косметический слой"));
    Layer& b = addMemoryLayer(m, QStringLiteral("b"), parcelFields());
    Layer& c = addMemoryLayer(m, QStringLiteral("c"), parcelFields());
    // Both memory layers were added at position 1, each pushing the earlier ones down, so the
    // order is c, b, a.
    EXPECT_EQ(m.Layers().IndexOf(&c), 1);
    EXPECT_EQ(m.Layers().IndexOf(&a), 3);
    // Takes the layer at position 3 to position 1; the others move down by one and keep their
    // order.
    m.Layers().Move(3, 1);
    EXPECT_EQ(&m.Layers().Item(1), &a);
    EXPECT_EQ(&m.Layers().Item(2), &c);
    EXPECT_EQ(&m.Layers().Item(QStringLiteral("b")), &b);
    EXPECT_THROW(m.Layers().Item(QStringLiteral("B")), MapEngineError); // exact names
    // The second argument turns off the match by case. Find gives a null pointer for an unknown
    // name, where Item throws.
    EXPECT_EQ(m.Layers().Find(QStringLiteral("B"), false), &b);

    Points p;
    p.AddXY(0, 0);
    p.AddXY(1, 1);
    a.AddFeature(m.FeatureFactory().CreateLine(p));
    a.AddFeature(m.FeatureFactory().CreateSymbol(Point(3, 3)));
    a.AddFeature(m.FeatureFactory().CreateText(Point(3, 3), QStringLiteral("т"), 0));
    EXPECT_EQ(a.AllFeatures().Count(), 3);
    EXPECT_EQ(a.AllFeatures().Item(3).Type(), FeatureType::Text);

    // A position beyond the bottom clamps.
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("bottom"));
    Layer& bottom = m.Layers().Add(info, 99);
    EXPECT_EQ(m.Layers().IndexOf(&bottom), m.Layers().Count());
    LayerInfo bad(LayerInfo::Temporary);
    bad.AddParameter(QStringLiteral("Name"), QStringLiteral("x"));
    // A temporary layer does not take this storage type. The count below stays at 4, so the
    // refused layer was not left in the map.
    bad.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("Disk"));
    EXPECT_THROW(m.Layers().Add(bad), MapEngineError);
    EXPECT_EQ(m.Layers().Count(), 4);
}

TEST(LayerMemory, BoundsFollowEditsAndHiddenLayerParameter)
{
    Map m;
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("h"));
    info.AddParameter(QStringLiteral("Visible"), QStringLiteral("False"));
    Layer& l = m.Layers().Add(info);
    EXPECT_FALSE(l.Visible());
    Features fs;
    Points open; // a ring handed over without its closing point
    open.AddXY(0, 0);
    open.AddXY(10, 0);
    open.AddXY(10, 10);
    fs.Add(m.FeatureFactory().CreateRegion(open));
    fs.Add(squareAt(m, 500, 500));
    l.AddFeatures(fs);
    EXPECT_EQ(l.GetFeatureByID(1).Parts().Item(1).Count(), 4); // closed when stored
    // The bounds join the triangle from 0 to 10 with the square from 500 to 510.
    EXPECT_EQ(l.Bounds(), Rectangle(0, 0, 510, 510));
    l.DeleteFeature(2);
    // The bounds must shrink again when the outer object goes, so they cannot simply be widened
    // with each write.
    EXPECT_EQ(l.Bounds(), Rectangle(0, 0, 10, 10));
    Feature f = l.GetFeatureByID(1);
    f.Offset(-5, -5);
    f.Update();
    EXPECT_EQ(l.Bounds(), Rectangle(-5, -5, 5, 5));
    // The moved triangle has its corners at (-5, -5), (5, -5) and (5, 5), so the point lies inside
    // it; before the move it was outside.
    EXPECT_EQ(l.SearchAtPoint(Point(4, -4)).Count(), 1);
    // Zoom range: drawn only inside it, ends included.
    l.SetZoomLayer(true);
    l.SetZoomMin(100);
    l.SetZoomMax(1000);
    // The layer was added hidden; it is shown now so that the zoom range alone decides the results
    // below.
    l.SetVisible(true);
    EXPECT_TRUE(l.VisibleAtZoom(100));
    EXPECT_TRUE(l.VisibleAtZoom(1000));
    EXPECT_FALSE(l.VisibleAtZoom(1000.5));
}
