/*
 * Keeps one shared options object, created on first use and reset by assignment.
 */
#include "exchange/index/IndexMapOptions.h"

TIndexMapCodeSource& IndexMapCodeOptions()
{
    static TIndexMapCodeSource options;
    return options;
}

void ResetIndexMapOptions()
{
    IndexMapCodeOptions() = TIndexMapCodeSource();
}
