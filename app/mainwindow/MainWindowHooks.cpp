/*
 * Holds the single hook table, created with empty entries on the first call.
 */
#include "app/mainwindow/MainWindowHooks.h"

TMainWindowHooks& MainWindowHooks()
{
    static TMainWindowHooks hooks;
    return hooks;
}
