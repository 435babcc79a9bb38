#include "engine/LayerWriteHint.h"

#include "engine/Layer.h"
#include "engine/storage/MapInfoTable.h"

namespace engine {

void ExpectLayerWrites(const Layer& Layer, int Rows)
{
    const std::shared_ptr<OpenTable> table = Layer.Table();
    if (!table || Rows <= 0)
        return;
    if (auto* mapInfo = dynamic_cast<MapInfoTable*>(table->Storage.get()))
        mapInfo->ExpectWrites(Rows);
}

} // namespace engine
