#include "cadastre/CatalogueRowKeeper.h"

#include "cadastre/TFormCadEditBase.h"
#include "core/CoordRounding.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"

#include <exception>

namespace {

CatalogueWriteProbe& Probe()
{
    static CatalogueWriteProbe probe;
    return probe;
}

} // namespace

CatalogueRowKeeper::CatalogueRowKeeper(engine::Map& Map) : map_(Map)
{
}

CatalogueRowKeeper::~CatalogueRowKeeper() = default;

CatalogueRowKeeper::Kept* CatalogueRowKeeper::find(const engine::Layer* Layer, int Key)
{
    for (Kept& k : kept_)
        if (k.Layer.get() == Layer && k.Key == Key)
            return &k;
    return nullptr;
}

void CatalogueRowKeeper::holdBatch(const engine::Layer& Layer)
{
    for (const auto& b : batches_)
        if (b.first == &Layer)
            return;
    batches_.emplace_back(&Layer, std::make_unique<engine::LayerWriteBatch>(Layer));
}

void CatalogueRowKeeper::Write(engine::Feature& Object, const engine::RowValues* Values)
{
    const std::shared_ptr<engine::Layer> layer = Object.LayerPtr();
    if (!layer || !Object.IsStored())
        throw engine::MapEngineError(QStringLiteral("Объект не принадлежит слою"));
    const int key = Object.FeatureKey();
    Kept* kept = find(layer.get(), key);
    if (!kept) {
        Kept k;
        k.Layer = layer;
        k.Key = key;
        k.Object = layer->GetFeatureByID(key);
        k.Numeric = map_.NumericCoordSys();
        k.Values = layer->RowData(key);
        kept_.push_back(std::move(k));
        kept = &kept_.back();
    }
    kept->ValuesWritten = kept->ValuesWritten || Values;
    holdBatch(*layer);
    ++writes_;
    if (Values)
        Object.Update(*Values);
    else
        Object.Update();
    if (Probe())
        Probe()(Object);
}

bool CatalogueRowKeeper::PutBack(QString& Message)
{
    Message.clear();
    NumericCoordSysScope numeric(map_);
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        try {
            map_.SetNumericCoordSys(it->Numeric);
            engine::Feature target = it->Layer->GetFeatureByID(it->Key);
            it->Layer->UpdateFeature(target, &it->Object);
            if (it->ValuesWritten)
                it->Layer->WriteRowData(it->Key, it->Values);
        } catch (const std::exception& e) {
            Message += (Message.isEmpty() ? QString() : QStringLiteral("\r")) + it->Layer->Name() +
                       QStringLiteral(", запись ") + QString::number(it->Key) + QStringLiteral(": ") +
                       EditorErrorText(e);
        }
    }
    kept_.clear();
    // The batches end here so that the files show the rows put back.
    for (auto& b : batches_) {
        try {
            b.second->Commit();
        } catch (const std::exception& e) {
            Message += (Message.isEmpty() ? QString() : QStringLiteral("\r")) + EditorErrorText(e);
        }
    }
    batches_.clear();
    return Message.isEmpty();
}

void CatalogueRowKeeper::Finish()
{
    // What was kept stays until the files are written: a failure here can still be put back.
    std::vector<std::pair<const engine::Layer*, std::unique_ptr<engine::LayerWriteBatch>>> batches;
    batches.swap(batches_);
    for (auto& b : batches)
        b.second->Commit();
    kept_.clear();
}

CatalogueWriteProbeScope::CatalogueWriteProbeScope(CatalogueWriteProbe NewProbe) : saved_(Probe())
{
    Probe() = std::move(NewProbe);
}

CatalogueWriteProbeScope::~CatalogueWriteProbeScope()
{
    Probe() = saved_;
}
