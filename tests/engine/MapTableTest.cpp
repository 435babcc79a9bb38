/*
 * Checks that a MapInfo table on disk and the layers opened on it stay in step when the table is
 * created, edited through a layer, edited from a second map, changed by GDAL behind the layer's
 * back, or written in a batch. makeTable builds three squares in a map of its own and hands back
 * only the path, so each test opens the files afresh in its own scratch directory. What was
 * written is then read back through a layer or, where the point is what has reached the disk,
 * through GDAL.
 */
#include "common/TestSupport.h"
#include "engine/MapEngine.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

using namespace engine;

namespace {
Fields parcelFields()
{
    Fields f;
    // Must stay first: objIdsThroughGdal reads field 0 by position, and the reopening test expects
    // the next field at index 1.
    f.AddIntegerField(QStringLiteral("obj_id"));
    f.AddStringField(QStringLiteral("Владелец"), 40);
    f.AddFloatField(QStringLiteral("area"));
    return f;
}

Feature square(Map& m, double x, double y, double side)
{
    // The ring is given as four corners without repeating the first; the closing side still
    // counts, since a side of 100 gives a perimeter of 400 in the reopening test.
    Points p;
    p.AddXY(x, y);
    p.AddXY(x + side, y);
    p.AddXY(x + side, y + side);
    p.AddXY(x, y + side);
    return m.FeatureFactory().CreateRegion(p);
}

// A new table with three squares through layer information 7, then removed from the map.
QString makeTable(const testsupport::ScratchDir& dir)
{
    Map m;
    Features fs;
    // The squares start at x 1000, 1100 and 1200 and share their sides. They get keys 1, 2 and 3
    // in this order, which the tests rely on.
    for (int i = 0; i < 3; ++i)
        fs.Add(square(m, 1000 + i * 100, 2000, 100));
    LayerInfo info(LayerInfo::NewTable);
    const QString path = dir.file(QStringLiteral("участки.tab"));
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("участки"));
    info.AddParameter(QStringLiteral("Fields"), parcelFields());
    info.AddParameter(QStringLiteral("Features"), fs);
    info.AddParameter(QStringLiteral("CoordSys"),
                      CoordSys::NonEarth(unit::Meter, Rectangle(-100000, -100000, 100000, 100000)));
    info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
    m.Layers().Add(info);
    m.Layers().RemoveAll();
    return path;
}
} // namespace

TEST(MapTable, NewTableHoldsFeaturesAndReopens)
{
    testsupport::ScratchDir dir;
    const QString path = makeTable(dir);
    ASSERT_TRUE(QFileInfo::exists(path));
    Map m;
    Layer& l = m.Layers().Add(path);
    EXPECT_EQ(l.Name(), QStringLiteral("участки"));
    EXPECT_EQ(QFileInfo(l.FileSpec()).fileName(), QStringLiteral("участки.tab"));
    Features all = l.AllFeatures();
    ASSERT_EQ(all.Count(), 3);
    // Item counts from 1, so item 2 is the square made with i = 1: x from 1000 + 100 to 1200.
    EXPECT_EQ(all.Item(2).Bounds(), Rectangle(1100, 2000, 1200, 2100));
    EXPECT_NEAR(all.Item(1).Area(unit::SquareMeter), 10000.0, 1e-6);
    EXPECT_NEAR(all.Item(1).Area(unit::Hectare), 1.0, 1e-10);
    EXPECT_NEAR(all.Item(1).Perimeter(unit::Meter), 400.0, 1e-6);
    EXPECT_EQ(l.Columns().size(), 3);
    EXPECT_EQ(l.Columns()[1].Name, QStringLiteral("Владелец"));
    // Existing files are kept unless OverwriteFile is given.
    LayerInfo again(LayerInfo::NewTable);
    again.AddParameter(QStringLiteral("FileSpec"), path);
    again.AddParameter(QStringLiteral("Fields"), parcelFields());
    // A refused Add must leave the layer list as it was, hence the count after each of the two
    // failures.
    EXPECT_THROW(m.Layers().Add(again), MapEngineError);
    EXPECT_EQ(m.Layers().Count(), 1);
    EXPECT_THROW(m.Layers().Add(dir.file(QStringLiteral("нет.tab"))), MapEngineError);
    EXPECT_EQ(m.Layers().Count(), 1);
}

TEST(MapTable, UpdateWithValuesAndGeometryVisibleAfterReopening)
{
    testsupport::ScratchDir dir;
    const QString path = makeTable(dir);
    {
        Map m;
        Layer& l = m.Layers().Add(path);
        Dataset& ds = m.Datasets().Add(6, l);
        Feature f = l.GetFeatureByID(2);
        f.Parts().Item(1).SetXY(3, 1250, 2150); // move a corner
        RowValues v = ds.RowValues(f);
        v.Item(QStringLiteral("obj_id")).SetValue(QStringLiteral("77"));
        v.Item(QStringLiteral("Владелец")).SetValue(QStringLiteral("Петренко Ї"));
        f.Update(v);
        l.DeleteFeature(3);
        Feature added = l.AddFeature(m.FeatureFactory().CreateSymbol(Point(5, 6)));
        // Key 3 was freed just before but is not given out again, so the new symbol gets 4.
        EXPECT_EQ(added.FeatureKey(), 4);
    } // no save step: every write is already in the files
    Map m;
    Layer& l = m.Layers().Add(path);
    Dataset& ds = m.Datasets().Add(6, l);
    Feature f = l.GetFeatureByID(2);
    EXPECT_EQ(f.Parts().Item(1).Item(3), Point(1250, 2150));
    EXPECT_EQ(ds.Value(f, QStringLiteral("obj_id")), QStringLiteral("77"));
    EXPECT_EQ(ds.Value(f, QStringLiteral("Владелец")), QStringLiteral("Петренко Ї"));
    EXPECT_THROW(l.GetFeatureByKey(QStringLiteral("3")), MapEngineError);
    // Rows 1 to 4 are counted, the deleted row 3 among them, although its key no longer finds a
    // feature.
    EXPECT_EQ(ds.RowCount(), 4);
    EXPECT_EQ(l.GetFeatureByID(4).Type(), FeatureType::Symbol);
    // Tests the search against the new shape: (1240, 2140) lies outside the old square, which
    // ended at (1200, 2100), and inside once that corner is at (1250, 2150).
    EXPECT_EQ(l.SearchAtPoint(Point(1240, 2140)).Count(), 1);
}

TEST(MapTable, OneTableInTwoMapsSeesTheOthersEdits)
{
    testsupport::ScratchDir dir;
    const QString path = makeTable(dir);
    Map a, b;
    Layer& la = a.Layers().Add(path);
    Layer& lb = b.Layers().Add(path);
    EXPECT_EQ(la.Table(), lb.Table()); // one storage for the file
    Feature f = la.GetFeatureByID(1);
    f.Offset(5000, 0);
    f.Update();
    // The other map's spatial searches follow at once.
    EXPECT_EQ(lb.SearchAtPoint(Point(6050, 2050)).Count(), 1);
    // Square 1 alone used to cover this point, since square 2 starts at x 1100, so a hit here
    // would mean that the old position is still being searched.
    EXPECT_TRUE(lb.SearchAtPoint(Point(1050, 2050)).IsEmpty());
    lb.Refresh();
    EXPECT_EQ(lb.GetFeatureByID(1).Bounds(), Rectangle(6000, 2000, 6100, 2100));
}

TEST(MapTable, RefreshShowsWritesOfAnotherProgram)
{
    testsupport::ScratchDir dir;
    const QString path = makeTable(dir);
    Map m;
    Layer& l = m.Layers().Add(path);
    l.Selection().Add(l.GetFeatureByID(1));
    l.Selection().Add(l.GetFeatureByID(3));
    {
        // Another program deletes row 3 and moves row 1 through GDAL.
        GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        ASSERT_NE(ds, nullptr);
        OGRLayer* layer = ds->GetLayer(0);
        ASSERT_EQ(layer->DeleteFeature(3), OGRERR_NONE);
        OGRFeature* f = layer->GetFeature(1);
        ASSERT_NE(f, nullptr);
        OGRPoint p(-500, -500);
        // SetGeometry copies the point, so p can stay on the stack. It also turns row 1 from a
        // region into a symbol.
        f->SetGeometry(&p);
        ASSERT_EQ(layer->SetFeature(f), OGRERR_NONE);
        OGRFeature::DestroyFeature(f);
        // Closing flushes GDAL's changes to disk; Refresh below has to come after it to find them.
        GDALClose(ds);
    }
    int changes = 0;
    // Connected after the two Add calls above, so the counter sees only what Refresh causes.
    QObject::connect(&m, &Map::SelectionChanged, [&] { ++changes; });
    l.Refresh();
    EXPECT_THROW(l.GetFeatureByID(3), MapEngineError);
    EXPECT_EQ(l.GetFeatureByID(1).Type(), FeatureType::Symbol);
    EXPECT_EQ(l.SearchAtPoint(Point(-500, -500)).Count(), 1);
    EXPECT_EQ(l.Selection().Count(), 1); // the deleted row left the selection
    EXPECT_EQ(changes, 1);
}

namespace {
// obj_id of every row as another program reads the files, in row order.
std::vector<int> objIdsThroughGdal(const QString& Path)
{
    std::vector<int> ids;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    // A file that does not open gives an empty list, which fails the caller's comparison.
    if (!ds)
        return ids;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        ids.push_back(f->GetFieldAsInteger(0));
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return ids;
}
} // namespace

TEST(MapTable, WriteBatchReachesTheFilesAtCommitAndWhenAbandoned)
{
    testsupport::ScratchDir dir;
    const QString path = makeTable(dir);
    Map m;
    Layer& l = m.Layers().Add(path);
    Dataset& ds = m.Datasets().Add(6, l);
    auto setId = [&](int Key, int Id) {
        Feature f = l.GetFeatureByID(Key);
        RowValues v = ds.RowValues(f);
        v.Item(QStringLiteral("obj_id")).SetValue(QString::number(Id));
        f.Update(v);
    };
    {
        LayerWriteBatch batch(l);
        for (int key = 1; key <= 3; ++key)
            setId(key, key * 10);
        // Before Commit the layer already reads its own pending change.
        EXPECT_EQ(ds.Value(l.GetFeatureByID(2), QStringLiteral("obj_id")), QStringLiteral("20"));
        batch.Commit();
    }
    EXPECT_EQ(objIdsThroughGdal(path), (std::vector<int>{10, 20, 30}));

    // A batch left by an exception still writes what was changed before it.
    try {
        LayerWriteBatch batch(l);
        setId(2, 77);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(objIdsThroughGdal(path), (std::vector<int>{10, 77, 30}));

    // After the batch every write goes straight to the files again.
    setId(3, 5);
    EXPECT_EQ(objIdsThroughGdal(path), (std::vector<int>{10, 77, 5}));
}
