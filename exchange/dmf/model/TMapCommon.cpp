/*
 * Copies the two fields that items of every kind share.
 */
#include "exchange/dmf/model/TMapCommon.h"

void TMapCommon::Assign(const TMapCommon& Source)
{
    Name = Source.Name;
    Id = Source.Id;
}
