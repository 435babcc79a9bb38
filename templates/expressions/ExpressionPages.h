// The page values of the expression language: the current page and the page count ("[СТР]",
// "[СТР_ВСЕГО]") and the language of amounts in words, all of the program's template engine. The
// template model installs their source (model/TTemplate.cpp), so that the language needs nothing of
// the model; while no source is installed each value is 0.
#pragma once

struct TExpressionPages {
    int CurrentPage = 0;
    int PageCount = 0;
    int AmountLanguage = 0; // 0 Ukrainian, 1 Russian
};

using TExpressionPagesSource = TExpressionPages (*)();

// The values of the installed source, or zeros.
TExpressionPages ExpressionPages();
// Installs Source (nullptr: none).
void SetExpressionPagesSource(TExpressionPagesSource Source);
