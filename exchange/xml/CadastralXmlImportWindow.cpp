#include "exchange/xml/CadastralXmlImportWindow.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/xml/CadastralXmlImport.h"
#include "exchange/xml/XmlElementTree.h"
#include "exchange/xml/XmlObjectBuilder.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The write batch of a run of files, opened on the import layer by the first file that finds it.
struct RunBatch {
    std::unique_ptr<engine::LayerWriteBatch> Batch;
    TMapXLayer* Record = nullptr;
    int ExpectedRows = 0;
};

// The files of a run read and parsed on a few threads of their own while the files before them are
// imported: at most a window of files ahead of the one the import takes next, each taken once, in
// the order of the files. A run that ends early leaves the rest unread.
class DocumentsAhead {
public:
    explicit DocumentsAhead(const QStringList& Files)
        : Files_(Files), Documents_(size_t(Files.size())), Failures_(size_t(Files.size())),
          Ready_(size_t(Files.size()), 0)
    {
        const unsigned cores = std::max(2U, std::thread::hardware_concurrency());
        const int threads = int(std::min<qsizetype>(std::min(4U, cores - 1), Files.size()));
        for (int i = 0; i < threads; ++i)
            Threads_.emplace_back([this] { work(); });
    }
    ~DocumentsAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(Mutex_);
            Stop_ = true;
        }
        Changed_.notify_all();
        for (std::thread& t : Threads_)
            t.join();
    }
    DocumentsAhead(const DocumentsAhead&) = delete;
    DocumentsAhead& operator=(const DocumentsAhead&) = delete;

    // The document of file I, loaded or holding why it was not; files are taken in their order.
    std::unique_ptr<TXmlDocument> Take(qsizetype I)
    {
        std::unique_lock<std::mutex> lock(Mutex_);
        Changed_.wait(lock, [&] { return Ready_[size_t(I)] != 0; });
        std::unique_ptr<TXmlDocument> document = std::move(Documents_[size_t(I)]);
        const std::exception_ptr failure = Failures_[size_t(I)];
        Taken_ = I + 1;
        lock.unlock();
        Changed_.notify_all();
        if (failure)
            std::rethrow_exception(failure);
        return document;
    }

private:
    // Files read ahead of the import at most: their documents wait in memory.
    static constexpr qsizetype Window = 16;

    void work()
    {
        for (;;) {
            qsizetype i = 0;
            {
                std::unique_lock<std::mutex> lock(Mutex_);
                Changed_.wait(lock,
                              [&] { return Stop_ || Next_ >= Files_.size() || Next_ < Taken_ + Window; });
                if (Stop_ || Next_ >= Files_.size())
                    return;
                i = Next_++;
            }
            auto document = std::make_unique<TXmlDocument>();
            std::exception_ptr failure;
            try {
                document->LoadFromFile(Files_[i]);
            } catch (...) {
                failure = std::current_exception(); // thrown again where the import takes the file
            }
            {
                const std::lock_guard<std::mutex> lock(Mutex_);
                Documents_[size_t(i)] = std::move(document);
                Failures_[size_t(i)] = failure;
                Ready_[size_t(i)] = 1;
            }
            Changed_.notify_all();
        }
    }

    const QStringList& Files_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<std::unique_ptr<TXmlDocument>> Documents_;
    std::vector<std::exception_ptr> Failures_;
    std::vector<char> Ready_;
    qsizetype Next_ = 0;  // the next file a thread reads
    qsizetype Taken_ = 0; // files the import has taken
    bool Stop_ = false;
    std::vector<std::thread> Threads_;
};

// One file's document (see ImportCadastralXmlFile); within a run its rows wait in Run's batch.
bool importFile(MapLayersHost& Layers, const TExchangeImportTarget& Target, const QString& FileName,
                const TXmlDocument& document, bool NoZoom, RunBatch* Run)
{
    if (!document.DocumentElement()) {
        ShowError(QStringLiteral("Ошибка"), FileName + QStringLiteral("\r") + document.Error());
        return false;
    }
    TMapXLayer* record =
        WritableImportLayer(Layers.LayerRecords(), Target.Table, TMissingImportTable::Message);
    if (!record)
        return false;
    if (!Run) {
        LoadPalette();
    } else if (!Run->Batch) {
        // A table that writes many rows faster at once starts doing so with the run's first row.
        Run->Batch = std::make_unique<engine::LayerWriteBatch>(*record->Layer);
        Run->Record = record;
        engine::ExpectLayerWrites(*record->Layer, Run->ExpectedRows);
    }
    engine::Map& map = Layers.Map();
    engine::Rectangle bounds;
    bool any = false;
    {
        const NumericCoordSysScope numeric(map);
        TLayerAccess access(*record->Layer, 2);
        TXmlObjectBuilder builder(*record->Layer, map);
        ImportCadastralXmlDocument(*document.DocumentElement(), builder, Target.Kinds, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        const QString last = LastMessage;
        try {
            builder.Commit();
        } catch (const engine::MapEngineError& e) {
            record->ForceReload = true;
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            return false;
        }
        LastMessage = last;
        any = builder.MadeBounds(bounds);
    }
    if (!NoZoom && any)
        Layers.ShowObjectsIn(bounds);
    record->ForceReload = true;
    return true;
}

} // namespace

bool ImportCadastralXmlFile(MapLayersHost& Layers, const TExchangeImportTarget& Target,
                            const QString& FileName, bool NoZoom)
{
    TXmlDocument document;
    document.LoadFromFile(FileName);
    return importFile(Layers, Target, FileName, document, NoZoom, nullptr);
}

bool ImportCadastralXmlFiles(MapLayersHost& Layers, const TExchangeImportTarget& Target,
                             const QStringList& Files, bool StopOnFailure,
                             const std::function<void(const QString&)>& Starting,
                             const std::function<bool()>& Step)
{
    LoadPalette();
    const TExchangeImportKinds& k = Target.Kinds;
    const int kinds = int(k.Zones) + int(k.Plots) + int(k.LandUses) + int(k.Adjoiners) + int(k.Restrictions);
    RunBatch run;
    run.ExpectedRows = int(std::min<qsizetype>(Files.size() * kinds, INT_MAX));
    bool ok = true;
    DocumentsAhead documents(Files);
    for (qsizetype i = 0; i < Files.size(); ++i) {
        if (Starting)
            Starting(Files[i]);
        const std::unique_ptr<TXmlDocument> document = documents.Take(i);
        if (!importFile(Layers, Target, Files[i], *document, i > 0, &run)) {
            ok = false;
            if (StopOnFailure)
                break;
        }
        if (Step && !Step())
            break;
    }
    if (!run.Batch)
        return ok;
    try {
        const std::unique_ptr<engine::LayerWriteBatch> batch = std::move(run.Batch);
        batch->Commit();
    } catch (const engine::MapEngineError& e) {
        run.Record->ForceReload = true;
        ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
        return false;
    }
    return ok;
}
