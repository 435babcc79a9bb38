// Helpers of the map view tests: memory layers filled from plain geometry, and comparison of a
// render with a control image under tests/fixtures/render (VELDMARK_RENDER_UPDATE=1 rewrites
// the control images instead; look at them before committing).
#pragma once

#include "common/TestSupport.h"
#include "engine/MapEngine.h"
#include "engine/view/MapRenderer.h"

#include <QPainter>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace rendertest {

// The id column always comes first, so with withName the name sits at index 1 of a row, which the
// label tests rely on when they fill it. Each new layer is inserted at position 1, so a layer
// added later lies above those added before it.
inline engine::Layer& memoryLayer(engine::Map& m, const QString& name, bool withName = false)
{
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    engine::Fields f;
    f.AddIntegerField(QStringLiteral("id"));
    if (withName)
        f.AddStringField(QStringLiteral("name"), 40);
    info.AddParameter(QStringLiteral("Fields"), f);
    return m.Layers().Add(info, 1);
}

// (x, y) is the lower-left corner, as map y grows northwards. The ring is stored closed: four
// corners and a copy of the first, five points in all, so deleting one corner leaves four.
inline engine::Feature square(double x, double y, double side, const engine::Style& s = engine::Style())
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Region;
    g.Parts << engine::PointList{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    return engine::Feature(g, s);
}

inline engine::Feature line(const engine::PointList& pts, const engine::Style& s = engine::Style())
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Polyline;
    g.Parts << pts;
    return engine::Feature(g, s);
}

inline engine::Feature symbol(double x, double y, const engine::Style& s = engine::Style())
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Symbol;
    g.Anchor = {x, y};
    return engine::Feature(g, s);
}

inline engine::Feature text(double x, double y, const QString& caption, double height, double angle,
                            int position, const engine::Style& s = engine::Style())
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Text;
    g.Anchor = {x, y};
    g.Caption = caption;
    g.TextHeight = height;
    g.TextAngle = angle;
    g.TextPosition = position;
    return engine::Feature(g, s);
}

inline engine::Style regionStyle(int pattern, qint32 fore, qint32 back, bool transparent, int border,
                                 int width)
{
    engine::Style s;
    s.SetRegionPattern(pattern);
    s.SetRegionColor(fore);
    s.SetRegionBackColor(back);
    s.SetRegionTransparent(transparent);
    s.SetRegionBorderStyle(border);
    s.SetRegionBorderWidth(width);
    return s;
}

inline engine::Style lineStyle(int pattern, qint32 colour, int width, int unit = 0)
{
    engine::Style s;
    s.SetLineWidthUnit(unit);
    s.SetLineStyle(pattern);
    s.SetLineColor(colour);
    s.SetLineWidth(width);
    return s;
}

// A 200 x 200 view of (0,0)-(100,100).
inline void standardView(engine::Map& m, int w = 200, int h = 200)
{
    m.SetSize(w, h);
    // The zoom is the width shown, so it is scaled to let the shorter side span 100 units: 400 x
    // 200 gives a zoom of 200 and 200 x 400 a zoom of 100, both at 2 pixels a unit.
    m.ZoomTo(100.0 * w / std::min(w, h), 50, 50);
}

// A new QImage has undefined pixels, so the result is defined only where Render paints; the whole
// image is therefore passed as its target.
inline QImage render(engine::Map& m)
{
    QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    engine::MapRenderer r(m);
    r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
    // The painter has to finish before the image it paints on is handed out.
    p.end();
    return img;
}

// Share of pixels whose colour differs by more than `tolerance` in some channel.
inline double mismatch(const QImage& a, const QImage& b, int tolerance)
{
    // Pictures of different sizes count as wholly different, which also keeps the loop below from
    // reading outside the second one.
    if (a.size() != b.size())
        return 1.0;
    // One common format without premultiplied alpha lets the channels be compared directly. Alpha
    // itself is not compared.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 bad = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            // A pixel counts once however many channels differ, and a difference equal to the
            // tolerance still passes: with 48, 200 against 152 is accepted and 200 against 151 is
            // not.
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++bad;
        }
    return double(bad) / (double(x.width()) * x.height());
}

// The ASSERT macros need a void function and leave only this one, so the calling test goes on
// after a failure here.
inline void expectMatchesControl(const QImage& img, const QString& name)
{
    const QString path = testsupport::fixturePath(QStringLiteral("render/") + name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("VELDMARK_RENDER_UPDATE") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(img.convertToFormat(QImage::Format_RGB32).save(path, "PNG"));
        return;
    }
    const QImage control(path);
    // Without this check a missing control would show up only as a mismatch of 1.0.
    ASSERT_FALSE(control.isNull()) << "no control image " << path.toStdString();
    // Text antialiasing may differ slightly between font builds: a small share of pixels may move.
    EXPECT_LE(mismatch(img, control, 48), 0.01) << name.toStdString();
}

// The mask drops alpha, so results compare with plain 0xRRGGBB numbers: opaque red 0xFFFF0000
// becomes 0xFF0000.
inline QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

} // namespace rendertest
