// Placing automatic and edited labels: objects partly in the view (LabelPartialObjects), texts
// along several segments of a line, edited multi-segment labels following their line.
#include "MapRenderTestUtil.h"

#include "engine/view/LabelPlacement.h"
#include "engine/view/Labels.h"

#include <QFontMetricsF>

using namespace engine;
using namespace rendertest;

namespace {

// 200 x 200 pixels of (0,0)-(100,100): 2 pixels a unit, y up.
QPointF px(const Point& p)
{
    return {p.X * 2, 200 - p.Y * 2};
}

GeometryData lineGeom(const PointList& pts)
{
    GeometryData g;
    g.Type = FeatureType::Polyline;
    g.Parts << pts;
    return g;
}

GeometryData squareGeom(double x, double y, double side)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts << PointList{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    return g;
}

double pathLength(const QPolygonF& p)
{
    double s = 0;
    for (int i = 0; i + 1 < p.size(); ++i)
        s += QLineF(p[i], p[i + 1]).length();
    return s;
}

Layer& labelledLayer(Map& m, bool partial)
{
    Layer& l = memoryLayer(m, QStringLiteral("l"), true);
    LabelProperties& lp = l.LabelProperties();
    lp.SetDataField(QStringLiteral("name"));
    lp.SetLabelPartialObjects(partial);
    Style ls;
    ls.SetTextFontName(QStringLiteral("Liberation Sans"));
    ls.SetTextFontSize(10);
    lp.SetStyle(ls);
    l.SetAutoLabel(true);
    return l;
}

void name(Layer& l, const Feature& f, const QString& text)
{
    QList<QVariant> row = l.RowData(f.FeatureKey());
    row[1] = text;
    l.WriteRowData(f.FeatureKey(), row);
}

QList<ShownLabel> shown(Map& m, QImage* out = nullptr)
{
    QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MapRenderer r(m);
    r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
    p.end();
    if (out)
        *out = img;
    return r.Labels();
}

int darkPixels(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

TEST(LabelPlacement, PartlyVisibleObjects)
{
    const QRectF view(0, 0, 200, 200);
    struct Case {
        const char* what;
        GeometryData g;
        bool partial;
        bool placed;
        QRectF within; // where the label point must be
    };
    const Case cases[] = {
        {"region inside", squareGeom(10, 10, 20), false, true, QRectF(39, 159, 2, 2)},
        {"region half out, off", squareGeom(-20, 40, 40), false, false, {}},
        // Visible part x 0..20, y 40..80 -> pixels x 0..40, y 40..120: its centre (20, 80).
        {"region half out, on", squareGeom(-20, 40, 40), true, true, QRectF(19, 79, 2, 2)},
        {"region around the view, on", squareGeom(-50, -50, 200), true, true, QRectF(99, 99, 2, 2)},
        {"line half out, off", lineGeom({{-50, 50}, {50, 50}}), false, false, {}},
        // Visible piece x 0..50 -> pixels 0..100 at y 100.
        {"line half out, on", lineGeom({{-50, 50}, {50, 50}}), true, true, QRectF(49, 99, 2, 2)},
        {"symbol out", GeometryData{}, true, false, {}},
    };
    for (const Case& c : cases) {
        GeometryData g = c.g;
        if (QString::fromLatin1(c.what) == QLatin1String("symbol out")) {
            g.Type = FeatureType::Symbol;
            g.Anchor = {-5, 50};
        }
        const auto p = LabelPlacement::Place(g, px, view, c.partial, true, 0);
        EXPECT_EQ(p.has_value(), c.placed) << c.what;
        if (p && c.placed) {
            EXPECT_TRUE(c.within.contains(p->Anchor))
                << c.what << " at " << p->Anchor.x() << "," << p->Anchor.y();
        }
    }
}

TEST(LabelPlacement, LongTextFollowsTheLineOverSeveralSegments)
{
    const QRectF view(0, 0, 200, 200);
    // A zigzag of five 20-unit (40-pixel) segments.
    const GeometryData zig = lineGeom({{10, 50}, {30, 50}, {50, 60}, {70, 50}, {90, 60}, {95, 50}});
    // Fits on the longest segment: a straight label along it.
    auto p = LabelPlacement::Place(zig, px, view, false, true, 30);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Path.isEmpty());
    // Longer than any segment: along the line, centred on its middle, as long as the text.
    p = LabelPlacement::Place(zig, px, view, false, true, 120);
    ASSERT_TRUE(p);
    ASSERT_GE(p->Path.size(), 3);
    EXPECT_NEAR(pathLength(p->Path), 120, 1e-6);
    EXPECT_LT(p->Path.first().x(), p->Path.last().x());
    // Not parallel, or longer than the whole line: the straight label again.
    EXPECT_TRUE(LabelPlacement::Place(zig, px, view, false, false, 120)->Path.isEmpty());
    EXPECT_TRUE(LabelPlacement::Place(zig, px, view, false, true, 1000)->Path.isEmpty());
    // A line drawn right to left still reads left to right.
    PointList back = zig.Parts.first();
    std::reverse(back.begin(), back.end());
    p = LabelPlacement::Place(lineGeom(back), px, view, false, true, 120);
    ASSERT_TRUE(p && !p->Path.isEmpty());
    EXPECT_LT(p->Path.first().x(), p->Path.last().x());
}

TEST(LabelRender, PartialObjectsSwitch)
{
    Map m;
    standardView(m);
    Layer& l = labelledLayer(m, false);
    name(l, l.AddFeature(square(-20, 40, 40)), QStringLiteral("край"));
    name(l, l.AddFeature(square(60, 60, 20)), QStringLiteral("целый"));
    QStringList texts;
    for (const ShownLabel& s : shown(m))
        texts << s.Text;
    EXPECT_EQ(texts, QStringList({QStringLiteral("целый")}));
    l.LabelProperties().SetLabelPartialObjects(true);
    const QList<ShownLabel> both = shown(m);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].Text, QStringLiteral("край"));
    EXPECT_TRUE(QRectF(0, 0, 200, 200).contains(both[0].Anchor));
}

TEST(LabelRender, AutomaticAndEditedLabelsAlongALine)
{
    Map m;
    standardView(m);
    Layer& l = labelledLayer(m, false);
    // An L: 50 units right, then 60 units down (pixels: (20,20)->(120,20)->(120,140)).
    // The line itself is not drawn (pen pattern 0): the dark pixels are the text's.
    Style hollow;
    hollow.SetLineStyle(0);
    const Feature f = l.AddFeature(line({{10, 90}, {60, 90}, {60, 30}}, hollow));
    const QString text = QStringLiteral("ДЛИННАЯ ПОДПИСЬ");
    name(l, f, text);
    QImage img;
    QList<ShownLabel> s = shown(m, &img);
    ASSERT_EQ(s.size(), 1);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13); // 10 pt at 96 dpi
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    ASSERT_GT(w, 120); // wider than either arm
    ASSERT_LT(w, 220); // shorter than the line
    // The text is wider than either arm, so it turns the corner: letters on both arms.
    EXPECT_GT(darkPixels(img, QRect(40, 8, 70, 24)), 20);
    EXPECT_GT(darkPixels(img, QRect(110, 35, 20, 80)), 20);

    // An edited multi-segment label follows the line around its anchor; without the flag it
    // stands straight at the anchor.
    l.SetAutoLabel(false);
    Label e;
    e.SetFeatureKey(f.FeatureKey());
    e.SetCaption(text);
    e.SetAnchor(60, 90); // the corner
    e.SetStyle(l.LabelProperties().Style());
    e.SetVisible(true);
    e.SetMultiSegment(true);
    Labels::Of(l).Add(e);
    s = shown(m, &img);
    ASSERT_EQ(s.size(), 1);
    EXPECT_GT(darkPixels(img, QRect(40, 8, 70, 24)), 20);
    EXPECT_GT(darkPixels(img, QRect(110, 35, 20, 80)), 20);
    Labels::Of(l).Item(1).SetMultiSegment(false);
    s = shown(m, &img);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(darkPixels(img, QRect(110, 35, 20, 80)), 0); // nothing down the vertical arm
}
