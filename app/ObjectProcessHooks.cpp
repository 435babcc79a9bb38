#include "app/ObjectProcessHooks.h"

TMapWindowHooks& MapWindowHooks()
{
    static TMapWindowHooks hooks;
    return hooks;
}
