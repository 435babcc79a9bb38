// Whether Caps Lock is toggled on, for commands that take a modifier from the lock state: the X
// server's keyboard indicator through XKB on the xcb platform, off where the platform gives no state.
// Tests answer for the keyboard with ScopedCapsLockState.
#pragma once

#include <functional>

namespace platform {

bool CapsLockToggled();

// Replaces the answer of CapsLockToggled for its lifetime.
class ScopedCapsLockState {
public:
    explicit ScopedCapsLockState(bool On);
    ~ScopedCapsLockState();
    ScopedCapsLockState(const ScopedCapsLockState&) = delete;
    ScopedCapsLockState& operator=(const ScopedCapsLockState&) = delete;

private:
    std::function<bool()> Saved_;
};

} // namespace platform
