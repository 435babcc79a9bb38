// A DMF symbol: a list of drawing primitives with a flag and two values, kept and written back.
#pragma once

#include "exchange/dmf/model/TMapCommon.h"

#include <memory>
#include <vector>

class TSymbPrimitive;
class TVectorMap;

class TMapSymbol : public TMapCommon {
public:
    explicit TMapSymbol(TVectorMap* Map = nullptr);
    ~TMapSymbol() override;

    void Assign(const TMapCommon& Source) override;
    int GetIndex() const override;
    void Changed() override;

    int PrimitiveCount() const { return int(Primitives_.size()); }
    TSymbPrimitive* Primitives(int Index) const { return Primitives_.at(std::size_t(Index)).get(); }
    // A new primitive owned by this symbol, appended.
    TSymbPrimitive* AddPrimitive();
    void ClearPrimitives();

    TVectorMap* Map;
    std::uint8_t Flag = 0;
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 0;

private:
    std::vector<std::unique_ptr<TSymbPrimitive>> Primitives_;
};
