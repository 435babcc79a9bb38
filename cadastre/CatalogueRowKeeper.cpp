/*
 * Records the earlier state of table rows while changing them, so that a group of changes can be
 * undone. Write, Delete, Add and Adopt put entries into kept_ in order of change; live_ maps a
 * layer and key to the entry's position, and batches_ holds one open write batch per table.
 * PutBack walks kept_ backwards and then commits the batches, while Finish commits first and
 * forgets afterwards. The positions in live_ must match kept_, so taking an entry out calls for
 * reindex.
 */
#include "cadastre/CatalogueRowKeeper.h"

#include "cadastre/TFormCadEditBase.h"
#include "core/geometry/CoordRounding.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"

#include <exception>

namespace {

// One probe shared by every keeper, empty until a CatalogueWriteProbeScope sets it.
CatalogueWriteProbe& Probe()
{
    static CatalogueWriteProbe probe;
    return probe;
}

} // namespace

CatalogueRowKeeper::CatalogueRowKeeper(engine::Map& Map) : map_(Map)
{
}

// Defined here because the header only declares LayerWriteBatch, and unique_ptr needs the complete
// type to destroy it.
CatalogueRowKeeper::~CatalogueRowKeeper() = default;

CatalogueRowKeeper::Kept* CatalogueRowKeeper::find(const engine::Layer* Layer, int Key)
{
    const auto it = live_.find({Layer, Key});
    // The pointer goes into a vector: it holds only until kept_ grows or loses an entry.
    return it == live_.end() ? nullptr : &kept_[it->second];
}

void CatalogueRowKeeper::append(Kept K)
{
    kept_.push_back(std::move(K));
    const Kept& k = kept_.back();
    // A deleted row has no live entry, as its key no longer leads to a row. emplace leaves an
    // existing entry alone.
    if (k.Kind != Change::Deleted)
        live_.emplace(std::pair<const engine::Layer*, int>(k.Layer.get(), k.Key), kept_.size() - 1);
}

void CatalogueRowKeeper::reindex()
{
    live_.clear();
    for (size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i].Kind != Change::Deleted)
            live_.emplace(std::pair<const engine::Layer*, int>(kept_[i].Layer.get(), kept_[i].Key), i);
}

CatalogueRowKeeper::Kept CatalogueRowKeeper::keep(const std::shared_ptr<engine::Layer>& Layer, int Key,
                                                  Change Kind) const
{
    Kept k;
    k.Kind = Kind;
    k.Layer = Layer;
    k.Key = Key;
    k.Object = Layer->GetFeatureByID(Key);
    // The object's coordinates are read in the numeric system of this moment, so the two are kept
    // together; putBack sets the system again before using the object.
    k.Numeric = map_.NumericCoordSys();
    k.Values = Layer->RowData(Key);
    return k;
}

void CatalogueRowKeeper::probe(const engine::Feature& Changed)
{
    if (Probe())
        Probe()(Changed);
}

void CatalogueRowKeeper::holdBatch(const engine::Layer& Layer)
{
    // Layers are compared by address; a second batch for the same table is not opened.
    for (const auto& b : batches_)
        if (b.first == &Layer)
            return;
    batches_.emplace_back(&Layer, std::make_unique<engine::LayerWriteBatch>(Layer));
}

void CatalogueRowKeeper::Write(engine::Feature& Object, const engine::RowValues* Values)
{
    const std::shared_ptr<engine::Layer> layer = Object.LayerPtr();
    if (!layer || !Object.IsStored())
        throw engine::MapEngineError(QStringLiteral("Объект не принадлежит слою"));
    const int key = Object.FeatureKey();
    Kept* kept = find(layer.get(), key);
    if (!kept) {
        // Must come before Update: keep reads the stored row by its key, whereas Object already
        // carries the new state.
        append(keep(layer, key, Change::Written));
        kept = &kept_.back();
    }
    // Once true it stays true: if any write of the row changed its values, PutBack has to restore
    // them, even when later writes passed none.
    kept->ValuesWritten = kept->ValuesWritten || Values;
    holdBatch(*layer);
    ++writes_;
    if (Values)
        Object.Update(*Values);
    else
        Object.Update();
    // By now the row is kept and written, so an exception from the probe leaves a change that
    // PutBack can undo.
    probe(Object);
}

void CatalogueRowKeeper::Delete(const engine::Feature& Object)
{
    const std::shared_ptr<engine::Layer> layer = Object.LayerPtr();
    if (!layer || !Object.IsStored())
        throw engine::MapEngineError(QStringLiteral("Объект не принадлежит слою"));
    const int key = Object.FeatureKey();
    Kept* kept = find(layer.get(), key);
    // A row this keeper added needs nothing added again; one it wrote comes back as before that write.
    const bool ownRow = kept && kept->Kind == Change::Added;
    // A copy, because the entry that kept points to is erased further down.
    Kept row = kept ? *kept : keep(layer, key, Change::Deleted);
    row.Kind = Change::Deleted;
    holdBatch(*layer);
    ++writes_;
    std::exception_ptr failure;
    try {
        layer->DeleteFeature(key);
    } catch (...) {
        // The engine may throw with the row still there, and then nothing was changed and the
        // entries stay as they are. If the row is gone, the entries are brought in line first and
        // the error is passed on after that.
        if (layer->HasFeature(key))
            throw;
        failure = std::current_exception(); // the row went all the same
    }
    if (kept) {
        // The pointer difference is the entry's index. Taking out entry 1 of 0, 1, 2 moves entry 2
        // to position 1, hence the reindex.
        kept_.erase(kept_.begin() + (kept - kept_.data()));
        reindex();
    }
    // The row goes to the end of kept_, at the time of its deletion, so PutBack adds it again
    // before undoing older changes.
    if (!ownRow)
        append(std::move(row));
    if (failure)
        std::rethrow_exception(failure);
    probe(Object);
}

engine::Feature CatalogueRowKeeper::Add(engine::Layer& Layer, const engine::Feature& Object,
                                        const engine::RowValues* Values)
{
    // Layer must already be owned by a shared_ptr; the entry shares that ownership, so the layer
    // outlives the caller's reference.
    const std::shared_ptr<engine::Layer> layer = Layer.shared_from_this();
    holdBatch(Layer);
    ++writes_;
    const engine::Feature stored = Values ? Layer.AddFeature(Object, *Values) : Layer.AddFeature(Object);
    Kept k;
    k.Kind = Change::Added;
    k.Layer = layer;
    k.Key = stored.FeatureKey();
    k.Numeric = map_.NumericCoordSys();
    append(std::move(k));
    probe(stored);
    return stored;
}

void CatalogueRowKeeper::Adopt(const engine::Feature& Stored)
{
    const std::shared_ptr<engine::Layer> layer = Stored.LayerPtr();
    if (!layer || !Stored.IsStored())
        throw engine::MapEngineError(QStringLiteral("Объект не принадлежит слою"));
    // The row is already in the table, so only the bookkeeping of Add is done here.
    holdBatch(*layer);
    ++writes_;
    Kept k;
    k.Kind = Change::Added;
    k.Layer = layer;
    k.Key = Stored.FeatureKey();
    k.Numeric = map_.NumericCoordSys();
    append(std::move(k));
    probe(Stored);
}

void CatalogueRowKeeper::putBack(Kept& Row)
{
    map_.SetNumericCoordSys(Row.Numeric);
    switch (Row.Kind) {
    case Change::Written: {
        engine::Feature target = Row.Layer->GetFeatureByID(Row.Key);
        Row.Layer->UpdateFeature(target, &Row.Object);
        // Skipped when only the object was written, as the row's values were then not touched by
        // this keeper.
        if (Row.ValuesWritten)
            Row.Layer->WriteRowData(Row.Key, Row.Values);
        break;
    }
    case Change::Deleted: {
        // The row comes back under a new key, so the values go to added.FeatureKey() and not to
        // Row.Key.
        const engine::Feature added = Row.Layer->AddFeature(Row.Object);
        Row.Layer->WriteRowData(added.FeatureKey(), Row.Values);
        break;
    }
    case Change::Added:
        Row.Layer->DeleteFeature(Row.Key);
        break;
    }
}

bool CatalogueRowKeeper::PutBack(QString& Message)
{
    Message.clear();
    NumericCoordSysScope numeric(map_);
    // Each row has its own try, so one failure does not stop the rest. A failure adds a line such
    // as "dilanka_cdb, запись 7: " and the error text.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        try {
            putBack(*it);
        } catch (const std::exception& e) {
            Message += (Message.isEmpty() ? QString() : QStringLiteral("\r")) + it->Layer->Name() +
                       QStringLiteral(", запись ") + QString::number(it->Key) + QStringLiteral(": ") +
                       EditorErrorText(e);
        }
    }
    // Dropped even after failures: a second call finds nothing to undo and returns true.
    kept_.clear();
    live_.clear();
    // The batches end here so that the files show the rows put back.
    for (auto& b : batches_) {
        try {
            b.second->Commit();
        } catch (const std::exception& e) {
            Message += (Message.isEmpty() ? QString() : QStringLiteral("\r")) + EditorErrorText(e);
        }
    }
    batches_.clear();
    return Message.isEmpty();
}

void CatalogueRowKeeper::Finish()
{
    // What was kept stays until the files are written: a failure here can still be put back.
    std::vector<std::pair<const engine::Layer*, std::unique_ptr<engine::LayerWriteBatch>>> batches;
    // Moved to a local so that, if a Commit throws, the remaining batches end with this function
    // and a following PutBack does not meet them again.
    batches.swap(batches_);
    for (auto& b : batches)
        b.second->Commit();
    // Reached only when every Commit succeeded; otherwise kept_ is still whole for PutBack.
    kept_.clear();
    live_.clear();
}

// saved_ takes a copy of the current probe before the body replaces it, so scopes can nest; an
// inner one must end before the outer one.
CatalogueWriteProbeScope::CatalogueWriteProbeScope(CatalogueWriteProbe NewProbe) : saved_(Probe())
{
    Probe() = std::move(NewProbe);
}

CatalogueWriteProbeScope::~CatalogueWriteProbeScope()
{
    Probe() = saved_;
}
