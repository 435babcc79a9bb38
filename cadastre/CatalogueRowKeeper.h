// Writes objects and row values to catalogue tables and keeps the state every row had before its
// first write, so that a run of writes over several tables is either finished or put back whole.
//
//   CatalogueRowKeeper keeper(Window.Map());
//   keeper.Write(plot, &values); keeper.Write(quarter); ...   // an engine error throws
//   on failure: keeper.PutBack(message); on success: keeper.Finish();
//
// Decisions:
// - The state kept is the row's object as stored (geometry, style, caption) in the map's numeric
//   system of that moment, and its values; PutBack writes them again, newest row first, in the
//   numeric system they were read in, and puts the map's system back afterwards.
// - A row is kept once, at its first write; later writes of it change nothing kept.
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
    // Writes every kept row back as it was, newest first. False when some row could not be put
    // back: Message then names the failures (the other rows are still put back).
    bool PutBack(QString& Message);
    // Brings the files of every table written up to date and forgets what was kept. Throws the
    // engine's error when the files cannot be written.
    void Finish();
    int WriteCount() const { return writes_; }

private:
    struct Kept {
        std::shared_ptr<engine::Layer> Layer;
        int Key = 0;
        engine::Feature Object;
        engine::CoordSys Numeric;
        QList<QVariant> Values;
        bool ValuesWritten = false;
    };
    Kept* find(const engine::Layer* Layer, int Key);
    void holdBatch(const engine::Layer& Layer);

    engine::Map& map_;
    std::vector<Kept> kept_;
    std::vector<std::pair<const engine::Layer*, std::unique_ptr<engine::LayerWriteBatch>>> batches_;
    int writes_ = 0;
};

// The probe called after every write of every keeper while the scope lives (tests only).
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
