/*
 * Nesting is not counted here: each call goes straight to the installed entry, or does nothing
 * when it is empty.
 */
#include "app/mapwindow/MainWindowLink.h"

TMapXFeatures* ObjectClipboard = nullptr;

TMainTimerHooks& MainTimerHooks()
{
    static TMainTimerHooks hooks;
    return hooks;
}

void SuspendMainTimers()
{
    if (MainTimerHooks().Suspend)
        MainTimerHooks().Suspend();
}

void ResumeMainTimers()
{
    if (MainTimerHooks().Resume)
        MainTimerHooks().Resume();
}
