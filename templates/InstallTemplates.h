// The start of this library in the program: its routines installed into the entries of the folders
// below it.
#pragma once

// Run once by the program start before the main window opens (tests call it in their set-up).
void InstallTemplates();
