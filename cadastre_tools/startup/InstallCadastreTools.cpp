// Registers the cadastral tools with the program's start.
#include "app/mainwindow/ProgramMain.h"
#include "cadastre_tools/CadastreToolsHooks.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallCadastreToolsHooks), true);

} // namespace
