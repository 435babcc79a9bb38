/*
 * Answers the Caps Lock question through one replaceable function. CapsLockToggled calls whatever
 * Answer holds: the X server query at first, a fixed value while a ScopedCapsLockState lives.
 */
#include "platform/KeyboardState.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform {

namespace {

bool ServerCapsLock()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The indicator is found by its name: its bit in the indicator mask differs between keymaps.
    const Atom caps = XInternAtom(display, "Caps Lock", True);
    if (caps == None)
        return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, caps, nullptr, &on, nullptr, nullptr))
        return false;
    return on == True;
}

std::function<bool()>& Answer()
{
    static std::function<bool()> answer = ServerCapsLock;
    return answer;
}

} // namespace

bool CapsLockToggled()
{
    return Answer()();
}

// Saved_ copies the answer in force, so nested objects must end in reverse order to restore it
// correctly.
ScopedCapsLockState::ScopedCapsLockState(bool On) : Saved_(Answer())
{
    Answer() = [On] { return On; };
}

ScopedCapsLockState::~ScopedCapsLockState()
{
    Answer() = Saved_;
}

} // namespace platform
