// A DMF parameter: an attribute field that objects carry as labels. The first eleven of a file are
// built in (BuiltIn 1 to 11, computed from the object); ValueKind 7 is a list whose items Format
// holds, "|"-separated; a name beginning with "=" is a formula.
#pragma once

#include "exchange/dmf/model/TMapCommon.h"
#include "exchange/dmf/model/TMapStyled.h"

#include <vector>

class TMapLabel;
class TMapLayer;
class TVectorMap;

class TMapParam : public TMapCommon, public TMapStyled {
public:
    // A new parameter: Name " " and Id the map's parameter count (1 without a map).
    explicit TMapParam(TVectorMap* Map = nullptr);
    // Leaves the layers that list it and the labels that use it.
    ~TMapParam() override;

    void Assign(const TMapCommon& Source) override;
    int GetIndex() const override;
    void Changed() override;

    // The labels that use this parameter and the layers that list it (not owned).
    const std::vector<TMapLabel*>& Labels() const { return Labels_; }
    const std::vector<TMapLayer*>& Layers() const { return Layers_; }

    TVectorMap* Map;
    std::uint8_t Flags = 0;
    std::uint8_t ValueKind = 4;
    std::uint8_t BuiltIn = 0;
    QString Format;

private:
    friend class TMapLabel;
    friend class TMapLayer;
    friend class TVectorMap;
    std::vector<TMapLabel*> Labels_;
    std::vector<TMapLayer*> Layers_;
};
