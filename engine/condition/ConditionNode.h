// One node of a parsed search condition: the small immutable tree that the evaluator walks per row.
#pragma once

#include "engine/condition/ConditionContext.h"
#include "engine/condition/ConditionValue.h"

#include <QString>
#include <memory>
#include <vector>

namespace engine {

struct ConditionFunction;

struct ConditionNode {
    enum class Kind : unsigned char {
        Literal,    // Value
        Name,       // a column or a bound variable: Slot
        Object,     // obj / Object: the current row's object
        Negate,     // -a
        Not,        // NOT a
        Arithmetic, // a <Op> b
        Compare,    // a <Op> b
        Like,       // a [NOT] LIKE b (Negated)
        And,        // n-ary, short-circuit
        Or,         // n-ary, short-circuit
        Spatial,    // a <SpatialOp> b
        Call,       // Function(args)
    };
    enum class Op : unsigned char {
        None,
        Add,
        Subtract,
        Multiply,
        Divide,
        IntDivide,
        Power,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
    };

    Kind Type = Kind::Literal;
    Op Operator = Op::None;
    ConditionSpatialOp SpatialOp = ConditionSpatialOp::Intersects;
    bool Negated = false;
    qsizetype Position = 0; // where the node begins in the text (0-based)
    int Depth = 1;          // height of the subtree
    int Slot = -1;          // Name: index into the expression's names
    int Unit = -1;          // Call: a unit argument given as a literal, resolved when parsed
    const ConditionFunction* Function = nullptr;
    ConditionValue Value; // Literal
    std::vector<std::unique_ptr<ConditionNode>> Children;
};

} // namespace engine
