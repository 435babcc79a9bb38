// Installs the documents' routines (workspace reading and writing) into the hooks that the map
// window declares. The program runs it at start; tests run it for their own scope.
#pragma once

void InstallDocumentRoutines();
