/*
 * Binds the four evaluators of the expression language to a host, looked up anew at each call by
 * host(), and forwards to the free functions of the same names. With no host at all they give an
 * empty text, or 0.0000 for the land-use area.
 */
#include "templates/evaluators/TemplateFieldEvaluators.h"

#include "templates/host/ReportsHost.h"
#include "templates/model/TTemplate.h"

TReportsFieldEvaluators::TReportsFieldEvaluators(ReportsHost* Host) : Host_(Host)
{
}

TReportsFieldEvaluators::~TReportsFieldEvaluators() = default;

ReportsHost* TReportsFieldEvaluators::host() const
{
    if (Host_)
        return Host_;
    if (Template && Template->FReportsHost)
        return Template->FReportsHost;
    return ProgramReportsHost();
}

QString TReportsFieldEvaluators::EvalDbField(const QString& Name, const QString& Rows)
{
    ReportsHost* h = host();
    // The leading :: is needed: inside the class the member of this name hides the free function.
    return h ? ::EvalDbField(*h, Name, Rows) : QString();
}

QString TReportsFieldEvaluators::EvalInfoItem(const QString& Name, const QString& Rows)
{
    ReportsHost* h = host();
    return h ? ::EvalInfoItem(*h, Name, Rows) : QString();
}

QString TReportsFieldEvaluators::EvalLandUseCodeArea(const QString& Name)
{
    ReportsHost* h = host();
    return h ? ::EvalLandUseCodeArea(*h, Name) : QStringLiteral("0.0000");
}

QString TReportsFieldEvaluators::EvalObjectItem(const QString& Name, const QString& Rows)
{
    ReportsHost* h = host();
    return h ? ::EvalObjectItem(*h, Name, Rows) : QString();
}

void InstallTemplateFieldEvaluators()
{
    // Static, because SetFieldEvaluators receives its address, which has to stay valid after this
    // function returns.
    static TReportsFieldEvaluators programEvaluators;
    SetFieldEvaluators(&programEvaluators);
}
