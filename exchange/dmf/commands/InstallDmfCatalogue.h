// Installs the DMF catalogue commands of the main window and the map windows' library loading; the
// program's start calls it (InstallExchange) after the DMF settings are read.
#pragma once

void InstallDmfCatalogue();
