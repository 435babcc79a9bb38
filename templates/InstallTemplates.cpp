#include "templates/InstallTemplates.h"

#include "templates/evaluators/TemplateFieldEvaluators.h"

void InstallTemplates()
{
    // Template texts read the open map windows through the main window's evaluators.
    InstallTemplateFieldEvaluators();
}
