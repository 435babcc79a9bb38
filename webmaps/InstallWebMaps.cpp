#include "webmaps/InstallWebMaps.h"

#include "construction/CoordSysChangeDialog.h"
#include "webmaps/TFormGeoBuildChangeCoordSys.h"

void InstallWebMaps()
{
    CoordSysChangeDialog() = ShowCoordSysChangeDialog;
}
