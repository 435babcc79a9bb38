/*
 * Gives the expression language its current time, which nested scopes can fix and put back in
 * reverse order.
 */
#include "templates/expressions/ExpressionClock.h"

namespace {

std::optional<QDateTime> fixedNow;

} // namespace

QDateTime ExpressionNow()
{
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}

ScopedExpressionClock::ScopedExpressionClock(const QDateTime& When) : previous_(fixedNow)
{
    fixedNow = When;
}

ScopedExpressionClock::~ScopedExpressionClock()
{
    fixedNow = previous_;
}
