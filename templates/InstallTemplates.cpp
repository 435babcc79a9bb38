#include "templates/InstallTemplates.h"

#include "core/gui/ExpressionEditor.h"
#include "templates/builder/TFormEditExpression.h"
#include "templates/editor/InstallEditor.h"
#include "templates/evaluators/TemplateFieldEvaluators.h"
#include "templates/model/TTemplate.h"
#include "templates/window/InstallReports.h"
#include "templates/window/ReportsWindowHost.h"

void InstallTemplates()
{
    // Template texts read the open map windows through the main window's evaluators.
    InstallTemplateFieldEvaluators();
    // The reports window: made at start, shown by "Печать, отчеты", the preview of the active map.
    InstallReportsWindow();
    // The template editor: made with the reports window, shown by its "Редактор" and "Новый".
    InstallTemplateEditor();
    // "В Word" and the " (DOT)" entries of the list run the office export of the template.
    ReportsHooks().ExportToWord = [](TTemplate& T) { T.ExportToWord(); };
    ReportsHooks().FillWordTemplate = [](TTemplate& T, const QString& File) { T.FillWordTemplate(File); };
    // The expression fields of the parameter dialog open the expression builder.
    SetExpressionEditor(&EditExpressionInBuilder);
}
