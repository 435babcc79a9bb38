/*
 * Default answers to questions about rows, all built on the virtual ReadRow and RowCount: each
 * read fetches a whole record and keeps only the part asked for. LiveRowCount goes through IsLive
 * and FindText through ReadValue, so a storage that overrides those two speeds up both scans as
 * well.
 */
#include "engine/storage/TableStorage.h"

#include "engine/Feature.h"
#include "engine/Field.h"
#include "engine/support/TextSearch.h"

#include <algorithm>

namespace engine {

bool TableStorage::ReadValue(int key, int column, QVariant& out) const
{
    Record r;
    if (!ReadRow(key, r))
        return false;
    // A column out of range yields a null value and still true: false is kept for a missing row.
    out = column >= 0 && column < r.Values.size() ? r.Values[column] : QVariant();
    return true;
}

bool TableStorage::RowBounds(int key, Rectangle& out) const
{
    Record r;
    if (!ReadRow(key, r) || r.Geometry.IsEmpty())
        return false;
    out = GeometryBounds(r.Geometry);
    return true;
}

bool TableStorage::IsLive(int key) const
{
    Record r;
    return key >= 1 && key <= RowCount() && ReadRow(key, r);
}

int TableStorage::LiveRowCount() const
{
    int live = 0;
    for (int key = 1; key <= RowCount(); ++key)
        live += IsLive(key) ? 1 : 0;
    return live;
}

int TableStorage::FindText(int fromKey, int toKey, const std::vector<int>& columns,
                           const TextSearch& search) const
{
    const QList<FieldDef>& fields = Fields();
    QVariant value;
    for (int key = std::max(fromKey, 1); key <= std::min(toKey, RowCount()); ++key)
        for (int column : columns) {
            if (column < 0 || column >= fields.size())
                continue;
            // False speaks for the whole row, so its other columns are skipped.
            if (!ReadValue(key, column, value))
                break; // deleted
            if (search.Matches(Field::ToText(value, fields[column])))
                return key;
        }
    return 0;
}

} // namespace engine
