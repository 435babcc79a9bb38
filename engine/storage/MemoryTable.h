// A table kept only in memory ("MemTable" layers: service layers, query results, copies of
// selections). Same row model as the tables on disk: keys from 1, deleted rows keep their number
// until Pack.
#pragma once

#include "engine/storage/TableStorage.h"

#include <deque>
#include <vector>

namespace engine {

class MemoryTable : public TableStorage {
public:
    MemoryTable(const QList<FieldDef>& fields, const engine::CoordSys& coordSys);

    QString FileSpec() const override { return {}; }
    const QList<FieldDef>& Fields() const override { return fields_; }
    engine::CoordSys TableCoordSys() const override { return coordSys_; }
    bool IsReadOnly() const override { return false; }

    int RowCount() const override { return static_cast<int>(rows_.size()); }
    bool ReadRow(int key, Record& out) const override;
    bool ReadsInParallel() const override { return true; }
    bool KeepsRecords() const override { return true; }
    // The row as kept in memory, without a copy: nullptr for a deleted or missing row. Valid until
    // the table's next write, Pack or Reload.
    const Record* KeptRow(int key) const override;

    // Values are checked against the fields: the list may be shorter (the rest stay null) but not longer.
    int AddRow(const Record& r) override;
    void UpdateRow(int key, const Record& r) override;
    void DeleteRow(int key) override;
    void Pack() override;
    void Reload() override {} // nothing outside memory can change it

private:
    Record normalised(const Record& r) const;
    void checkLive(int key) const;

    QList<FieldDef> fields_;
    engine::CoordSys coordSys_;
    // A deque: rows are added one by one in great numbers (the symbol fill of an import), and a
    // growing vector would move every kept row again at each doubling.
    std::deque<Record> rows_;
    std::vector<bool> live_;
};

} // namespace engine
