/*
 * Copies a parameter, finds its position in its map and, when destroyed, unhooks it from the
 * layers and labels that point to it.
 */
#include "exchange/dmf/model/TMapParam.h"

#include "exchange/dmf/model/DmfLists.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TVectorMap.h"

TMapParam::TMapParam(TVectorMap* Map) : Map(Map)
{
    Name = QStringLiteral(" ");
    // The count before this parameter is appended: 11 in a freshly reset map.
    Id = Map ? Map->ParamCount() : 1;
}

TMapParam::~TMapParam()
{
    // Layers and labels hold plain pointers to this parameter, which would dangle once it is
    // freed.
    for (TMapLayer* layer : Layers_)
        DmfUnlist(layer->Params_, this);
    for (TMapLabel* label : Labels_)
        label->Param_ = nullptr;
}

void TMapParam::Assign(const TMapCommon& Source)
{
    if (const auto* p = dynamic_cast<const TMapParam*>(&Source)) {
        AssignStyle(*p);
        Flags = p->Flags;
        ValueKind = p->ValueKind;
        BuiltIn = p->BuiltIn;
        Format = p->Format;
    }
    TMapCommon::Assign(Source);
}

int TMapParam::GetIndex() const
{
    if (!Map)
        return -1;
    return DmfIndexOf(
        Map->ParamCount(), [this](int i) { return Map->Params(i); }, this);
}

void TMapParam::Changed()
{
    if (Map)
        Map->NotifyChangeAll();
}
