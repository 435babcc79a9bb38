// Loading a table's rows. A .tab or .shp of many rows is read by several threads at once, each
// through a GDAL handle of its own over a range of row numbers, storing straight into the
// table's arrays; a .mif (and a table of few rows) is read in order, GDAL on the calling thread
// while a helper thread turns the features into rows.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/support/QuietGdalErrors.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

using namespace mapinfo;

namespace {
std::atomic<int> gLoadThreads{0}; // 0: one a core
std::atomic<int> gMinRowsPerThread{8192};

// Keys up to this far past the row count the table declares are taken (GDAL may know a few
// more rows than the header); beyond, the table is damaged.
constexpr qint64 kKeySlack = 1024;

// Hands the features GDAL reads on the loading thread over to a helper thread that turns them
// into rows, in batches and in reading order; the helper hands each batch back for the loading
// thread to free (GDAL allocated it there). Decoding a feature in GDAL and storing it as a row
// take about as long each, so the two halves run side by side.
class FeaturePipe {
public:
    using Batch = std::vector<OGRFeature*>;
    static constexpr size_t BatchSize = 1024;
    static constexpr size_t MaxQueued = 4; // batches waiting for the helper

    ~FeaturePipe()
    {
        for (const Batch& b : queued_)
            destroy(b);
        for (const Batch& b : processed_)
            destroy(b);
    }

    // Loading thread: a full batch to process; false once the helper has given up.
    bool Push(Batch&& batch)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] { return queued_.size() < MaxQueued || stopped_; });
        if (stopped_) {
            destroy(batch);
            return false;
        }
        queued_.push_back(std::move(batch));
        ready_.notify_one();
        return true;
    }
    // Loading thread: no more batches (also when it stops early).
    void Finish()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        ready_.notify_one();
    }
    // Loading thread: frees the batches the helper is done with.
    void FreeProcessed()
    {
        std::deque<Batch> done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done.swap(processed_);
        }
        for (const Batch& b : done)
            destroy(b);
    }

    // Helper thread: the next batch, or false when the loading thread has finished.
    bool Pop(Batch& batch)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !queued_.empty() || finished_; });
        if (queued_.empty())
            return false;
        batch = std::move(queued_.front());
        queued_.pop_front();
        room_.notify_one();
        return true;
    }
    void Done(Batch&& batch)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        processed_.push_back(std::move(batch));
    }
    // Helper thread: gives up (after a failure); what is queued is freed by the destructor.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        room_.notify_all();
    }

private:
    static void destroy(const Batch& b)
    {
        for (OGRFeature* f : b)
            OGRFeature::DestroyFeature(f);
    }

    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Batch> queued_, processed_;
    bool finished_ = false, stopped_ = false;
};
} // namespace

MapInfoTable::LoadThreads::LoadThreads(int threads, int minRows)
    : threads_(gLoadThreads.exchange(threads)), minRows_(gMinRowsPerThread.exchange(minRows))
{
}

MapInfoTable::LoadThreads::~LoadThreads()
{
    gLoadThreads.store(threads_);
    gMinRowsPerThread.store(minRows_);
}

int MapInfoTable::LoadThreads::For(qint64 rows)
{
    int most = gLoadThreads.load();
    if (most <= 0)
        most = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    const qint64 minRows = std::max(1, gMinRowsPerThread.load());
    return int(std::clamp<qint64>(rows / minRows, 1, most));
}

// One loading thread's part of the rows: what it stores beside the rows (merged into the
// table's arrays in row order once every thread is done) and how its reading ended.
struct MapInfoTable::Share {
    int Index = 0;
    qint64 First = 1, Last = 0; // keys; the last share reads on to the end
    bool ToEnd = false;
    PointPool Coords; // on the shared block unless the table keeps its corners on the grid
    WordPool Words;   // on the shared block when it does
    LargeVector<quint32> PartSizes;
    std::vector<GeometryData> Whole;
    std::vector<TextPart> Texts;
    std::vector<LargeVector<char>> Strings;
    QList<Style> Styles;
    QHash<QByteArray, int> StyleIndex;
    qint64 PrivateFrom = 0; // first key whose corners went past the shared block to one of the share's own
    qint64 MaxKey = 0;      // greatest key stored
    bool Ended = false;     // GDAL gave no more rows (or failed) before the share's end
    QString Failure;        // GDAL's message when it failed
    std::exception_ptr Exception;
};

void MapInfoTable::storeFeature(Sink& s, qint64 key, const OGRFeature& f, double tolerance)
{
    Row& row = rows_[size_t(key - 1)];
    const char* style = f.GetStyleString();
    QByteArray recoded;
    if (!utf8_ && style != nullptr && !isAscii(style)) {
        recoded = fromCp1251(style).toUtf8();
        style = recoded.constData();
    }
    const OGRGeometry* geometry = f.GetGeometryRef();
    const MapInfoSideStore::Entry* side = side_.IsEmpty() ? nullptr : side_.Find(int(key));
    GeometryData standIn;
    if (side != nullptr && MapInfoSideStore::DecodeGeometry(side->Fingerprint, standIn) &&
        matchesStandIn(MapInfoGeometry::FromOgr(geometry, style), standIn, tolerance)) {
        storeGeometry(s, row, side->Geometry);
        row.StyleIndex = internStyle(s, side->StyleString.toUtf8(), side->Geometry.Type);
    } else {
        if (!storeOgr(s, row, geometry, style))
            storeGeometry(s, row, MapInfoGeometry::FromOgr(geometry, style));
        // Neighbouring rows mostly share their style: compare with the last one first.
        const char* text = style != nullptr ? style : "";
        if (s.LastStyle >= 0 && s.LastType == row.Type && s.LastText == text) {
            row.StyleIndex = s.LastStyle;
        } else {
            row.StyleIndex = internStyle(s, QByteArray(text), row.Type);
            s.LastStyle = row.StyleIndex;
            s.LastType = row.Type;
            s.LastText = text;
        }
    }
    storeValues(s, size_t(key - 1), f);
}

void MapInfoTable::load()
{
    QuietGdalErrors errors;
    takeContent(); // dropped
    givenTexts_.clear();
    side_.Clear();
    loadFields();
    columns_.resize(size_t(fields_.size()));
    loadCoordSys();
    if (kind_ == Kind::Tab)
        cornerGrid_ =
            MapInfoTabHeader::ReadMapGrid(MapInfoTabHeader::Companion(path_, QStringLiteral("map")));

    qint64 recordCount = -1;
    if (kind_ == Kind::Tab) {
        // A header that claims more records than its file holds is damaged (or made to harm):
        // GDAL would take every number up to the claim for a row to look for.
        const QString dat = MapInfoTabHeader::Companion(path_, QStringLiteral("dat"));
        if (const auto records = MapInfoTabHeader::ReadDatRecords(dat)) {
            if (records->Claimed > records->Room)
                throw MapEngineError(
                    QStringLiteral("Таблица \"%1\" повреждена: в заголовке файла \"%2\" указано записей: %3, "
                                   "а места в файле не больше чем для %4")
                        .arg(path_, QFileInfo(dat).fileName())
                        .arg(records->Claimed)
                        .arg(records->Room));
            recordCount = records->Claimed;
        }
        side_.Load(MapInfoSideStore::PathFor(path_));
    }
    const GIntBig known = layer_->GetFeatureCount(FALSE);
    const qint64 keyLimit = std::max<qint64>(recordCount, known) + 1;
    // Two steps of the table's integer grid.
    const Rectangle grid = coordSys_.Bounds();
    const double tolerance = 2.0 * std::max(grid.Width(), grid.Height()) / 2e9 + 1e-9;

    // Rows are read by number where GDAL reads any row directly: a table with its own .dat, or
    // a shapefile (views, seamless tables and .mif files are read in order).
    const bool byNumber = (kind_ == Kind::Tab && recordCount >= 0) || kind_ == Kind::Shape;
    const int threads = byNumber && known > 0 && keyLimit <= (1 << 28) ? LoadThreads::For(known) : 1;
    if (threads > 1)
        loadShares(threads, known, keyLimit, recordCount, tolerance);
    else
        loadInOrder(errors, keyLimit, tolerance, recordCount);
    // Room reserved for more corners than the files gave holds no memory.
    coords_.ReleaseRoom();
    words_.ReleaseRoom();
    if (readOnly_) {
        closeDataset(); // reopened by Reload
    } else if (threads <= 1 && kind_ == Kind::Tab) {
        // On a handle that has read the table through, GDAL's MapInfo writer can break the chain
        // of coordinate blocks of the object block it adds to: a later text (whose caption lives
        // in such a block) then fails with "LoadObjAndCoordBlocks() failed". Rows are written
        // through a handle that has read nothing.
        closeDataset();
        openDataset();
    }
    filesRead();
}

void MapInfoTable::startShare(OGRLayer* layer, qint64 first) const
{
    layer->ResetReading();
    if (first <= 1)
        return;
    if (kind_ == Kind::Shape) {
        layer->SetNextByIndex(first - 1);
        return;
    }
    // GDAL's MapInfo reader goes on after the row it handed out last: hand out the row before
    // the share (or the nearest one before it that can be read).
    for (qint64 key = first - 1; key >= 1; --key) {
        if (OGRFeature* f = layer->GetFeature(key)) {
            OGRFeature::DestroyFeature(f);
            return;
        }
    }
    layer->ResetReading();
}

void MapInfoTable::readShare(Share& share, std::atomic<int>& firstFailed, qint64 keyLimit, double tolerance)
{
    GDALDataset* own = nullptr;
    OGRLayer* layer = nullptr;
    try {
        QuietGdalErrors quiet;
        {
            // GDAL reads the files half a kilobyte at a time: a small cache of larger blocks
            // saves nearly all of the system calls (the rows are read in file order).
            CPLSetThreadLocalConfigOption("VSI_CACHE", "TRUE");
            CPLSetThreadLocalConfigOption("VSI_CACHE_SIZE", "131072");
            own = openHandle(true);
            CPLSetThreadLocalConfigOption("VSI_CACHE", nullptr);
            CPLSetThreadLocalConfigOption("VSI_CACHE_SIZE", nullptr);
            if (own == nullptr || own->GetLayerCount() < 1) {
                const QString why = quiet.Message();
                throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\"").arg(path_) +
                                     (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            }
            layer = own->GetLayer(0);
        }
        Sink s;
        s.Coords = &share.Coords;
        s.Words = &share.Words;
        s.Grid = cornerGrid_ ? &*cornerGrid_ : nullptr;
        s.PartSizes = &share.PartSizes;
        s.Whole = &share.Whole;
        s.Texts = &share.Texts;
        share.Strings.resize(columns_.size());
        for (LargeVector<char>& pool : share.Strings)
            s.Strings.push_back(&pool);
        s.Styles = &share.Styles;
        s.StyleIndex = &share.StyleIndex;

        startShare(layer, share.First);
        CPLErrorReset();
        // An earlier share that failed makes the rest of the table not count.
        while (firstFailed.load(std::memory_order_relaxed) > share.Index) {
            OGRFeature* raw = layer->GetNextFeature();
            if (raw == nullptr) {
                share.Ended = true;
                if (quiet.Failed())
                    share.Failure = quiet.Message();
                break;
            }
            std::unique_ptr<OGRFeature, decltype(&OGRFeature::DestroyFeature)> f(raw,
                                                                                 &OGRFeature::DestroyFeature);
            const qint64 key = kind_ == Kind::Shape ? f->GetFID() + 1 : f->GetFID();
            if (key >= 1 && key < share.First)
                continue; // the share before reads it
            if (!share.ToEnd && key > share.Last)
                break;
            if (key < 1 || key > keyLimit + kKeySlack || key > (1 << 28))
                throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: неверный номер записи %2")
                                         .arg(path_)
                                         .arg(key));
            // GDAL handed the row over: what it said while reading does not stop the reading
            // (its own reader goes on as well); what storing the row brings up does.
            CPLErrorReset();
            storeFeature(s, key, *f, tolerance);
            share.MaxKey = std::max(share.MaxKey, key);
            if (share.PrivateFrom == 0 && (cornerGrid_ ? share.Words.IsPrivate() : share.Coords.IsPrivate()))
                share.PrivateFrom = key;
            if (quiet.Failed()) {
                share.Ended = true;
                share.Failure = quiet.Message();
                break;
            }
        }
    } catch (...) {
        share.Ended = true;
        share.Exception = std::current_exception();
    }
    if (share.Exception || !share.Failure.isNull()) {
        int seen = firstFailed.load();
        while (share.Index < seen && !firstFailed.compare_exchange_weak(seen, share.Index)) {
        }
    }
    if (own != nullptr) {
        QuietGdalErrors quiet;
        GDALClose(own);
    }
}

void MapInfoTable::loadShares(int threads, qint64 lastKey, qint64 keyLimit, qint64 recordCount,
                              double tolerance)
{
    // Every key that can pass has its row and its values ready, so that the threads only ever
    // write to rows of their own.
    const size_t rowSlots = size_t(keyLimit + kKeySlack);
    rows_.resize(rowSlots);
    for (Column& c : columns_) {
        c.Data.assign(rowSlots, 0);
        c.Null.assign(rowSlots, 1);
    }
    // Room for every corner the files can hold (at least 4 bytes a corner in a .map, 16 in a
    // .shp, closing points and the side file on top); pages never written take no memory. Arcs
    // and ellipses can give more corners than that: a thread that finds the room used up goes
    // on in a block of its own.
    const qint64 fileBytes =
        QFileInfo(MapInfoTabHeader::Companion(path_, kind_ == Kind::Shape ? QStringLiteral("shp")
                                                                          : QStringLiteral("map")))
            .size();
    const qint64 sideBytes = QFileInfo(MapInfoSideStore::PathFor(path_)).size();
    const size_t room = size_t(std::max<qint64>(fileBytes, 0) / (kind_ == Kind::Shape ? 8 : 2) +
                               std::max<qint64>(sideBytes, 0) / 8 + 4 * rowSlots) +
                        size_t(threads) * (size_t(1) << 17);
    // Corners on the grid take two words each at most.
    const bool onGrid = cornerGrid_.has_value();
    if (onGrid)
        words_.Reserve(2 * room);
    else
        coords_.Reserve(room);
    PointChunks chunks(onGrid ? nullptr : coords_.MutableData(), onGrid ? 0 : coords_.Capacity());
    WordChunks wordChunks(onGrid ? words_.MutableData() : nullptr, onGrid ? words_.Capacity() : 0);

    std::vector<Share> shares(static_cast<size_t>(threads));
    const qint64 per = (lastKey + threads - 1) / threads;
    for (int w = 0; w < threads; ++w) {
        Share& sh = shares[size_t(w)];
        sh.Index = w;
        sh.First = qint64(w) * per + 1;
        sh.Last = qint64(w + 1) * per;
        sh.ToEnd = w == threads - 1;
        if (onGrid)
            sh.Words = WordPool(&wordChunks);
        else
            sh.Coords = PointPool(&chunks);
    }

    // This thread reads the first share, helpers the others, each through a GDAL handle of
    // its own; none outlives the call.
    std::atomic<int> firstFailed{INT_MAX};
    std::vector<std::thread> helpers;
    struct JoinAll {
        std::vector<std::thread>& Threads;
        ~JoinAll()
        {
            for (std::thread& t : Threads)
                if (t.joinable())
                    t.join();
        }
    } joinAll{helpers};
    try {
        helpers.reserve(size_t(threads - 1));
        for (int w = 1; w < threads; ++w)
            helpers.emplace_back([&, w] { readShare(shares[size_t(w)], firstFailed, keyLimit, tolerance); });
    } catch (...) {
        firstFailed.store(-1); // those started stop at once
        throw;
    }
    readShare(shares[0], firstFailed, keyLimit, tolerance);
    for (std::thread& t : helpers)
        t.join();

    // The first failure in row order is the one reading in order meets; a share that ended
    // early (the table had no more rows) ends the table.
    size_t upto = shares.size();
    for (size_t w = 0; w < shares.size(); ++w) {
        const Share& sh = shares[w];
        if (sh.Exception)
            std::rethrow_exception(sh.Exception);
        if (!sh.Failure.isNull())
            throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: %2").arg(path_, sh.Failure));
        if (sh.Ended) {
            upto = w + 1;
            break;
        }
    }
    if (onGrid)
        words_.SetSize(wordChunks.Used());
    else
        coords_.SetSize(chunks.Used());
    qint64 maxKey = 0;
    for (size_t w = 0; w < upto; ++w) {
        mergeShare(shares[w]);
        maxKey = std::max(maxKey, shares[w].MaxKey);
    }
    // Deleted rows at the end keep their numbers; rows past an early end are dropped.
    const size_t rowCount = size_t(std::max(maxKey, recordCount));
    rows_.resize(rowCount);
    std::fill(rows_.begin() + std::ptrdiff_t(maxKey), rows_.end(), Row());
    for (Column& c : columns_) {
        c.Data.resize(rowCount);
        c.Null.resize(rowCount);
        std::fill(c.Data.begin() + std::ptrdiff_t(maxKey), c.Data.end(), 0);
        std::fill(c.Null.begin() + std::ptrdiff_t(maxKey), c.Null.end(), 1);
    }
    CPLErrorReset();
}

void MapInfoTable::mergeShare(Share& share)
{
    // Styles in the order the rows first use them, as reading in order interns them.
    std::vector<QByteArray> keyOf(size_t(share.Styles.size()));
    for (auto it = share.StyleIndex.constBegin(); it != share.StyleIndex.constEnd(); ++it)
        keyOf[size_t(it.value())] = it.key();
    std::vector<int> styleOf(keyOf.size());
    bool sameStyles = true;
    for (size_t i = 0; i < keyOf.size(); ++i) {
        auto it = styleIndex_.constFind(keyOf[i]);
        if (it == styleIndex_.constEnd()) {
            styles_.append(share.Styles[qsizetype(i)]);
            it = styleIndex_.insert(keyOf[i], int(styles_.size() - 1));
        }
        styleOf[i] = it.value();
        sameStyles = sameStyles && styleOf[i] == int(i);
    }
    const qint32 wholeBase = qint32(whole_.size());
    std::move(share.Whole.begin(), share.Whole.end(), std::back_inserter(whole_));
    const qint32 textBase = qint32(texts_.size());
    std::move(share.Texts.begin(), share.Texts.end(), std::back_inserter(texts_));
    const qint32 partBase = qint32(partSizes_.size());
    partSizes_.insert(partSizes_.end(), share.PartSizes.begin(), share.PartSizes.end());
    // Corners of the share's own blocks move to the end of the table's: those of the pool on the
    // shared block from PrivateFrom on, all of those of the other pool.
    const bool onGrid = cornerGrid_.has_value();
    auto moveOwn = [&](auto& to, const auto& from, bool due, qint64& base) {
        if (!due || from.Size() == 0)
            return false;
        base = qint64(to.Size());
        std::memcpy(static_cast<void*>(to.Append(from.Size())), from.Data(),
                    from.Size() * sizeof(*from.Data()));
        return true;
    };
    qint64 coordBase = 0, wordBase = 0;
    const bool movedCoords = moveOwn(coords_, share.Coords, onGrid || share.PrivateFrom != 0, coordBase);
    const bool movedWords = moveOwn(words_, share.Words, onGrid && share.PrivateFrom != 0, wordBase);
    std::vector<std::pair<Column*, quint64>> texts; // string columns and the base of their bytes
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (fields_.at(qsizetype(i)).Type != FieldType::String || share.Strings[i].empty())
            continue;
        Column& c = columns_[i];
        const quint64 base = c.Pool.size();
        c.Pool.insert(c.Pool.end(), share.Strings[i].begin(), share.Strings[i].end());
        if (base != 0)
            texts.emplace_back(&c, base << kTextLengthBits);
    }
    if (sameStyles && wholeBase == 0 && textBase == 0 && partBase == 0 && !movedCoords && !movedWords && texts.empty())
        return;
    for (qint64 key = share.First; key <= share.MaxKey; ++key) {
        const size_t at = size_t(key - 1);
        Row& r = rows_[at];
        if (r.StyleIndex < 0)
            continue; // not read
        r.StyleIndex = styleOf[size_t(r.StyleIndex)];
        if (r.Whole) {
            r.Index += wholeBase;
        } else {
            if (r.PartCount > 1)
                r.Index += partBase;
            else if (r.Type == FeatureType::Text)
                r.Index += textBase;
            if (r.Corners == Form::Doubles) {
                if (movedCoords && (onGrid || key >= share.PrivateFrom))
                    r.Offset += coordBase;
            } else if (movedWords && key >= share.PrivateFrom) {
                r.Offset += wordBase;
            }
        }
        for (const auto& [c, base] : texts)
            if (c->Null[at] == 0)
                c->Data[at] += base;
    }
}

void MapInfoTable::loadInOrder(const QuietGdalErrors& errors, qint64 keyLimit, double tolerance,
                               qint64 recordCount)
{
    const size_t expectedRows = size_t(std::clamp<qint64>(keyLimit - 1, 0, 1 << 24));
    rows_.reserve(expectedRows);
    for (Column& c : columns_) {
        c.Data.reserve(expectedRows);
        c.Null.reserve(expectedRows);
    }
    Sink own = ownSink();
    auto store = [&](OGRFeature& f) {
        const qint64 key = kind_ == Kind::Shape ? f.GetFID() + 1 : f.GetFID();
        if (size_t(key) == rows_.size() + 1)
            rows_.emplace_back();
        else if (size_t(key) > rows_.size())
            rows_.resize(size_t(key));
        if (rows_.size() == 64 && expectedRows > 128) {
            coords_.Reserve(size_t(double(coords_.Size()) / 63.0 * double(expectedRows) * 1.02));
            words_.Reserve(size_t(double(words_.Size()) / 63.0 * double(expectedRows) * 1.02));
        }
        storeFeature(own, key, f, tolerance);
    };
    // The helper stores the rows; this thread reads. A failure on either side stops both, and
    // the helper is always joined before the rows are looked at or the call returns.
    FeaturePipe pipe;
    std::exception_ptr helperFailure;
    QString helperGdalFailure;
    std::thread helper([&] {
        try {
            QuietGdalErrors helperErrors;
            FeaturePipe::Batch batch;
            while (pipe.Pop(batch)) {
                for (OGRFeature* f : batch)
                    store(*f);
                pipe.Done(std::move(batch));
                batch = {};
                if (helperErrors.Failed()) {
                    helperGdalFailure = helperErrors.Message();
                    break;
                }
            }
        } catch (...) {
            helperFailure = std::current_exception();
        }
        pipe.Stop();
    });
    struct Join {
        FeaturePipe& Pipe;
        std::thread& Helper;
        ~Join()
        {
            if (Helper.joinable()) {
                Pipe.Finish();
                Helper.join();
            }
        }
    } join{pipe, helper};

    layer_->ResetReading();
    FeaturePipe::Batch batch;
    batch.reserve(FeaturePipe::BatchSize);
    try {
        bool helperStopped = false;
        while (OGRFeature* raw = layer_->GetNextFeature()) {
            const qint64 key = kind_ == Kind::Shape ? raw->GetFID() + 1 : raw->GetFID();
            batch.push_back(raw);
            if (key < 1 || (keyLimit > 1 && key > keyLimit + kKeySlack) || key > (1 << 28))
                throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: неверный номер записи %2")
                                         .arg(path_)
                                         .arg(key));
            if (batch.size() == FeaturePipe::BatchSize) {
                pipe.FreeProcessed();
                helperStopped = !pipe.Push(std::move(batch));
                batch = {};
                if (helperStopped)
                    break;
                batch.reserve(FeaturePipe::BatchSize);
            }
        }
        if (!batch.empty() && !helperStopped)
            pipe.Push(std::move(batch));
        batch = {};
    } catch (...) {
        for (OGRFeature* f : batch)
            OGRFeature::DestroyFeature(f);
        throw;
    }
    pipe.Finish();
    helper.join();
    pipe.FreeProcessed();
    if (helperFailure)
        std::rethrow_exception(helperFailure);
    if (errors.Failed())
        throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: %2").arg(path_, errors.Message()));
    if (!helperGdalFailure.isNull())
        throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: %2").arg(path_, helperGdalFailure));
    if (recordCount > qint64(rows_.size()))
        rows_.resize(size_t(recordCount)); // deleted rows at the end keep their numbers
}

void MapInfoTable::Reload()
{
    if (bulk_)
        materialize();
    if (pending_) {
        batch_ = 0;
        flush();
    }
    // A failed re-read leaves the rows as they were.
    Content content = takeContent();
    QList<FieldDef> fields = fields_;
    CoordSys coordSys = coordSys_;
    MapInfoSideStore side = side_;
    try {
        closeDataset();
        openDataset();
        load();
    } catch (...) {
        putContent(std::move(content));
        fields_ = std::move(fields);
        coordSys_ = coordSys;
        side_ = side;
        if (!readOnly_ && ds_ == nullptr) {
            try {
                openDataset();
            } catch (const MapEngineError&) {
                // Writes will report the table as unavailable.
            }
        }
        throw;
    }
}

} // namespace engine
