/*
 * Holds the one program-wide set of main-window hooks, created on first use.
 */
#include "app/MainWindowHooks.h"

TMainWindowHooks& MainWindowHooks()
{
    static TMainWindowHooks hooks;
    return hooks;
}
