// Corners closer than a pixel of the device to the corner drawn before them are left out of the
// drawing: only along the border, within a pixel of it, can a pixel change. At larger scales, on
// a device of finer pixels (a print) and for objects of a pixel or two, every corner is drawn.
#include "MapRenderTestUtil.h"

#include <cmath>

using namespace engine;
using namespace rendertest;

namespace {

const qint32 Red = ColorFromRgb(255, 0, 0), White = ColorFromRgb(255, 255, 255);

GeometryData ring(double cx, double cy, double r, int corners)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    PointList pts;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners;
        pts.append(Point(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    pts.append(pts.first());
    g.Parts << pts;
    return g;
}

struct Drawn {
    QImage Picture, EveryCorner;
};

// The map with the ring drawn by the renderer onto a device `scale` times the map's pixels, and
// the same ring drawn by a plain painter through the same mapping with every corner.
Drawn drawBoth(Map& m, const GeometryData& g, const Style& s, double scale)
{
    Layer& l = memoryLayer(m, QStringLiteral("ring"));
    l.AddFeature(Feature(g, s));
    const QSize device(int(m.Width() * scale), int(m.Height() * scale));
    Drawn out;
    out.Picture = QImage(device, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&out.Picture);
        MapRenderer(m).Render(p, QRectF(QPointF(0, 0), QSizeF(device)));
    }
    out.EveryCorner = QImage(device, QImage::Format_ARGB32_Premultiplied);
    out.EveryCorner.fill(ColorToQColor(m.BackColor()));
    {
        QPainter p(&out.EveryCorner);
        p.scale(scale, scale);
        const StylePainter style(m.Dpi());
        p.setPen(style.BorderPen(s));
        p.setBrush(style.RegionBrush(s));
        const ViewTransform view = ViewTransform::Of(m);
        QPolygonF corners;
        for (const Point& pt : g.Parts.first())
            corners << view.Map(pt.X, pt.Y);
        p.drawPolygon(corners, Qt::OddEvenFill);
    }
    m.Layers().Remove(QStringLiteral("ring"));
    return out;
}

int differing(const Drawn& d)
{
    int n = 0;
    for (int y = 0; y < d.Picture.height(); ++y)
        for (int x = 0; x < d.Picture.width(); ++x)
            n += d.Picture.pixel(x, y) != d.EveryCorner.pixel(x, y);
    return n;
}

} // namespace

TEST(MapRenderThinning, CornersWithinAPixelChangeOnlyPixelsAlongTheBorder)
{
    // A ring of 20 px radius with 3000 corners, 0.04 px apart.
    Map m;
    standardView(m); // 2 px a unit
    const Style s = regionStyle(2, Red, White, false, 2, 1);
    const Drawn d = drawBoth(m, ring(50, 50, 10, 3000), s, 1.0);
    const QPointF centre = ViewTransform::Of(m).Map(50, 50);
    int near = 0;
    for (int y = 0; y < d.Picture.height(); ++y)
        for (int x = 0; x < d.Picture.width(); ++x) {
            if (d.Picture.pixel(x, y) == d.EveryCorner.pixel(x, y))
                continue;
            const double r = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            EXPECT_NEAR(r, 20.0, 2.0) << "at " << x << "," << y;
            ++near;
        }
    EXPECT_LT(near, 2 * 2 * M_PI * 20) << "more than the border's own pixels changed";
    EXPECT_EQ(d.Picture.pixel(int(centre.x()), int(centre.y())), QColor(Qt::red).rgba());
}

TEST(MapRenderThinning, EveryCornerIsDrawnWhereCornersArePixelsApartOrTheObjectIsTiny)
{
    const Style s = regionStyle(2, Red, White, false, 2, 1);
    struct Case {
        const char* What;
        double Radius; // units (2 px a unit before zooming)
        int Corners;
        double Zoom;  // map width shown, in units
        double Scale; // device pixels a map pixel
    };
    const Case cases[] = {
        {"corners 4 px apart", 10, 30, 100, 1.0},
        {"corners within a pixel, zoomed in to 1.3 px apart", 10, 1000, 24, 1.0},
        {"an object of a pixel", 0.25, 40, 100, 1.0},
        {"a print: corners half a map pixel apart are 2 device pixels apart", 10, 250, 100, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Map m;
        standardView(m);
        m.ZoomTo(c.Zoom, 50, 50);
        EXPECT_EQ(differing(drawBoth(m, ring(50, 50, c.Radius, c.Corners), s, c.Scale)), 0);
    }
}
