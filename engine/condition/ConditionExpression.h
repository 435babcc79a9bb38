// A search condition (or computed-column expression) parsed once into a small tree: the language of
// Layer.Search, computed fields, label expressions and themes. Values come in through the context
// (columns, the row's object) and through bound variables, never by pasting them into the text.
//
//   auto cond = ConditionExpression::Parse("parent_id = pid AND obj Intersects objRegion");
//   ConditionEvaluator eval(cond, context); // binds the names: unknown column, unbound variable throw
//   for each row: if (eval.Matches()) ...
//
// The language: constants 12, 1.5e3, "text" ("" inside for a quote); names of columns and variables in
// any case (`with blanks` in back quotes); obj / Object; operators = <> < <= > >= + - * / \ ^ and
// brackets; AND, OR, NOT, [NOT] LIKE ("%" any run, "_" one character); CONTAINS [ENTIRE | PART],
// WITHIN, ENTIRELY WITHIN, PARTLY WITHIN, INTERSECTS; the functions of ConditionFunction. Texts compare
// ignoring case (LIKE too); a number against a text compares as numbers when the text is a number
// (ConditionValue::Equals); "+" with a text joins texts. Line breaks count as blanks.
#pragma once

#include "engine/condition/ConditionContext.h"
#include "engine/condition/ConditionValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace engine {

struct ConditionNode;

class ConditionExpression {
public:
    // Nesting deeper than this (brackets, NOT, minus, function calls) is refused with a clear error,
    // as is a tree taller than MaxTreeDepth (long chains of one operator), so that no text can
    // exhaust the stack.
    static constexpr int MaxNesting = 100;
    static constexpr int MaxTreeDepth = 500;

    ConditionExpression() = default; // holds nothing; Parse makes a usable one

    // Throws MapEngineError "Синтаксическая ошибка в позиции N: ..." (N counted from 1) and for an
    // unknown function, a wrong number of arguments or an unknown unit name.
    static ConditionExpression Parse(const QString& text);

    // A double-quoted text constant of the language for `value` (a quote inside is doubled).
    static QString QuoteText(const QString& value);

    bool IsNull() const { return !root_; }
    const QString& Text() const { return text_; }
    // The column and variable names the condition uses, as first written, each once.
    const QStringList& Names() const { return names_; }
    // For each name: true when it is used where an object is expected (a spatial operand, the object
    // argument of a function), which makes a missing name an unbound variable rather than a column.
    const QList<bool>& NamesAsObjects() const { return namesAsObjects_; }
    const ConditionNode* Root() const { return root_.get(); }

    // One-off evaluation against a context (binds the names each time; use ConditionEvaluator for rows).
    ConditionValue Evaluate(const ConditionContext& ctx) const;
    bool Matches(const ConditionContext& ctx) const;

private:
    friend class ConditionParser;
    friend class ConditionEvaluator;
    std::shared_ptr<const ConditionNode> root_;
    QString text_;
    QStringList names_;
    QList<bool> namesAsObjects_;
};

} // namespace engine
