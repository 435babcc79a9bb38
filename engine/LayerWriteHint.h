// A hint for a write batch that is about to write many rows of one layer's table (a column filled
// over every object): a table that writes many rows faster all at once starts doing so at once.
#pragma once

namespace engine {

class Layer;

// Inside a LayerWriteBatch of Layer: about Rows rows will be written. Tables without a faster way
// for many writes ignore it.
void ExpectLayerWrites(const Layer& Layer, int Rows);

} // namespace engine
