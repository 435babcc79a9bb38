// The start of this library in the program: its settings read (section "WEBMAPS"), the WMS engine of
// the run made, and its dialogs and commands installed into the entries of the folders below it.
#pragma once

// Run once by the program start before the main window opens (tests call it in their set-up).
void InstallWebMaps();
