/*
 * Owns a symbol's primitives: copying rebuilds them one by one under the new owner, and a change
 * is reported for the whole map.
 */
#include "exchange/dmf/model/TMapSymbol.h"

#include "exchange/dmf/model/DmfLists.h"
#include "exchange/dmf/model/TSymbPrimitive.h"
#include "exchange/dmf/model/TVectorMap.h"

TMapSymbol::TMapSymbol(TVectorMap* Map) : Map(Map)
{
}

// Defined here, where TSymbPrimitive is a complete type, because the owning pointers need that to
// delete the primitives.
TMapSymbol::~TMapSymbol() = default;

void TMapSymbol::Assign(const TMapCommon& Source)
{
    if (const auto* s = dynamic_cast<const TMapSymbol*>(&Source)) {
        Flag = s->Flag;
        Value1 = s->Value1;
        Value2 = s->Value2;
        ClearPrimitives();
        for (int i = 0; i < s->PrimitiveCount(); ++i)
            AddPrimitive()->Assign(*s->Primitives(i));
    }
    TMapCommon::Assign(Source);
}

int TMapSymbol::GetIndex() const
{
    if (!Map)
        return -1;
    return DmfIndexOf(
        Map->SymbolCount(), [this](int i) { return Map->Symbols(i); }, this);
}

void TMapSymbol::Changed()
{
    if (Map)
        Map->NotifyChangeAll();
}

TSymbPrimitive* TMapSymbol::AddPrimitive()
{
    Primitives_.push_back(std::make_unique<TSymbPrimitive>(this));
    // The pointer stays valid while the list grows, since each primitive is a separate heap
    // object.
    return Primitives_.back().get();
}

void TMapSymbol::ClearPrimitives()
{
    Primitives_.clear();
}
