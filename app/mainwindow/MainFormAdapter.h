// How a routine that still takes the main window itself is installed in an entry that takes the
// main window's context: OnMainForm(&Routine) calls Routine with the window behind the context,
// without the installer including the window header.
#pragma once

#include <functional>
#include <utility>

class MainWindowContext;
class TFormMain;

// The main window behind Context; a context that is no main window is a programming error
// (std::logic_error).
TFormMain& MainFormOf(MainWindowContext& Context);

// An entry's routine made of Routine, which takes the main window in the context's place.
template <typename Routine> auto OnMainForm(Routine R)
{
    return [R = std::move(R)](MainWindowContext& Context, auto&&... Arguments) -> decltype(auto) {
        return std::invoke(R, MainFormOf(Context), std::forward<decltype(Arguments)>(Arguments)...);
    };
}
