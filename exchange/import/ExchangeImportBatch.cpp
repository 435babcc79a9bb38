/*
 * Adds features to a layer inside one write batch, remembers what was stored and turns failures
 * into text. The batch opens with the object, and Finish commits it once the rows are in.
 */
#include "exchange/import/ExchangeImportBatch.h"

#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"

TExchangeImportBatch::TExchangeImportBatch(engine::Layer& Layer)
    : Layer_(Layer), Fields_(Layer.Columns()), TableCoordSys_(Layer.CoordSys()),
      Batch_(std::make_unique<engine::LayerWriteBatch>(Layer))
{
}

TExchangeImportBatch::~TExchangeImportBatch() = default;

void TExchangeImportBatch::Add(const engine::Feature& Feature, const engine::RowValues& Values)
{
    Made_.append(Layer_.AddFeature(Feature, Values));
}

void TExchangeImportBatch::Finish()
{
    // Moving the batch out leaves Batch_ empty, so a second Finish does nothing, and the batch is
    // freed even if Commit throws.
    if (const std::unique_ptr<engine::LayerWriteBatch> batch = std::move(Batch_))
        batch->Commit();
}

bool TExchangeImportBatch::MadeBounds(engine::Rectangle& Bounds) const
{
    bool any = false;
    for (const engine::Feature& f : Made_) {
        const engine::Rectangle r = f.Bounds();
        // The first rectangle replaces whatever Bounds held before.
        Bounds = any ? Bounds.United(r) : r;
        any = true;
    }
    return any;
}

QString ExchangeErrorText(const std::exception& Error)
{
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&Error))
        return engineError->text();
    return QString::fromUtf8(Error.what());
}
