// Removing a reference from one of the model's unowned lists: searched from the end, where the
// item most often is (items are unlinked in reverse order of linking when lists are emptied).
#pragma once

#include <algorithm>
#include <vector>

template <typename T> void DmfUnlist(std::vector<T*>& List, const T* Item)
{
    const auto it = std::find(List.rbegin(), List.rend(), Item);
    if (it != List.rend())
        List.erase(std::next(it).base());
}
