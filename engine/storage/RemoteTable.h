// A table of a database server (PostgreSQL/PostGIS; Oracle and SQL Server where GDAL has their
// drivers) read through GDAL and kept whole in memory: every row is read when the table is opened
// and on Reload. A plain "SELECT * FROM table" opens the table itself (writable, keys = the
// database's own keys); any other query is run on the server and gives a read-only table.
//
// - Keys are the database keys (GDAL's FID: the integer primary key) when every one of them lies in
//   1..INT_MAX and they do not spread far beyond the row count; otherwise the rows are numbered
//   1..n in the order the server gives them and the table is read-only. RowCount is the highest
//   key; the keys in between read as missing rows.
// - A PostgreSQL table of BytesToReadInParts or more is read in parts, ranges of keys, over up to
//   MaxReadParts connections at once, each part in a transaction of its own: rows another user
//   writes while the table is read may show in one part and not yet in another, as they would
//   after a Reload. The rows are kept as one reading gives them, in the order of their keys.
// - Objects take the default style of their kind (a database keeps no MapInfo styles); curves
//   are read as their straight-line approximation; a polygon's holes stay holes when written.
// - The coordinate system is the geometry column's SRS; without one (SRID 0) a plan system in
//   metres round the data.
// - Writes (AddRow: the server's new key; UpdateRow; DeleteRow) go to the server inside one
//   transaction each where the driver has transactions, before the call returns; the rows in
//   memory change only after the server took the write, and then hold what the server stored.
//   A new row leaves its null values to the server's defaults; an update sends only the values
//   that changed and, when the object did not change, the stored object as it is (its Z values
//   included). Texts longer than their column are refused, not cut short.
// - Pack does nothing: a database keeps its keys. FileSpec is empty.
// - Texts of errors never hold the password or the connect string.
#pragma once

#include "engine/MapEngineError.h"
#include "engine/storage/RemoteSource.h"
#include "engine/storage/TableStorage.h"
#include "engine/support/LargeAllocator.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

class GDALDataset;
class OGRLayer;
class OGRFeature;
class OGRGeometry;

namespace engine {

// A logon the server refused (or that could not be tried): Reason() is the scrubbed text alone.
class RemoteLogonError : public MapEngineError {
public:
    RemoteLogonError(const QString& text, const QString& reason) : MapEngineError(text), reason_(reason) {}
    const QString& Reason() const { return reason_; }

private:
    QString reason_;
};

class RemoteTable final : public TableStorage {
public:
    // For the connection dialog: logs on as a layer would and gives the trimmed values of the
    // column TABLENAME of the server's MapInfo map catalogue, in the server's order. Throws
    // RemoteLogonError when the logon fails, MapEngineError when the catalogue cannot be read.
    static QStringList MapCatalogueTables(const QString& toolkit, const QString& connectString);
    // The databases of the server (PostgreSQL and SQL Server; none for other kinds or when the
    // server does not give them). Throws RemoteLogonError when the logon fails.
    static QStringList ServerDatabases(const QString& toolkit, const QString& connectString);

    // Connects and reads every row. Throws MapEngineError ("Не удалось подключиться к серверу: ...",
    // "Таблица «...» не найдена на сервере", ...) when that fails.
    static std::unique_ptr<RemoteTable> Open(const QString& toolkit, const QString& connectString,
                                             const QString& query);
    // The key under which layers share one opened table (holds no secret in the clear).
    static QString ShareKey(const QString& toolkit, const QString& connectString, const QString& query);

    ~RemoteTable() override;
    RemoteTable(const RemoteTable&) = delete;
    RemoteTable& operator=(const RemoteTable&) = delete;

    QString FileSpec() const override { return {}; }
    const QList<FieldDef>& Fields() const override { return fields_; }
    CoordSys TableCoordSys() const override { return coordSys_; }
    bool IsReadOnly() const override { return readOnly_; }

    int RowCount() const override { return static_cast<int>(slots_.size()); }
    bool ReadRow(int key, Record& out) const override;
    bool KeepsRecords() const override { return true; }
    // The row as kept in memory, without a copy: nullptr for a deleted or missing row. Valid until
    // the table's next write, Pack or Reload.
    const Record* KeptRow(int key) const override;

    int AddRow(const Record& r) override;
    void UpdateRow(int key, const Record& r) override;
    void DeleteRow(int key) override;
    void Pack() override {}
    void Reload() override;

    // The table named by the query; empty for other queries.
    QString TableName() const { return table_ ? table_->Table : QString(); }
    // True when the keys are the database's own (not row positions).
    bool KeysAreDatabaseKeys() const { return databaseKeys_; }
    // A PostgreSQL table of at least this many bytes on the server (its rows and their long
    // values) is read in parts over up to MaxReadParts connections at once.
    static constexpr long long BytesToReadInParts = 8ll << 20;
    static constexpr int MaxReadParts = 4;
    // The ranges of keys a table read in parts is cut into, for each connection: a connection
    // takes the next range left when it is done with one, so that those made later (each costs
    // the server a new session) read fewer.
    static constexpr int RangesPerPart = 4;

private:
    struct Connection {
        GDALDataset* Dataset = nullptr;
        OGRLayer* Layer = nullptr;
        bool ResultSet = false; // Layer came from ExecuteSQL and goes back with ReleaseResultSet
        bool Update = false;
        void Close();
    };
    // The rows in blocks of a fixed count, so that rows stay where they are while more come: a
    // table whose length is not known beforehand is read without moving any. The blocks fill
    // fresh memory: huge pages keep the faults few.
    class RowBlocks {
    public:
        size_t size() const { return size_; }
        Record& operator[](size_t i) { return blocks_[blockOf(i)][i - starts_[blockOf(i)]]; }
        const Record& operator[](size_t i) const { return blocks_[blockOf(i)][i - starts_[blockOf(i)]]; }
        void push_back(Record&& r)
        {
            if (blocks_.empty() || (uniform_ && blocks_.back().size() == BlockRows)) {
                starts_.push_back(size_);
                blocks_.emplace_back();
                blocks_.back().reserve(BlockRows);
            }
            blocks_.back().push_back(std::move(r));
            ++size_;
        }
        // Takes the rows of Other after these, its blocks as they are (no row is moved).
        void append(RowBlocks&& other)
        {
            uniform_ = uniform_ && other.uniform_ && size_ == 0;
            for (LargeVector<Record>& block : other.blocks_) {
                if (block.empty())
                    continue;
                starts_.push_back(size_);
                size_ += block.size();
                blocks_.push_back(std::move(block));
            }
            other = RowBlocks();
        }

    private:
        // Full blocks of BlockRows rows but the last, unless blocks were taken from elsewhere.
        size_t blockOf(size_t i) const
        {
            if (uniform_)
                return i / BlockRows;
            return size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
        }
        static constexpr size_t BlockRows = size_t(1) << 15;
        std::vector<LargeVector<Record>> blocks_;
        std::vector<size_t> starts_; // the index of each block's first row
        size_t size_ = 0;
        bool uniform_ = true;
    };
    struct Content {
        QList<FieldDef> Fields;
        RowBlocks Rows;
        LargeVector<int> Slots; // key - 1 -> index into Rows, -1 for a missing row
        bool DatabaseKeys = false;
        bool Utf8 = true;
        std::optional<CoordSys> Cs;
    };

    RemoteTable() = default;
    // The dataset of Source (for update where the driver writes); throws RemoteLogonError.
    static GDALDataset* logOn(const RemoteSource& source, bool update);
    // The values of Column of a query's rows, trimmed; throws MapEngineError with the reason.
    static QStringList columnOf(GDALDataset& dataset, const RemoteSource& source, const QString& query,
                                const char* column);
    Connection connect() const;
    // The keys at which the ranges of a table read in parts begin, the first range's excepted
    // (none: the table is read whole over its own connection).
    std::vector<long long> partsToRead(GDALDataset& dataset, OGRLayer& layer) const;
    Content read(const Connection& from) const;
    Record recordOf(OGRFeature& f, const QList<FieldDef>& fields, bool utf8) const;
    void install(Connection c, Content content);

    void checkWritable(const QString& action) const;
    void checkLive(int key) const;
    // The row to send; `unchanged` columns (by index) are left unset, so GDAL does not write them.
    std::unique_ptr<OGRFeature> featureOf(const Record& r, bool insert,
                                          const std::vector<bool>& unchanged) const;
    std::unique_ptr<OGRGeometry> geometryOf(const Record& r) const;
    template <class Write> void inTransaction(const QString& action, Write&& write);
    [[noreturn]] void fail(const QString& action, const QString& gdalMessage) const;
    void cacheAfterWrite(int key, const Record& given);

    RemoteSource source_;
    QString query_;
    std::optional<RemoteSource::TableRef> table_;
    Connection conn_;

    QList<FieldDef> fields_;
    CoordSys coordSys_;
    bool coordSysKnown_ = false;
    bool readOnly_ = true;
    bool databaseKeys_ = false;
    bool utf8_ = true;
    RowBlocks rows_;
    LargeVector<int> slots_;
};

} // namespace engine
