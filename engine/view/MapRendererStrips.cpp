// Drawing a layer in strips of the picture, one thread a strip: each strip lays its own rows of
// the background and draws every object that reaches them, shared out by the pace each thread drew
// at before.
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
// Strips lay their background at least this many rows at a time, ahead of the objects.
constexpr int kLayAheadRows = 16;
// The work of drawing in strips, in microseconds of a core of this machine's kind, as strips are
// shared out by it: setting an object up, each row of it, each pixel of background.
constexpr double kObjectWork = 1.2, kObjectRowWork = 0.055, kLayWorkPerPixel = 0.00025;
constexpr size_t kStripReadKeys = 64; // keys a thread reads at a time
} // namespace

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
