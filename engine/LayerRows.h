// What the layer's units share about reading a table's rows: in place where the table keeps them
// as records, value by value or box by box where it keeps them compact, and the key of a value in a
// column index. For the layer's own units only.
#pragma once

#include "engine/Feature.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableStorage.h"

#include <QVariant>
#include <memory>

namespace engine::layerrows {

// Regions are stored with closed rings: a part handed over without its closing point gets one.
// Only open parts are touched, so closed ones stay shared with the caller's copy.
void closeRings(GeometryData& g);

// Server and memory tables keep their rows as records: these are read in place, not copied.
// The row of key, nullptr for a deleted or missing row; another table's row is copied into copy.
inline const Record* rowOf(const TableStorage& storage, int key, Record& copy)
{
    if (storage.KeepsRecords())
        return storage.KeptRow(key);
    return storage.ReadRow(key, copy) ? &copy : nullptr;
}

// TableStorage::ForEachRow, reading the rows of server and memory tables in place.
template <class F> void forEachRow(const TableStorage& storage, F&& f)
{
    if (!storage.KeepsRecords()) {
        storage.ForEachRow(f);
        return;
    }
    const int n = storage.RowCount();
    for (int key = 1; key <= n; ++key)
        if (const Record* r = storage.KeptRow(key); r != nullptr && !f(key, *r))
            return;
}

// Tables on disk keep their rows compact and give extents and counts without building records.
inline const TableStorage* compactTable(const std::shared_ptr<OpenTable>& t)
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
inline bool writtenBox(const TableStorage& storage, int key, const Record& written, Rectangle& out)
{
    if (storage.KeepsRowsCompact())
        return storage.RowBounds(key, out);
    if (written.Geometry.IsEmpty())
        return false;
    out = GeometryBounds(written.Geometry);
    return true;
}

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
inline QString columnIndexKey(const QVariant& value)
{
    return ConditionValue::IndexKey(LayerConditionContext::FromVariant(value));
}

inline QVariant valueOf(const QList<QVariant>& values, int column)
{
    return column < values.size() ? values[column] : QVariant();
}

} // namespace engine::layerrows
