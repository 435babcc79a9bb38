// Drawing a layer's objects on several threads, the picture staying the same pixel for pixel as
// drawn on one: a batch of keys is cut into runs in drawing order; this thread draws the first
// run straight into the picture, then every thread takes the next run not yet taken and draws it
// into a transparent picture of the run's own; once all are done the runs' pictures are laid
// over the picture in run order. Helpers take only objects drawn in opaque pixels, so laying a
// run's picture over the target gives what drawing it there would have given.
#include "engine/view/MapRendererParts.h"

#include "engine/Feature.h"

#include <QPaintEngine>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/mman.h>

namespace engine {

using namespace drawing;

namespace {

// Keys of a run: at least a few threads' worth of runs in a batch, so that a thread slowed by
// other work holds up little, and few rows waiting to be drawn at any time.
constexpr size_t kMinRunKeys = 32;
constexpr size_t kMaxRunKeys = 256;
constexpr size_t kRunsPerThread = 4;
// Points farther than this past the picture take other ways through the rasterizer: what reaches
// them is drawn on the picture's own rows.
constexpr double kFar = 30000;

// Whether an object is drawn in opaque pixels only (no antialiased glyphs, no pictures with
// partly transparent pixels): such objects drawn into a transparent picture and laid over the
// target give the same pixels as drawn straight into it.
bool opaqueInk(const GeometryData& g, const Style& s)
{
    switch (g.Type) {
    case FeatureType::Region:
    case FeatureType::Polyline:
    case FeatureType::Null:
        return true;
    case FeatureType::Symbol:
    case FeatureType::MultiPoint:
        return s.SymbolType() != 0 && s.SymbolType() != 1; // vector symbols: plain paths
    case FeatureType::Collection:
        return std::all_of(g.Members.begin(), g.Members.end(),
                           [&](const GeometryData& m) { return opaqueInk(m, s); });
    default:
        return false;
    }
}

// How far past its points an object's ink may reach, in pixels: pens with their mitres and the
// companion lines of double patterns, vector symbols with their shadows.
double inkReach(FeatureType type, const Style& s, const StylePainter& style)
{
    auto pen = [&](int width, int unit) {
        const double px = unit == 1 ? style.PointsToPixels(width / 10.0) : double(width);
        return 3.0 * std::max(1.0, px) + 3.0;
    };
    switch (type) {
    case FeatureType::Region:
        return pen(s.RegionBorderWidth(), s.RegionBorderWidthUnit());
    case FeatureType::Polyline:
        return pen(s.LineWidth(), s.LineWidthUnit());
    case FeatureType::Symbol:
    case FeatureType::MultiPoint:
        return style.PointsToPixels(s.SymbolVectorSize()) + 3.0;
    default:
        return 3.0;
    }
}

double inkReach(const GeometryData& g, const Style& s, const StylePainter& style)
{
    if (g.Type != FeatureType::Collection)
        return inkReach(g.Type, s, style);
    double most = 0;
    for (const GeometryData& m : g.Members)
        most = std::max(most, inkReach(m, s, style));
    return most;
}

// The extent of points, grown from `r` when `any`; false when there were none at all.
bool pointExtent(const Point* pts, size_t n, Rectangle& r, bool any = false)
{
    for (const Point* p = pts; p != pts + n; ++p) {
        if (!any) {
            r = Rectangle(p->X, p->Y, p->X, p->Y);
            any = true;
            continue;
        }
        r.XMin = std::min(r.XMin, p->X);
        r.XMax = std::max(r.XMax, p->X);
        r.YMin = std::min(r.YMin, p->Y);
        r.YMax = std::max(r.YMax, p->Y);
    }
    return any;
}

// The extent of an object's points; false for an object without any.
bool pointExtent(const GeometryData& g, Rectangle& r, bool any = false)
{
    if (g.Type == FeatureType::Symbol)
        any = pointExtent(&g.Anchor, 1, r, any);
    for (const PointList& part : g.Parts)
        any = pointExtent(part.constData(), size_t(part.size()), r, any);
    for (const GeometryData& m : g.Members)
        any = pointExtent(m, r, any);
    return any;
}

// Lays a pixel of a run's picture over the target and clears it behind it.
inline void layPixel(quint32& d, quint32& c)
{
    const quint32 v = c;
    if (v == 0)
        return;
    if ((v >> 24) == 255) {
        d = v;
    } else {
        // Premultiplied source over: not met (runs draw opaque pixels), kept for safety.
        const quint32 k = 255 - (v >> 24), o = d;
        quint32 out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const quint32 ch = ((o >> shift) & 0xFF) * k + 128;
            out |= (((v >> shift) & 0xFF) + ((ch + (ch >> 8)) >> 8)) << shift;
        }
        d = out;
    }
    c = 0;
}

// Lays the rows [y0, y1) of a run's picture over the target and clears them behind it. Most of
// a band is clear (its ink covers a row of objects and their reach): clear pixels are passed
// over four at a time.
void layOver(uchar* target, qsizetype targetLine, uchar* canvas, qsizetype canvasLine, int width, int y0,
             int y1)
{
    for (int y = y0; y < y1; ++y) {
        quint32* d = reinterpret_cast<quint32*>(target + y * targetLine);
        quint32* c = reinterpret_cast<quint32*>(canvas + y * canvasLine);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            quint64 a, b;
            std::memcpy(&a, c + x, sizeof a);
            std::memcpy(&b, c + x + 2, sizeof b);
            if ((a | b) == 0)
                continue;
            for (int k = x; k < x + 4; ++k)
                layPixel(d[k], c[k]);
        }
        for (; x < width; ++x)
            layPixel(d[x], c[x]);
    }
}

void clearRows(uchar* canvas, qsizetype canvasLine, int width, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        quint32* c = reinterpret_cast<quint32*>(canvas + y * canvasLine);
        for (int x = 0; x < width; ++x)
            if (c[x] != 0)
                c[x] = 0;
    }
}
} // namespace

// ---------------------------------------------------------------- runs

bool MapRenderer::canDrawInRuns() const
{
    // A picture in memory, drawn through a plain painter: runs' pictures are laid over it pixel
    // by pixel.
    if (painter_ == nullptr || painter_->device() == nullptr ||
        painter_->device()->devType() != QInternal::Image || painter_->paintEngine() == nullptr ||
        painter_->paintEngine()->type() != QPaintEngine::Raster ||
        painter_->compositionMode() != QPainter::CompositionMode_SourceOver || painter_->opacity() != 1.0)
        return false;
    // Runs' pictures are bands of the picture's rows, drawn moved up by whole rows: with no other
    // transformation, every point moves exactly.
    if (!painter_->deviceTransform().isIdentity())
        return false;
    const auto* picture = static_cast<const QImage*>(painter_->device());
    if (picture->devicePixelRatio() != 1.0 || picture->isNull() || map_.Width() < 1 || map_.Height() < 1)
        return false;
    const QImage::Format f = picture->format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32 ||
           f == QImage::Format_ARGB32;
}

void MapRenderer::drawRow(Job& job, QPainter& p, const Record& r)
{
    const Style& s = job.Override ? job.LayerStyle : r.ObjectStyle;
    DrawGeometry(p, r.Geometry, s, *job.Proj);
    if (job.L->ShowNodes() || job.L->ShowCentroids() || job.L->ShowLineDirection())
        drawDecorations(p, r.Geometry, *job.L, *job.Proj);
}

bool MapRenderer::prepareHelpers(int threads)
{
    // Made here, before any helper starts: the helpers' own pens, brushes and buffers, and
    // their threads.
    const int helpers = threads - 1;
    try {
        if (!crew_ || crew_->Helpers() < helpers) {
            crew_ = Crew::Take(helpers);
            for (std::unique_ptr<Canvas>& c : crew_->Canvases)
                canvases_.push_back(std::move(c));
            crew_->Canvases.clear();
        }
    } catch (const std::system_error&) {
        crew_.reset();
        return false;
    }
    while (helpers_.size() < size_t(helpers))
        helpers_.push_back(std::make_unique<MapRenderer>(map_));
    for (auto& h : helpers_) {
        h->view_ = view_;
        h->style_ = style_;
        h->pixel_ = pixel_;
        h->ink_.Valid = false;
    }
    return true;
}

// Reads the row's object and style, and its values too when its label is to be collected.
bool MapRenderer::readRow(const Job& job, int key, Record& r, bool withValues)
{
    return withValues ? job.Storage->ReadRow(key, r)
                      : job.Storage->ReadObject(key, r.Geometry, r.ObjectStyle);
}

bool MapRenderer::readPiece(const Job& job, int key, Piece& piece, bool withValues) const
{
    piece.Key = key;
    piece.IsPlain = !withValues && job.InPlace && job.Storage->ReadPlain(key, piece.Plain);
    piece.Read = piece.IsPlain || readRow(job, key, piece.Row, withValues);
    return piece.Read;
}

MapRenderer::Ink MapRenderer::pieceInk(const Job& job, Piece& piece) const
{
    if (piece.IsPlain)
        return inkRows(job, piece.Plain, job.Override ? job.LayerStyle : *piece.Plain.ObjectStyle, piece.Top,
                       piece.Bottom);
    return inkRows(job, piece.Row.Geometry, job.Override ? job.LayerStyle : piece.Row.ObjectStyle, piece.Top,
                   piece.Bottom);
}

void MapRenderer::drawPiece(Job& job, QPainter& p, const Piece& piece)
{
    if (piece.IsPlain)
        drawPlain(job, p, piece.Plain);
    else
        drawRow(job, p, piece.Row);
}

MapRenderer::Ink MapRenderer::inkRows(const Job& job, const GeometryData& g, const Style& s, double& top,
                                      double& bottom) const
{
    if (!opaqueInk(g, s))
        return Ink::NotOpaque;
    Rectangle b;
    if (!pointExtent(g, b))
        return g.Type == FeatureType::Null ? Ink::None : Ink::Unknown;
    inkRowsOf(job, b, inkReach(g, s, style_), g.Smooth, top, bottom);
    return Ink::Rows;
}

MapRenderer::Ink MapRenderer::inkRows(const Job& job, const PlainObject& o, const Style& s, double& top,
                                      double& bottom) const
{
    if (o.Count == 0)
        return Ink::Unknown;
    inkRowsOf(job, o.Bounds, inkReach(o.Type, s, style_), false, top, bottom);
    return Ink::Rows;
}

void MapRenderer::inkRowsOf(const Job& job, const Rectangle& b, double reach, bool smooth, double& top,
                            double& bottom) const
{
    double y0 = 1e300, y1 = -1e300;
    for (const Point& corner :
         {Point(b.XMin, b.YMin), Point(b.XMax, b.YMin), Point(b.XMin, b.YMax), Point(b.XMax, b.YMax)}) {
        const Point d = job.Proj->ToDisplay(corner);
        const double y = view_.Map(d.X, d.Y).y();
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Node marks and direction arrows reach a few pixels past the points; a smoothed line bends
    // out past them, by at most half its extent.
    const double marks = job.L->ShowNodes() || job.L->ShowLineDirection() ? 8.0 : 0.0;
    const double bend = smooth ? (y1 - y0) / 2 + 1 : 0.0;
    const double full = reach + marks + bend;
    top = y0 - full;
    bottom = y1 + full;
}

void MapRenderer::drawRun(Job& job, Run& run, const QSize& picture,
                          const std::function<std::unique_ptr<Canvas>()>& take,
                          const std::function<void(QPainter&)>& setUp, bool collect)
{
    // First how far the rows' ink reaches (and where the run stops), then the band of the
    // picture that holds it; the rows read are held until drawn (a run is short), in this
    // thread's own buffer unless their labels are to wait for the batch.
    double top = 1e300, extentBottom = -1e300;
    bool unknown = false, any = false;
    std::vector<Piece>& rows = collect ? run.Rows : runRows_;
    rows.clear();
    rows.reserve(run.End - run.Begin);
    for (size_t pos = run.Begin; pos < run.End; ++pos) {
        Piece& piece = rows.emplace_back();
        if (!readPiece(job, job.Keys[pos], piece, collect)) {
            rows.pop_back();
            continue;
        }
        const Ink ink = pieceInk(job, piece);
        if (ink == Ink::NotOpaque) {
            rows.pop_back();
            run.Stop = pos;
            break;
        }
        any = true;
        if (ink == Ink::Rows) {
            top = std::min(top, piece.Top);
            extentBottom = std::max(extentBottom, piece.Bottom);
        } else if (ink == Ink::Unknown) {
            unknown = true;
        }
    }
    if (!any)
        return;
    run.Band = take();
    // The band: the rows the ink reaches, moved up by whole rows (every point moves exactly by
    // the same whole number). Points far past the picture take other ways through the
    // rasterizer, so a run reaching far below it keeps the picture's own rows.
    const int width = picture.width(), height = std::min(map_.Height(), picture.height());
    run.Top = 0;
    int bottom = height;
    if (!unknown && std::isfinite(top) && std::isfinite(extentBottom) && extentBottom <= kFar) {
        bottom = int(std::clamp(std::ceil(extentBottom) + 2, 0.0, double(height)));
        if (top >= 0)
            run.Top = int(std::clamp(std::floor(top) - 1, 0.0, double(bottom)));
    }
    // Objects wholly off the picture still take a row of it (they draw nothing on it).
    bottom = std::max(bottom, 1);
    run.Top = std::min(run.Top, bottom - 1);
    if (!run.Band->Take(width, bottom - run.Top))
        throw std::bad_alloc();
    QPainter p(&run.Band->Image());
    setUp(p);
    const QTransform up = QTransform::fromTranslate(0, -run.Top);
    p.setWorldTransform(up);
    p.setClipRect(QRectF(0, 0, map_.Width(), map_.Height()));
    // Plain rows are moved up as their corners are mapped, so that the painter has none to move
    // (nor their brushes' patterns); other objects are moved by the painter.
    const QPointF origin = p.brushOrigin();
    bool byPainter = true;
    for (const Piece& piece : rows) {
        if (piece.IsPlain == byPainter) {
            byPainter = !byPainter;
            p.setWorldTransform(byPainter ? up : QTransform());
            p.setBrushOrigin(byPainter ? origin : origin - QPointF(0, run.Top));
        }
        if (piece.IsPlain)
            drawPlain(job, p, piece.Plain, run.Top);
        else
            drawRow(job, p, piece.Row);
        ++run.Drawn;
    }
    if (!collect)
        rows.clear(); // only rows whose labels wait are held past the run
}

void MapRenderer::drawInRuns(Job& job, size_t end)
{
    const size_t n = end - job.Pos;
    const size_t length = std::clamp(n / (size_t(job.Threads) * kRunsPerThread), kMinRunKeys, kMaxRunKeys);
    const size_t count = (n + length - 1) / length;
    if (count < 2 || !prepareHelpers(job.Threads)) {
        job.Threads = 1; // this thread draws the layer alone
        return;
    }
    std::vector<Run> runs(count);
    for (size_t i = 0; i < count; ++i) {
        runs[i].Begin = job.Pos + i * length;
        runs[i].End = runs[i].Stop = std::min(end, runs[i].Begin + length);
    }
    const bool collect = job.Labels && !labels_.Full();
    // The painter's state as Begin set it, read before the helpers start.
    auto& picture = *static_cast<QImage*>(painter_->device());
    const QSize size = picture.size();
    uchar* const target = picture.bits();
    const qsizetype targetLine = picture.bytesPerLine();
    const PainterState state(*painter_);
    const std::function<void(QPainter&)> setUp = [&](QPainter& p) { state.Apply(p); };

    // Runs' pictures come from the pool and go back to it once laid over (or cleared).
    std::mutex lock;
    std::condition_variable drawn;
    const std::function<std::unique_ptr<Canvas>()> take = [&] {
        std::lock_guard<std::mutex> hold(lock);
        if (canvases_.empty())
            return std::make_unique<Canvas>();
        std::unique_ptr<Canvas> c = std::move(canvases_.back());
        canvases_.pop_back();
        return c;
    };
    auto giveBack = [&](Run& run, bool layIt) {
        if (!run.Band)
            return;
        Canvas& c = *run.Band;
        const int rows = c.Image().height();
        if (layIt)
            layOver(target + run.Top * targetLine, targetLine, c.Bits(), c.Line(), size.width(), 0, rows);
        else
            clearRows(c.Bits(), c.Line(), size.width(), 0, rows);
        std::lock_guard<std::mutex> hold(lock);
        canvases_.push_back(std::move(run.Band));
    };

    std::atomic<size_t> next{1};
    std::atomic<size_t> firstShort{count}; // the first run that stopped early
    // Runs laid over the picture (or cleared), in order; a run is taken only while few runs
    // before it wait, so that few pictures are held at once.
    std::atomic<size_t> laid{0};
    std::mutex laying;
    const size_t window = size_t(job.Threads) * 4;
    auto isDone = [&](size_t i) {
        std::lock_guard<std::mutex> hold(lock);
        return runs[i].Done;
    };
    // Lays every run that is done and whose predecessors are laid; runs after the first that
    // stopped short are cleared instead (they are drawn again in the next batch).
    auto layDone = [&] {
        for (;;) {
            if (!laying.try_lock())
                return; // the thread laying runs meets this one too
            size_t i = laid.load();
            bool moved = false;
            while (i < count && isDone(i)) {
                Run& run = runs[i];
                const size_t shortRun = firstShort.load();
                giveBack(run, i > 0 && (i < shortRun || (i == shortRun && !run.Failure)));
                laid.store(++i);
                moved = true;
            }
            laying.unlock();
            if (moved) {
                std::lock_guard<std::mutex> hold(lock);
                drawn.notify_all();
            }
            if (i >= count || !isDone(i))
                return;
        }
    };
    auto markDone = [&](Run& run) {
        {
            std::lock_guard<std::mutex> hold(lock);
            run.Done = true;
        }
        drawn.notify_all();
        layDone();
    };
    auto drawOne = [&](MapRenderer& self, size_t i) {
        Run& run = runs[i];
        {
            std::unique_lock<std::mutex> hold(lock);
            drawn.wait(hold, [&] { return i < laid.load() + window; });
        }
        if (i > firstShort.load()) {
            run.Stop = run.Begin; // drawn again in the next batch
        } else {
            try {
                self.drawRun(job, run, size, take, setUp, collect);
            } catch (...) {
                run.Failure = std::current_exception();
            }
            if (run.Failure || run.Stop < run.End) {
                size_t seen = firstShort.load();
                while (i < seen && !firstShort.compare_exchange_weak(seen, i)) {
                }
            }
        }
        markDone(run);
    };

    const std::function<void(int)> work = [&](int thread) {
        if (thread == 0) {
            // The first run straight into the picture, labels collected as it goes; no run is
            // laid over the picture before it is done.
            Run& first = runs[0];
            try {
                Piece piece;
                for (size_t pos = first.Begin; pos < first.End; ++pos) {
                    if (!readPiece(job, job.Keys[pos], piece, job.Labels))
                        continue;
                    drawPiece(job, *painter_, piece);
                    if (job.Labels)
                        collectLabel(*job.L, piece.Key, piece.Row, *job.Proj);
                    ++first.Drawn;
                }
            } catch (...) {
                first.Failure = std::current_exception();
                firstShort.store(0);
            }
            markDone(first);
        }
        MapRenderer& self = thread == 0 ? *this : *helpers_[size_t(thread - 1)];
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            drawOne(self, i);
    };
    crew_->Run(work, job.Threads);
    layDone(); // every run is done: none is left waiting

    const size_t shortRun = firstShort.load();
    for (size_t i = 0; i <= shortRun && i < count; ++i) {
        Run& run = runs[i];
        if (run.Failure)
            std::rethrow_exception(run.Failure);
        drawn_ += run.Drawn;
        if (i > 0) {
            helperDrawn_ += run.Drawn;
            for (const Piece& piece : run.Rows)
                collectLabel(*job.L, piece.Key, piece.Row, *job.Proj);
        }
    }
    if (shortRun < count) {
        job.Pos = runs[shortRun].Stop;
        ++job.Stops;
    } else {
        job.Pos = end;
    }
}

} // namespace engine
