/*
 * Keeps one shared hook table, constructed empty at first use.
 */
#include "templates/window/ReportsWindowHost.h"

TReportsHooks& ReportsHooks()
{
    static TReportsHooks hooks;
    return hooks;
}
