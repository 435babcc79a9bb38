#include "templates/InstallTemplates.h"

void InstallTemplates()
{
    // The template model has no entry below it to fill yet: the reports window installs its own.
}
