/*
 * Computes a parsed condition for the context's current row and derives search hints from the same
 * tree. The constructor resolves the names once into bindings_, and a name node then reaches its
 * binding through its Slot, which indexes names_ and bindings_ alike. Eval walks the tree
 * recursively and hands arithmetic, spatial tests and calls to their own methods. IndexTerms and
 * ObjectWindow read just the tree and the bindings, not a row, so a layer can call them before it
 * starts its search. Type errors surface as MapEngineError during evaluation.
 */
#include "engine/condition/ConditionEvaluator.h"

#include "engine/MapEngineError.h"
#include "engine/condition/ConditionFunctions.h"
#include "engine/condition/ConditionNode.h"
#include "engine/geometry/GeometryOps.h"

#include <cmath>

namespace engine {

namespace {

using Kind = ConditionNode::Kind;
using Op = ConditionNode::Op;

// A null pointer, the Null type and an object without content all count as no object, so callers
// need a single test before they dereference.
bool present(const GeometryData* g)
{
    return g && g->Type != FeatureType::Null && !g->IsEmpty();
}

// A text object's extent is its rendered box, which the stored points do not give.
bool boundsUsable(const GeometryData& g)
{
    return g.Type != FeatureType::Text;
}

// The operators that ask only whether the two objects share a point.
bool sharesPoint(ConditionSpatialOp op)
{
    return op == ConditionSpatialOp::Intersects || op == ConditionSpatialOp::ContainsPart ||
           op == ConditionSpatialOp::PartlyWithin;
}

// The exact comparison comes first because it is the cheap and common case; case folding is tried
// when it fails.
bool sameChar(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// LIKE: "%" any run of characters, "_" exactly one; letters in any case.
bool likeMatch(QStringView s, QStringView p)
{
    // starP remembers the latest "%" and starS the text position where its run currently ends. On
    // a mismatch the run grows by one character and matching resumes after the "%". For "abcbd"
    // LIKE "a%bd" the "b" at index 1 matches, "c" fails against "d", the run grows to "bc", and
    // "bd" then matches to the end. Going back to the latest "%" is enough, as an earlier one
    // could gain nothing by taking more.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        // Tested before the character comparison, so a "%" in the pattern is a wildcard even where
        // the text itself has a "%".
        if (pi < p.size() && p[pi] == u'%') {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == u'_' || sameChar(p[pi], s[si]))) {
            ++si;
            ++pi;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The text is used up: trailing "%" may stand for nothing, but other leftover pattern
    // characters mean no match. An empty pattern therefore matches just an empty text.
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

// Stops overflow and undefined results at the operation that made them, before an infinity or NaN
// can reach a comparison: 10 ^ 400 and (-8) ^ 0.5 both throw here.
double checked(double v)
{
    if (!std::isfinite(v))
        throw MapEngineError(QStringLiteral("Результат вычисления не является конечным числом"));
    return v;
}

[[noreturn]] void divisionByZero()
{
    throw MapEngineError(QStringLiteral("Деление на ноль"));
}

ConditionValue addDays(const QDate& d, double days)
{
    // The bound keeps the conversion to qint64 and the calendar arithmetic in range. Fractions of
    // a day are cut toward zero: adding 1.9 moves one day forward, adding -1.9 one day back.
    if (std::fabs(days) > 1e7)
        throw MapEngineError(QStringLiteral("Дата вне допустимых пределов"));
    const QDate r = d.addDays(qint64(std::trunc(days)));
    if (!r.isValid())
        throw MapEngineError(QStringLiteral("Дата вне допустимых пределов"));
    return ConditionValue::FromDate(r);
}

} // namespace

// Resolves each name to a column or a variable once, so rows need no look-up by name. The tree is
// shared with the expression through root_, while the context is held by reference and variables
// by pointer. A default-constructed expression has no tree and is refused first, which lets the
// other methods dereference root_ without a test.
ConditionEvaluator::ConditionEvaluator(const ConditionExpression& expression, const ConditionContext& ctx)
    : ctx_(ctx)
{
    if (expression.IsNull())
        throw MapEngineError(QStringLiteral("Условие не задано"));
    root_ = expression.root_;
    names_ = expression.Names();
    const QStringList& names = names_;
    bindings_.resize(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        Binding& b = bindings_[size_t(i)];
        const int field = ctx.FieldIndex(name);
        const ConditionValue* variable = ctx.Variable(name);
        // A name with two meanings is refused rather than given a precedence, since either choice
        // would silently change what the condition asks.
        if (field >= 0 && variable)
            throw MapEngineError(
                QStringLiteral("Имя \"%1\" в условии означает и колонку таблицы, и переменную").arg(name));
        if (field < 0 && !variable) {
            // The use of the name picks the message: an operand that had to be an object is
            // reported as an unbound variable, anything else as an unknown column.
            if (expression.NamesAsObjects()[i])
                throw MapEngineError(QStringLiteral("Переменная \"%1\" не задана").arg(name));
            throw MapEngineError(QStringLiteral("Колонка \"%1\" не найдена в таблице").arg(name));
        }
        b.IsField = field >= 0;
        b.Field = field;
        b.Variable = variable;
        // The extent is computed once here because a variable's object does not change between
        // rows. Missing objects and text objects keep HasBounds false, and the extent shortcuts
        // below then leave them out.
        if (variable && variable->IsObject() && present(variable->Object()) &&
            boundsUsable(*variable->Object())) {
            b.HasBounds = true;
            b.Bounds = variable->Object()->PointBounds();
        }
    }
}

ConditionValue ConditionEvaluator::Evaluate() const
{
    return Eval(*root_);
}

// Differs from Evaluate() in the final ToCondition(), which turns the result into a yes or no and
// throws for a value that cannot be one.
bool ConditionEvaluator::Matches() const
{
    return Eval(*root_).ToCondition();
}

// Returns the value of one node after evaluating its children by recursion, so the stack depth
// follows the height of the tree; the parser's MaxTreeDepth is what limits it. Operands are
// evaluated afresh for each row, and nothing is cached here.
ConditionValue ConditionEvaluator::Eval(const ConditionNode& node) const
{
    switch (node.Type) {
    case Kind::Literal:
        return node.Value;
    case Kind::Name: {
        const Binding& b = bindings_[size_t(node.Slot)];
        return b.IsField ? ctx_.FieldValue(b.Field) : *b.Variable;
    }
    case Kind::Object:
        return ConditionValue::FromObjectRef(ctx_.CurrentObject());
    case Kind::Negate:
        return ConditionValue::FromNumber(-Eval(*node.Children[0]).ToNumber());
    case Kind::Not:
        return ConditionValue::FromLogical(!Eval(*node.Children[0]).ToCondition());
    case Kind::Arithmetic:
        return EvalArithmetic(node);
    case Kind::Compare: {
        const ConditionValue a = Eval(*node.Children[0]);
        const ConditionValue b = Eval(*node.Children[1]);
        bool r = false;
        switch (node.Operator) {
        case Op::Equal:
            r = ConditionValue::Equals(a, b);
            break;
        case Op::NotEqual:
            r = !ConditionValue::Equals(a, b);
            break;
        case Op::Less:
            r = ConditionValue::Compare(a, b) < 0;
            break;
        case Op::LessEqual:
            r = ConditionValue::Compare(a, b) <= 0;
            break;
        case Op::Greater:
            r = ConditionValue::Compare(a, b) > 0;
            break;
        case Op::GreaterEqual:
            r = ConditionValue::Compare(a, b) >= 0;
            break;
        default:
            break;
        }
        return ConditionValue::FromLogical(r);
    }
    case Kind::Like: {
        const ConditionValue a = Eval(*node.Children[0]);
        const ConditionValue p = Eval(*node.Children[1]);
        if (a.IsObject() || p.IsObject())
            throw MapEngineError(QStringLiteral("LIKE сравнивает строки, а не объекты"));
        const bool m = likeMatch(a.IsString() ? QStringView(a.String()) : QStringView(a.ToText()),
                                 p.IsString() ? QStringView(p.String()) : QStringView(p.ToText()));
        // Negated marks NOT LIKE, and the inequality flips the result for it: a match with Negated
        // set gives false, a miss gives true.
        return ConditionValue::FromLogical(m != node.Negated);
    }
    // Stops at the first false operand, so a later one is not evaluated and cannot throw. In "n <>
    // 0 AND 10 / n > 2" a row with n = 0 is rejected before the division. OR stops the same way at
    // its first true operand.
    case Kind::And:
        for (const auto& c : node.Children)
            if (!Eval(*c).ToCondition())
                return ConditionValue::FromLogical(false);
        return ConditionValue::FromLogical(true);
    case Kind::Or:
        for (const auto& c : node.Children)
            if (Eval(*c).ToCondition())
                return ConditionValue::FromLogical(true);
        return ConditionValue::FromLogical(false);
    case Kind::Spatial:
        return ConditionValue::FromLogical(EvalSpatial(node));
    case Kind::Call:
        return EvalCall(node);
    }
    return ConditionValue();
}

// Both operands are evaluated before the operator is looked at, and objects are refused for all
// operators alike. The order of the tests inside Add decides what mixed types mean.
ConditionValue ConditionEvaluator::EvalArithmetic(const ConditionNode& node) const
{
    const ConditionValue a = Eval(*node.Children[0]);
    const ConditionValue b = Eval(*node.Children[1]);
    if (a.IsObject() || b.IsObject())
        throw MapEngineError(QStringLiteral("Объект нельзя использовать в арифметическом выражении"));
    switch (node.Operator) {
    case Op::Add:
        // Text comes first, so one text operand turns the whole addition into joining: 2 + "3"
        // gives "23", and a date added to a text is joined too.
        if (a.IsString() || b.IsString())
            return ConditionValue::FromString(a.ToText() + b.ToText());
        if (a.IsDate() && b.IsDate())
            throw MapEngineError(QStringLiteral("Даты нельзя складывать"));
        if (a.IsDate())
            return addDays(a.Date(), b.ToNumber());
        if (b.IsDate())
            return addDays(b.Date(), a.ToNumber());
        return ConditionValue::FromNumber(checked(a.ToNumber() + b.ToNumber()));
    case Op::Subtract:
        // The difference is in days and positive when the left date is later: 13.12.2026 minus
        // 10.12.2026 gives 3.
        if (a.IsDate() && b.IsDate())
            return ConditionValue::FromNumber(double(b.Date().daysTo(a.Date())));
        if (a.IsDate())
            return addDays(a.Date(), -b.ToNumber());
        return ConditionValue::FromNumber(checked(a.ToNumber() - b.ToNumber()));
    case Op::Multiply:
        return ConditionValue::FromNumber(checked(a.ToNumber() * b.ToNumber()));
    case Op::Divide: {
        const double d = b.ToNumber();
        if (d == 0.0)
            divisionByZero();
        return ConditionValue::FromNumber(checked(a.ToNumber() / d));
    }
    case Op::IntDivide: {
        const double d = std::trunc(b.ToNumber());
        if (d == 0.0)
            divisionByZero();
        return ConditionValue::FromNumber(checked(std::trunc(std::trunc(a.ToNumber()) / d)));
    }
    case Op::Power:
        return ConditionValue::FromNumber(checked(std::pow(a.ToNumber(), b.ToNumber())));
    default:
        break;
    }
    return ConditionValue();
}

// Finds the object of an operand without copying where it can: the row's object and a variable's
// object are returned in place. Anything else, such as Buffer(...), is computed into holder, which
// then owns the result, so the caller must keep holder alive as long as it uses the pointer. The
// pointer may be null when the row has no object.
const GeometryData* ConditionEvaluator::EvalObject(const ConditionNode& node, ConditionValue& holder) const
{
    if (node.Type == Kind::Object)
        return ctx_.CurrentObject();
    if (node.Type == Kind::Name) {
        const Binding& b = bindings_[size_t(node.Slot)];
        if (!b.IsField && b.Variable->IsObject())
            return b.Variable->Object();
    }
    holder = Eval(node);
    if (!holder.IsObject())
        throw MapEngineError(QStringLiteral("Пространственная операция требует объекты с обеих сторон"));
    return holder.Object();
}

bool ConditionEvaluator::EvalSpatial(const ConditionNode& node) const
{
    // Declared outside EvalObject because a and b may point into them until the test is done.
    ConditionValue ha, hb;
    const ConditionNode& na = *node.Children[0];
    const ConditionNode& nb = *node.Children[1];
    const GeometryData* a = EvalObject(na, ha);
    const GeometryData* b = EvalObject(nb, hb);
    // Both sides are evaluated by now, so a wrong type is reported even if the other object is
    // missing. A missing object makes the test false, and NOT around it therefore true.
    if (!present(a) || !present(b))
        return false;
    // Every operator needs the two extents to meet: a cheap refusal before GEOS.
    if (boundsUsable(*a) && boundsUsable(*b)) {
        // Takes the extent stored at binding for a variable and walks the points just for other
        // objects.
        auto boundsOf = [this](const ConditionNode& n, const GeometryData& g) {
            if (n.Type == Kind::Name) {
                const Binding& bind = bindings_[size_t(n.Slot)];
                if (bind.HasBounds)
                    return bind.Bounds;
            }
            return g.PointBounds();
        };
        if (!boundsOf(na, *a).Intersects(boundsOf(nb, *b)))
            return false;
    }
    // A bound variable's object is the same for every row: it is prepared once for the tests of a
    // shared point, which answer as the context's default test does.
    if (sharesPoint(node.SpatialOp)) {
        // The node type is tested first because Slot is meaningful for name nodes.
        auto variableObject = [this](const ConditionNode& n) {
            return n.Type == Kind::Name && !bindings_[size_t(n.Slot)].IsField &&
                   bindings_[size_t(n.Slot)].Variable->IsObject();
        };
        // With variables on both sides the right one is prepared. Sharing a point is symmetric, so
        // swapping the operands does not change the answer.
        const bool fixedB = variableObject(nb);
        if (fixedB || variableObject(na)) {
            const Binding& bind = bindings_[size_t((fixedB ? nb : na).Slot)];
            // Built at the first row that gets past the extent test and kept in the binding. This
            // writes a mutable member from a const method, so one evaluator should serve one
            // thread at a time.
            if (!bind.Prepared)
                bind.Prepared = std::make_shared<const PreparedObject>(*(fixedB ? b : a));
            return bind.Prepared->Intersects(fixedB ? *a : *b);
        }
    }
    return ctx_.SpatialTest(node.SpatialOp, *a, *b);
}

// Evaluates the arguments from left to right into a local array and calls the function. The array
// also keeps computed objects alive while the function works with pointers into it. The parser
// refuses a wrong number of arguments, which keeps count within MaxArguments.
ConditionValue ConditionEvaluator::EvalCall(const ConditionNode& node) const
{
    const ConditionFunction& f = *node.Function;
    ConditionValue args[ConditionFunction::MaxArguments];
    const int count = int(node.Children.size());
    for (int i = 0; i < count; ++i)
        args[i] = Eval(*node.Children[size_t(i)]);
    int unit = node.Unit;
    // A unit already resolved in the node is used as it is; otherwise the name is looked up from
    // the argument's value for this row.
    if (f.UnitArgument >= 0 && unit < 0)
        unit = ConditionUnitCode(args[f.UnitArgument].ToText(), f.UnitKind);
    return f.Call(ctx_, args, count, unit);
}

// Collects conjuncts that pin a column to known values. For parent_id = 5 AND (kind = 1 OR kind =
// 2) AND name LIKE "a%" it gives two terms, parent_id with {5} and kind with {1, 2}. A conjunct
// that yields no term is skipped, which merely makes the search wider. An AND nested inside a
// conjunct is not opened.
QList<ConditionIndexTerm> ConditionEvaluator::IndexTerms() const
{
    QList<ConditionIndexTerm> terms;
    const ConditionNode& root = *root_;
    std::vector<const ConditionNode*> conjuncts;
    if (root.Type == Kind::And)
        for (const auto& c : root.Children)
            conjuncts.push_back(c.get());
    else
        conjuncts.push_back(&root);

    // "field = constant" in either order: the field's binding and the constant.
    auto equality = [this](const ConditionNode& n, int& slot, ConditionValue& value) {
        if (n.Type != Kind::Compare || n.Operator != Op::Equal)
            return false;
        for (int side = 0; side < 2; ++side) {
            const ConditionNode& f = *n.Children[size_t(side)];
            const ConditionNode& c = *n.Children[size_t(1 - side)];
            if (f.Type != Kind::Name || !bindings_[size_t(f.Slot)].IsField)
                continue;
            if (c.Type == Kind::Literal) {
                value = c.Value;
            } else if (c.Type == Kind::Name && !bindings_[size_t(c.Slot)].IsField) {
                value = *bindings_[size_t(c.Slot)].Variable;
            } else {
                continue;
            }
            // A value without an index key cannot be looked up, so the equality is left to the
            // evaluation of the rows.
            if (ConditionValue::IndexKey(value).isEmpty())
                continue;
            slot = f.Slot;
            return true;
        }
        return false;
    };

    for (const ConditionNode* c : conjuncts) {
        int slot = -1;
        ConditionValue value;
        ConditionIndexTerm term;
        if (equality(*c, slot, value)) {
            term.Values.append(value);
        } else if (c->Type == Kind::Or) {
            bool all = true;
            for (const auto& alt : c->Children) {
                int s = -1;
                // One alternative that is no such equality, or is on another column, spoils the
                // whole OR: rows could match through it and an index on the first column would
                // miss them.
                if (!equality(*alt, s, value) || (slot >= 0 && s != slot)) {
                    all = false;
                    break;
                }
                slot = s;
                term.Values.append(value);
            }
            if (!all)
                continue;
        } else {
            continue;
        }
        term.FieldIndex = bindings_[size_t(slot)].Field;
        term.FieldName = names_[slot];
        terms.append(term);
    }
    return terms;
}

// Looks for conjuncts with obj on one side and a bound variable on the other. It returns false and
// leaves window untouched when none has a usable extent, which means the search cannot be
// narrowed.
bool ConditionEvaluator::ObjectWindow(Rectangle& window) const
{
    const ConditionNode& root = *root_;
    std::vector<const ConditionNode*> conjuncts;
    if (root.Type == Kind::And)
        for (const auto& c : root.Children)
            conjuncts.push_back(c.get());
    else
        conjuncts.push_back(&root);
    bool found = false;
    for (const ConditionNode* c : conjuncts) {
        if (c->Type != Kind::Spatial)
            continue;
        const ConditionNode& a = *c->Children[0];
        const ConditionNode& b = *c->Children[1];
        // Picks the operand opposite obj. With obj on both sides this is again an object node,
        // which the next test drops; a computed object such as Buffer(...) is dropped there too.
        const ConditionNode* other = a.Type == Kind::Object ? &b : (b.Type == Kind::Object ? &a : nullptr);
        if (!other || other->Type != Kind::Name)
            continue;
        const Binding& bind = bindings_[size_t(other->Slot)];
        if (!bind.HasBounds)
            continue;
        if (!found) {
            window = bind.Bounds;
            found = true;
        } else {
            // Both must hold: the common part (possibly empty, then nothing can match).
            window.XMin = std::max(window.XMin, bind.Bounds.XMin);
            window.YMin = std::max(window.YMin, bind.Bounds.YMin);
            window.XMax = std::min(window.XMax, bind.Bounds.XMax);
            window.YMax = std::min(window.YMax, bind.Bounds.YMax);
        }
    }
    return found;
}

// Binds the names anew on each call and throws the evaluator away, along with its prepared
// objects.
ConditionValue ConditionExpression::Evaluate(const ConditionContext& ctx) const
{
    return ConditionEvaluator(*this, ctx).Evaluate();
}

bool ConditionExpression::Matches(const ConditionContext& ctx) const
{
    return ConditionEvaluator(*this, ctx).Matches();
}

} // namespace engine
