/*
 * Keeps a table's records in memory, with a parallel list of flags telling which rows are live. A
 * key is the row's position plus one; deleting only clears the flag, so the other keys stay valid
 * until Pack closes the gaps and renumbers the rows. Added and updated records are first padded
 * with null values to the number of fields, and refused when they have more.
 */
#include "engine/storage/MemoryTable.h"

#include "engine/MapEngineError.h"

namespace engine {

MemoryTable::MemoryTable(const QList<FieldDef>& fields, const engine::CoordSys& coordSys)
    : fields_(fields), coordSys_(coordSys)
{
}

// The pointer leads into the table's own storage: a later update or delete of the row changes what
// it shows, and Pack makes it invalid.
const Record* MemoryTable::KeptRow(int key) const
{
    if (key < 1 || key > RowCount() || !live_[static_cast<size_t>(key - 1)])
        return nullptr;
    return &rows_[static_cast<size_t>(key - 1)];
}

bool MemoryTable::ReadRow(int key, Record& out) const
{
    const Record* kept = KeptRow(key);
    if (kept == nullptr)
        return false;
    out = *kept;
    return true;
}

Record MemoryTable::normalised(const Record& r) const
{
    if (r.Values.size() > fields_.size())
        throw MapEngineError(QStringLiteral("Значений в строке (%1) больше, чем полей в таблице (%2)")
                                 .arg(r.Values.size())
                                 .arg(fields_.size()));
    Record out = r;
    while (out.Values.size() < fields_.size())
        out.Values.append(QVariant());
    return out;
}

void MemoryTable::checkLive(int key) const
{
    if (key < 1 || key > RowCount() || !live_[static_cast<size_t>(key - 1)])
        throw MapEngineError(QStringLiteral("Запись %1 не существует или удалена").arg(key));
}

int MemoryTable::AddRow(const Record& r)
{
    Record n = normalised(r);
    rows_.push_back(std::move(n));
    live_.push_back(true);
    return RowCount();
}

void MemoryTable::UpdateRow(int key, const Record& r)
{
    checkLive(key);
    rows_[static_cast<size_t>(key - 1)] = normalised(r);
}

void MemoryTable::DeleteRow(int key)
{
    checkLive(key);
    live_[static_cast<size_t>(key - 1)] = false;
    // Frees the record's contents; the empty slot stays to hold the key's place.
    rows_[static_cast<size_t>(key - 1)] = Record();
}

void MemoryTable::Pack()
{
    std::deque<Record> kept;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (live_[i])
            kept.push_back(std::move(rows_[i]));
    rows_ = std::move(kept);
    live_.assign(rows_.size(), true);
}

} // namespace engine
