// Installs the catalogue routines where the main window and the map windows call them (their
// hooks in app/). The program calls it once at start; tests call it in their set-up.
#pragma once

void InstallCadastreHooks();
