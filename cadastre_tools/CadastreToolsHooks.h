// Installs the cadastral tools' dialogs where the catalogue commands call them (CadastreToolDialogs in
// cadastre/), "Кадастровые настройки" in MainWindowHooks, and their map-window routines in
// MapWindowHooks (the adjoiner creation, the owner list and the label command, the repair). The
// program calls it once at start; tests in their set-up.
#pragma once

void InstallCadastreToolsHooks();
