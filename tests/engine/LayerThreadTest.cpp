// A layer read from worker threads while the main thread reads it too and nobody writes (the table
// export reads values and a copy of the objects from a worker while a progress window blocks the
// window). Every reader gets what a lone reader gets, while the indexes built on demand are being built.
#include "common/TestSupport.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr int Rows = 600;

Feature square(double x, double y, double side)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts << PointList{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    return Feature(g);
}

// What one pass of reading gives; compared between threads.
struct Reading {
    int All = 0;
    double SumX = 0;
    int ById = 0;
    int InWindow = 0;
    int ByValue = 0;
    int AtPoint = 0;
    QString Value;
    int RowCount = 0;
    Rectangle Bounds;
    bool operator==(const Reading&) const = default;
};

Reading readLayer(Layer& l, Dataset& ds)
{
    Reading r;
    // The column index first: every thread wants it built at the same moment.
    r.ByValue =
        l.Search(QStringLiteral("grp = 3")).Count() + l.Search(QStringLiteral("name = \"n7\"")).Count();
    const Features all = l.AllFeatures();
    r.All = all.Count();
    for (const Feature& f : all)
        r.SumX += f.Parts().Item(1).Item(1).X;
    r.ById = l.GetFeatureByID(Rows / 2).FeatureKey();
    r.InWindow = l.SearchWithinRectangle(Rectangle(0, 0, 0.5, 0.5), 1).Count();
    r.AtPoint = l.SearchAtPoint(Point(0.0105, 0.0105)).Count();
    r.Value = ds.Value(Rows / 3, 2);
    r.RowCount = ds.RowCount();
    r.Bounds = l.Bounds();
    return r;
}

} // namespace

TEST(LayerThreads, WorkersReadWhileTheMainThreadReads)
{
    testsupport::ScratchDir dir;
    Map m;
    Fields fields;
    fields.AddIntegerField(QStringLiteral("grp"));
    fields.AddStringField(QStringLiteral("name"), 20);
    Features fs;
    for (int i = 0; i < Rows; ++i)
        fs.Add(square((i % 30) * 50.0, (i / 30) * 50.0, 20));
    LayerInfo info(LayerInfo::NewTable);
    const QString path = dir.file(QStringLiteral("parcels.tab"));
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("Features"), fs);
    m.Layers().Add(info, 1);
    m.Layers().RemoveAll();

    LayerInfo open(LayerInfo::Table);
    open.AddParameter(QStringLiteral("FileSpec"), path);
    open.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    Layer& l = m.Layers().Add(open, 1);
    Dataset& ds = m.Datasets().Item(1);
    for (int key = 1; key <= Rows; ++key)
        l.WriteRowData(key, {key % 10, QStringLiteral("n%1").arg(key % 13)});
    l.DeleteFeature(Rows); // the extent is worked out again on demand
    // Kilometres: the readers convert every object, and the converters are built on demand too.
    m.SetNumericCoordSys(CoordSys::NonEarth(1, Rectangle(-1e4, -1e4, 1e4, 1e4)));

    // The indexes and converters are stale: every reader starts by wanting them built.
    std::atomic<bool> go{false};
    constexpr int Workers = 4, Passes = 3;
    std::vector<std::vector<Reading>> seen(Workers + 1);
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&, w] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < Passes; ++i)
                seen[size_t(w)].push_back(readLayer(l, ds));
        });
    go = true;
    for (int i = 0; i < Passes; ++i)
        seen[Workers].push_back(readLayer(l, ds));
    for (std::thread& t : threads)
        t.join();

    const Reading expected = readLayer(l, ds);
    EXPECT_EQ(expected.All, Rows - 1);
    EXPECT_EQ(expected.ById, Rows / 2);
    EXPECT_EQ(expected.AtPoint, 1);
    EXPECT_GT(expected.InWindow, 0);
    EXPECT_EQ(expected.ByValue, 60 + 46); // grp 3, then name n7
    EXPECT_EQ(expected.Value, QStringLiteral("n%1").arg((Rows / 3) % 13));
    EXPECT_EQ(expected.RowCount, Rows);
    EXPECT_NEAR(expected.Bounds.XMax, 1.47, 1e-9);
    for (const auto& thread : seen)
        for (const Reading& r : thread)
            EXPECT_EQ(r, expected);
}
