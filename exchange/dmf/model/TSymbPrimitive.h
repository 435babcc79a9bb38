// One drawing primitive of a DMF symbol: a kind (0 to 3 for the letters "P", "C", "R", "M", 4 for any
// other), three bytes and seven integers, kept and written back without meaning in this program.
#pragma once

#include "exchange/dmf/model/TMapCommon.h"

class TMapSymbol;

class TSymbPrimitive : public TMapCommon {
public:
    explicit TSymbPrimitive(TMapSymbol* Symbol = nullptr) : Symbol(Symbol) {}

    void Assign(const TMapCommon& Source) override;
    int GetIndex() const override;
    void Changed() override;

    TMapSymbol* Symbol;
    std::uint8_t Kind = 0;
    std::uint8_t B1 = 0;
    std::uint8_t B2 = 0;
    std::uint8_t B3 = 0;
    std::int32_t V1 = 0;
    std::int32_t V2 = 0;
    std::int32_t V3 = 0;
    std::int32_t V4 = 0;
    std::int32_t V5 = 0;
    std::int32_t V6 = 0;
    std::int32_t V7 = 0;
};
