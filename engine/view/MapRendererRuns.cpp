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

namespace {
std::atomic<int> gDrawThreads{0}; // 0: one a core
std::atomic<int> gMinKeysPerThread{MapRenderer::DrawThreads::DefaultMinKeys};
std::atomic<int> gMinStripKeysPerThread{MapRenderer::DrawThreads::DefaultMinStripKeys};
std::atomic<const std::vector<double>*> gStripPaces{nullptr}; // set by tests for a scope

// Keys of a run: at least a few threads' worth of runs in a batch, so that a thread slowed by
// other work holds up little, and few rows waiting to be drawn at any time.
constexpr size_t kMinRunKeys = 32;
constexpr size_t kMaxRunKeys = 256;
constexpr size_t kRunsPerThread = 4;
// Strips lay their background at least this many rows at a time, ahead of the objects.
constexpr int kLayAheadRows = 16;
// The work of drawing in strips, in microseconds of a core of this machine's kind, as strips are
// shared out by it: setting an object up, each row of it, each pixel of background.
constexpr double kObjectWork = 1.2, kObjectRowWork = 0.055, kLayWorkPerPixel = 0.00025;
// Strips: at least this many rows of the picture a thread.
constexpr int kMinStripRows = 32;
constexpr size_t kStripReadKeys = 64; // keys a thread reads at a time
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

// The painter state the pictures of runs and strips are drawn with: the target painter's, as
// Begin set it (read before any helper starts).
struct PainterState {
    explicit PainterState(const QPainter& p)
        : Hints(p.renderHints()), BrushOrigin(p.brushOrigin()), Mode(p.backgroundMode()),
          Background(p.background())
    {
    }
    void Apply(QPainter& p) const
    {
        p.setRenderHints(Hints);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrushOrigin(BrushOrigin);
        p.setBackgroundMode(Mode);
        p.setBackground(Background);
    }
    QPainter::RenderHints Hints;
    QPointF BrushOrigin;
    Qt::BGMode Mode;
    QBrush Background;
};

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

// ---------------------------------------------------------------- DrawThreads

MapRenderer::DrawThreads::DrawThreads(int threads, int minKeys, int minStripKeys,
                                      std::vector<double> stripPaces)
    : threads_(gDrawThreads.exchange(threads)), minKeys_(gMinKeysPerThread.exchange(minKeys)),
      minStripKeys_(gMinStripKeysPerThread.exchange(minStripKeys)), stripPaces_(std::move(stripPaces)),
      previousPaces_(gStripPaces.exchange(stripPaces_.empty() ? nullptr : &stripPaces_))
{
}

MapRenderer::DrawThreads::~DrawThreads()
{
    gDrawThreads.store(threads_);
    gMinKeysPerThread.store(minKeys_);
    gMinStripKeysPerThread.store(minStripKeys_);
    gStripPaces.store(previousPaces_);
}

namespace {
int mostDrawThreads()
{
    const int most = gDrawThreads.load();
    // The count of cores is read from the system once (reading it costs more than a small render).
    static const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    return most > 0 ? most : cores;
}
} // namespace

int MapRenderer::DrawThreads::For(size_t keys)
{
    const size_t minKeys = size_t(std::max(1, gMinKeysPerThread.load()));
    return int(std::clamp<size_t>(keys / minKeys, 1, size_t(mostDrawThreads())));
}

int MapRenderer::DrawThreads::StripsFor(size_t keys, int rows)
{
    if (keys > StripMostKeys)
        return 1;
    const size_t minKeys = size_t(std::max(1, gMinStripKeysPerThread.load()));
    const size_t most = std::min(size_t(mostDrawThreads()), size_t(std::max(1, rows / kMinStripRows)));
    return int(std::clamp<size_t>(keys / minKeys, 1, most));
}

std::vector<int> MapRenderer::DrawThreads::StripEdges(const std::vector<double>& paces, int strips, int rows,
                                                      const std::vector<double>& workBefore)
{
    strips = std::max(1, strips);
    rows = std::max(0, rows);
    auto known = [&](int k) {
        return size_t(k) < paces.size() && paces[size_t(k)] > 0 && std::isfinite(paces[size_t(k)]);
    };
    double sum = 0;
    int count = 0;
    for (int k = 0; k < strips; ++k)
        if (known(k)) {
            sum += paces[size_t(k)];
            ++count;
        }
    const double mean = count > 0 ? sum / count : 1.0;
    std::vector<double> share(static_cast<size_t>(strips));
    double total = 0;
    for (int k = 0; k < strips; ++k) {
        share[size_t(k)] = std::clamp(known(k) ? paces[size_t(k)] : mean, 0.6 * mean, 1.6 * mean);
        total += share[size_t(k)];
    }
    // The work before each row, when told and making sense (else every row is alike).
    bool byWork = workBefore.size() == size_t(rows) + 1 && workBefore.front() == 0 && workBefore.back() > 0 &&
                  std::isfinite(workBefore.back());
    for (int y = 0; byWork && y < rows; ++y)
        byWork = workBefore[size_t(y)] <= workBefore[size_t(y) + 1];
    std::vector<int> edges(static_cast<size_t>(strips) + 1, 0);
    edges.back() = rows;
    double shares = 0;
    for (int k = 1; k < strips; ++k) {
        shares += share[size_t(k) - 1];
        const double part = shares / total;
        if (!byWork) {
            edges[size_t(k)] = int(std::lround(rows * part));
        } else {
            // The row where the work before it comes nearest the strips' part of the whole.
            const double want = workBefore.back() * part;
            const auto at = std::lower_bound(workBefore.begin(), workBefore.end(), want);
            const int y = int(at - workBefore.begin());
            edges[size_t(k)] = y > 0 && want - workBefore[size_t(y) - 1] < *at - want ? y - 1 : y;
        }
    }
    // Every strip keeps a few rows: one of a handful of rows would draw every object across it
    // for little of the picture.
    const int least = std::min(LeastStripRows, rows / strips);
    for (int k = 1; k < strips; ++k)
        edges[size_t(k)] =
            std::max(edges[size_t(k) - 1] + least, std::min(edges[size_t(k)], rows - (strips - k) * least));
    return edges;
}

// ---------------------------------------------------------------- Canvas

MapRenderer::Canvas::~Canvas()
{
    image_ = QImage();
    std::free(mem_);
}

bool MapRenderer::Canvas::Take(int width, int rows)
{
    const size_t pixels = size_t(width) * size_t(rows);
    if (pixels > capacity_) {
        // Fresh memory comes cleared; what a run draws is cleared again when laid over.
        image_ = QImage();
        std::free(mem_);
        capacity_ = 0;
        mem_ = static_cast<quint32*>(std::calloc(std::max<size_t>(pixels, 1), sizeof(quint32)));
        if (mem_ == nullptr)
            return false;
        capacity_ = pixels;
    }
    image_ = QImage(reinterpret_cast<uchar*>(mem_), width, rows, qsizetype(width) * 4,
                    QImage::Format_ARGB32_Premultiplied);
    return true;
}

// ---------------------------------------------------------------- Crew

MapRenderer::Crew::Crew(int helpers)
{
    threads_.reserve(size_t(helpers));
    for (int i = 1; i <= helpers; ++i)
        bells_.push_back(std::make_unique<Bell>());
    try {
        for (int i = 1; i <= helpers; ++i)
            threads_.emplace_back([this, i] { loop(i); });
    } catch (...) {
        stop();
        throw;
    }
}

MapRenderer::Crew::~Crew()
{
    stop();
}

void MapRenderer::Crew::stop()
{
    quitting_.store(true);
    for (const std::unique_ptr<Bell>& bell : bells_) {
        {
            std::lock_guard<std::mutex> lock(bell->Lock);
            bell->Quit = true;
        }
        bell->Rung.notify_one();
    }
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
}

void MapRenderer::Crew::wakeUnder(int index, unsigned long generation, int working)
{
    for (const int child : {2 * index + 1, 2 * index + 2}) {
        if (child >= working || child > int(bells_.size()))
            return;
        Bell& bell = *bells_[size_t(child - 1)];
        {
            std::lock_guard<std::mutex> lock(bell.Lock);
            bell.Generation = generation;
        }
        bell.Rung.notify_one();
    }
}

namespace {
// How long a helper waits awake for more work before it sleeps, and the calling thread for the
// helpers to finish theirs.
constexpr std::chrono::microseconds kAwake{1500}, kFinishing{2000};

// Waits awake (giving the core to others that need it) until `done` holds or `time` has passed.
template <class Done> void waitAwake(std::chrono::microseconds time, Done&& done)
{
    const auto until = std::chrono::steady_clock::now() + time;
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}
// Pictures of runs kept with a waiting crew: at most this many pixels.
constexpr size_t kKeptPixels = size_t(16) << 20;
} // namespace

std::unique_ptr<MapRenderer::Crew> MapRenderer::Crew::Take(int helpers)
{
    std::unique_ptr<Crew> crew;
    {
        std::lock_guard<std::mutex> lock(idleLock());
        crew = std::move(idle());
    }
    if (crew && crew->Helpers() >= helpers)
        return crew;
    crew.reset();
    return std::make_unique<Crew>(helpers);
}

void MapRenderer::Crew::Keep(std::unique_ptr<Crew> crew)
{
    if (!crew)
        return;
    size_t runs = 0;
    for (const std::unique_ptr<Canvas>& c : crew->Canvases)
        runs += c->Capacity();
    if (runs > kKeptPixels)
        crew->Canvases.clear();
    std::lock_guard<std::mutex> lock(idleLock());
    // The larger crew waits (the other ends when it goes out of scope, after the lock).
    if (!idle() || idle()->Helpers() < crew->Helpers())
        std::swap(idle(), crew);
}

std::mutex& MapRenderer::Crew::idleLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<MapRenderer::Crew>& MapRenderer::Crew::idle()
{
    static std::unique_ptr<Crew> crew;
    return crew;
}

void MapRenderer::Crew::Run(const std::function<void(int)>& work, int threads)
{
    work_.store(&work, std::memory_order_relaxed);
    working_.store(threads, std::memory_order_relaxed);
    const unsigned long generation = (state_.load() >> 1) + 1;
    state_.store(generation * 2 + 1); // what a helper that sees it reads of work_ and working_ is this work's
    wakeUnder(0, generation, threads);
    work(0);
    // Helpers that look from now on find the work closed and leave it alone; those at it finish.
    state_.store(generation * 2);
    // Their share is about this thread's, so they finish soon: they are waited for awake, as
    // being woken takes longer than that, often.
    waitAwake(kFinishing, [&] { return busy_.load() == 0; });
    // Seen done while awake: the last helper may still hold the lock to ring, and waiting for it
    // would put this thread to sleep, to be woken long after.
    if (busy_.load() == 0)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_.load() == 0; });
}

void MapRenderer::Crew::loop(int index)
{
    Bell& bell = *bells_[size_t(index - 1)];
    unsigned long seen = 0;
    for (;;) {
        // Between two pieces of work (the batches of a render, the steps of a stepwise one, one
        // render and the next) a helper waits awake for a moment before it sleeps: being woken
        // takes longer than many a batch.
        unsigned long generation = seen;
        waitAwake(kAwake, [&] { return quitting_.load() || (generation = state_.load() >> 1) != seen; });
        if (quitting_.load())
            return;
        if (generation == seen) {
            // Only a newer work wakes it: its bell still holds the last work it was rung for,
            // older than one it was not needed for (and once took it awake for ever).
            std::unique_lock<std::mutex> lock(bell.Lock);
            while (!bell.Quit && bell.Generation <= seen) {
                asleep_.fetch_add(1);
                bell.Rung.wait(lock);
                asleep_.fetch_sub(1);
            }
            if (bell.Quit)
                return;
            generation = bell.Generation;
        }
        seen = generation;
        // Counted first, then the work looked at: while counted, the work stays this one.
        busy_.fetch_add(1);
        const bool open = state_.load() == generation * 2 + 1;
        const int working = working_.load(std::memory_order_relaxed);
        if (open && index < working) {
            wakeUnder(index, generation, working);
            (*work_.load(std::memory_order_relaxed))(index);
        } // else the work is done (or a newer one rings again)
        if (busy_.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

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

void MapRenderer::drawInStrips(Job& job, size_t end)
{
    // Strips take the picture's edges for the edges of what is drawn: a picture larger than
    // the map is drawn by this thread alone.
    auto& picture = *static_cast<QImage*>(painter_->device());
    if (picture.width() != map_.Width() || picture.height() != map_.Height()) {
        job.Strips = 1;
        return;
    }
    end = std::min(end, job.Pos + DrawThreads::StripMostKeys);
    const size_t n = end - job.Pos;
    const int threads = job.Strips;
    if (n == 0 || !prepareHelpers(threads)) {
        job.Strips = 1; // this thread draws the layer alone
        return;
    }
    // First the threads read the rows, a chunk of keys at a time, and tell the rows of the
    // picture their ink reaches; the batch stops at the first object only this thread can draw
    // (or that cannot be read: this thread meets it again after the batch).
    const bool collect = job.Labels && !labels_.Full();
    std::vector<Piece>& pieces = crew_->Pieces;
    if (pieces.size() < n)
        pieces.resize(n);
    std::vector<std::pair<double, double>>& reach = crew_->PieceRows;
    if (reach.size() < n)
        reach.resize(n);
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Rows read in full are let go once the batch is done; plain ones hold nothing.
    struct LetGo {
        std::vector<Piece>& Pieces;
        size_t Count;
        ~LetGo()
        {
            for (size_t i = 0; i < Count; ++i)
                if (!Pieces[i].IsPlain)
                    Pieces[i].Row = Record();
        }
    } letGo{pieces, n};
    const size_t chunks = (n + kStripReadKeys - 1) / kStripReadKeys;
    std::atomic<size_t> nextChunk{0}, chunksRead{0}, stop{n};
    auto readChunk = [&](const MapRenderer& self, size_t chunk) {
        const size_t from = chunk * kStripReadKeys, to = std::min(n, from + kStripReadKeys);
        for (size_t i = from; i < to && i < stop.load(); ++i) {
            Piece& piece = pieces[i];
            reach[i] = {inf, -inf}; // no strip takes it
            Ink ink = Ink::None;
            try {
                if (!self.readPiece(job, job.Keys[job.Pos + i], piece, collect))
                    continue;
                ink = self.pieceInk(job, piece);
            } catch (...) {
                ink = Ink::NotOpaque;
            }
            if (ink == Ink::NotOpaque) {
                size_t seen = stop.load();
                while (i < seen && !stop.compare_exchange_weak(seen, i)) {
                }
                return;
            }
            if (ink == Ink::Unknown)
                reach[i] = {-inf, inf}; // every strip draws it
            else if (ink == Ink::Rows)
                reach[i] = {piece.Top, piece.Bottom};
        }
    };

    // Then every strip of rows is drawn by whichever thread takes it: in key order, the objects
    // whose ink reaches the strip, straight into the picture through a painter of the thread's
    // own clipped to the strip's rows. The clip cuts nothing else: every object is drawn on the
    // picture's own rows, as one thread draws it, and its pixels inside the strip are those.
    const int width = picture.width(), height = picture.height();
    uchar* const target = picture.bits();
    const qsizetype targetLine = picture.bytesPerLine();
    const QImage::Format format = picture.format();
    const PainterState state(*painter_);
    const int strips = std::clamp(height / kMinStripRows, 1, threads);
    // The background left to the strips: each lays it on its own rows, under its objects.
    const bool background = backgroundDue_;
    const quint32 backPixel = background_;
    // Thread k draws strip k first, its share of the work in proportion to the pace it drew its
    // strips at before: a core slowed by other work, or of a slower kind, is given less. The
    // work is told row by row from the rows each object reaches, once every row is read, by the
    // thread that read the last. Then each thread takes any strip not yet taken (a helper that
    // came late finds its own taken).
    const std::vector<double>* setPaces = gStripPaces.load();
    const std::vector<double>& paces = setPaces ? *setPaces : crew_->StripPaces;
    std::vector<double>& workBefore = crew_->WorkBefore;
    std::vector<int> edges(size_t(strips) + 1, 0);
    std::atomic<bool> shared{false};
    auto shareOut = [&] {
        const size_t count = stop.load();
        try {
            // An object's work: setting it up, on its first row in the picture, and each of its
            // rows; the background's on every row. Added up from the changes at their ends.
            // Other cores told the rows: they are asked of memory well ahead.
            workBefore.assign(size_t(height) + 1, 0.0);
            std::vector<double>& change = workBefore;
            change[0] = background ? width * kLayWorkPerPixel : 0.0;
            const double last = double(height - 1);
            for (size_t i = 0; i < count; ++i) {
                __builtin_prefetch(&reach[std::min(i + 32, count - 1)]);
                const auto [top, bottom] = reach[i];
                if (!(top <= bottom) || (std::isinf(top) && std::isinf(bottom)))
                    continue; // nothing drawn, or drawn by every strip
                if (bottom < 0 || top > last)
                    continue; // on none of the picture's rows
                const int y0 = int(std::max(0.0, top)), y1 = int(std::min(last, bottom)) + 1;
                change[size_t(y0)] += kObjectWork + kObjectRowWork;
                change[size_t(y0) + 1] -= kObjectWork;
                change[size_t(y1)] -= kObjectRowWork;
            }
            // The changes become the work of each row, and that the work before each row.
            double row = 0, before = 0;
            for (int y = 0; y < height; ++y) {
                row += change[size_t(y)];
                change[size_t(y)] = before;
                before += std::max(0.0, row);
            }
            workBefore[size_t(height)] = before;
            edges = DrawThreads::StripEdges(paces, strips, height, workBefore);
        } catch (...) {
            // Out of memory: even strips, told without any.
            workBefore.clear();
            for (int k = 0; k <= strips; ++k)
                edges[size_t(k)] = int(qint64(height) * k / strips);
        }
        shared.store(true);
    };
    std::vector<std::atomic<bool>> taken(static_cast<size_t>(strips));
    // The microseconds thread k took to draw its own strip k, and the work that was.
    std::vector<double> took(static_cast<size_t>(strips), 0.0), work(static_cast<size_t>(strips), 0.0);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(strips));
    auto layBackground = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<quint32*>(target + y * targetLine);
            std::fill(row, row + width, backPixel);
        }
    };
    auto drawStrip = [&](MapRenderer& self, int strip, size_t count) {
        const int s0 = edges[size_t(strip)], s1 = edges[size_t(strip) + 1];
        // The background is laid a little ahead of the objects that reach its rows, so that an
        // object is drawn over rows still in this core's caches; rows [laid0, laid1) are laid.
        int laid0 = s0, laid1 = s0;
        bool laid = false;
        auto layFor = [&](double top, double bottom) {
            // (An object reaching past the strip, or whose rows are not known, takes all of it.)
            const int a = top > s0 ? std::min(s1, int(std::floor(top)) - 2) : s0;
            const int b = bottom < s1 ? std::max(s0, int(std::floor(bottom)) + 3) : s1;
            if (!laid) {
                laid = true;
                laid0 = laid1 = std::max(s0, std::min(a, b - kLayAheadRows));
            }
            if (a < laid0) {
                const int y = std::max(s0, std::min(a, laid0 - kLayAheadRows));
                layBackground(y, laid0);
                laid0 = y;
            }
            if (b > laid1) {
                const int y = std::min(s1, std::max(b, laid1 + kLayAheadRows));
                layBackground(laid1, y);
                laid1 = y;
            }
        };
        QImage canvas(target, width, height, targetLine, format);
        QPainter p(&canvas);
        state.Apply(p);
        p.setClipRect(QRect(0, s0, width, s1 - s0));
        // Each object's corners are asked of memory while the object before it is drawn, and
        // its piece (another core read it) while the one before that is (after a redraw of the
        // whole table none of these are in the caches).
        auto reaching = [&](size_t i) {
            while (i < count && (reach[i].second < s0 - 1 || reach[i].first > s1 + 1))
                ++i;
            if (i < count) {
                const char* at = reinterpret_cast<const char*>(&pieces[i]);
                __builtin_prefetch(at);
                __builtin_prefetch(at + 64);
            }
            return i;
        };
        const Piece* held = nullptr;
        for (size_t i = reaching(0), next = 0; i < count; i = next) {
            next = reaching(i + 1);
            const Piece& piece = pieces[i];
            if (piece.IsPlain) {
                const char* at = static_cast<const char*>(piece.Plain.Data());
                for (const char* end = at + piece.Plain.Bytes(); at < end; at += 64)
                    __builtin_prefetch(at);
            }
            if (held)
                self.drawPiece(job, p, *held);
            if (background)
                layFor(reach[i].first, reach[i].second);
            held = &piece;
        }
        if (held)
            self.drawPiece(job, p, *held);
        if (background) {
            if (!laid)
                laid0 = laid1 = s0;
            layBackground(s0, laid0);
            layBackground(laid1, s1);
        }
    };
    crew_->Run(
        [&](int thread) {
            MapRenderer& self = thread == 0 ? *this : *helpers_[size_t(thread - 1)];
            for (size_t chunk = nextChunk++; chunk < chunks; chunk = nextChunk++) {
                readChunk(self, chunk);
                if (++chunksRead == chunks)
                    shareOut(); // every row read: the stop is known
            }
            // Every chunk not yet read is being read by a thread at work, and the last of them
            // shares the strips out.
            while (!shared.load())
                std::this_thread::yield();
            const size_t count = stop.load();
            auto draw = [&](int strip) {
                if (taken[size_t(strip)].exchange(true))
                    return;
                try {
                    const auto start = std::chrono::steady_clock::now();
                    drawStrip(self, strip, count);
                    if (strip == thread) {
                        took[size_t(strip)] = std::chrono::duration<double, std::micro>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count();
                        if (workBefore.size() == size_t(height) + 1)
                            work[size_t(strip)] = workBefore[size_t(edges[size_t(strip) + 1])] -
                                                  workBefore[size_t(edges[size_t(strip)])];
                    }
                } catch (...) {
                    failures[size_t(strip)] = std::current_exception();
                }
            };
            if (thread < strips)
                draw(thread);
            for (int strip = 0; strip < strips; ++strip)
                draw(strip);
        },
        threads);
    backgroundDue_ = false;
    std::vector<double>& learnt = crew_->StripPaces;
    if (learnt.size() < size_t(strips))
        learnt.resize(size_t(strips), 0.0);
    for (int k = 0; k < strips; ++k) {
        if (took[size_t(k)] <= 0 || work[size_t(k)] <= 0)
            continue;
        const double pace = work[size_t(k)] / took[size_t(k)];
        double& p = learnt[size_t(k)];
        p = p > 0 ? 0.7 * p + 0.3 * pace : pace;
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    const size_t count = stop.load();
    const bool stopped = count < n;
    for (size_t i = 0; i < count; ++i) {
        if (!pieces[i].Read)
            continue;
        ++drawn_;
        ++helperDrawn_;
        if (collect)
            collectLabel(*job.L, pieces[i].Key, pieces[i].Row, *job.Proj);
    }
    job.Pos += count;
    if (stopped)
        ++job.Stops;
}

} // namespace engine
