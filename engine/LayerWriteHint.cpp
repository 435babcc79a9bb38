/*
 * Passes an expected row count on to the storage behind a layer's table, dropping it when there is
 * none.
 */
#include "engine/LayerWriteHint.h"

#include "engine/Layer.h"
#include "engine/storage/TableStorage.h"

namespace engine {

void ExpectLayerWrites(const Layer& Layer, int Rows)
{
    const std::shared_ptr<OpenTable> table = Layer.Table();
    if (!table || Rows <= 0)
        return;
    if (table->Storage)
        table->Storage->ExpectWrites(Rows);
}

} // namespace engine
