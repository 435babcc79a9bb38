// Registers the constructions and map operations with the program's start.
#include "construction/InstallConstruction.h"
#include "app/mainwindow/ProgramMain.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallConstruction), true);

} // namespace
