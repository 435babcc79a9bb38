// A DMF layer: the objects that refer to it, the parameters it uses, its kind and state and its
// drawing style. State 2 is the service layer, 3 hidden or deleted objects; the first four layers of
// a file are its service layers (ServiceNo 1 to 4).
#pragma once

#include "exchange/dmf/model/TMapCommon.h"
#include "exchange/dmf/model/TMapStyled.h"

#include <vector>

class TMapObject;
class TMapParam;
class TVectorMap;

class TMapLayer : public TMapCommon, public TMapStyled {
public:
    // A new layer: Name " " and Id the map's layer count (1 without a map).
    explicit TMapLayer(TVectorMap* Map = nullptr);
    // Leaves the parameters it lists; its objects are left without a layer.
    ~TMapLayer() override;

    // Copies the parameter references (not the parameters), the symbol, the picture and every
    // style and value field.
    void Assign(const TMapCommon& Source) override;
    int GetIndex() const override;
    void Changed() override;

    int ObjectCount() const { return int(Objects_.size()); }
    TMapObject* Objects(int Index) const { return Objects_.at(std::size_t(Index)); }
    const std::vector<TMapObject*>& ObjectList() const { return Objects_; }
    int ParamCount() const { return int(Params_.size()); }
    TMapParam* Params(int Index) const { return Params_.at(std::size_t(Index)); }
    // Adds the parameter to the layer's list and the layer to the parameter's (once).
    void AddParam(TMapParam* Param);
    void RemoveParam(TMapParam* Param);
    void ClearParams();

    TVectorMap* Map;
    std::uint8_t State = 0;
    std::uint8_t Kind = 1;
    std::uint8_t ServiceNo = 0;
    std::uint8_t Flag = 0;
    QString Description;
    // The file's objects of this layer (deleted ones too) that a read counting objects passed over
    // without making them.
    int PassedObjects = 0;

private:
    friend class TMapObject;
    friend class TMapParam;
    friend class TVectorMap;
    std::vector<TMapObject*> Objects_;
    std::vector<TMapParam*> Params_;
};
