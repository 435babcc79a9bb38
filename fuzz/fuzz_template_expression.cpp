// The expression language of template texts over any text, with field evaluators that answer fixed
// texts, some of them holding tokens again (a value that brings back its own token, a condition, an
// operator, a line break). Evaluation always ends and never crashes; a text whose pass trips its loop
// guard comes back unchanged.
#include "TemplateFuzzSetup.h"
#include "templates/expressions/ExpressionClock.h"
#include "templates/expressions/ExpressionEvaluator.h"
#include "templates/expressions/FieldEvaluators.h"
#include "templates/model/TTemplate.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The answer of an evaluator: chosen by the name's length, so that every kind of answer is reached.
QString answer(const QString& Name)
{
    static const QStringList answers = {
        QString(),
        QStringLiteral("0.1235"),
        QStringLiteral("05.03.2024"),
        QStringLiteral("[БД ") + QStringLiteral("x]"),
        QStringLiteral("[ЕСЛИ 1[>]0/a/b]"),
        QStringLiteral("1\r2\t3"),
        QStringLiteral("\"q\"[=$]\"q\""),
        QStringLiteral("[ИНФО СТРОК=9 y"),
    };
    return answers.at(Name.size() % answers.size());
}

class FixedEvaluators : public TFieldEvaluators {
public:
    QString EvalDbField(const QString& Name, const QString&) override { return answer(Name); }
    QString EvalInfoItem(const QString& Name, const QString&) override { return answer(Name); }
    QString EvalLandUseCodeArea(const QString& Name) override { return answer(Name); }
    QString EvalObjectItem(const QString& Name, const QString&) override { return answer(Name); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TemplateFuzzSetup();
    static TTemplate engine;
    Template = &engine;
    engine.FCurrentPage = 1;
    engine.FPageCount = 2;
    engine.FAmountLanguage = size % 2;
    static FixedEvaluators evaluators;
    ScopedFieldEvaluators scope(evaluators);
    ScopedExpressionClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    const QString expression = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString result = EvaluateExpression(expression);
    // The layout markers can add at most 7 characters for each of their 8: nothing else grows the text
    // unless a token was expanded.
    if (!expression.contains(QLatin1Char('[')) && !expression.contains(QLatin1Char('<')) &&
        result != expression)
        std::abort();
    return 0;
}
