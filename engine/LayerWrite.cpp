#include "engine/Layer.h"
#include "engine/LayerRows.h"

#include "engine/Dataset.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/Variables.h"
#include "engine/coords/CoordConverter.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/storage/MemoryTable.h"
#include "engine/storage/RasterImage.h"
#include "engine/storage/RemoteTable.h"
#include "engine/storage/TableStorage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <mutex>

namespace engine {

using namespace layerrows;

namespace {
void applyKeyValue(const Feature& f, const QString& keyField, const QList<FieldDef>& cols,
                   QList<QVariant>& values)
{
    const std::optional<QString> v = f.PendingKeyValue();
    if (!v || keyField.isEmpty())
        return;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Name.compare(keyField, Qt::CaseInsensitive) == 0) {
            while (values.size() < cols.size())
                values.append(QVariant());
            values[i] = Field::Convert(*v, cols[i]);
        }
}
} // namespace

namespace {
// Column indexes that showed the table before a write of one row are brought up to date with that
// row (old: its values before, nullptr for a new row; now: as stored, nullptr once deleted), so
// that a search after a write costs as much as before it instead of a rebuild over every row. An
// index that was stale already, or that meets a value it cannot file, is left to be rebuilt.
template <typename Indexes>
void followColumnIndexes(Indexes& indexes, quint64 before, quint64 after, int key, const QList<QVariant>* old,
                         const QList<QVariant>* now)
{
    for (auto& idx : indexes) {
        if (idx.Revision != before || !idx.Usable)
            continue;
        const QString newKey = now ? columnIndexKey(valueOf(*now, idx.Column)) : QString();
        if (now && newKey.isEmpty())
            continue;
        if (old) {
            const auto bucket = idx.Keys.find(columnIndexKey(valueOf(*old, idx.Column)));
            if (bucket != idx.Keys.end()) {
                std::vector<int>& keys = *bucket;
                const auto at = std::lower_bound(keys.begin(), keys.end(), key);
                if (at != keys.end() && *at == key)
                    keys.erase(at);
                if (keys.empty())
                    idx.Keys.erase(bucket);
            }
        }
        if (now) {
            std::vector<int>& keys = idx.Keys[newKey];
            const auto at = std::lower_bound(keys.begin(), keys.end(), key);
            if (at == keys.end() || *at != key)
                keys.insert(at, key);
        }
        idx.Revision = after;
    }
}

// True when some column index showed the table at revision `before` (a write must then tell it).
template <typename Indexes> bool anyFreshColumnIndex(const Indexes& indexes, quint64 before)
{
    return std::any_of(indexes.begin(), indexes.end(),
                       [before](const auto& idx) { return idx.Revision == before && idx.Usable; });
}

// The values of a live row as stored, for the column indexes that showed the table at revision
// `before` (a MapInfo table gives just their columns, the others null); false when the row is gone.
template <typename Indexes>
bool storedValues(const TableStorage& storage, int key, const Indexes& indexes, quint64 before,
                  QList<QVariant>& out)
{
    if (storage.KeepsRowsCompact()) {
        const TableStorage* mapInfo = &storage;
        for (const auto& idx : indexes) {
            if (idx.Revision != before || !idx.Usable)
                continue;
            if (out.size() <= idx.Column)
                out.resize(idx.Column + 1);
            if (!mapInfo->ReadValue(key, idx.Column, out[idx.Column]))
                return false;
        }
        return true;
    }
    Record r;
    if (!storage.ReadRow(key, r))
        return false;
    out = std::move(r.Values);
    return true;
}

// followColumnIndexes after a write of row `key`; `live` when the row still exists (it is then read
// back as stored: a value may be stored otherwise than given, cut to the field's width).
template <typename Indexes>
void followWrite(Indexes& indexes, std::recursive_mutex& mutex, const TableStorage& storage, quint64 before,
                 quint64 after, int key, const Record* old, bool live)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!anyFreshColumnIndex(indexes, before))
        return;
    QList<QVariant> now;
    if (live && !storedValues(storage, key, indexes, before, now))
        return;
    followColumnIndexes(indexes, before, after, key, old ? &old->Values : nullptr, live ? &now : nullptr);
}
} // namespace

void Layer::afterWrite(quint64 before)
{
    const bool fresh = indexRevision_ == before;
    ++table_->Revision;
    if (fresh)
        indexRevision_ = table_->Revision;
}

int Layer::addRow(const Record& R)
{
    const bool keepIndex = indexRead_.load(std::memory_order_acquire);
    if (keepIndex)
        ensureIndex();
    const quint64 before = table_->Revision;
    const int key = storage().AddRow(R);
    if (!keepIndex) {
        std::lock_guard<std::recursive_mutex> lock(lazyMutex_);
        indexRevision_.store(std::numeric_limits<quint64>::max(), std::memory_order_release);
    } else if (Rectangle b; indexRevision_ == before && writtenBox(storage(), key, R, b)) {
        index_.Insert(key, b);
        bounds_ = index_.Count() == 1 ? b : bounds_.United(b);
    }
    afterWrite(before);
    followWrite(columnIndexes_, lazyMutex_, storage(), before, table_->Revision, key, nullptr, true);
    return key;
}

Feature Layer::AddFeature(const Feature& f)
{
    requireTable();
    // One look at the converters serves both the record stored and the object given back.
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    Record r = recordOf(f, from.get());
    const QList<FieldDef> cols = Columns();
    for (int i = 0; i < cols.size(); ++i)
        r.Values.append(QVariant());
    applyKeyValue(f, keyField_, cols, r.Values);
    return makeFeature(addRow(r), r, to.get());
}

Feature Layer::AddFeature(const Feature& f, const RowValues& values)
{
    requireTable();
    // One look at the converters serves both the record stored and the object given back.
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    Record r = recordOf(f, from.get());
    const QList<FieldDef> cols = Columns();
    r.Values = values.ForColumns(cols);
    applyKeyValue(f, keyField_, cols, r.Values);
    return makeFeature(addRow(r), r, to.get());
}

void Layer::AddFeatures(const Features& fs)
{
    requireTable();
    const QList<FieldDef> cols = Columns();
    QList<QVariant> blank;
    for (int i = 0; i < cols.size(); ++i)
        blank.append(QVariant());
    struct Reindex {
        Layer* l;
        ~Reindex()
        {
            ++l->table_->Revision;
            l->ensureIndex();
        }
    } reindex{this};
    for (const Feature& f : fs) {
        Record r = recordOf(f);
        r.Values = blank;
        applyKeyValue(f, keyField_, cols, r.Values);
        storage().AddRow(r);
    }
}

void Layer::UpdateFeature(Feature& target, const Feature* source, const RowValues* values)
{
    requireTable();
    if (target.Layer() != this || !target.IsStored())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою «%1»").arg(name_));
    const int key = target.FeatureKey();
    Record old;
    if (!storage().ReadRow(key, old))
        throw MapEngineError(
            QStringLiteral("Объект с ключом %1 в слое «%2» удалён или не существует").arg(key).arg(name_));
    Record r = recordOf(source ? *source : target);
    const QList<FieldDef> cols = Columns();
    r.Values = values ? values->ForColumns(cols) : old.Values;
    applyKeyValue(target, keyField_, cols, r.Values);
    ensureIndex();
    const quint64 before = table_->Revision;
    Rectangle oldBox;
    const bool hadBox = writtenBox(storage(), key, old, oldBox);
    storage().UpdateRow(key, r);
    // A row whose box stays as it was (new values, a new style) keeps its entry in the index.
    Rectangle b;
    const bool hasBox = writtenBox(storage(), key, r, b);
    if (indexRevision_ == before && !(hadBox && hasBox && oldBox == b)) {
        index_.Remove(key);
        if (hasBox) {
            index_.Insert(key, b);
            bounds_ = index_.Count() == 1 ? b : bounds_.United(b);
        }
        boundsValid_ = false; // the object may have left the old extent's edge
    }
    afterWrite(before);
    followWrite(columnIndexes_, lazyMutex_, storage(), before, table_->Revision, key, &old, true);
    GeometryData stored = r.Geometry;
    if (const std::shared_ptr<const CoordConverter> to = toNumeric())
        to->Apply(stored);
    target.SetGeometry(stored);
    target.SetStyle(r.ObjectStyle);
    target.DiscardPendingKeyValue();
}

void Layer::WriteRowData(int key, const QList<QVariant>& values)
{
    requireTable();
    Record r;
    if (!storage().ReadRow(key, r))
        throw MapEngineError(
            QStringLiteral("Объект с ключом %1 в слое «%2» удалён или не существует").arg(key).arg(name_));
    const QList<FieldDef> cols = Columns();
    QList<QVariant> converted;
    for (int i = 0; i < cols.size(); ++i)
        converted.append(i < values.size() ? Field::Convert(values[i], cols[i]) : QVariant());
    const Record old = r;
    r.Values = converted;
    const quint64 before = table_->Revision;
    storage().UpdateRow(key, r);
    afterWrite(before);
    followWrite(columnIndexes_, lazyMutex_, storage(), before, table_->Revision, key, &old, true);
}

void Layer::DeleteFeature(const Feature& f)
{
    if (f.Layer() != this || !f.IsStored())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою «%1»").arg(name_));
    DeleteFeature(f.FeatureKey());
}

void Layer::DeleteFeature(int key)
{
    requireTable();
    ensureIndex();
    const quint64 before = table_->Revision;
    Record old;
    const bool known = anyFreshColumnIndex(columnIndexes_, before) && storage().ReadRow(key, old);
    storage().DeleteRow(key);
    if (indexRevision_ == before) {
        index_.Remove(key);
        boundsValid_ = false;
    }
    afterWrite(before);
    if (known)
        followWrite(columnIndexes_, lazyMutex_, storage(), before, table_->Revision, key, &old, false);
    if (selection_.Forget(key))
        NotifySelectionChanged();
}

void Layer::Pack(int /*flags*/)
{
    requireTable();
    storage().Pack();
    ++table_->Revision;
    ensureIndex();
    if (selection_.ForgetAll())
        NotifySelectionChanged();
}

void Layer::Refresh()
{
    if (raster_) {
        raster_->Reload();
        if (map_)
            map_->Refresh();
        return;
    }
    if (!table_) {
        if (map_)
            map_->Refresh();
        return;
    }
    storage().Reload();
    RefreshKeepingRows();
}

void Layer::RefreshKeepingRows()
{
    if (!table_) {
        if (map_)
            map_->Refresh();
        return;
    }
    ++table_->Revision;
    ensureIndex();
    if (selection_.ForgetMissing())
        NotifySelectionChanged();
    if (map_)
        map_->Refresh();
}

LayerWriteBatch::LayerWriteBatch(const Layer& layer)
{
    if (const auto table = layer.Table())
        storage_ = table->Storage;
    if (storage_)
        storage_->BeginBatch();
}

LayerWriteBatch::~LayerWriteBatch()
{
    if (!storage_)
        return;
    try {
        storage_->EndBatch();
    } catch (const std::exception&) {
        // Already failing: the caller reports its own error.
    }
}

void LayerWriteBatch::Commit()
{
    if (!storage_)
        return;
    const std::shared_ptr<TableStorage> storage = std::move(storage_);
    storage->EndBatch();
}

} // namespace engine
