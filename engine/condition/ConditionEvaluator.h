// Evaluates a parsed condition row by row against one context: the names are bound once, each row then
// costs a walk of the tree without look-ups; also tells a layer which index or window can narrow a search.
#pragma once

#include "engine/condition/ConditionExpression.h"

#include <QList>
#include <memory>
#include <vector>

namespace engine {

class PreparedObject;

// "field = value" terms that every matching row must satisfy: the top-level conjunction of equalities
// of a column with constants (or bound variables), an OR list of them on one column counting as one.
struct ConditionIndexTerm {
    int FieldIndex = -1;          // the context's column number
    QString FieldName;            // as written in the condition
    QList<ConditionValue> Values; // the row's value must equal (ConditionValue::Equals) one of these
};

class ConditionEvaluator {
public:
    // Binds the condition's names to the context: a name is the column of that name, else the bound
    // variable; obj and Object are the row's object. Throws MapEngineError for an unknown column, an
    // unbound variable and a name that is both a column and a variable. The expression and the
    // context (and its variables) must outlive the evaluator.
    ConditionEvaluator(const ConditionExpression& expression, const ConditionContext& ctx);

    // The value for the context's current row. Throws MapEngineError for type errors, division by
    // zero and invalid function arguments.
    ConditionValue Evaluate() const;
    // Evaluate() as a condition: a logical (or a number, non-zero = true); other results throw.
    bool Matches() const;

    // Equality terms of the top-level conjunction, for a layer that can look rows up by an index
    // (ConditionValue::IndexKey); the whole condition must still be evaluated on the rows found.
    QList<ConditionIndexTerm> IndexTerms() const;
    // When the top-level conjunction relates the row's object to a bound variable's object with a
    // spatial operator, rows whose object extent does not meet this rectangle cannot match.
    // An empty window (XMin > XMax) means no row can match.
    bool ObjectWindow(Rectangle& window) const;

private:
    struct Binding {
        bool IsField = true;
        int Field = -1;                           // a column
        const ConditionValue* Variable = nullptr; // or a bound variable
        bool HasBounds = false;                   // a variable's object with a usable extent
        Rectangle Bounds;
        // The variable's object prepared for the tests of a shared point, made at its first one.
        mutable std::shared_ptr<const PreparedObject> Prepared;
    };
    ConditionValue Eval(const ConditionNode& node) const;
    const GeometryData* EvalObject(const ConditionNode& node, ConditionValue& holder) const;
    bool EvalSpatial(const ConditionNode& node) const;
    ConditionValue EvalCall(const ConditionNode& node) const;
    ConditionValue EvalArithmetic(const ConditionNode& node) const;

    std::shared_ptr<const ConditionNode> root_;
    QStringList names_;
    const ConditionContext& ctx_;
    std::vector<Binding> bindings_;
};

} // namespace engine
