// The map window's adjoiner routine (MapWindowHooks().CreateAdjoiner, reached through
// TFormMainMap::CreateAdjoiner): codes 52 to 56 are the steps of the interactive creation, 57 stores
// the collected stretch (AdjoinerStore.h); any other code does nothing. Every call runs in one
// bracket: LastMessage cleared, the map unit metres and the numeric system kept, the window's update
// bracket unless SilentMode; after a store that was not cancelled (outside silent mode) the creation
// is reset, the adjoiner layer shown and the layer tree repainted.
#pragma once

#include <functional>

class MapWindowContext;

// The operation codes of the adjoiner creation.
enum TAdjoinerOperation : int {
    moAdjoinerStart = 52,
    moAdjoinerFirstStep = 52,
    moAdjoinerLastStep = 56,
    moAdjoinerStore = 57,
};

void CreateAdjoiner(MapWindowContext& Window, int Code);
// Installs the interactive step of Code (52 to 56); a code without a step does nothing in its
// bracket. Other codes are refused (false).
bool SetAdjoinerStep(int Code, std::function<void(MapWindowContext&)> Step);

// Grows the window's strip edges by the stretch's last segment (nothing before two points).
void AddAdjoinerBoundarySegment(MapWindowContext& Window);
// Removes the previews from the cosmetic layer (failures ignored) and ends the waits.
void ResetAdjoinerCreation(MapWindowContext& Window);
