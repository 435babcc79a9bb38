// Installs the documents' routines (workspaces, table windows, queries) into the hooks that the map
// window declares. The program runs it at start; tests run it for their own scope.
#pragma once

void InstallDocumentRoutines();
