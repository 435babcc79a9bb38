// Writes, deletes and adds rows of catalogue tables and keeps what every row was before this
// keeper first changed it, so that a run of changes over several tables is finished or put back whole.
//
//   CatalogueRowKeeper keeper(Window.Map());
//   keeper.Write(plot, &values); keeper.Delete(mark); keeper.Add(layer, label, &values); ...
//   // an engine error throws; on failure: keeper.PutBack(message); on success: keeper.Finish();
//
// Decisions:
// - The state kept is the row's object as stored (geometry, style, caption) in the map's numeric
//   system of that moment, and its values. PutBack undoes the changes newest first, in the numeric
//   system they were kept in, and puts the map's system back afterwards: a written row gets its
//   object and values again, a deleted row is added again with its object, style and values (as a
//   new row at the table's end: keys are not reused), an added row is deleted.
// - A row is kept once, at its first change; later writes of it change nothing kept. Deleting a
//   row written before keeps its state from before that write; writing or deleting a row this
//   keeper added keeps nothing more (PutBack removes it, or it is already gone).
// - A change is kept only once it reached the table (an add or delete refused by the engine keeps
//   nothing); a change the probe fails is kept.
// - Each table written is held in one write batch from its first write to Finish or PutBack: its
//   files are brought up to date once (a batch left by an exception still writes them).
// - A test may install a probe (CatalogueWriteProbeScope) that is called after every write; an
//   exception it throws is that write's failure.
#pragma once

#include "engine/Feature.h"
#include "engine/coords/CoordSys.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class Layer;
class LayerWriteBatch;
class Map;
class RowValues;
} // namespace engine

class CatalogueRowKeeper {
public:
    explicit CatalogueRowKeeper(engine::Map& Map);
    // Ends the write batches; what was written stays.
    ~CatalogueRowKeeper();
    CatalogueRowKeeper(const CatalogueRowKeeper&) = delete;
    CatalogueRowKeeper& operator=(const CatalogueRowKeeper&) = delete;

    // Writes Object (a stored object: its geometry, style and caption) and, when given, Values to
    // its row. Throws the engine's error; the row is kept before the write is tried.
    void Write(engine::Feature& Object, const engine::RowValues* Values = nullptr);
    // Deletes the row of Object (a stored object); PutBack adds it again. Throws the engine's error.
    void Delete(const engine::Feature& Object);
    // Adds Object with Values (blank values without) to Layer and returns the stored object;
    // PutBack deletes it again. Throws the engine's error.
    engine::Feature Add(engine::Layer& Layer, const engine::Feature& Object,
                        const engine::RowValues* Values = nullptr);
    // Takes on Stored, a row another routine just added (a copy made through feature snapshots), as
    // if this keeper had added it: PutBack deletes it again. The probe is called as for Add.
    void Adopt(const engine::Feature& Stored);
    // Puts every changed row back as it was, newest change first. False when some row could not be put
    // back: Message then names the failures (the other rows are still put back).
    bool PutBack(QString& Message);
    // Brings the files of every table written up to date and forgets what was kept. Throws the
    // engine's error when the files cannot be written.
    void Finish();
    // Changes made: writes, deletes and adds.
    int WriteCount() const { return writes_; }

private:
    enum class Change { Written, Deleted, Added };
    struct Kept {
        Change Kind = Change::Written;
        std::shared_ptr<engine::Layer> Layer;
        int Key = 0;
        engine::Feature Object;
        engine::CoordSys Numeric;
        QList<QVariant> Values;
        bool ValuesWritten = false;
    };
    // The live entry of a row (written or added by this keeper); nullptr for none.
    Kept* find(const engine::Layer* Layer, int Key);
    // Appends K to what is kept, noting it as its row's live entry unless the row has one.
    void append(Kept K);
    // Notes anew where the live entries stand (after one was taken out of the middle).
    void reindex();
    Kept keep(const std::shared_ptr<engine::Layer>& Layer, int Key, Change Kind) const;
    void holdBatch(const engine::Layer& Layer);
    void probe(const engine::Feature& Changed);
    void putBack(Kept& Row);

    engine::Map& map_;
    std::vector<Kept> kept_;
    // Where the live entry of each row stands in kept_: a run of thousands of rows looks each one
    // up without going through all the others.
    struct RowHash {
        size_t operator()(const std::pair<const engine::Layer*, int>& Row) const
        {
            return std::hash<const void*>()(Row.first) ^ (std::hash<int>()(Row.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<std::pair<const engine::Layer*, int>, size_t, RowHash> live_;
    std::vector<std::pair<const engine::Layer*, std::unique_ptr<engine::LayerWriteBatch>>> batches_;
    int writes_ = 0;
};

// The probe called after every write, delete and add of every keeper while the scope lives (tests
// only); it gets the object written, deleted or added.
using CatalogueWriteProbe = std::function<void(const engine::Feature& Written)>;
class CatalogueWriteProbeScope {
public:
    explicit CatalogueWriteProbeScope(CatalogueWriteProbe Probe);
    ~CatalogueWriteProbeScope();
    CatalogueWriteProbeScope(const CatalogueWriteProbeScope&) = delete;
    CatalogueWriteProbeScope& operator=(const CatalogueWriteProbeScope&) = delete;

private:
    CatalogueWriteProbe saved_;
};
