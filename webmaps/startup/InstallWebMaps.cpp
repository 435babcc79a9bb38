// Registers the web-map routines with the program's start.
#include "webmaps/InstallWebMaps.h"
#include "app/mainwindow/ProgramMain.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallWebMaps), true);

} // namespace
