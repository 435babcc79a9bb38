/*
 * Downcasts a context to the main window at run time, throwing on a mismatch so that callers need
 * no null check.
 */
#include "app/mainwindow/MainFormAdapter.h"

#include "app/mainwindow/TFormMain.h"

#include <stdexcept>

TFormMain& MainFormOf(MainWindowContext& Context)
{
    if (auto* Main = dynamic_cast<TFormMain*>(&Context))
        return *Main;
    throw std::logic_error("a main-window routine was called on a context that is no main window");
}
