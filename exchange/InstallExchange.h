// The start of the exchange library in the program: its settings read, its routines installed into
// the entries of the folders below it.
#pragma once

// Run once by the program start, after the map engine started and before the main window opens
// (tests call it in their set-up).
void InstallExchange();
