/*
 * Builds the condition tree by recursive descent, with one method per precedence level. From
 * loosest to tightest these are OR, AND, NOT, comparison with LIKE, spatial operators, addition,
 * multiplication, sign, power and primary; parentheses and call arguments start again at OR. A
 * level parses its operands with the next tighter one and passes new nodes through finish, which
 * records and limits the height. Names met on the way are numbered in lists that Parse hands over
 * together with the tree. A syntax error leaves by exception, and the parser, a local of Parse,
 * goes with it.
 */
#include "engine/condition/ConditionParser.h"

#include "engine/MapEngineError.h"
#include "engine/condition/ConditionFunctions.h"

#include <algorithm>

namespace engine {

namespace {

using K = ConditionToken::Kind;

// Names a token for the "expected X, not Y" messages. Texts and identifiers are cut to 30
// characters so that a long one does not swamp the message.
QString describe(const ConditionToken& t)
{
    switch (t.Type) {
    case K::Number:
        return QStringLiteral("число %1").arg(ConditionValue::NumberText(t.Number));
    case K::String:
        return QStringLiteral("строка \"%1\"").arg(t.Text.left(30));
    case K::Identifier:
        return QStringLiteral("\"%1\"").arg(t.Text.left(30));
    case K::End:
        return QStringLiteral("конец условия");
    case K::Equal:
        return QStringLiteral("\"=\"");
    case K::NotEqual:
        return QStringLiteral("\"<>\"");
    case K::Less:
        return QStringLiteral("\"<\"");
    case K::LessEqual:
        return QStringLiteral("\"<=\"");
    case K::Greater:
        return QStringLiteral("\">\"");
    case K::GreaterEqual:
        return QStringLiteral("\">=\"");
    case K::Plus:
        return QStringLiteral("\"+\"");
    case K::Minus:
        return QStringLiteral("\"-\"");
    case K::Star:
        return QStringLiteral("\"*\"");
    case K::Slash:
        return QStringLiteral("\"/\"");
    case K::Backslash:
        return QStringLiteral("\"\\\"");
    case K::Caret:
        return QStringLiteral("\"^\"");
    case K::LeftParen:
        return QStringLiteral("\"(\"");
    case K::RightParen:
        return QStringLiteral("\")\"");
    case K::Comma:
        return QStringLiteral("\",\"");
    }
    return QString();
}

// Words that cannot stand where an operand is expected unless they are in back quotes. CONTAINS,
// WITHIN and the other spatial words are not listed, so a column may bear such a name: in "Within
// = 3" the first word is read as a name, because no left operand precedes it.
const char* const kReserved[] = {"AND", "OR", "NOT", "LIKE"};

} // namespace

ConditionExpression ConditionExpression::Parse(const QString& text)
{
    return ConditionParser::Parse(text);
}

ConditionParser::ConditionParser(const QString& text) : lexer_(text)
{
}

ConditionExpression ConditionParser::Parse(const QString& text)
{
    ConditionParser p(text);
    if (p.peek().Type == K::End)
        ThrowConditionSyntaxError(0, QStringLiteral("условие пустое"));
    NodePtr root = p.parseOr();
    // parseOr stops at the first token it cannot use. In "a b" it returns the name a, and the
    // leftover b is reported here instead of being dropped; a surplus ")" ends up here too.
    if (p.peek().Type != K::End)
        ThrowConditionSyntaxError(
            p.peek().Position,
            QStringLiteral("ожидается оператор или конец условия, а не %1").arg(describe(p.peek())));
    ConditionExpression e;
    e.root_ = std::shared_ptr<const ConditionNode>(std::move(root));
    e.text_ = text;
    e.names_ = p.names_;
    e.namesAsObjects_ = p.namesAsObjects_;
    return e;
}

// Reads tokens from the lexer on demand, so a lexical error appears only when parsing gets that
// far. Reading stops at End, and the index is clamped to it, so looking beyond the end yields End.
// Callers keep the returned reference while more tokens are appended, so tokens_ must be a
// container whose push_back leaves references to its elements valid.
const ConditionToken& ConditionParser::peek(size_t ahead) const
{
    while (tokens_.size() <= at_ + ahead && (tokens_.empty() || tokens_.back().Type != K::End))
        tokens_.push_back(lexer_.Next());
    return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
}

const ConditionToken& ConditionParser::take()
{
    const ConditionToken& t = peek();
    // at_ does not move past End, so taking at the end of the text returns End again.
    if (t.Type != K::End)
        ++at_;
    return t;
}

bool ConditionParser::isKeyword(const ConditionToken& t, const char* word) const
{
    return t.Type == K::Identifier && !t.Quoted &&
           t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Limits the recursion of the parser itself, and with it the call stack, before the nested part is
// parsed. It is called for NOT, signs, powers, parentheses and calls, and each successful path
// pairs it with leave. After a throw the count stays raised, which does no harm as the parser is
// discarded.
void ConditionParser::enter(qsizetype position)
{
    if (++nesting_ > ConditionExpression::MaxNesting)
        ThrowConditionSyntaxError(position,
                                  QStringLiteral("слишком глубокая вложенность выражения (более %1 уровней)")
                                      .arg(ConditionExpression::MaxNesting));
}

// Must run after the children are attached, since the height comes from them: a leaf gets 1, "a +
// b" gets 2. The limit is needed besides enter because operator chains are parsed in loops:
// "1+1+1+1" does not nest the parser, yet its left-leaning tree has height 4.
ConditionParser::NodePtr ConditionParser::finish(NodePtr node)
{
    int depth = 0;
    for (const NodePtr& c : node->Children)
        depth = std::max(depth, c->Depth);
    node->Depth = depth + 1;
    if (node->Depth > ConditionExpression::MaxTreeDepth)
        ThrowConditionSyntaxError(node->Position,
                                  QStringLiteral("выражение слишком сложное (глубина более %1)")
                                      .arg(ConditionExpression::MaxTreeDepth));
    return node;
}

// Leaves Operator, SpatialOp and Negated at their defaults; the caller sets the one its kind uses.
ConditionParser::NodePtr ConditionParser::binary(ConditionNode::Kind kind, qsizetype position, NodePtr a,
                                                 NodePtr b)
{
    auto node = std::make_unique<ConditionNode>();
    node->Type = kind;
    node->Position = position;
    node->Children.push_back(std::move(a));
    node->Children.push_back(std::move(b));
    return finish(std::move(node));
}

// Gives one slot to each distinct name, ignoring case. "Name = 1 OR NAME = 2" uses slot 0 twice,
// and names_ keeps the first spelling. names_ and namesAsObjects_ must grow together, as the slot
// indexes both.
int ConditionParser::slotOf(const QString& name)
{
    const QString key = name.toCaseFolded();
    auto it = slots_.constFind(key);
    if (it != slots_.constEnd())
        return it.value();
    const int slot = int(names_.size());
    names_.append(name);
    namesAsObjects_.append(false);
    slots_.insert(key, slot);
    return slot;
}

// Records that a name is used as an object. The flag belongs to the slot, so one such use marks
// the name for the whole condition. Constants are refused here, while other node kinds pass
// without a check.
void ConditionParser::markObject(ConditionNode& node)
{
    if (node.Type == ConditionNode::Kind::Name)
        namesAsObjects_[node.Slot] = true;
    else if (node.Type == ConditionNode::Kind::Literal)
        ThrowConditionSyntaxError(node.Position, QStringLiteral("ожидается объект, а не константа"));
}

ConditionParser::NodePtr ConditionParser::parseOr()
{
    NodePtr first = parseAnd();
    if (!atKeyword("OR"))
        return first;
    auto node = std::make_unique<ConditionNode>();
    node->Type = ConditionNode::Kind::Or;
    node->Position = first->Position;
    // All operands of one OR chain go into a single node, so "a OR b OR c" has height 2 however
    // many terms follow. AND chains are built the same way.
    node->Children.push_back(std::move(first));
    while (atKeyword("OR")) {
        take();
        node->Children.push_back(parseAnd());
    }
    return finish(std::move(node));
}

ConditionParser::NodePtr ConditionParser::parseAnd()
{
    NodePtr first = parseNot();
    if (!atKeyword("AND"))
        return first;
    auto node = std::make_unique<ConditionNode>();
    node->Type = ConditionNode::Kind::And;
    node->Position = first->Position;
    node->Children.push_back(std::move(first));
    while (atKeyword("AND")) {
        take();
        node->Children.push_back(parseNot());
    }
    return finish(std::move(node));
}

// Recurses for repeated NOT and otherwise parses a whole comparison, so "NOT a = b" means NOT (a =
// b). NOT is not accepted deeper down: "a = NOT b" needs parentheses around the right side.
ConditionParser::NodePtr ConditionParser::parseNot()
{
    if (!atKeyword("NOT"))
        return parseComparison();
    const qsizetype position = take().Position;
    enter(position);
    auto node = std::make_unique<ConditionNode>();
    node->Type = ConditionNode::Kind::Not;
    node->Position = position;
    node->Children.push_back(parseNot());
    leave();
    return finish(std::move(node));
}

ConditionParser::NodePtr ConditionParser::parseComparison()
{
    NodePtr left = parseSpatial();
    // Comparisons and LIKE share one level and group to the left: "a < b = c" is (a < b) = c.
    for (;;) {
        const ConditionToken& t = peek();
        ConditionNode::Op op = ConditionNode::Op::None;
        switch (t.Type) {
        case K::Equal:
            op = ConditionNode::Op::Equal;
            break;
        case K::NotEqual:
            op = ConditionNode::Op::NotEqual;
            break;
        case K::Less:
            op = ConditionNode::Op::Less;
            break;
        case K::LessEqual:
            op = ConditionNode::Op::LessEqual;
            break;
        case K::Greater:
            op = ConditionNode::Op::Greater;
            break;
        case K::GreaterEqual:
            op = ConditionNode::Op::GreaterEqual;
            break;
        default:
            break;
        }
        if (op != ConditionNode::Op::None) {
            const qsizetype position = left->Position;
            take();
            NodePtr right = parseSpatial();
            NodePtr node = binary(ConditionNode::Kind::Compare, position, std::move(left), std::move(right));
            node->Operator = op;
            left = std::move(node);
            continue;
        }
        bool negated = false;
        // NOT after an operand belongs to this level only if LIKE comes next, hence the look at
        // two tokens before taking any. Otherwise the operand is returned and NOT is left for the
        // caller, which ends in the error of Parse for "a NOT b".
        if (atKeyword("NOT") && atKeyword("LIKE", 1)) {
            take();
            negated = true;
        } else if (!atKeyword("LIKE")) {
            return left;
        }
        take();
        const qsizetype position = left->Position;
        NodePtr right = parseSpatial();
        NodePtr node = binary(ConditionNode::Kind::Like, position, std::move(left), std::move(right));
        node->Negated = negated;
        left = std::move(node);
    }
}

ConditionParser::NodePtr ConditionParser::parseSpatial()
{
    NodePtr left = parseAdditive();
    for (;;) {
        ConditionSpatialOp op;
        const ConditionToken& t = peek();
        if (isKeyword(t, "CONTAINS")) {
            take();
            // Right after CONTAINS, the words ENTIRE and PART are read as modifiers, so a column
            // with such a name must be in back quotes there.
            if (atKeyword("ENTIRE")) {
                take();
                op = ConditionSpatialOp::ContainsEntire;
            } else if (atKeyword("PART")) {
                take();
                op = ConditionSpatialOp::ContainsPart;
            } else {
                op = ConditionSpatialOp::Contains;
            }
        } else if (isKeyword(t, "WITHIN")) {
            take();
            op = ConditionSpatialOp::Within;
        } else if (isKeyword(t, "INTERSECTS")) {
            take();
            op = ConditionSpatialOp::Intersects;
        } else if (isKeyword(t, "ENTIRELY") || isKeyword(t, "PARTLY")) {
            const bool entirely = isKeyword(t, "ENTIRELY");
            take();
            if (!atKeyword("WITHIN"))
                ThrowConditionSyntaxError(peek().Position,
                                          QStringLiteral("ожидается WITHIN, а не %1").arg(describe(peek())));
            take();
            op = entirely ? ConditionSpatialOp::EntirelyWithin : ConditionSpatialOp::PartlyWithin;
        } else {
            return left;
        }
        NodePtr right = parseAdditive();
        // Both sides of a spatial operator must be objects. They are marked before binary takes
        // them over, since left and right are empty afterwards.
        markObject(*left);
        markObject(*right);
        const qsizetype position = left->Position;
        NodePtr node = binary(ConditionNode::Kind::Spatial, position, std::move(left), std::move(right));
        node->SpatialOp = op;
        left = std::move(node);
    }
}

ConditionParser::NodePtr ConditionParser::parseAdditive()
{
    NodePtr left = parseMultiplicative();
    while (peek().Type == K::Plus || peek().Type == K::Minus) {
        const ConditionNode::Op op =
            take().Type == K::Plus ? ConditionNode::Op::Add : ConditionNode::Op::Subtract;
        NodePtr right = parseMultiplicative();
        // Read before the call: the order in which arguments are evaluated is not fixed, so left
        // could already be moved from when its Position is needed.
        const qsizetype position = left->Position;
        left = binary(ConditionNode::Kind::Arithmetic, position, std::move(left), std::move(right));
        left->Operator = op;
    }
    return left;
}

ConditionParser::NodePtr ConditionParser::parseMultiplicative()
{
    NodePtr left = parseUnary();
    // The three operators have equal rank and group to the left, so "8 / 4 * 2" is (8 / 4) * 2.
    for (;;) {
        ConditionNode::Op op;
        switch (peek().Type) {
        case K::Star:
            op = ConditionNode::Op::Multiply;
            break;
        case K::Slash:
            op = ConditionNode::Op::Divide;
            break;
        case K::Backslash:
            op = ConditionNode::Op::IntDivide;
            break;
        default:
            return left;
        }
        take();
        NodePtr right = parseUnary();
        const qsizetype position = left->Position;
        left = binary(ConditionNode::Kind::Arithmetic, position, std::move(left), std::move(right));
        left->Operator = op;
    }
}

ConditionParser::NodePtr ConditionParser::parseUnary()
{
    // A sign binds more loosely than a power: "-2^2" takes the minus here and reads 2^2 as its
    // operand, giving -(2^2).
    if (peek().Type != K::Minus && peek().Type != K::Plus)
        return parsePower();
    const ConditionToken& sign = take();
    const bool minus = sign.Type == K::Minus;
    const qsizetype position = sign.Position;
    enter(position);
    NodePtr operand = parseUnary();
    leave();
    // A unary plus leaves no node behind; the operand comes back unchanged, with its own position.
    if (!minus)
        return operand;
    if (operand->Type == ConditionNode::Kind::Literal && operand->Value.IsNumber()) {
        // "-5" is a constant, so that "id = -5" stays an indexable equality.
        operand->Value = ConditionValue::FromNumber(-operand->Value.Number());
        // The constant now begins at its sign, so errors about it point to the minus. No new node
        // is made, so the height stays 1, and "--5" folds twice back to 5.
        operand->Position = position;
        return operand;
    }
    auto node = std::make_unique<ConditionNode>();
    node->Type = ConditionNode::Kind::Negate;
    node->Position = position;
    node->Children.push_back(std::move(operand));
    return finish(std::move(node));
}

ConditionParser::NodePtr ConditionParser::parsePower()
{
    NodePtr base = parsePrimary();
    if (peek().Type != K::Caret)
        return base;
    const qsizetype position = take().Position;
    enter(position);
    // Parsing the exponent as a signed operand also allows "2^-1" without parentheses.
    NodePtr exponent = parseUnary(); // right-associative: 2^3^2 = 2^(3^2)
    leave();
    const qsizetype start = base->Position;
    NodePtr node = binary(ConditionNode::Kind::Arithmetic, start, std::move(base), std::move(exponent));
    node->Operator = ConditionNode::Op::Power;
    return node;
}

ConditionParser::NodePtr ConditionParser::parsePrimary()
{
    const ConditionToken& t = peek();
    auto node = std::make_unique<ConditionNode>();
    node->Position = t.Position;
    switch (t.Type) {
    case K::Number:
        node->Type = ConditionNode::Kind::Literal;
        node->Value = ConditionValue::FromNumber(t.Number);
        take();
        return finish(std::move(node));
    case K::String:
        node->Type = ConditionNode::Kind::Literal;
        node->Value = ConditionValue::FromString(t.Text);
        take();
        return finish(std::move(node));
    // Parentheses create no node of their own: the inner tree is returned as it is, and its
    // Position is that of its first token, not of the bracket. For "(a + b) * c" the product
    // therefore starts at index 1.
    case K::LeftParen: {
        take();
        enter(t.Position);
        NodePtr inner = parseOr();
        if (peek().Type != K::RightParen)
            ThrowConditionSyntaxError(
                peek().Position,
                QStringLiteral("ожидается закрывающая скобка \")\", а не %1").arg(describe(peek())));
        take();
        leave();
        return inner;
    }
    case K::Identifier: {
        // A name in back quotes skips the tests for reserved words, calls and the row object, so
        // `obj` can refer to a column of that name.
        if (!t.Quoted) {
            for (const char* word : kReserved)
                if (isKeyword(t, word))
                    ThrowConditionSyntaxError(
                        t.Position, QStringLiteral("ожидается выражение, а не %1").arg(describe(t)));
            // An opening bracket after the name decides for a call before OBJ is tested, so "obj("
            // is looked up as a function.
            if (peek(1).Type == K::LeftParen)
                return parseCall(take());
            if (isKeyword(t, "OBJ") || isKeyword(t, "OBJECT")) {
                take();
                node->Type = ConditionNode::Kind::Object;
                return finish(std::move(node));
            }
        }
        node->Type = ConditionNode::Kind::Name;
        node->Slot = slotOf(t.Text);
        take();
        return finish(std::move(node));
    }
    case K::End:
        ThrowConditionSyntaxError(t.Position, QStringLiteral("условие обрывается, ожидается выражение"));
    default:
        break;
    }
    ThrowConditionSyntaxError(t.Position, QStringLiteral("ожидается выражение, а не %1").arg(describe(t)));
}

// Expects the name to be taken and the opening bracket to be the next token. The name is looked up
// first, so an unknown function is reported before any error inside its arguments.
ConditionParser::NodePtr ConditionParser::parseCall(const ConditionToken& name)
{
    const ConditionFunction* f = ConditionFunction::Find(name.Text);
    if (!f)
        ThrowConditionSyntaxError(name.Position,
                                  QStringLiteral("неизвестная функция \"%1\"").arg(name.Text.left(30)));
    auto node = std::make_unique<ConditionNode>();
    node->Type = ConditionNode::Kind::Call;
    node->Position = name.Position;
    node->Function = f;
    take(); // "("
    enter(name.Position);
    // An empty list is accepted only directly after the bracket. After a comma parseOr runs again
    // and demands an expression, so "f(a,)" is an error.
    if (peek().Type != K::RightParen) {
        for (;;) {
            node->Children.push_back(parseOr());
            if (peek().Type == K::Comma) {
                take();
                continue;
            }
            if (peek().Type != K::RightParen)
                ThrowConditionSyntaxError(
                    peek().Position,
                    QStringLiteral("ожидается \",\" или \")\", а не %1").arg(describe(peek())));
            break;
        }
    }
    take(); // ")"
    leave();
    const int count = int(node->Children.size());
    // Checked before the arguments are indexed below. From here on at least MinArguments children
    // exist, so UnitArgument must be smaller than that in the function's entry.
    if (count < f->MinArguments || count > f->MaxArgumentsOf) {
        const QString expected =
            f->MinArguments == f->MaxArgumentsOf
                ? QString::number(f->MinArguments)
                : QStringLiteral("от %1 до %2").arg(f->MinArguments).arg(f->MaxArgumentsOf);
        ThrowConditionSyntaxError(name.Position,
                                  QStringLiteral("функции %1 нужно аргументов: %2, передано: %3")
                                      .arg(QLatin1String(f->Name), expected)
                                      .arg(count));
    }
    for (int i = 0; i < count; ++i)
        if (f->ObjectArguments & (1u << i))
            markObject(*node->Children[i]);
    if (f->UnitArgument >= 0) {
        const ConditionNode& unit = *node->Children[f->UnitArgument];
        // A unit written as a constant is resolved once here, so a wrong name fails while parsing.
        // For a computed unit Unit stays -1.
        if (unit.Type == ConditionNode::Kind::Literal) {
            try {
                node->Unit = ConditionUnitCode(unit.Value.ToText(), f->UnitKind);
            } catch (const MapEngineError& e) {
                // The error from the unit lookup has no position in the condition, so it is thrown
                // again with the place of the argument.
                ThrowConditionSyntaxError(unit.Position, e.text());
            }
        }
    }
    return finish(std::move(node));
}

// The inverse of how the lexer reads a text. Inner quotes are doubled before the outer ones are
// added, or the outer ones would be doubled too: a"b becomes "a""b", and an empty value becomes
// two quotes.
QString ConditionExpression::QuoteText(const QString& value)
{
    QString s = value;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

} // namespace engine
