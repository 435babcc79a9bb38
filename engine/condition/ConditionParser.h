// Recursive-descent parser of the search condition language: tokens to the expression tree.
// Precedence, loosest first: OR; AND; NOT; comparisons and [NOT] LIKE; spatial operators; + -;
// * / \; unary minus; ^ (right-associative); constants, names, calls and brackets.
#pragma once

#include "engine/condition/ConditionExpression.h"
#include "engine/condition/ConditionLexer.h"
#include "engine/condition/ConditionNode.h"

#include <QHash>
#include <deque>

namespace engine {

class ConditionParser {
public:
    static ConditionExpression Parse(const QString& text);

private:
    explicit ConditionParser(const QString& text);
    using NodePtr = std::unique_ptr<ConditionNode>;

    NodePtr parseOr();
    NodePtr parseAnd();
    NodePtr parseNot();
    NodePtr parseComparison();
    NodePtr parseSpatial();
    NodePtr parseAdditive();
    NodePtr parseMultiplicative();
    NodePtr parseUnary();
    NodePtr parsePower();
    NodePtr parsePrimary();
    NodePtr parseCall(const ConditionToken& name);

    const ConditionToken& peek(size_t ahead = 0) const;
    const ConditionToken& take();
    bool isKeyword(const ConditionToken& t, const char* word) const;
    bool atKeyword(const char* word, size_t ahead = 0) const { return isKeyword(peek(ahead), word); }
    NodePtr binary(ConditionNode::Kind kind, qsizetype position, NodePtr a, NodePtr b);
    NodePtr finish(NodePtr node);
    void enter(qsizetype position);
    void leave() { --nesting_; }
    int slotOf(const QString& name);
    void markObject(ConditionNode& node);

    // Tokens are read as the parser needs them, so a refused text stops early; a deque keeps the
    // references that peek() and take() hand out valid while more tokens are read.
    mutable ConditionLexer lexer_;
    mutable std::deque<ConditionToken> tokens_;
    size_t at_ = 0;
    int nesting_ = 0;
    QStringList names_;
    QList<bool> namesAsObjects_;
    QHash<QString, int> slots_;
};

} // namespace engine
