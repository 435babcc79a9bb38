/*
 * Holds one host pointer, not owned, for the whole program.
 */
#include "templates/host/ReportsHost.h"

namespace {

ReportsHost* programHost = nullptr;

} // namespace

ReportsHost* ProgramReportsHost()
{
    return programHost;
}

void SetProgramReportsHost(ReportsHost* Host)
{
    programHost = Host;
}
