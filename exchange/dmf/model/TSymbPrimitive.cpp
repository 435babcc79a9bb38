/*
 * Copies one drawing primitive, finds its position in its symbol and passes changes up to that
 * symbol, which tells its map.
 */
#include "exchange/dmf/model/TSymbPrimitive.h"

#include "exchange/dmf/model/DmfLists.h"
#include "exchange/dmf/model/TMapSymbol.h"

void TSymbPrimitive::Assign(const TMapCommon& Source)
{
    if (const auto* p = dynamic_cast<const TSymbPrimitive*>(&Source)) {
        // Symbol is not copied, so the copy stays with its own owner.
        Kind = p->Kind;
        B1 = p->B1;
        B2 = p->B2;
        B3 = p->B3;
        V1 = p->V1;
        V2 = p->V2;
        V3 = p->V3;
        V4 = p->V4;
        V5 = p->V5;
        V6 = p->V6;
        V7 = p->V7;
    }
    TMapCommon::Assign(Source);
}

int TSymbPrimitive::GetIndex() const
{
    if (!Symbol)
        return -1;
    return DmfIndexOf(
        Symbol->PrimitiveCount(), [this](int i) { return Symbol->Primitives(i); }, this);
}

void TSymbPrimitive::Changed()
{
    if (Symbol)
        Symbol->Changed();
}
