// Writing map objects into a new MapInfo table file, as the cosmetic-layer save and "Сохранить
// слой как" of a layer kept in memory do.
//
// Decisions:
// - The table is made under its own name in a staging folder beside the target (one of
//   engine::TableReplacement, locked while the call runs), its description line stripped, and then
//   moved into place by CopyTableFiles: an old table of that name is replaced whole, or, on any
//   failure, stays as it was. The staging folder never outlives the call; one a killed run left
//   goes at the next open of a table of the folder.
// - Objects are taken in the map's numeric system and stored in CoordSys (the map's own numeric
//   system when CoordSys is not given).
// - With WithValues each object's attribute values are copied from its own row, column by column:
//   Fields must be the columns of the objects' layer in their order.
#pragma once

#include <QString>
#include <optional>

namespace engine {
class CoordSys;
class Features;
class Fields;
class Map;
} // namespace engine

// Throws engine::MapEngineError (or another std::exception) with the reason on failure.
void WriteFeaturesTable(engine::Map& Map, const QString& Path, const engine::Fields& Fields,
                        const engine::Features& Features, const std::optional<engine::CoordSys>& CoordSys,
                        bool WithValues);
