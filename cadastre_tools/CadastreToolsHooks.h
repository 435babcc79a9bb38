// Installs the cadastral tools' dialogs where the catalogue commands call them (CadastreToolDialogs in
// cadastre/), "Кадастровые настройки" and the zone dialog ":: Ограничение" in MainWindowHooks, and their
// map-window routines in MapWindowHooks (the adjoiner creation, the owner list and the label command,
// the repair, the overlay of zones on a plot, the power-line conversion, the texts of a new zone, the
// batch entry of plots, the owner names dropped when a catalogue opens), and
// makes the batch entry's options form of the run (FormCadAuto). The program calls it once at start,
// after the application object exists; tests in their set-up.
#pragma once

void InstallCadastreToolsHooks();
