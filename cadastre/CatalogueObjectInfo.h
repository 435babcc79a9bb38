// "Информация об объекте в каталоге": one existing catalogue object (of the catalogue tables or of
// the working set) opened in the attribute editor of its table and written back as confirmed.
//
// Decisions:
// - An object of a read-only table opens view-only; its editor cannot write.
// - The write keeps the object's number and writes area and perimeter as the editor shows them,
//   inside the window's update bracket, which ends also when the write fails.
#pragma once

class MapWindowContext;
namespace engine {
class Feature;
}

// Feature, or (nullptr) the object PickFeature (AtCursor, FromSelection) picks; nothing when none.
void EditCatalogueObject(MapWindowContext& Window, const engine::Feature* Feature, bool AtCursor,
                         bool FromSelection);
