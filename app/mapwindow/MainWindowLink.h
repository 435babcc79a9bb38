// What the map windows share with the main window without knowing it: the object clipboard that the
// main window makes at its start (cut and copy of the map windows fill it, paste empties it into a
// layer), and the main window's periodic timers, which long operations keep off. The main window
// installs its timers' entries when it starts; without a main window (tests, batch runs) there is no
// clipboard and suspending the timers does nothing.
#pragma once

#include <functional>

class TMapXFeatures;

extern TMapXFeatures* ObjectClipboard;

struct TMainTimerHooks {
    std::function<void()> Suspend, Resume;
};
TMainTimerHooks& MainTimerHooks();

// Long operations of map windows keep the main window's periodic timers off; they nest.
void SuspendMainTimers();
void ResumeMainTimers();
