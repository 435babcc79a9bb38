#include "templates/evaluators/TemplateFieldEvaluators.h"

#include "app/mainwindow/TFormMain.h"
#include "templates/model/TTemplate.h"

#include <QApplication>

TMainWindowFieldEvaluators::TMainWindowFieldEvaluators(TFormMain* Main) : Given_(Main != nullptr), Main_(Main) {}

TMainWindowFieldEvaluators::~TMainWindowFieldEvaluators() = default;

TFormMain* TMainWindowFieldEvaluators::main() const
{
    if (Given_)
        return Main_;
    if (Template && Template->FMainForm)
        return Template->FMainForm;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (auto* main = qobject_cast<TFormMain*>(w))
            return main;
    return nullptr;
}

QString TMainWindowFieldEvaluators::EvalDbField(const QString& Name, const QString& Rows)
{
    TFormMain* m = main();
    return m ? ::EvalDbField(*m, Name, Rows) : QString();
}

QString TMainWindowFieldEvaluators::EvalInfoItem(const QString& Name, const QString& Rows)
{
    TFormMain* m = main();
    return m ? ::EvalInfoItem(*m, Name, Rows) : QString();
}

QString TMainWindowFieldEvaluators::EvalLandUseCodeArea(const QString& Name)
{
    TFormMain* m = main();
    return m ? ::EvalLandUseCodeArea(*m, Name) : QStringLiteral("0.0000");
}

QString TMainWindowFieldEvaluators::EvalObjectItem(const QString& Name, const QString& Rows)
{
    TFormMain* m = main();
    return m ? ::EvalObjectItem(*m, Name, Rows) : QString();
}

void InstallTemplateFieldEvaluators()
{
    static TMainWindowFieldEvaluators programEvaluators;
    SetFieldEvaluators(&programEvaluators);
}
