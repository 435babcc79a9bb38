// What MapRenderer keeps while a render runs: the layer being drawn, and for layers drawn on
// several threads the runs of keys, their pictures and the helper threads.
#pragma once

#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/view/MapRenderer.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

struct MapRenderer::Job {
    std::shared_ptr<Layer> L;
    const TableStorage* Storage = nullptr;
    bool InPlace = false; // plain rows may be read in place (nothing marks their nodes)
    std::unique_ptr<LayerProjection> Proj;
    std::vector<int> Keys;
    size_t Pos = 0;
    bool Labels = false;
    int LabelField = -1;
    bool Override = false;
    Style LayerStyle;
    engine::Labels* Custom = nullptr;
    // A label text computed by an expression of the condition language (when the label field
    // names no column); declared in the order the evaluator needs them to live.
    std::unique_ptr<ConditionExpression> Expr;
    std::unique_ptr<LayerConditionContext> Ctx;
    std::unique_ptr<ConditionEvaluator> Eval;
    // Threads that draw this layer's objects (1: this one alone), and how often a run stopped
    // at an object that only this thread can draw.
    int Threads = 1;
    int Stops = 0;
    // Threads that draw it in strips of the picture (1: not in strips).
    int Strips = 1;
};

// A run's picture: a band of rows of the target, transparent, over memory kept from batch to
// batch (laying it over the target clears it again).
class MapRenderer::Canvas {
public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // The picture for `rows` rows of `width` pixels; false when there is no memory for it.
    bool Take(int width, int rows);
    QImage& Image() { return image_; }
    size_t Capacity() const { return capacity_; } // pixels
    uchar* Bits() const { return reinterpret_cast<uchar*>(mem_); }
    qsizetype Line() const { return image_.bytesPerLine(); }

private:
    quint32* mem_ = nullptr;
    size_t capacity_ = 0; // pixels
    QImage image_;
};

// A row read to be drawn on any thread: in place when plain (see PlainObject), else built (with
// its values while its label is to be collected); and the rows of the picture its ink reaches.
struct MapRenderer::Piece {
    int Key = 0;
    bool Read = false; // false: a deleted row
    bool IsPlain = false;
    PlainObject Plain;
    Record Row;
    double Top = 0, Bottom = 0;
};

// A run of keys of a batch (positions in Job::Keys) and what drawing it gave.
struct MapRenderer::Run {
    size_t Begin = 0, End = 0;
    size_t Stop = 0; // the first position left undrawn (End when all were drawn)
    int Drawn = 0;
    int Top = 0;                  // the first row of the picture its band covers
    std::unique_ptr<Canvas> Band; // its picture while it waits to be laid over
    std::vector<Piece> Rows;      // its rows, until drawn or while their labels wait
    std::exception_ptr Failure;
    bool Done = false; // drawn (under the batch's lock)
};

// Helper threads: they wait between batches (a stepwise render returns to the event loop
// between its steps), and between renders one crew waits for the next render, with the
// pictures of its runs, so that a render starts no threads and, on a picture of the
// size drawn before, takes no fresh memory (whose first stroke costs a page fault a page).
class MapRenderer::Crew {
public:
    explicit Crew(int helpers); // throws std::system_error when a thread cannot start
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    // The crew that waits for a render if it has at least `helpers` helpers, else a new one.
    static std::unique_ptr<Crew> Take(int helpers);
    // Keeps the crew for the next render (the pictures of its runs only while they are small).
    static void Keep(std::unique_ptr<Crew> crew);
    int Helpers() const { return int(threads_.size()); }
    // The helpers asleep until a work rings for them.
    int Asleep() const { return asleep_.load(); }
    // Calls work(0) on this thread and work(i) on each of helpers 1..threads-1 that wakes before
    // work(0) has returned; returns when every call has returned. So work(0) must do whatever
    // no helper took (the work is shared out as it goes), and the work must not throw.
    void Run(const std::function<void(int)>& work, int threads);
    // The runs' pictures (all clear) kept from render to render.
    std::vector<std::unique_ptr<Canvas>> Canvases;
    // The rows of a batch drawn in strips, kept from render to render so that a render takes no
    // fresh memory for them (rows read in full are let go after each batch).
    std::vector<Piece> Pieces;
    // The rows each of them reaches, first and last, apart from them: every strip looks through
    // all of these, and only at the pieces that reach it.
    std::vector<std::pair<double, double>> PieceRows;
    // The pace each thread drew its own strip at, in work a microsecond as the strips tell it
    // (0: not yet known), over recent renders: strips are shared out by it.
    std::vector<double> StripPaces;
    // The work before each row of the picture in the batch being drawn in strips.
    std::vector<double> WorkBefore;

private:
    // Where a helper waits: woken by the thread that woke its parent in a tree of the threads
    // (0 wakes 1 and 2, 1 wakes 3 and 4, ...), so that no thread spends long waking the others.
    struct Bell {
        std::mutex Lock;
        std::condition_variable Rung;
        unsigned long Generation = 0;
        bool Quit = false;
    };
    void loop(int index);
    void stop();
    // Wakes the helpers under `index` in the tree, for the work of `generation` on `working` threads.
    void wakeUnder(int index, unsigned long generation, int working);
    static std::mutex& idleLock();
    static std::unique_ptr<Crew>& idle();
    // Helpers join a work without a lock: a helper that would join counts itself busy first and
    // then looks whether the work is still open; the calling thread closes the work and then
    // waits until no helper is counted. So no helper joins a work once it has ended.
    std::mutex mutex_; // only for done_
    std::condition_variable done_;
    std::atomic<const std::function<void(int)>*> work_{nullptr};
    std::atomic<int> working_{0}; // the threads that may take part in the work
    // The work's generation, twice, plus 1 while helpers may still join it.
    std::atomic<unsigned long> state_{0};
    std::atomic<bool> quitting_{false};
    std::atomic<int> busy_{0}; // helpers at the work, or looking whether they may join it
    std::atomic<int> asleep_{0};
    std::vector<std::unique_ptr<Bell>> bells_; // helper i's at i - 1
    std::vector<std::thread> threads_;
};

// Shared by the drawing on several threads (runs, strips and the threads' settings).
namespace drawing {
// The paces strips are shared out by, set by tests for a scope (nullptr: the crew's own).
inline std::atomic<const std::vector<double>*> gStripPaces{nullptr};
// Strips: at least this many rows of the picture a thread.
constexpr int kMinStripRows = 32;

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
} // namespace drawing

} // namespace engine
