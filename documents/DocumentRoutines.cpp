#include "documents/DocumentRoutines.h"

#include "app/ObjectProcessHooks.h"
#include "documents/MapInfoWorkspaceReader.h"
#include "documents/WorkspaceReader.h"
#include "documents/WorkspaceWriter.h"

void InstallDocumentRoutines()
{
    TMapWindowHooks& hooks = MapWindowHooks();
    hooks.OpenWorkspace = &OpenWorkspace;
    hooks.OpenMapInfoWorkspace = &OpenMapInfoWorkspace;
    hooks.WriteWorkspace = &WriteWorkspace;
}
