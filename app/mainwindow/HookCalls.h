// Calling an entry of the hook tables: an entry nothing installs does nothing.
#pragma once

#include <utility>

template <typename Hook, typename... Args> void CallHook(const Hook& Routine, Args&&... Arguments)
{
    if (Routine)
        Routine(std::forward<Args>(Arguments)...);
}
