#include "engine/Layer.h"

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

namespace engine {

namespace {
quint64 nextLayerSerial()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Regions are stored with closed rings: a part handed over without its closing point gets one.
// Only open parts are touched, so closed ones stay shared with the caller's copy.
void closeRings(GeometryData& g)
{
    if (g.Type == FeatureType::Region)
        for (qsizetype i = 0; i < g.Parts.size(); ++i) {
            const PointList& part = g.Parts.at(i);
            if (!part.isEmpty() && !(part.constFirst() == part.constLast()))
                g.Parts[i].append(part.constFirst());
        }
    for (qsizetype i = 0; i < g.Members.size(); ++i)
        closeRings(g.Members[i]);
}

// Server and memory tables keep their rows as records: these are read in place, not copied.
// The row of key, nullptr for a deleted or missing row; another table's row is copied into copy.
const Record* rowOf(const TableStorage& storage, int key, Record& copy)
{
    if (const auto* remote = dynamic_cast<const RemoteTable*>(&storage))
        return remote->KeptRow(key);
    if (const auto* memory = dynamic_cast<const MemoryTable*>(&storage))
        return memory->KeptRow(key);
    return storage.ReadRow(key, copy) ? &copy : nullptr;
}

// TableStorage::ForEachRow, reading the rows of server and memory tables in place.
template <class F> void forEachRow(const TableStorage& storage, F&& f)
{
    auto inPlace = [&](const auto& table) {
        const int n = table.RowCount();
        for (int key = 1; key <= n; ++key)
            if (const Record* r = table.KeptRow(key); r != nullptr && !f(key, *r))
                return;
    };
    if (const auto* remote = dynamic_cast<const RemoteTable*>(&storage))
        inPlace(*remote);
    else if (const auto* memory = dynamic_cast<const MemoryTable*>(&storage))
        inPlace(*memory);
    else
        storage.ForEachRow(f);
}

// Tables on disk keep their rows compact and give extents and counts without building records.
const TableStorage* compactTable(const std::shared_ptr<OpenTable>& t)
{
    return t && t->Storage && t->Storage->KeepsRowsCompact() ? t->Storage.get() : nullptr;
}

// Calls f(key, box) for every live row with a non-empty object, in key order.
template <class F> void forEachBox(const TableStorage& storage, F&& f)
{
    if (storage.KeepsRowsCompact()) {
        const TableStorage* mi = &storage;
        const int n = mi->RowCount();
        Rectangle b;
        for (int key = 1; key <= n; ++key)
            if (mi->RowBounds(key, b))
                f(key, b);
        return;
    }
    forEachRow(storage, [&](int key, const Record& r) {
        if (!r.Geometry.IsEmpty())
            f(key, GeometryBounds(r.Geometry));
        return true;
    });
}

// The box of a row just written as the table keeps it (a MapInfo table keeps coordinates on its
// grid), so that the index follows writes exactly as it would be built anew; false for a row
// without an object.
bool writtenBox(const TableStorage& storage, int key, const Record& written, Rectangle& out)
{
    if (storage.KeepsRowsCompact())
        return storage.RowBounds(key, out);
    if (written.Geometry.IsEmpty())
        return false;
    out = GeometryBounds(written.Geometry);
    return true;
}

double segmentDistance(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double partDistance(const Point& p, const PointList& part)
{
    if (part.isEmpty())
        return std::numeric_limits<double>::infinity();
    if (part.size() == 1)
        return std::hypot(p.X - part[0].X, p.Y - part[0].Y);
    double d = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < part.size(); ++i)
        d = std::min(d, segmentDistance(p, part[i - 1], part[i]));
    return d;
}

// Even-odd over every ring (closed implicitly).
bool insideEvenOdd(const Point& p, const QList<PointList>& rings)
{
    bool inside = false;
    for (const PointList& ring : rings) {
        const qsizetype n = ring.size();
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const Point& a = ring[i];
            const Point& b = ring[j];
            if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
                inside = !inside;
        }
    }
    return inside;
}

bool hitsPoint(const GeometryData& g, const Point& p, double tol)
{
    switch (g.Type) {
    case FeatureType::Region: {
        for (const PointList& ring : g.Parts) {
            PointList closed = ring;
            if (!closed.isEmpty())
                closed.append(closed.front());
            if (partDistance(p, closed) <= tol)
                return true;
        }
        return insideEvenOdd(p, g.Parts);
    }
    case FeatureType::Polyline:
    case FeatureType::MultiPoint:
        for (const PointList& part : g.Parts) {
            if (g.Type == FeatureType::MultiPoint) {
                for (const Point& q : part)
                    if (std::hypot(p.X - q.X, p.Y - q.Y) <= tol)
                        return true;
            } else if (partDistance(p, part) <= tol) {
                return true;
            }
        }
        return false;
    case FeatureType::Symbol:
        return std::hypot(p.X - g.Anchor.X, p.Y - g.Anchor.Y) <= tol;
    case FeatureType::Text: {
        const Rectangle b = GeometryBounds(g);
        return Rectangle(b.XMin - tol, b.YMin - tol, b.XMax + tol, b.YMax + tol).Contains(p);
    }
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            if (hitsPoint(m, p, tol))
                return true;
        return false;
    default:
        return false;
    }
}
} // namespace

Layer::Layer(const QString& name, std::shared_ptr<OpenTable> table, int type)
    : name_(name), type_(type), table_(std::move(table)), selection_(this), serial_(nextLayerSerial())
{
}

Layer::~Layer() = default;

std::shared_ptr<Layer> Layer::ForTable(const QString& name, std::shared_ptr<OpenTable> table)
{
    if (!table || !table->Storage)
        throw MapEngineError(QStringLiteral("Слой «%1»: нет таблицы").arg(name));
    std::shared_ptr<Layer> l(new Layer(name, std::move(table), Normal));
    l->ensureIndex();
    return l;
}

std::shared_ptr<Layer> Layer::UserDraw(const QString& name)
{
    return std::shared_ptr<Layer>(new Layer(name, nullptr, UserDrawn));
}

std::shared_ptr<Layer> Layer::ForRaster(const QString& name, std::shared_ptr<RasterImage> raster)
{
    if (!raster)
        throw MapEngineError(QStringLiteral("Слой «%1»: нет растра").arg(name));
    std::shared_ptr<Layer> l(new Layer(name, nullptr, Raster));
    l->raster_ = std::move(raster);
    return l;
}

void Layer::converters(std::shared_ptr<const CoordConverter>& to,
                       std::shared_ptr<const CoordConverter>& from) const
{
    to.reset();
    from.reset();
    const engine::Map* m = map_.data();
    if (!m || (!table_ && !raster_))
        return;
    const engine::CoordSys numeric = m->NumericCoordSys();
    const engine::CoordSys table = CoordSys();
    std::lock_guard<std::recursive_mutex> lock(lazyMutex_);
    // The program switches the numeric system per point; only a change of system (bounds
    // aside) builds new converters.
    // Most writes find both systems as they were, bounds and all: compared as they stand, without
    // copies; only systems that differ are compared again without their bounds.
    auto sameButBounds = [](const engine::CoordSys& a, const engine::CoordSys& b) {
        if (a == b)
            return true;
        engine::CoordSys x = a, y = b;
        x.ClearBounds();
        y.ClearBounds();
        return x == y;
    };
    if (!convKnown_ || !sameButBounds(numeric, convNumeric_) || !sameButBounds(table, convTable_)) {
        convTo_.reset();
        convFrom_.reset();
        if (!CoordConverter::SameNumbers(table, numeric)) {
            convTo_ = std::make_shared<CoordConverter>(table, numeric);
            convFrom_ = std::make_shared<CoordConverter>(numeric, table);
        }
        convNumeric_ = numeric;
        convTable_ = table;
        convKnown_ = true;
    }
    to = convTo_;
    from = convFrom_;
}

std::shared_ptr<const CoordConverter> Layer::toNumeric() const
{
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    return to;
}

std::shared_ptr<const CoordConverter> Layer::fromNumeric() const
{
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    return from;
}

engine::CoordSys Layer::FeatureCoordSys() const
{
    return toNumeric() ? map_->NumericCoordSys() : CoordSys();
}

Rectangle Layer::WindowToTable(const Rectangle& numeric) const
{
    const std::shared_ptr<const CoordConverter> from = fromNumeric();
    return from ? from->Apply(numeric) : numeric;
}

void Layer::GeometryToNumeric(GeometryData& g) const
{
    if (const std::shared_ptr<const CoordConverter> to = toNumeric())
        to->Apply(g);
}

void Layer::requireTable() const
{
    if (!table_)
        throw MapEngineError(QStringLiteral("Слой «%1» не содержит таблицы объектов").arg(name_));
}

TableStorage& Layer::storage() const
{
    requireTable();
    return *table_->Storage;
}

QString Layer::FileSpec() const
{
    if (raster_)
        return raster_->FileSpec();
    return table_ ? table_->Storage->FileSpec() : QString();
}
bool Layer::IsReadOnly() const
{
    return !table_ || table_->Storage->IsReadOnly();
}

bool Layer::VisibleAtZoom(double zoom) const
{
    if (!visible_)
        return false;
    return !zoomLayer_ || (zoom >= zoomMin_ && zoom <= zoomMax_);
}

engine::CoordSys Layer::CoordSys() const
{
    if (raster_)
        return raster_->TableCoordSys();
    return table_ ? table_->Storage->TableCoordSys() : engine::CoordSys();
}

QList<FieldDef> Layer::Columns() const
{
    return table_ ? table_->Storage->Fields() : QList<FieldDef>();
}

void Layer::SetKeyField(const QString& field)
{
    if (!field.isEmpty()) {
        bool found = false;
        for (const FieldDef& f : Columns())
            found = found || f.Name.compare(field, Qt::CaseInsensitive) == 0;
        if (!found)
            throw MapEngineError(QStringLiteral("В слое «%1» нет поля «%2»").arg(name_, field));
    }
    keyField_ = field;
}

QList<Dataset*> Layer::Datasets() const
{
    return map_ ? map_->Datasets().ForLayer(this) : QList<Dataset*>();
}

void Layer::SetMap(engine::Map* m)
{
    map_ = m;
}
engine::Map* Layer::Map() const
{
    return map_.data();
}

void Layer::NotifySelectionChanged()
{
    if (map_)
        map_->NotifySelectionChanged(this);
}

void Layer::ensureIndex()
{
    std::lock_guard<std::recursive_mutex> lock(lazyMutex_);
    // The extent of a layer without rows (asked when a new layer joins its map) reads nothing.
    if (table_ && table_->Storage->RowCount() > 0)
        indexRead_.store(true, std::memory_order_release);
    if (!table_ || indexRevision_ == table_->Revision)
        return;
    bool any = false;
    Rectangle all;
    auto unite = [&](const Rectangle& b) {
        all = any ? all.United(b) : b;
        any = true;
    };
    if (const TableStorage* mi = compactTable(table_)) {
        // A MapInfo table keeps its rows' boxes: the index asks it for them. A copy of them all
        // would be the largest thing held while a table opens.
        std::vector<int> keys;
        keys.reserve(static_cast<size_t>(std::max(0, mi->RowCount())));
        forEachBox(*mi, [&](int key, const Rectangle& b) {
            keys.push_back(key);
            unite(b);
        });
        index_.Build(keys.data(), keys.size(), [mi](int key) {
            Rectangle b;
            mi->RowBounds(key, b);
            return b;
        });
    } else {
        LargeVector<SpatialIndex::Entry> entries;
        entries.reserve(static_cast<size_t>(std::max(0, table_->Storage->RowCount())));
        forEachBox(*table_->Storage, [&](int key, const Rectangle& b) {
            entries.push_back({b, key});
            unite(b);
        });
        index_.Build(entries.data(), entries.size());
    }
    bounds_ = all;
    boundsValid_ = true;
    indexRevision_.store(table_->Revision, std::memory_order_release);
}

Rectangle Layer::Bounds()
{
    if (raster_) {
        const std::shared_ptr<const CoordConverter> to = toNumeric();
        return to ? to->Apply(raster_->Bounds()) : raster_->Bounds();
    }
    if (!table_)
        return Rectangle();
    std::lock_guard<std::recursive_mutex> lock(lazyMutex_);
    ensureIndex();
    if (!boundsValid_) {
        // Objects were moved or deleted: one pass over the rows, the index stays as it is.
        bool any = false;
        Rectangle all;
        forEachBox(*table_->Storage, [&](int, const Rectangle& b) {
            all = any ? all.United(b) : b;
            any = true;
        });
        bounds_ = all;
        boundsValid_ = true;
    }
    const std::shared_ptr<const CoordConverter> to = toNumeric();
    return to && index_.Count() > 0 ? to->Apply(bounds_) : bounds_;
}

int Layer::FeatureCount() const
{
    if (!table_)
        return 0;
    if (const TableStorage* mi = compactTable(table_))
        return mi->LiveRowCount();
    int n = 0;
    forEachRow(*table_->Storage, [&](int, const Record&) {
        ++n;
        return true;
    });
    return n;
}

bool Layer::HasFeature(int key) const
{
    if (const TableStorage* mi = compactTable(table_))
        return mi->IsLive(key);
    Record r;
    return table_ && key > 0 && rowOf(*table_->Storage, key, r) != nullptr;
}

Feature Layer::makeFeature(int key, const Record& r) const
{
    return makeFeature(key, r, toNumeric().get());
}

Feature Layer::makeFeature(int key, const Record& r, const CoordConverter* toNumeric) const
{
    Feature f;
    if (toNumeric) {
        GeometryData g = r.Geometry;
        toNumeric->Apply(g);
        f = Feature(g, r.ObjectStyle);
    } else {
        f = Feature(r.Geometry, r.ObjectStyle);
    }
    f.Attach(std::const_pointer_cast<Layer>(shared_from_this()), key);
    if (map_)
        f.SetMap(map_.data());
    return f;
}

Features Layer::AllFeatures() const
{
    Features out(std::const_pointer_cast<Layer>(shared_from_this()));
    if (!table_)
        return out;
    const std::shared_ptr<const CoordConverter> to = toNumeric();
    out.Reserve(FeatureCount());
    forEachRow(*table_->Storage, [&](int key, const Record& r) {
        out.Add(makeFeature(key, r, to.get()));
        return true;
    });
    return out;
}

Features Layer::NoFeatures()
{
    return Features(shared_from_this());
}

Feature Layer::GetFeatureByID(int key) const
{
    Record copy;
    const Record* r = table_ && key > 0 ? rowOf(*table_->Storage, key, copy) : nullptr;
    if (r == nullptr)
        throw MapEngineError(
            QStringLiteral("Объект с ключом %1 в слое «%2» удалён или не существует").arg(key).arg(name_));
    return makeFeature(key, *r);
}

Feature Layer::GetFeatureByKey(const QString& key) const
{
    bool ok = false;
    const int k = key.trimmed().toInt(&ok);
    if (!ok)
        throw MapEngineError(QStringLiteral("Неверный ключ объекта «%1»").arg(key));
    return GetFeatureByID(k);
}

QList<QVariant> Layer::RowData(int key) const
{
    Record copy;
    const Record* r = table_ && key > 0 ? rowOf(*table_->Storage, key, copy) : nullptr;
    if (r == nullptr)
        throw MapEngineError(
            QStringLiteral("Объект с ключом %1 в слое «%2» удалён или не существует").arg(key).arg(name_));
    return r->Values;
}

Record Layer::recordOf(const Feature& f) const
{
    return recordOf(f, fromNumeric().get());
}

Record Layer::recordOf(const Feature& f, const CoordConverter* fromNumeric) const
{
    Record r;
    r.Geometry = f.Geometry();
    if ((r.Geometry.Type == FeatureType::Region || r.Geometry.Type == FeatureType::Polyline ||
         r.Geometry.Type == FeatureType::MultiPoint || r.Geometry.Type == FeatureType::Collection) &&
        r.Geometry.IsEmpty())
        throw MapEngineError(
            QStringLiteral("Пустой объект (без точек) нельзя сохранить в слое «%1»").arg(name_));
    closeRings(r.Geometry);
    if (fromNumeric) {
        if (std::optional<GeometryData> stored = unchangedStoredGeometry(f))
            r.Geometry = std::move(*stored);
        else
            fromNumeric->Apply(r.Geometry);
    }
    r.ObjectStyle = f.Style();
    return r;
}

std::optional<GeometryData> Layer::unchangedStoredGeometry(const Feature& f) const
{
    const std::shared_ptr<Layer> source = f.LayerPtr();
    if (!source || !source->table_ || !f.IsStored() || !table_ ||
        !CoordConverter::SameNumbers(source->CoordSys(), CoordSys()))
        return std::nullopt;
    Record stored;
    if (!source->table_->Storage->ReadRow(f.FeatureKey(), stored))
        return std::nullopt;
    GeometryData shown = stored.Geometry;
    closeRings(shown);
    if (const std::shared_ptr<const CoordConverter> to = source->toNumeric())
        to->Apply(shown);
    GeometryData given = f.Geometry();
    closeRings(given);
    if (!(shown == given))
        return std::nullopt;
    closeRings(stored.Geometry);
    return std::move(stored.Geometry);
}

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
// The value of one column of every live row in key order (f returns false to stop): a MapInfo
// table gives it without building the rows' objects.
template <class F> void forEachValue(const TableStorage& storage, int column, F&& f)
{
    if (storage.KeepsRowsCompact()) {
        const TableStorage* mapInfo = &storage;
        const int rows = mapInfo->RowCount();
        QVariant value;
        for (int key = 1; key <= rows; ++key)
            if (mapInfo->ReadValue(key, column, value) && !f(key, value))
                return;
        return;
    }
    forEachRow(storage, [&](int key, const Record& r) {
        return f(key, column < r.Values.size() ? r.Values[column] : QVariant());
    });
}

// The index key of a value as Layer::columnIndex files it ("" = not indexable).
QString columnIndexKey(const QVariant& value)
{
    return ConditionValue::IndexKey(LayerConditionContext::FromVariant(value));
}

QVariant valueOf(const QList<QVariant>& values, int column)
{
    return column < values.size() ? values[column] : QVariant();
}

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

std::vector<int> Layer::KeysInRectangle(const Rectangle& r)
{
    if (!table_)
        return {};
    // The index is rebuilt only under the lock and its revision published after it, so once it
    // is up to date (the usual case) a query needs no lock.
    if (indexRevision_.load(std::memory_order_acquire) != table_->Revision)
        ensureIndex();
    return index_.QuerySorted(r);
}

double Layer::pickTolerance() const
{
    return map_ ? 3.0 * map_->NumericUnitsPerPixel() : 0.0;
}

Features Layer::SearchAtPoint(const engine::Point& p, int /*flags*/)
{
    Features out(shared_from_this());
    if (!table_)
        return out;
    double tol = pickTolerance();
    engine::Point at = p;
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    if (from) {
        tol *= from->ScaleAt(p);
        at = from->Apply(p);
    }
    Record r;
    for (int key : KeysInRectangle(Rectangle(at.X - tol, at.Y - tol, at.X + tol, at.Y + tol)))
        if (table_->Storage->ReadRow(key, r) && hitsPoint(r.Geometry, at, tol))
            out.Add(makeFeature(key, r, to.get()));
    return out;
}

Features Layer::SearchWithinFeature(const Feature& f, int type)
{
    Features out(shared_from_this());
    if (!table_)
        return out;
    GeometryData g = f.Geometry();
    if (g.IsEmpty())
        return out;
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    if (from)
        from->Apply(g);
    const int flag = type == 0 ? GeometryOps::TestCentreWithin
                               : (type == 2 ? GeometryOps::TestEntirelyWithin : GeometryOps::TestIntersects);
    // The object is brought into GEOS once for a search by touching (on the first candidate);
    // a candidate's values are not read.
    std::unique_ptr<PreparedObject> prepared;
    Record r;
    for (int key : KeysInRectangle(GeometryBounds(g))) {
        if (!table_->Storage->ReadObject(key, r.Geometry, r.ObjectStyle))
            continue;
        bool meets = false;
        if (flag == GeometryOps::TestIntersects) {
            if (!prepared)
                prepared = std::make_unique<PreparedObject>(g);
            meets = prepared->Intersects(r.Geometry);
        } else {
            meets = GeometryOps::IntersectionTest(r.Geometry, g, flag);
        }
        if (meets)
            out.Add(makeFeature(key, r, to.get()));
    }
    return out;
}

Features Layer::SearchWithinRectangle(const Rectangle& rect, int type)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts.append(PointList{{rect.XMin, rect.YMin},
                             {rect.XMax, rect.YMin},
                             {rect.XMax, rect.YMax},
                             {rect.XMin, rect.YMax},
                             {rect.XMin, rect.YMin}});
    return SearchWithinFeature(Feature(g), type);
}

} // namespace engine

// ---- search language ----

namespace engine {

Features Layer::Search(const QString& condition)
{
    return Search(condition, Variables());
}

const QHash<QString, std::vector<int>>* Layer::columnIndex(int column)
{
    if (!table_ || column < 0)
        return nullptr;
    ColumnIndex* idx = nullptr;
    for (ColumnIndex& c : columnIndexes_)
        if (c.Column == column)
            idx = &c;
    if (!idx) {
        columnIndexes_.push_back(ColumnIndex{column, 0, false, {}});
        idx = &columnIndexes_.back();
    }
    if (idx->Revision != table_->Revision) {
        idx->Keys.clear();
        idx->Usable = true;
        // Rows of one value often follow one another (the points of one object): they go to the
        // list found for the first of them.
        QVariant lastValue;
        std::vector<int>* lastKeys = nullptr;
        forEachValue(*table_->Storage, column, [&](int key, const QVariant& value) {
            if (lastKeys && value.typeId() == lastValue.typeId() && value == lastValue) {
                lastKeys->push_back(key);
                return true;
            }
            const QString k = columnIndexKey(value);
            if (k.isEmpty()) {
                idx->Usable = false;
                return false;
            }
            lastKeys = &idx->Keys[k];
            lastKeys->push_back(key);
            lastValue = value;
            return true;
        });
        idx->Revision = table_->Revision;
    }
    return idx->Usable ? &idx->Keys : nullptr;
}

namespace {
// The language's "Selection": the objects selected in the topmost layer of the map that has a
// selection, as one object (a collection when there are several). False when nothing is selected.
bool MapSelectionObject(Map& map, Feature& out)
{
    for (const auto& layer : map.Layers()) {
        const Features selected = layer->Selection().Clone();
        if (selected.Count() == 0)
            continue;
        if (selected.Count() == 1) {
            out = Feature(selected.Item(1).Geometry(), selected.Item(1).Style());
            return true;
        }
        GeometryData all;
        all.Type = FeatureType::Collection;
        for (int i = 1; i <= selected.Count(); ++i)
            all.Members << selected.Item(i).Geometry();
        out = Feature(all, Style());
        return true;
    }
    return false;
}
} // namespace

Features Layer::Search(const QString& condition, const Variables& callerVariables)
{
    const ConditionExpression expr = ConditionExpression::Parse(condition);
    Features out(shared_from_this());
    if (!table_)
        return out;
    // "Selection", unless the caller bound it or the table has such a column, is the map's
    // selection (an unbound name fails the search as before when nothing is selected).
    Variables withSelection;
    const Variables* given = &callerVariables;
    const QString selectionName = QStringLiteral("Selection");
    if (map_ && condition.contains(selectionName, Qt::CaseInsensitive) &&
        !callerVariables.Find(selectionName)) {
        bool column = false;
        for (const FieldDef& f : Columns())
            column = column || f.Name.compare(selectionName, Qt::CaseInsensitive) == 0;
        Feature selected;
        if (!column && MapSelectionObject(*map_, selected)) {
            withSelection = callerVariables;
            withSelection.Add(selectionName, selected);
            given = &withSelection;
        }
    }
    const Variables& variables = *given;
    // Rows are tested in the table's system: bound objects are brought into it.
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    Variables inTable;
    const Variables* vars = &variables;
    if (from) {
        for (int i = 1; i <= variables.Count(); ++i) {
            const Variables::Variable& v = variables.Item(i);
            if (v.IsFeature) {
                GeometryData g = v.Feature.Geometry();
                from->Apply(g);
                inTable.Add(v.Name, Feature(g, v.Feature.Style()));
            } else {
                inTable.AddValue(v.Name, v.Value);
            }
        }
        vars = &inTable;
    }
    LayerConditionContext ctx(Columns(), CoordSys(), vars);
    ConditionEvaluator eval(expr, ctx);
    Record r;
    auto evaluate = [&](const std::vector<int>& keys) {
        for (int key : keys) {
            if (!table_->Storage->ReadRow(key, r))
                continue;
            ctx.SetRow(&r);
            if (eval.Matches())
                out.Add(makeFeature(key, r, to.get()));
        }
    };

    // Candidates from a column index: every matching row has one of the term's values. The
    // indexes are built on demand, so other readers wait while they are.
    std::unique_lock<std::recursive_mutex> indexLock(lazyMutex_);
    for (const ConditionIndexTerm& term : eval.IndexTerms()) {
        const QHash<QString, std::vector<int>>* idx = columnIndex(term.FieldIndex);
        if (!idx)
            continue;
        std::vector<int> keys;
        bool usable = true;
        for (const ConditionValue& v : term.Values) {
            const QString k = ConditionValue::IndexKey(v);
            if (k.isEmpty()) {
                usable = false;
                break;
            }
            const auto it = idx->constFind(k);
            if (it != idx->constEnd())
                keys.insert(keys.end(), it->begin(), it->end());
        }
        if (!usable)
            continue;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        indexLock.unlock();
        evaluate(keys);
        return out;
    }
    indexLock.unlock();

    Rectangle window;
    if (eval.ObjectWindow(window)) {
        // Only rows whose extent meets the variable's object can match.
        if (window.XMin > window.XMax)
            return out;
        evaluate(KeysInRectangle(window));
        return out;
    }
    const int n = table_->Storage->RowCount();
    for (int key = 1; key <= n; ++key) {
        if (!table_->Storage->ReadRow(key, r))
            continue;
        ctx.SetRow(&r);
        if (eval.Matches())
            out.Add(makeFeature(key, r, to.get()));
    }
    return out;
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
