// The table side every exchange import run (IN4, the index map, cadastral XML) shares: the import
// table's layer written in one batch, its fields and coordinate system read once, and the objects
// stored, in order, with the rectangle around them.
//
// Decisions:
// - the batch is brought up to date by Finish, or when the run goes; Finish throws
//   engine::MapEngineError when the table's files cannot be written.
// - an object reaches the table whole, in one call (Add); nothing half-built is ever stored.
#pragma once

#include "engine/Feature.h"
#include "engine/Fields.h"
#include "engine/coords/CoordSys.h"
#include "engine/geometry/Rectangle.h"

#include <QList>
#include <QString>
#include <exception>
#include <memory>

namespace engine {
class Layer;
class LayerWriteBatch;
class RowValues;
} // namespace engine

class TExchangeImportBatch {
public:
    explicit TExchangeImportBatch(engine::Layer& Layer);
    ~TExchangeImportBatch();
    TExchangeImportBatch(const TExchangeImportBatch&) = delete;
    TExchangeImportBatch& operator=(const TExchangeImportBatch&) = delete;

    // The table's fields and its own coordinate system, as the run started.
    const engine::Fields& Fields() const { return Fields_; }
    const engine::CoordSys& TableCoordSys() const { return TableCoordSys_; }

    // Stores Feature with Values as a new row (throws what the layer throws) and lists it in Made.
    void Add(const engine::Feature& Feature, const engine::RowValues& Values);
    // Brings the table's files up to date (throws engine::MapEngineError when that write fails).
    void Finish();

    // The objects stored, in order, and the rectangle around them (false when none).
    const QList<engine::Feature>& Made() const { return Made_; }
    bool MadeBounds(engine::Rectangle& Bounds) const;

private:
    engine::Layer& Layer_;
    engine::Fields Fields_;
    engine::CoordSys TableCoordSys_;
    std::unique_ptr<engine::LayerWriteBatch> Batch_;
    QList<engine::Feature> Made_;
};

// The text of a failure as the imports show it: the engine's own text, else what() read as UTF-8.
QString ExchangeErrorText(const std::exception& Error);
