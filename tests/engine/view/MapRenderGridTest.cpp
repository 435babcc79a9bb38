// A MapInfo table keeps its corners as the integers of its grid, and the drawing maps each corner
// to the screen straight from its integers: the picture is the very one the same objects give
// drawn from their numbers as doubles (a table in memory), where corners are thinned and where
// every one is drawn, in a row's small (compact) and large forms, on one thread and in runs on
// several, and with the layer in other units than the map shows.
#include "MapRenderTestUtil.h"

#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"

#include <QTemporaryDir>
#include <cmath>
#include <random>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

constexpr int Count = 1400;
const CoordSys Plan = CoordSys::NonEarth(unit::Meter, Rectangle(-10000, -10000, 10000, 10000));

// Rings of 20 corners and lines of 7 corners in rows from the bottom up, from a few hundredths of a metre to
// a few hundred metres across, in several styles.
std::vector<Feature> objects()
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0, 900), jitter(0.6, 1.0), turn(0, 2 * M_PI);
    const double sizes[] = {0.03, 0.3, 1.1, 4.7, 17, 60, 240};
    const Style regions[] = {regionStyle(2, ColorFromRgb(255, 224, 160), 0xFFFFFF, false, 2, 1),
                             regionStyle(5, ColorFromRgb(0, 0, 255), ColorFromRgb(255, 255, 0), false, 2, 1),
                             regionStyle(8, ColorFromRgb(0, 160, 0), 0xFFFFFF, true, 1, 3)};
    const Style lines[] = {lineStyle(2, ColorFromRgb(255, 0, 0), 1), lineStyle(5, ColorFromRgb(0, 0, 0), 2)};
    std::vector<Feature> out;
    for (int i = 0; i < Count; ++i) {
        // In rows from the bottom up, as tables of plots mostly are: a run of keys covers a band.
        const double x = at(rng), y = 900.0 * i / Count, r = sizes[i % 7] * (1 + i % 3), a0 = turn(rng);
        GeometryData g;
        PointList pts;
        const bool ring = i % 4 != 3;
        const int n = ring ? 20 : 7;
        for (int k = 0; k < n; ++k) {
            const double a = a0 + (ring ? 2 * M_PI * k / n : 0.9 * k), d = r * jitter(rng);
            pts.append(Point(x + d * std::cos(a), y + d * std::sin(a)));
        }
        if (ring)
            pts.append(pts.first());
        g.Type = ring ? FeatureType::Region : FeatureType::Polyline;
        g.Parts << pts;
        out.emplace_back(g, ring ? regions[i % 3] : lines[i % 2]);
    }
    return out;
}

// A table in memory in the plan system.
Layer& memoryTable(Map& m, const QString& name)
{
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    Fields f;
    f.AddIntegerField(QStringLiteral("id"));
    info.AddParameter(QStringLiteral("Fields"), f);
    info.AddParameter(QStringLiteral("CoordSys"), Plan);
    return m.Layers().Add(info, 1);
}

// The objects written to a new MapInfo table at `path`.
void writeTable(const QString& path)
{
    Map m;
    Layer& source = memoryTable(m, QStringLiteral("objects"));
    for (const Feature& f : objects())
        source.AddFeature(f);
    LayerInfo info(LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("grid"));
    Fields fields;
    fields.AddIntegerField(QStringLiteral("id"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("Features"), source.AllFeatures());
    info.AddParameter(QStringLiteral("CoordSys"), Plan);
    m.Layers().Add(info);
}

struct View {
    const char* What;
    Rectangle Window; // in metres
    int Units;        // of the map's display
    int Threads;
};

void setUp(Map& m, const View& v)
{
    m.SetNumericCoordSys(Plan);
    m.SetDisplayCoordSys(CoordSys::NonEarth(v.Units, Rectangle(-10000, -10000, 10000, 10000)));
    m.SetSize(420, 380);
    m.SetBounds(v.Window);
}

// The picture, and how many objects helper threads drew in runs of it.
QImage draw(Map& m, int threads, int& byHelpers)
{
    MapRenderer::DrawThreads scope(threads, 1, 1 << 30); // runs, never strips
    QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MapRenderer r(m);
    r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
    p.end();
    byHelpers = r.HelperDrawnCount();
    return img;
}

} // namespace

TEST(MapRenderGrid, ATableDrawnFromItsGridIntegersGivesThePictureOfItsNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.tab"));
    writeTable(path);

    // The table as it loads from its files, and a table in memory of the numbers it reads back.
    Map fromGrid;
    Layer& table = fromGrid.Layers().Add(path);
    ASSERT_EQ(table.FeatureCount(), Count);
    int compact = 0, wide = 0;
    for (int key = 1; key <= Count; ++key) {
        PlainObject o;
        ASSERT_TRUE(table.Table()->Storage->ReadPlain(key, o)) << key;
        ASSERT_NE(o.GridWords, nullptr) << "row " << key << " is not kept on the grid";
        ASSERT_TRUE(o.Grid->XWhole && o.Grid->YWhole) << "a grid read with a multiplication a number";
        (o.Compact ? compact : wide) += 1;
    }
    EXPECT_GT(compact, 100);
    EXPECT_GT(wide, 100);
    Map fromNumbers;
    Layer& numbers = memoryTable(fromNumbers, QStringLiteral("numbers"));
    for (const Feature& feature : table.AllFeatures())
        numbers.AddFeature(feature);

    const View views[] = {
        {"the whole table: small objects' corners thinned", Rectangle(-20, -20, 1160, 1160), unit::Meter, 1},
        {"the whole table in runs on four threads", Rectangle(-20, -20, 1160, 1160), unit::Meter, 4},
        {"zoomed in: the corners of all but the smallest objects drawn", Rectangle(250, 250, 450, 430),
         unit::Meter, 1},
        {"zoomed in, in runs", Rectangle(250, 250, 450, 430), unit::Meter, 4},
        {"shown in kilometres", Rectangle(-20, -20, 1160, 1160), unit::Kilometer, 1},
        {"shown in kilometres, zoomed in, in runs", Rectangle(250, 250, 450, 430), unit::Kilometer, 4},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.What);
        setUp(fromGrid, v);
        setUp(fromNumbers, v);
        int byHelpers = 0, none = 0;
        const QImage grid = draw(fromGrid, v.Threads, byHelpers), plain = draw(fromNumbers, 1, none);
        EXPECT_EQ(byHelpers > 0, v.Threads > 1) << "drawn in runs";
        ASSERT_EQ(grid.size(), plain.size());
        const QRgb back = plain.pixel(0, 0);
        int differ = 0, inked = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                differ += grid.pixel(x, y) != plain.pixel(x, y);
                inked += plain.pixel(x, y) != back;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inked, plain.width() * plain.height() / 50) << "too little drawn to show anything";
    }
}
