// Registers the exchange routines with the program's start.
#include "exchange/InstallExchange.h"
#include "app/mainwindow/ProgramMain.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallExchange), true);

} // namespace
