// Registers the constructions and map operations with the program's start.
#include "app/ProgramMain.h"
#include "construction/InstallConstruction.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallConstruction), true);

} // namespace
