// The threads a render draws on: how many for a layer and for strips (settings tests change for a
// scope), the pictures runs are drawn into, and the crew of helper threads kept between renders.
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
std::atomic<int> gDrawThreads{0}; // 0: one a core
std::atomic<int> gMinKeysPerThread{MapRenderer::DrawThreads::DefaultMinKeys};
std::atomic<int> gMinStripKeysPerThread{MapRenderer::DrawThreads::DefaultMinStripKeys};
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

} // namespace engine
