// Layers drawn on several threads, in runs of keys (large layers) or in strips of the picture
// (few objects in view), give the very picture one thread draws: every pixel, the labels shown
// and the count of objects drawn. The helper threads sleep between renders.
#include "MapRenderTestUtil.h"

#include "engine/view/MapRendererParts.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

const qint32 Red = ColorFromRgb(255, 0, 0), Green = ColorFromRgb(0, 160, 0), Blue = ColorFromRgb(0, 0, 255);
const qint32 Yellow = ColorFromRgb(255, 255, 0);

// Overlapping objects of many styles over (0,0)-(100,100) and a little past it: regions solid,
// hatched, transparent and with wide or double borders, lines plain, dashed, wide, double and
// smoothed, vector symbols, a text now and then (which only one thread draws) and a name for a
// label on most.
std::vector<std::pair<Feature, QString>> objects(int count, bool inRows = true)
{
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> at(-8, 104), size(1, 14);
    const Style regions[] = {
        regionStyle(2, Red, 0xFFFFFF, false, 1, 1),  regionStyle(5, Blue, Yellow, false, 2, 1),
        regionStyle(8, Green, 0xFFFFFF, true, 1, 3), regionStyle(0, 0, 0xFFFFFF, false, 5, 2),
        regionStyle(14, Yellow, Blue, false, 70, 3), regionStyle(2, Green, 0, false, 1, 6)};
    const Style lines[] = {lineStyle(1, 0, 1), lineStyle(5, Red, 3), lineStyle(70, Green, 2),
                           lineStyle(2, Blue, 7)};
    Style vector;
    vector.SetSymbolType(2);
    vector.SetSymbolVectorColor(Blue);
    vector.SetSymbolVectorSize(10);
    Style words;
    words.SetTextFontName(QStringLiteral("Liberation Sans"));
    words.SetTextFontColor(Red);
    // In rows from the bottom up, as tables of plots mostly are: a run of keys covers a band.
    std::vector<double> ys(size_t(count), 0.0);
    for (double& y : ys)
        y = at(rng);
    if (inRows)
        std::sort(ys.begin(), ys.end());
    std::vector<std::pair<Feature, QString>> out;
    for (int i = 0; i < count; ++i) {
        const double x = at(rng), y = ys[size_t(i)], s = size(rng);
        const QString name = i % 5 == 0 ? QString() : QStringLiteral("N%1").arg(i);
        if (i % 997 == 500) {
            out.emplace_back(text(x, y, QStringLiteral("Участок %1").arg(i), 3, i % 90, i % 9, words), name);
        } else if (i % 7 == 3) {
            Feature f =
                line({{x, y}, {x + s, y + s / 2}, {x + s / 3, y + s}, {x - s / 2, y + s / 3}}, lines[i % 4]);
            f.SetSmooth(i % 3 == 0);
            out.emplace_back(f, name);
        } else if (i % 11 == 5) {
            vector.SetSymbolCharacter(31 + i % 37);
            out.emplace_back(symbol(x, y, vector), name);
        } else {
            out.emplace_back(square(x, y, s, regions[i % 6]), name);
        }
    }
    return out;
}

Layer& labelledLayer(Map& m, int count, bool inRows = true)
{
    Layer& l = memoryLayer(m, QStringLiteral("plots"), true);
    for (const auto& [f, name] : objects(count, inRows)) {
        const Feature added = l.AddFeature(f);
        QList<QVariant> row = l.RowData(added.FeatureKey());
        row[1] = name.isEmpty() ? QVariant() : QVariant(name);
        l.WriteRowData(added.FeatureKey(), row);
    }
    LabelProperties& lp = l.LabelProperties();
    lp.SetDataField(QStringLiteral("name"));
    Style ls;
    ls.SetTextFontName(QStringLiteral("Liberation Sans"));
    ls.SetTextFontSize(7);
    lp.SetStyle(ls);
    l.SetAutoLabel(true);
    return l;
}

struct Picture {
    QImage Image;
    QStringList Labels;
    int Drawn = 0, ByHelpers = 0;
};

// How the layers are shared out between the threads.
enum class Way { Runs, Strips };

// Draws the map in one go, or in steps of `stepMs` (as the view does).
Picture draw(Map& m, int threads, int stepMs = 0, Way way = Way::Runs,
             QImage::Format format = QImage::Format_ARGB32_Premultiplied,
             const std::vector<double>& paces = {})
{
    MapRenderer::DrawThreads scope(threads, way == Way::Runs ? 1 : 1 << 30, way == Way::Runs ? 1 << 30 : 1,
                                   paces);
    Picture out;
    out.Image = QImage(m.Width(), m.Height(), format);
    out.Image.fill(0xFF123456); // what was there before: the background covers it
    QPainter p(&out.Image);
    MapRenderer r(m);
    if (stepMs > 0) {
        r.Begin(&p, QRectF(0, 0, m.Width(), m.Height()));
        while (!r.Step(stepMs)) {
        }
    } else {
        r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
    }
    p.end();
    for (const ShownLabel& l : r.Labels())
        out.Labels << QStringLiteral("%1@%2,%3").arg(l.Text).arg(l.Anchor.x()).arg(l.Anchor.y());
    out.Drawn = r.DrawnCount();
    out.ByHelpers = r.HelperDrawnCount();
    return out;
}

void expectSamePicture(Map& m, int threads, int stepMs, Way way = Way::Runs,
                       QImage::Format format = QImage::Format_ARGB32_Premultiplied, bool labelled = true,
                       const std::vector<double>& paces = {})
{
    const Picture one = draw(m, 1, stepMs, Way::Runs, format),
                  many = draw(m, threads, stepMs, way, format, paces);
    EXPECT_EQ(one.ByHelpers, 0);
    EXPECT_GT(many.ByHelpers, many.Drawn / 4) << "helpers drew too little to show anything";
    EXPECT_EQ(many.Drawn, one.Drawn);
    EXPECT_EQ(many.Labels, one.Labels);
    if (labelled) {
        EXPECT_GT(one.Labels.size(), 10);
    }
    ASSERT_EQ(many.Image.size(), one.Image.size());
    int differ = 0;
    for (int y = 0; y < one.Image.height(); ++y)
        for (int x = 0; x < one.Image.width(); ++x)
            differ += one.Image.pixel(x, y) != many.Image.pixel(x, y);
    EXPECT_EQ(differ, 0) << threads << " threads, steps of " << stepMs << " ms, "
                         << (way == Way::Runs ? "runs" : "strips") << ", format " << int(format);
}

// A window on a few hundred of the objects, each tens of pixels across, so that most cross the
// edges of the strips; a region larger than the window and lines from far past it.
void zoomedInView(Map& m)
{
    standardView(m, 420, 380);
    Layer& l = labelledLayer(m, 3000);
    l.AddFeature(square(20, 25, 40, regionStyle(5, Green, Yellow, true, 2, 1)));
    l.AddFeature(line({{-5000, -4000}, {5000, 4100}}, lineStyle(2, Red, 2)));
    l.AddFeature(line({{40, -3000}, {41, 44}, {45, 42}}, lineStyle(5, Blue, 3)));
    m.SetBounds(Rectangle(30, 30, 55, 52));
}

// A MapInfo table of the objects (without names), in the map's system.
Layer& tableCopy(Map& m, const QString& path, int count, bool inRows = true)
{
    Layer& source = labelledLayer(m, count, inRows);
    LayerInfo info(LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("copy"));
    Fields fields;
    fields.AddIntegerField(QStringLiteral("id"));
    fields.AddStringField(QStringLiteral("name"), 40);
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("Features"), source.AllFeatures());
    info.AddParameter(QStringLiteral("CoordSys"), source.CoordSys());
    m.Layers().Remove(QStringLiteral("plots"));
    return m.Layers().Add(info);
}

} // namespace

TEST(MapRenderRuns, SeveralThreadsDrawTheSamePictureAsOne)
{
    struct Case {
        int Threads;
        double Rotation;
        int StepMs; // 0: in one go
    };
    const Case cases[] = {{4, 0, 0}, {8, 0, 0}, {3, 30, 0}, {5, 0, 1}};
    Map m;
    standardView(m, 420, 380);
    labelledLayer(m, 3000);
    for (const Case& c : cases) {
        m.SetRotation(c.Rotation);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Runs);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Strips);
    }
}

TEST(MapRenderRuns, AZoomedInViewIsDrawnInStripsAsOneThreadDrawsIt)
{
    Map m;
    zoomedInView(m);
    struct Case {
        int Threads;
        double Rotation;
        int StepMs;
    };
    for (const Case& c : {Case{4, 0, 0}, Case{8, 0, 0}, Case{3, 30, 0}, Case{5, 0, 1}}) {
        m.SetRotation(c.Rotation);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Strips);
    }
    // So few objects in view are too few for runs: by default they are drawn in strips.
    m.SetRotation(0);
    MapRenderer::DrawThreads scope(4, MapRenderer::DrawThreads::DefaultMinKeys);
    QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MapRenderer r(m);
    r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
    p.end();
    EXPECT_GT(r.DrawnCount(), 100);
    EXPECT_LT(r.DrawnCount(), 2048);
    EXPECT_GT(r.HelperDrawnCount(), r.DrawnCount() / 2);
}

TEST(MapRenderRuns, StripsOfRowsInProportionToTheThreadsPaces)
{
    struct Case {
        std::vector<double> Paces;
        int Strips, Rows;
        std::vector<int> Edges;
    };
    const Case cases[] = {
        {{}, 4, 400, {0, 100, 200, 300, 400}},               // nothing known: even
        {{2, 2, 1, 1}, 4, 600, {0, 200, 400, 500, 600}},     // a slower thread: fewer rows
        {{3, 0, 3, 0}, 4, 400, {0, 100, 200, 300, 400}},     // unknown ones go at the mean
        {{100, 1, 1, 1}, 4, 1000, {0, 471, 647, 824, 1000}}, // held within 1.6 and 0.6 of the mean
        {{1, 1, 1, 1, 1, 1, 1, 1}, 3, 90, {0, 30, 60, 90}},  // more paces than strips
        {{-1, std::nan(""), 2}, 3, 99, {0, 33, 66, 99}},     // nonsense is not known
        {{1, 2}, 1, 50, {0, 50}},
    };
    for (const Case& c : cases) {
        const std::vector<int> edges = MapRenderer::DrawThreads::StripEdges(c.Paces, c.Strips, c.Rows);
        EXPECT_EQ(edges, c.Edges) << c.Strips << " strips of " << c.Rows << " rows";
    }
    // With the work of the rows told, each strip's share of the work follows its pace.
    struct WorkCase {
        std::vector<double> Paces, WorkBefore;
        int Strips, Rows;
        std::vector<int> Edges;
    };
    // The work before each row, from runs of rows of the same work.
    auto workBefore = [](std::initializer_list<std::pair<int, double>> runs) {
        std::vector<double> out{0.0};
        for (const auto& [count, work] : runs)
            for (int i = 0; i < count; ++i)
                out.push_back(out.back() + work);
        return out;
    };
    const std::vector<double> atTheTop = workBefore({{100, 1}, {300, 0}});
    std::vector<double> notANumber = atTheTop, goingDown = atTheTop, notFromNought = atTheTop;
    notANumber[50] = std::nan("");
    goingDown[50] = 80;
    notFromNought[0] = -1;
    const WorkCase workCases[] = {
        {{}, workBefore({{400, 1}}), 4, 400, {0, 100, 200, 300, 400}},         // alike: even
        {{}, atTheTop, 4, 400, {0, 25, 50, 75, 400}},                          // work at the top
        {{}, workBefore({{200, 3}, {200, 1}}), 2, 400, {0, 133, 400}},         // the nearest row
        {{2, 3}, workBefore({{200, 1}, {200, 3}}), 2, 400, {0, 240, 400}},     // a faster thread
        {{}, workBefore({{20, 1}, {380, 0}}), 4, 400, {0, 16, 32, 48, 400}},   // a few rows each
        {{}, workBefore({{400, 0}}), 4, 400, {0, 100, 200, 300, 400}},         // no work: even
        {{}, workBefore({{100, 1}, {200, 0}}), 4, 400, {0, 100, 200, 300, 400}}, // too few figures
        {{}, notANumber, 4, 400, {0, 100, 200, 300, 400}},                     // nonsense: even
        {{}, goingDown, 4, 400, {0, 100, 200, 300, 400}},
        {{}, notFromNought, 4, 400, {0, 100, 200, 300, 400}},
    };
    for (const WorkCase& c : workCases) {
        const std::vector<int> edges =
            MapRenderer::DrawThreads::StripEdges(c.Paces, c.Strips, c.Rows, c.WorkBefore);
        EXPECT_EQ(edges, c.Edges) << c.Strips << " strips of " << c.Rows << " rows, with their work";
    }

    // Whatever the paces, the strips cover the rows once, each of them some rows.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pace(0.01, 50);
    for (int i = 0; i < 200; ++i) {
        std::vector<double> paces(size_t(1 + i % 9));
        for (double& p : paces)
            p = i % 3 == 0 ? 0 : pace(rng);
        const int strips = 1 + i % 8, rows = strips * 32 + i * 7;
        const std::vector<int> edges = MapRenderer::DrawThreads::StripEdges(paces, strips, rows);
        ASSERT_EQ(edges.size(), size_t(strips) + 1);
        EXPECT_EQ(edges.front(), 0);
        EXPECT_EQ(edges.back(), rows);
        for (int k = 0; k < strips; ++k)
            EXPECT_GE(edges[size_t(k) + 1] - edges[size_t(k)], rows / strips / 3) << i;
    }
}

TEST(MapRenderRuns, AViewOfUpToTheMostKeysForStripsIsDrawnInStripsAndALargerOneInRuns)
{
    using Threads = MapRenderer::DrawThreads;
    Threads scope(8, Threads::DefaultMinKeys);
    EXPECT_EQ(Threads::StripsFor(Threads::StripMostKeys, 2000), 8);
    EXPECT_EQ(Threads::StripsFor(Threads::StripMostKeys + 1, 2000), 1);
    EXPECT_EQ(Threads::For(Threads::StripMostKeys + 1), 8);
    EXPECT_EQ(Threads::StripsFor(200, 2000), 4); // 48 keys a strip at least
    EXPECT_EQ(Threads::StripsFor(4000, 100), 3); // 32 rows a strip at least
    EXPECT_EQ(Threads::StripsFor(60, 2000), 1);
    EXPECT_EQ(Threads::For(60), 1);
}

TEST(MapRenderRuns, StripsOfUnevenRowsDrawTheSamePictureAsOneThread)
{
    // The zoomed-in view shared out as threads of very different paces would share it (and as a
    // later render shares it by the paces measured).
    Map m;
    zoomedInView(m);
    const std::vector<double> paces[] = {{1, 9, 0.1, 1, 5, 1, 0.3, 2}, {0.1, 0.1, 0.1, 10}, {7}};
    for (const std::vector<double>& p : paces) {
        expectSamePicture(m, 8, 0, Way::Strips, QImage::Format_ARGB32_Premultiplied, true, p);
        expectSamePicture(m, 5, 1, Way::Strips, QImage::Format_RGB32, true, p);
    }
    // Paces measured by the renders before.
    for (int i = 0; i < 3; ++i)
        expectSamePicture(m, 6, 0, Way::Strips);
}

TEST(MapRenderRuns, MapInfoTableDrawnOnSeveralThreads)
{
    // The rows as a MapInfo table keeps them (read through its own compact arrays).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Map m;
    standardView(m, 400, 300);
    Layer& copy = tableCopy(m, dir.filePath(QStringLiteral("plots.tab")), 2500);
    ASSERT_EQ(copy.FeatureCount(), 2500);
    // The copy has no names: its labels come from an expression of the object.
    copy.LabelProperties().SetDataField(QStringLiteral("\"X\" + Str$(Int(CentroidX(obj)))"));
    copy.SetAutoLabel(true);
    expectSamePicture(m, 6, 0, Way::Runs);
    m.SetBounds(Rectangle(20, 20, 60, 56));
    expectSamePicture(m, 6, 0, Way::Strips);
}

TEST(MapRenderRuns, PicturesOtherThanPlainImagesAreDrawnOnOneThread)
{
    // A scaled target: the layout is scaled into it, so the picture is drawn on this thread.
    Map m;
    standardView(m, 200, 200);
    labelledLayer(m, 600);
    MapRenderer::DrawThreads scope(4, 1);
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MapRenderer r(m);
    r.Render(p, QRectF(0, 0, 400, 400));
    p.end();
    EXPECT_GT(r.DrawnCount(), 500);
    EXPECT_EQ(r.HelperDrawnCount(), 0);
}

TEST(MapRenderRuns, PlainRowsReadInPlaceAndTheBackgroundLaidByStripsGiveTheSamePicture)
{
    // A MapInfo table without labels: its regions of one ring and lines of one section are drawn
    // straight from the table's arrays, in strips and in runs, and on the first layer the strips
    // lay the map's background themselves, on a picture of any of the formats the view and
    // exports use.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Map m;
    standardView(m, 400, 300);
    m.SetBackColor(ColorFromRgb(200, 220, 255));
    Layer& copy = tableCopy(m, dir.filePath(QStringLiteral("plots.tab")), 2500);
    copy.AddFeature(square(20, 25, 40, regionStyle(5, Green, Yellow, true, 2, 1)));
    copy.AddFeature(line({{-5000, -4000}, {5000, 4100}}, lineStyle(2, Red, 2)));
    m.SetBounds(Rectangle(20, 20, 60, 56));
    struct Case {
        int Threads;
        double Rotation;
        int StepMs;
        QImage::Format Format;
    };
    const Case cases[] = {{4, 0, 0, QImage::Format_ARGB32_Premultiplied},
                          {8, 30, 0, QImage::Format_RGB32},
                          {5, 0, 1, QImage::Format_ARGB32},
                          {3, 0, 0, QImage::Format_RGB32}};
    for (const Case& c : cases) {
        m.SetRotation(c.Rotation);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Strips, c.Format, false);
    }
    // The whole table in runs, their plain rows moved up into the runs' bands as they are mapped.
    const Rectangle window = m.Bounds();
    m.SetBounds(Rectangle(-10, -10, 110, 110));
    for (const Case& c : cases) {
        m.SetRotation(c.Rotation);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Runs, c.Format, false);
    }
    m.SetBounds(window);
    m.SetRotation(0);

    // A layer under the table, drawn by one thread before it, fills the background first; the
    // strips then draw over what it drew. Hidden, it draws nothing and the strips lay it again.
    Layer& under = memoryLayer(m, QStringLiteral("under"), false);
    under.AddFeature(square(30, 30, 20, regionStyle(2, Red, 0xFFFFFF, false, 1, 1)));
    m.Layers().Move(1, 2);
    ASSERT_EQ(m.Layers().Item(1).Name(), QStringLiteral("copy")) << "the table is drawn last";
    for (const bool visible : {true, false}) {
        under.SetVisible(visible);
        expectSamePicture(m, 6, 0, Way::Strips, QImage::Format_ARGB32_Premultiplied, false);
        expectSamePicture(m, 4, 1, Way::Strips, QImage::Format_RGB32, false);
    }

    // Objects in no order of rows: the background each strip lays ahead of its objects grows
    // both ways, often. Among many that overlap, and apart from each other, so that a row laid
    // over an object drawn before shows.
    m.Layers().Remove(QStringLiteral("under"));
    m.Layers().Remove(QStringLiteral("copy"));
    tableCopy(m, dir.filePath(QStringLiteral("shuffled.tab")), 2500, false);
    for (const Case& c : cases) {
        m.SetRotation(c.Rotation);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Strips, c.Format, false);
    }
    m.Layers().Remove(QStringLiteral("copy"));
    Layer& apart = memoryLayer(m, QStringLiteral("apart"), false);
    std::vector<int> cells(400);
    for (int i = 0; i < 400; ++i)
        cells[size_t(i)] = i;
    std::shuffle(cells.begin(), cells.end(), std::mt19937(9));
    for (const int i : cells)
        apart.AddFeature(square(21 + 2 * (i % 20), 21 + 1.8 * (i / 20), 0.9 + 0.05 * (i % 7),
                                regionStyle(2, i % 2 ? Red : Blue, 0xFFFFFF, false, 1, 1)));
    for (const Case& c : cases) {
        m.SetRotation(c.Rotation);
        expectSamePicture(m, c.Threads, c.StepMs, Way::Strips, c.Format, false);
    }
}

// Helpers wait awake for a moment after a work and then sleep until a work rings for them: also
// those a work did not need (fewer threads than helpers), which once kept waking at once for the
// last work they had been rung for and so never slept. Each still takes part in the next work
// that needs every thread.
TEST(MapRenderCrew, HelpersAWorkDidNotNeedFallAsleepAndWakeForTheNext)
{
    struct Case {
        int Helpers, Threads;
    };
    for (const Case c : {Case{3, 1}, Case{3, 2}, Case{5, 3}, Case{2, 3}}) {
        SCOPED_TRACE(testing::Message() << c.Helpers << " helpers, " << c.Threads << " threads");
        MapRenderer::Crew crew(c.Helpers);
        std::atomic<int> calls{0};
        std::mutex seenLock;
        std::vector<int> seen;
        const std::function<void(int)> work = [&](int index) {
            calls.fetch_add(1);
            std::lock_guard<std::mutex> lock(seenLock);
            seen.push_back(index);
        };
        // The first work rings every helper it needs; the later ones find some awake.
        for (int round = 0; round < 3; ++round)
            crew.Run(work, c.Threads);
        EXPECT_GE(calls.load(), 3);
        // A bounded wait for every helper to be asleep (they sleep 1.5 ms after the last work).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (crew.Asleep() < crew.Helpers() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        EXPECT_EQ(crew.Asleep(), crew.Helpers());

        // Every thread's share of a work needing all of them: work(0) runs here, and each helper
        // that wakes before it returns runs its own.
        seen.clear();
        std::atomic<int> started{0};
        const std::function<void(int)> all = [&](int index) {
            started.fetch_add(1);
            if (index == 0) {
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (started.load() < c.Helpers + 1 && std::chrono::steady_clock::now() < limit)
                    std::this_thread::yield();
            }
            std::lock_guard<std::mutex> lock(seenLock);
            seen.push_back(index);
        };
        crew.Run(all, c.Helpers + 1);
        std::sort(seen.begin(), seen.end());
        std::vector<int> expected(size_t(c.Helpers + 1));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(seen, expected);
    }
}
