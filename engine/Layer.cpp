/*
 * Creates layers over a table, a raster image or neither, and gives out their objects in the map's
 * numeric system. Reading passes a storage row through makeFeature, which converts a copy of its
 * geometry; recordOf goes the other way and turns a Feature into a row in the table's system. Both
 * directions use one cached pair of converters, replaced when either system changes. The spatial
 * index and the cached extent stay in the table's system and follow the table's revision through
 * ensureIndex. One recursive lock guards these cached parts.
 */
#include "engine/Layer.h"
#include "engine/LayerRows.h"
#include "engine/support/TextSearch.h"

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

// Repeats the first point at the end of each open region ring, descending into the members of
// collections. A ring A, B, C becomes A, B, C, A; a closed or one-point ring already ends where it
// starts and an empty one is skipped, so a second call adds nothing.
void layerrows::closeRings(GeometryData& g)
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

using namespace layerrows;

namespace {
quint64 nextLayerSerial()
{
    // Atomic, so layers created on different threads still get distinct serials; the first is 1.
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

Layer::Layer(const QString& name, std::shared_ptr<OpenTable> table, int type)
    : name_(name), type_(type), table_(std::move(table)), selection_(this), serial_(nextLayerSerial())
{
}

Layer::~Layer() = default;

std::shared_ptr<Layer> Layer::ForTable(const QString& name, std::shared_ptr<OpenTable> table)
{
    // Other methods dereference table_->Storage after testing table_ alone, so a table without
    // storage must be refused here.
    if (!table || !table->Storage)
        throw MapEngineError(QStringLiteral("Слой «%1»: нет таблицы").arg(name));
    // The constructor is private, which rules out std::make_shared.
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

// Sets both pointers, or leaves both null when coordinates pass through unchanged. Callers
// therefore treat null as "use the numbers as they are", not as a failure.
void Layer::converters(std::shared_ptr<const CoordConverter>& to,
                       std::shared_ptr<const CoordConverter>& from) const
{
    to.reset();
    from.reset();
    const engine::Map* m = map_.data();
    if (!m || (!table_ && !raster_))
        return;
    const engine::CoordSys numeric = m->NumericCoordSys();
    // Inside the class the bare name CoordSys is the method, so the type has to be written
    // engine::CoordSys.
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
        // Both are dropped first, so when the new systems give the same numbers the pair stays
        // null instead of keeping converters for the old systems.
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
    // The caller receives shared ownership, so its converter outlives a later replacement of the
    // cached pair.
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
    // A non-null converter implies a map, because converters() returns early without one; map_ can
    // be dereferenced here.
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
    // Raster and user-drawn layers have no table and so count as read-only.
    return !table_ || table_->Storage->IsReadOnly();
}

bool Layer::VisibleAtZoom(double zoom) const
{
    if (!visible_)
        return false;
    // Both limits are inclusive: with 10 and 50, zooms 10 and 50 are drawn and 51 is not. While
    // zoomLayer_ is off the limits are ignored.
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
    // An empty name clears the key field without a check. Other names match a column in any letter
    // case but are stored as given, so later lookups by this name must ignore case too.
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

// Rebuilds the index and extent when the table's revision differs from the one last indexed, and
// otherwise returns without scanning. The lock is recursive because Bounds already holds it when
// it calls this.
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
        // The first box replaces the default rectangle instead of being united with it; otherwise
        // that placeholder would take part in the extent of objects lying far from 0.
        all = any ? all.United(b) : b;
        any = true;
    };
    if (const TableStorage* mi = compactTable(table_)) {
        // A MapInfo table keeps its rows' boxes: the index asks it for them. A copy of them all
        // would be the largest thing held while a table opens.
        std::vector<int> keys;
        // A negative row count would turn into a huge size_t, so it is clamped to 0 before
        // reserving.
        keys.reserve(static_cast<size_t>(std::max(0, mi->RowCount())));
        forEachBox(*mi, [&](int key, const Rectangle& b) {
            keys.push_back(key);
            unite(b);
        });
        // Only the keys are collected; the callback fetches each box from the table as Build asks
        // for it. The captured raw pointer relies on table_ keeping the storage alive.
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
    // Stored last, so a thread that sees the new revision also sees the finished index and extent.
    indexRevision_.store(table_->Revision, std::memory_order_release);
}

// The extent is cached in the table's system and converted on every call, so a change of the map's
// numeric system needs no new pass over the rows.
Rectangle Layer::Bounds()
{
    if (raster_) {
        const std::shared_ptr<const CoordConverter> to = toNumeric();
        return to ? to->Apply(raster_->Bounds()) : raster_->Bounds();
    }
    if (!table_)
        return Rectangle();
    std::lock_guard<std::recursive_mutex> lock(lazyMutex_);
    // Must come before the boundsValid_ test: a rebuild also refreshes the extent, leaving the
    // separate pass for an index that is current while its extent has lapsed.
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
    // With nothing indexed, the empty rectangle is returned unconverted, since converting it could
    // move it away from 0.
    return to && index_.Count() > 0 ? to->Apply(bounds_) : bounds_;
}

int Layer::FeatureCount() const
{
    if (!table_)
        return 0;
    // Compact tables supply their live count directly; for others the rows are walked, so the cost
    // grows with the table.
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
    // The temporary shared_ptr lives until the whole call has finished, which keeps the raw
    // converter pointer valid inside it.
    return makeFeature(key, r, toNumeric().get());
}

Feature Layer::makeFeature(int key, const Record& r, const CoordConverter* toNumeric) const
{
    Feature f;
    if (toNumeric) {
        // Works on a copy, because converting r itself would alter the row the caller passed in.
        GeometryData g = r.Geometry;
        toNumeric->Apply(g);
        f = Feature(g, r.ObjectStyle);
    } else {
        f = Feature(r.Geometry, r.ObjectStyle);
    }
    // shared_from_this needs a layer owned by a shared_ptr, which the factory functions guarantee.
    // The attached layer and key are what later link the feature back to its stored row.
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
    // Fetched once for the whole pass, which avoids locking and comparing coordinate systems for
    // every row.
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
    // Gives rowOf a place for the row, so it has to live as long as the returned pointer is used.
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
    // Surrounding spaces are accepted, so " 12 " gives 12, while "12a" or a number too large for
    // int throws. "0" parses but is then refused by GetFeatureByID, which requires a positive key.
    const int k = key.trimmed().toInt(&ok);
    if (!ok)
        throw MapEngineError(QStringLiteral("Неверный ключ объекта «%1»").arg(key));
    return GetFeatureByID(k);
}

int Layer::FindText(int fromKey, int toKey, const std::vector<int>& columns, const TextSearch& search) const
{
    return table_ ? table_->Storage->FindText(fromKey, toKey, columns, search) : 0;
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

// Builds the row to store for f, the reverse of makeFeature. Values is not filled here, so
// attributes are up to the caller. A null converter means the coordinates are already in the
// table's system.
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
        // The stored coordinates are preferred because a conversion there and back can change
        // their last digits, shifting an object whose shape was never edited.
        if (std::optional<GeometryData> stored = unchangedStoredGeometry(f))
            r.Geometry = std::move(*stored);
        else
            fromNumeric->Apply(r.Geometry);
    }
    r.ObjectStyle = f.Style();
    return r;
}

// Repeats the read path on the stored row and compares the result with f's geometry. A match means
// the shape is unchanged and the stored numbers can be reused; nullopt sends recordOf to the
// ordinary conversion.
std::optional<GeometryData> Layer::unchangedStoredGeometry(const Feature& f) const
{
    const std::shared_ptr<Layer> source = f.LayerPtr();
    // Stored numbers can be reused only if both tables read them alike, though f may come from a
    // different layer.
    if (!source || !source->table_ || !f.IsStored() || !table_ ||
        !CoordConverter::SameNumbers(source->CoordSys(), CoordSys()))
        return std::nullopt;
    Record stored;
    if (!source->table_->Storage->ReadRow(f.FeatureKey(), stored))
        return std::nullopt;
    GeometryData shown = stored.Geometry;
    closeRings(shown);
    // Uses the source layer's converter, since that is the one applied when f was read from it.
    if (const std::shared_ptr<const CoordConverter> to = source->toNumeric())
        to->Apply(shown);
    GeometryData given = f.Geometry();
    // Both sides are closed before comparing, so a missing closing point alone does not count as
    // an edit.
    closeRings(given);
    if (!(shown == given))
        return std::nullopt;
    // The returned geometry replaces the one recordOf has already closed, so its rings must be
    // closed as well.
    closeRings(stored.Geometry);
    return std::move(stored.Geometry);
}

} // namespace engine
