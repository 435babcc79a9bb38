// The four field evaluators that the expression language asks for the values of its "[БД",
// "[ИНФО", "[6ЗЕМ" and "[ОБЪЕКТ" tokens: the database fields, information items, land-use areas
// and selected-object items of the open map windows. The evaluator reaches them only through this
// entry, so that the program installs the main window's evaluators at start and a test installs
// its own for a scope.
//
// Decisions:
// - While nothing is installed every field token gives an empty text, as a field whose table or data
//   is missing does.
// - An evaluator that throws gives an empty text too: an expression never stops with an error.
#pragma once

#include <QString>

class TFieldEvaluators {
public:
    virtual ~TFieldEvaluators() = default;
    // Name: the token's body (options taken out, blanks trimmed); Rows: its "№=" list or "".
    virtual QString EvalDbField(const QString& Name, const QString& Rows) = 0;
    virtual QString EvalInfoItem(const QString& Name, const QString& Rows) = 0;
    virtual QString EvalLandUseCodeArea(const QString& Name) = 0;
    virtual QString EvalObjectItem(const QString& Name, const QString& Rows) = 0;
};

// The evaluators in force; none while nothing is installed.
TFieldEvaluators* InstalledFieldEvaluators();
// Installs Evaluators (none: nothing); the caller keeps them alive while they are installed.
void SetFieldEvaluators(TFieldEvaluators* Evaluators);

// Installs evaluators for its lifetime and puts the previous ones back.
class ScopedFieldEvaluators {
public:
    explicit ScopedFieldEvaluators(TFieldEvaluators& Evaluators);
    ~ScopedFieldEvaluators();
    ScopedFieldEvaluators(const ScopedFieldEvaluators&) = delete;
    ScopedFieldEvaluators& operator=(const ScopedFieldEvaluators&) = delete;

private:
    TFieldEvaluators* previous_;
};
