// The start of this library in the program: every operation registered with its dispatcher and
// the dispatchers installed into the map window's hooks.
#pragma once

// Run once by the program start before the main window opens (tests call it in their set-up).
void InstallConstruction();
