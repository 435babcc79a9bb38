/*
 * Keeps the links between a layer and its parameters and objects, all held as plain pointers. A
 * parameter link is stored in both lists, so adding, removing and clearing change both sides. The
 * destructor cuts the links, so that the listed parameters and objects do not go on pointing at a
 * freed layer.
 */
#include "exchange/dmf/model/TMapLayer.h"

#include "exchange/dmf/model/DmfLists.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

TMapLayer::TMapLayer(TVectorMap* Map) : Map(Map)
{
    Name = QStringLiteral(" ");
    Id = Map ? Map->LayerCount() : 1;
}

TMapLayer::~TMapLayer()
{
    ClearParams();
    // With Listed_ off, an object destroyed later does not try to leave this layer's list.
    for (TMapObject* object : Objects_) {
        object->Layer_ = nullptr;
        object->Listed_ = false;
    }
}

void TMapLayer::Assign(const TMapCommon& Source)
{
    if (const auto* l = dynamic_cast<const TMapLayer*>(&Source)) {
        ClearParams();
        for (TMapParam* p : l->Params_)
            AddParam(p);
        AssignStyle(*l);
        State = l->State;
        Kind = l->Kind;
        ServiceNo = l->ServiceNo;
        Flag = l->Flag;
        Description = l->Description;
    }
    TMapCommon::Assign(Source);
}

int TMapLayer::GetIndex() const
{
    if (!Map)
        return -1;
    return DmfIndexOf(
        Map->LayerCount(), [this](int i) { return Map->Layers(i); }, this);
}

void TMapLayer::Changed()
{
    if (Map)
        Map->NotifyChangeAll();
}

void TMapLayer::AddParam(TMapParam* Param)
{
    if (!Param || std::find(Params_.begin(), Params_.end(), Param) != Params_.end())
        return;
    Params_.push_back(Param);
    Param->Layers_.push_back(this);
}

void TMapLayer::RemoveParam(TMapParam* Param)
{
    DmfUnlist(Params_, Param);
    if (Param)
        DmfUnlist(Param->Layers_, this);
}

void TMapLayer::ClearParams()
{
    // Only the parameters' side is edited in the loop; RemoveParam would erase from the vector
    // being walked.
    for (TMapParam* p : Params_)
        DmfUnlist(p->Layers_, this);
    Params_.clear();
}
