// Registers the documents' routines with the program's start.
#include "app/mainwindow/ProgramMain.h"
#include "documents/DocumentRoutines.h"

namespace {

const bool Registered = (ProgramMain::AddStartRoutine(&InstallDocumentRoutines), true);

} // namespace
