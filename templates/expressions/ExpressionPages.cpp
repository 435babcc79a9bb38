/*
 * A single function pointer holds the source, and every request calls it afresh; no value is kept
 * here.
 */
#include "templates/expressions/ExpressionPages.h"

namespace {

TExpressionPagesSource installed = nullptr;

} // namespace

TExpressionPages ExpressionPages()
{
    return installed ? installed() : TExpressionPages{};
}

void SetExpressionPagesSource(TExpressionPagesSource Source)
{
    installed = Source;
}
