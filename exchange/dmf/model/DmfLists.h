// The model's list chores: removing a reference from an unowned list (searched from the end, where
// the item most often is), and an item's index in its owner's list.
#pragma once

#include <algorithm>
#include <vector>

template <typename T> void DmfUnlist(std::vector<T*>& List, const T* Item)
{
    const auto it = std::find(List.rbegin(), List.rend(), Item);
    if (it != List.rend())
        List.erase(std::next(it).base());
}

// The index of Item among the Count items that ItemAt(i) gives; -1 when it is not there.
template <typename F> int DmfIndexOf(int Count, F ItemAt, const void* Item)
{
    for (int i = 0; i < Count; ++i)
        if (ItemAt(i) == Item)
            return i;
    return -1;
}
