// Sets a global (a remembered value, a setting) for the life of the scope and puts the old value
// back at its end, so that a test leaves the program's globals as it found them.
#pragma once

template <typename T> class ValueScope {
public:
    ValueScope(T& Value, T NewValue) : Value_(Value), Saved_(Value) { Value = NewValue; }
    ~ValueScope() { Value_ = Saved_; }
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;

private:
    T& Value_;
    T Saved_;
};
