/*
 * One unowned pointer holds the evaluators in force; nested scopes each save the one before them,
 * like a stack.
 */
#include "templates/expressions/FieldEvaluators.h"

namespace {

TFieldEvaluators* installed = nullptr;

} // namespace

TFieldEvaluators* InstalledFieldEvaluators()
{
    return installed;
}

void SetFieldEvaluators(TFieldEvaluators* Evaluators)
{
    installed = Evaluators;
}

ScopedFieldEvaluators::ScopedFieldEvaluators(TFieldEvaluators& Evaluators) : previous_(installed)
{
    installed = &Evaluators;
}

ScopedFieldEvaluators::~ScopedFieldEvaluators()
{
    // Right only while nested scopes end innermost first.
    installed = previous_;
}
