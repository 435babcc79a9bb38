// What MapRenderer keeps while a render runs: the layer being drawn, and for layers drawn on
// several threads the runs of keys, their pictures and the helper threads.
#pragma once

#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/condition/LayerConditionContext.h"
#include "engine/view/MapRenderer.h"

#include <QImage>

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
    uchar* Bits() const { return reinterpret_cast<uchar*>(mem_); }
    qsizetype Line() const { return image_.bytesPerLine(); }

private:
    quint32* mem_ = nullptr;
    size_t capacity_ = 0; // pixels
    QImage image_;
};

// A run of keys of a batch (positions in Job::Keys) and what drawing it gave.
struct MapRenderer::Run {
    size_t Begin = 0, End = 0;
    size_t Stop = 0; // the first position left undrawn (End when all were drawn)
    int Drawn = 0;
    int Top = 0;                              // the first row of the picture its band covers
    std::unique_ptr<Canvas> Band;             // its picture while it waits to be laid over
    std::vector<std::pair<int, Record>> Rows; // the rows it drew, while their labels wait
    std::exception_ptr Failure;
    bool Done = false; // drawn (under the batch's lock)
};

// Helper threads kept for a render: they wait between batches (a stepwise render returns to
// the event loop between its steps) and end with the render.
class MapRenderer::Crew {
public:
    explicit Crew(int helpers); // throws std::system_error when a thread cannot start
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    int Helpers() const { return int(threads_.size()); }
    // Calls work(i) on helper i (1..Helpers) and work(0) on this thread; returns when every call
    // has returned. The work must not throw.
    void Run(const std::function<void(int)>& work);

private:
    void loop(int index);
    void stop();
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* work_ = nullptr;
    unsigned long generation_ = 0;
    int busy_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine
