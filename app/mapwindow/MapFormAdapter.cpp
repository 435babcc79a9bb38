/*
 * Recovers the map window by a checked downcast; the pointer form also throws for a non-null
 * context of another type.
 */
#include "app/mapwindow/MapFormAdapter.h"

#include "app/mapwindow/TFormMainMap.h"

#include <stdexcept>

TFormMainMap& MapFormOf(MapWindowContext& Context)
{
    if (auto* Window = dynamic_cast<TFormMainMap*>(&Context))
        return *Window;
    throw std::logic_error("a map-window routine was called on a context that is no map window");
}

TFormMainMap* MapFormOf(MapWindowContext* Context)
{
    return Context ? &MapFormOf(*Context) : nullptr;
}
