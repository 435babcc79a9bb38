// Registers the catalogue's routines with the program's start.
#include "app/mainwindow/ProgramMain.h"
#include "cadastre/CadastreHooks.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallCadastreHooks), true);

} // namespace
