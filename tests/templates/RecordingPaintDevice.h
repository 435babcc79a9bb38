// A paint device whose engine draws nothing and logs what a painter asks of it: lines, rectangles
// and other fills with their pen and brush, and texts with the rectangle they cover, all in device
// coordinates (the painter's transform applied), so that a test reads a layout back exactly.
#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTextItem>
#include <QTransform>

#include <cmath>

namespace templtest {

// A painter opened on the device sends its state changes and drawing calls to the engine, which
// paints nothing and appends one record for each primitive. The engine keeps the latest pen,
// brush, font and transform, and each record takes a copy of them, so later changes do not alter
// earlier records. Geometry is mapped through the transform before it is stored. The device owns
// the engine and hands the records out in drawing order, whole or by kind.
struct PaintRecord {
    enum Kind { Line, Rect, Shape, Text };
    Kind What = Line;
    // Set for Line records only; the other kinds leave it null and use Box.
    QLineF LineAt;
    QRectF Box; // rectangles, shapes' bounds, a text's box
    QString Content;
    QPen Pen;
    QBrush Brush;
    QFont Font;
    double Angle = 0; // of the transform, degrees (-90: the text reads upwards)
};

class RecordingPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps the painter from emulating transforms and the like, so
    // primitives arrive untransformed and the engine must map them itself.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // The records are not cleared here, so several painters on one device add to the same list.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts marked dirty are taken over; the rest keep the values of earlier calls.
    void updateState(const QPaintEngineState& State) override
    {
        const auto dirty = State.state();
        if (dirty & DirtyPen)
            pen_ = State.pen();
        if (dirty & DirtyBrush)
            brush_ = State.brush();
        if (dirty & DirtyFont)
            font_ = State.font();
        if (dirty & DirtyTransform)
            transform_ = State.transform();
    }

    void drawLines(const QLineF* Lines, int Count) override
    {
        for (int i = 0; i < Count; ++i)
            add(PaintRecord::Line, transform_.map(Lines[i]), {}, {});
    }
    void drawRects(const QRectF* Rects, int Count) override
    {
        // mapRect gives the upright bounds: a 10 by 4 box turned by 90 degrees is stored as 4 by
        // 10.
        for (int i = 0; i < Count; ++i)
            add(PaintRecord::Rect, {}, transform_.mapRect(Rects[i]), {});
    }
    void drawPath(const QPainterPath& Path) override
    {
        // The path is mapped before its bounds are taken, which stays tight under slanted
        // rotations. The pen's width is not counted.
        add(PaintRecord::Shape, {}, transform_.map(Path).boundingRect(), {});
    }
    void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode) override
    {
        add(PaintRecord::Shape, {},
            transform_.map(QPolygonF(QList<QPointF>(Points, Points + Count))).boundingRect(), {});
    }
    void drawPixmap(const QRectF& R, const QPixmap&, const QRectF&) override
    {
        add(PaintRecord::Shape, {}, transform_.mapRect(R), {});
    }
    void drawTextItem(const QPointF& P, const QTextItem& Item) override
    {
        // P lies on the baseline, so the box starts one ascent above it: baseline 100, ascent 12
        // and descent 3 give a top of 88 and a height of 15.
        const QRectF box(P.x(), P.y() - Item.ascent(), Item.width(), Item.ascent() + Item.descent());
        add(PaintRecord::Text, {}, transform_.mapRect(box), Item.text());
    }

    QList<PaintRecord> Records;

private:
    void add(PaintRecord::Kind Kind, const QLineF& Line, const QRectF& Box, const QString& Content)
    {
        PaintRecord r;
        r.What = Kind;
        r.LineAt = Line;
        r.Box = Box;
        r.Content = Content;
        r.Pen = pen_;
        r.Brush = brush_;
        r.Font = font_;
        // For a rotation by -90 degrees m11 is 0 and m12 is -1, which gives -90.
        r.Angle = std::atan2(transform_.m12(), transform_.m11()) * 180.0 / M_PI;
        Records << r;
    }

    QPen pen_;
    QBrush brush_;
    QFont font_;
    QTransform transform_;
};

class RecordingPaintDevice : public QPaintDevice {
public:
    RecordingPaintDevice(int Width, int Height) : width_(Width), height_(Height) {}
    ~RecordingPaintDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }

    QList<PaintRecord> Of(PaintRecord::Kind Kind) const
    {
        QList<PaintRecord> out;
        for (const PaintRecord& r : engine_.Records)
            if (r.What == Kind)
                out << r;
        return out;
    }
    QStringList Texts() const
    {
        QStringList out;
        for (const PaintRecord& r : Of(PaintRecord::Text))
            out << r.Content;
        return out;
    }
    // A reference to the live list: it grows with further painting and ends with the device, while
    // Of returns copies.
    const QList<PaintRecord>& Records() const { return engine_.Records; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            // Millimetres follow from the same 96 dpi reported below, so the metrics agree: 960
            // pixels are 254 mm.
            return int(width_ * 25.4 / 96);
        case PdmHeightMM:
            return int(height_ * 25.4 / 96);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point integer, so a ratio of 1 is the scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int width_;
    int height_;
    // Mutable because paintEngine is const yet must return an engine that can be written to.
    mutable RecordingPaintEngine engine_;
};

} // namespace templtest
