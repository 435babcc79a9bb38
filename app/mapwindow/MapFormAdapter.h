// How a routine that still takes the map window itself is installed in an entry that takes the
// window's context: OnMapForm(&Routine) calls Routine with the window behind the context. The
// installer needs no window header; the routine's own file includes it until it is converted.
//
//   MapWindowHooks().RunQuery = OnMapForm(&RunQueryCommand);  // void RunQueryCommand(TFormMainMap&)
#pragma once

#include <functional>
#include <utility>

class MapWindowContext;
class TFormMainMap;

// The map window behind Context. A context that is no map window is a programming error:
// std::logic_error.
TFormMainMap& MapFormOf(MapWindowContext& Context);
// The same for a context that may be absent (nullptr stays nullptr).
TFormMainMap* MapFormOf(MapWindowContext* Context);

// An entry's routine made of Routine, which takes the window in the context's place (the other
// arguments pass through).
template <typename Routine> auto OnMapForm(Routine R)
{
    return [R = std::move(R)](MapWindowContext& Context, auto&&... Arguments) -> decltype(auto) {
        return std::invoke(R, MapFormOf(Context), std::forward<decltype(Arguments)>(Arguments)...);
    };
}
