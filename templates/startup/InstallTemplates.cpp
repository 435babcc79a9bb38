// Registers the template routines with the program's start.
#include "templates/InstallTemplates.h"
#include "app/mainwindow/ProgramMain.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallTemplates), true);

} // namespace
