// The map window's commands on stored adjoining owners: "Информация о смежниках" (the owners of the
// selected plot in "Смежники участка") and "Видимость подписей смежника" (the owners among the
// selected objects handed to the label dialog "Подписи смежника(ов)").
//
// Decisions:
// - The plot's owners are found with its obj_id bound as a value, never pasted into the condition.
// - The label command collects each owner once, in map order, however many of its rows are selected:
//   one owner selected through several rows opens the dialog on that owner's state.
#pragma once

class MapWindowContext;

namespace engine {
class Feature;
}

// The owners of the plot Feature, or of the object PickFeature(AtCursor, FromSelection) gives
// (nothing happens without one), listed for editing and deleting.
void ShowAdjoinerInfo(MapWindowContext& Window, const engine::Feature* Feature, bool AtCursor,
                      bool FromSelection);
// The owners among the selected objects of the window's layers into EditAdjoinerLabelsVisibility.
void SetAdjoinerLabelsVisibilityForSelection(MapWindowContext& Window);
