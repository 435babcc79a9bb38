#include "engine/storage/TableStorage.h"

#include "engine/Feature.h"

namespace engine {

bool TableStorage::ReadValue(int key, int column, QVariant& out) const
{
    Record r;
    if (!ReadRow(key, r))
        return false;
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

} // namespace engine
