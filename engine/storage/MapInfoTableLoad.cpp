// Loading a table's rows: GDAL reads the features on the calling thread while a helper thread
// turns them into rows.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/support/QuietGdalErrors.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

using namespace mapinfo;

namespace {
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

void MapInfoTable::load()
{
    QuietGdalErrors errors;
    takeContent(); // dropped
    side_.Clear();
    loadFields();
    columns_.resize(size_t(fields_.size()));
    loadCoordSys();

    qint64 recordCount = -1;
    if (kind_ == Kind::Tab) {
        side_.Load(MapInfoSideStore::PathFor(path_));
        recordCount =
            MapInfoTabHeader::ReadDatRecordCount(MapInfoTabHeader::Companion(path_, QStringLiteral("dat")));
    }
    const GIntBig known = layer_->GetFeatureCount(FALSE);
    const size_t expectedRows = size_t(std::clamp<qint64>(std::max<qint64>(recordCount, known), 0, 1 << 24));
    rows_.reserve(expectedRows);
    for (Column& c : columns_) {
        c.Data.reserve(expectedRows);
        c.Null.reserve(expectedRows);
    }

    const qint64 keyLimit = std::max<qint64>(recordCount, known) + 1;
    // Two steps of the table's integer grid.
    const Rectangle grid = coordSys_.Bounds();
    const double tolerance = 2.0 * std::max(grid.Width(), grid.Height()) / 2e9 + 1e-9;
    int lastStyle = -1;
    FeatureType lastType = FeatureType::Null;
    std::string lastText;
    auto store = [&](OGRFeature& f) {
        const qint64 key = kind_ == Kind::Shape ? f.GetFID() + 1 : f.GetFID();
        if (size_t(key) == rows_.size() + 1)
            rows_.emplace_back();
        else if (size_t(key) > rows_.size())
            rows_.resize(size_t(key));
        Row& row = rows_[size_t(key - 1)];
        if (rows_.size() == 64 && expectedRows > 128)
            coords_.Reserve(size_t(double(coords_.Size()) / 63.0 * double(expectedRows) * 1.02));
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
            storeGeometry(row, side->Geometry);
            row.StyleIndex = internStyle(side->StyleString.toUtf8(), side->Geometry.Type);
        } else {
            if (!storeOgr(row, geometry, style))
                storeGeometry(row, MapInfoGeometry::FromOgr(geometry, style));
            // Neighbouring rows mostly share their style: compare with the last one first.
            const char* text = style != nullptr ? style : "";
            if (lastStyle >= 0 && lastType == row.Type && lastText == text) {
                row.StyleIndex = lastStyle;
            } else {
                row.StyleIndex = internStyle(QByteArray(text), row.Type);
                lastStyle = row.StyleIndex;
                lastType = row.Type;
                lastText = text;
            }
        }
        storeValues(size_t(key - 1), f);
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
            if (key < 1 || (keyLimit > 1 && key > keyLimit + 1024) || key > (1 << 28))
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
    if (readOnly_)
        closeDataset(); // reopened by Reload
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
