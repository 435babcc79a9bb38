/*
 * Evaluates a template expression by replacing the tokens in a working copy of its text, step by
 * step. EvaluateExpression runs the steps in a fixed order: fixed tokens, field values, substring
 * and contains, operators, conditions, choice, text functions, layout markers. Each step writes
 * plain text that later ones read as body or operand, so the order is part of the language.
 * runPass bounds the repeated steps; when its guard trips, the exception unwinds to
 * EvaluateExpression, which warns and returns the original text.
 */
#include "templates/expressions/ExpressionEvaluator.h"

#include "core/base/AmountInWords.h"
#include "core/base/DateTimeText.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/tables/FieldValues.h"
#include "templates/expressions/ExpressionClock.h"
#include "templates/expressions/ExpressionPages.h"
#include "templates/expressions/FieldEvaluators.h"
#include "templates/expressions/ReportBlockLines.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>

namespace {

constexpr QChar Blank = QLatin1Char(' ');
constexpr QChar Quote = QLatin1Char('"');
constexpr QChar Close = QLatin1Char(']');
// comparison, operatorResult and containsValue write these texts and conditionValue reads them
// back, so both sides must keep the same words.
const QString True = QStringLiteral("TRUE");
const QString False = QStringLiteral("FALSE");

// The pass whose loop guard tripped: the evaluation ends and gives the expression back.
struct RecursionTripped {
    QString Pass;
};

QString trimLeadingBlanks(const QString& S)
{
    qsizetype i = 0;
    while (i < S.size() && S.at(i) == Blank)
        ++i;
    return S.mid(i);
}

QString trimBlanks(const QString& S)
{
    qsizetype e = S.size();
    while (e > 0 && S.at(e - 1) == Blank)
        --e;
    return trimLeadingBlanks(S.left(e));
}

// A whole number as the program converts one: an optional "-" and digits, nothing around them.
bool readWholeNumber(const QString& S, int& Value)
{
    if (!IsIntegerText(S))
        return false;
    bool ok = false;
    Value = S.toInt(&ok);
    return ok;
}

// An operand read as a number ("." decimal point, blanks around it ignored); false for any other text.
bool readNumber(const QString& S, double& Value)
{
    // Accepts 5, 5., .5, -2.75 and 1e3; refuses an empty text, a lone point and a decimal comma
    // such as 1,5.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = S.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    Value = t.toDouble(&ok);
    return ok && std::isfinite(Value);
}

// ---- the values the language reads ----

int templatePage()
{
    return ExpressionPages().CurrentPage;
}

int templatePageCount()
{
    return ExpressionPages().PageCount;
}

int amountLanguage()
{
    return ExpressionPages().AmountLanguage;
}

// A field evaluator's value; empty when none is installed or it fails.
QString evaluate(const std::function<QString(TFieldEvaluators&)>& Call)
{
    TFieldEvaluators* e = InstalledFieldEvaluators();
    if (!e)
        return QString();
    try {
        return Call(*e);
    } catch (const std::exception&) {
        return QString();
    }
}

// ---- step 1: fixed tokens ----

void replaceFixedToken(QString& W, const QString& Token, const QString& Value)
{
    W.replace(Token, Value, Qt::CaseSensitive);
}

void replaceFixedTokens(QString& W)
{
    // The closing bracket is part of each token, so [ДАТА] does not match inside [ДАТА2], nor
    // [СТР] inside [СТР_ВСЕГО]. One replace for each is enough, since the values hold no tokens.
    replaceFixedToken(W, QStringLiteral("[ДАТА]"),
                      FormatDateTimeText(QStringLiteral("d.mm.yyyy"), ExpressionNow()));
    replaceFixedToken(W, QStringLiteral("[ДАТА2]"),
                      FormatDateTimeText(QStringLiteral("d.mm.yy"), ExpressionNow()));
    replaceFixedToken(W, QStringLiteral("[ВРЕМЯ]"),
                      FormatDateTimeText(QStringLiteral("hh:nn"), ExpressionNow()));
    replaceFixedToken(W, QStringLiteral("[СТР]"), QString::number(templatePage()));
    replaceFixedToken(W, QStringLiteral("[СТР_ВСЕГО]"), QString::number(templatePageCount()));
}

// ---- passes ----

// Expands the first occurrence of Token at P until none is left; the count of expansions may not
// exceed the text's length at the start of the pass plus 100.
void runPass(QString& W, const QString& Token, const QString& PassName,
             const std::function<void(QString&, qsizetype)>& Expand)
{
    // A text of 20 characters allows 120 expansions, and the next one throws. Expansions change
    // the length of W, so the limit is taken before the loop.
    const qsizetype limit = W.size() + 100;
    qsizetype count = 0;
    // The search starts over from the beginning each time, so a token brought in by an inserted
    // value is expanded as well; without the guard, a value that holds its own token would never
    // end.
    for (qsizetype p = W.indexOf(Token); p >= 0; p = W.indexOf(Token)) {
        if (++count > limit)
            throw RecursionTripped{PassName};
        Expand(W, p);
    }
}

// ---- steps 2 and 9: field tokens and text functions ----

struct FieldOptions {
    QString NumberMask;
    QString DateMask;
    QString Rows;
    QString Lines;
};

// A number mask on a value that is not one number gives an empty value.
QString applyNumberMask(const QString& Value, const FieldOptions& O)
{
    if (O.NumberMask.isEmpty() || Value.isEmpty())
        return Value;
    return FormatNumberText(Value, O.NumberMask);
}

// A date mask on a value that is not a date (day.month.year) leaves it as it is.
QString applyDateMask(const QString& Value, const FieldOptions& O)
{
    if (O.DateMask.isEmpty() || Value.isEmpty())
        return Value;
    QDate date;
    if (!TextToDate(Value, date))
        return Value;
    return FormatDateTimeText(O.DateMask, QDateTime(date, QTime(0, 0)));
}

// "СТРОК=" N: N + 5 lines a block, 1000 when that is 6 or less.
void setReportBlockLines(const FieldOptions& O)
{
    int n = 0;
    if (!readWholeNumber(O.Lines, n))
        n = 0;
    // 20 gives 25 and 2 gives 7, while 1 gives 6 and so 1000; a missing or unreadable number
    // counts as 0 and gives 1000 too. The sum is made in 64 bits because N may be the largest int.
    const qint64 lines = qint64(n) + 5;
    ReportBlockLines = lines <= 6 ? 1000 : int(std::min<qint64>(lines, std::numeric_limits<int>::max()));
}

QString dbValue(const QString& Body, const FieldOptions& O)
{
    if (Body.isEmpty())
        return QString();
    const QString value = evaluate([&](TFieldEvaluators& e) { return e.EvalDbField(Body, O.Rows); });
    return applyDateMask(applyNumberMask(value, O), O);
}

QString infoValue(const QString& Body, const FieldOptions& O)
{
    if (Body.isEmpty())
        return QString();
    // The block size is a shared setting, so it is written before the evaluator runs and anew for
    // each token with a body; a count from an earlier token does not carry over.
    setReportBlockLines(O);
    return applyNumberMask(evaluate([&](TFieldEvaluators& e) { return e.EvalInfoItem(Body, O.Rows); }), O);
}

QString landUseValue(const QString& Body, const FieldOptions&)
{
    if (Body.isEmpty())
        return QString();
    return evaluate([&](TFieldEvaluators& e) { return e.EvalLandUseCodeArea(Body); });
}

QString objectValue(const QString& Body, const FieldOptions& O)
{
    if (Body.isEmpty())
        return QString();
    return applyNumberMask(evaluate([&](TFieldEvaluators& e) { return e.EvalObjectItem(Body, O.Rows); }), O);
}

QString currentDateValue(const QString&, const FieldOptions& O)
{
    const QDateTime now = ExpressionNow();
    const QString value = FormatDateTimeText(QStringLiteral("dd.mm.yyyy hh:nn"), now);
    if (O.DateMask.isEmpty())
        return value;
    const QString masked = FormatDateTimeText(O.DateMask, now);
    return masked.isEmpty() ? value : masked;
}

QString amountValue(const QString& Body, const FieldOptions&)
{
    if (Body.isEmpty())
        return QString();
    try {
        return amountLanguage() == 1 ? AmountInWordsRu(Body, 1) : AmountInWordsUa(Body, 1);
    } catch (const std::exception&) {
        return QString(); // an amount of more than 21 digits has no words
    }
}

QString lowerValue(const QString& Body, const FieldOptions&)
{
    return Body.toLower();
}

QString upperValue(const QString& Body, const FieldOptions&)
{
    return Body.toUpper();
}

QString upperFirstValue(const QString& Body, const FieldOptions&)
{
    return UpperFirstChar(Body);
}

QString lowerFirstValue(const QString& Body, const FieldOptions&)
{
    return LowerFirstChar(Body);
}

struct FieldKind {
    const char16_t* Prefix;
    QString (*Value)(const QString& Body, const FieldOptions& Options);
};

// The passes run in this order. A token can hold one of an earlier row in its body, as in [ИНФО
// [БД T!F]]: the inner value is written first, and the remaining bracket then closes the outer
// token.
constexpr std::array<FieldKind, 5> FieldTokens{{
    {u"[БД", &dbValue},
    {u"[ИНФО", &infoValue},
    {u"[6ЗЕМ", &landUseValue},
    {u"[ОБЪЕКТ", &objectValue},
    {u"[ТЕКУЩАЯ_ДАТА", &currentDateValue},
}};

// Run after the other passes, so the case and amount functions work on finished text, including
// the result of a condition or choice in their body.
constexpr std::array<FieldKind, 5> TextFunctions{{
    {u"[ЧИСЛО_В_ДЕНЕЖН", &amountValue},
    {u"[НИЖНИЙ_РЕГИСТР", &lowerValue},
    {u"[ВЕРХНИЙ_РЕГИСТР", &upperValue},
    {u"[ПЕРВАЯ_РЕГИСТР", &upperFirstValue},
    {u"[ПЕРВАЯ_СТРОЧНАЯ", &lowerFirstValue},
}};

void expandField(QString& W, qsizetype P, const QString& Prefix, const FieldKind& Kind)
{
    const qsizetype bodyStart = P + Prefix.size();
    // The first closing bracket ends the token, even one inside a quoted option.
    const qsizetype close = W.indexOf(Close, bodyStart);
    QString body;
    FieldOptions options;
    // Without a closing bracket only the prefix is cut out and the body is empty: a [БД then
    // writes nothing, while currentDateValue, which ignores the body, still writes the date.
    qsizetype end = bodyStart;
    if (close >= 0) {
        body = W.mid(bodyStart, close - bodyStart);
        end = close + 1;
        // Each call cuts its option out of body, so that the name alone remains. From " T!F
        // ЧИСЛ="0.00" №=3 " come the mask 0.00, the rows 3 and, once trimmed, the name T!F.
        options.NumberMask = ExtractTokenOption(body, QStringLiteral("ЧИСЛ="));
        if (options.NumberMask.isEmpty())
            options.NumberMask = ExtractTokenOption(body, QStringLiteral("ФОРМАТ_ЧИСЛА="));
        options.DateMask = ExtractTokenOption(body, QStringLiteral("ФОРМАТ_ДАТЫ="));
        options.Rows = ExtractTokenOption(body, QStringLiteral("№="));
        options.Lines = ExtractTokenOption(body, QStringLiteral("СТРОК="));
    }
    W.remove(P, end - P);
    W.insert(P, Kind.Value(trimBlanks(body), options));
}

template <size_t N> void expandFieldPasses(QString& W, const std::array<FieldKind, N>& Kinds)
{
    for (const FieldKind& kind : Kinds) {
        const QString prefix = QString::fromUtf16(kind.Prefix);
        runPass(W, prefix, prefix, [&](QString& Text, qsizetype P) { expandField(Text, P, prefix, kind); });
    }
}

// ---- steps 3, 4 and 6 to 8: function tokens ----

// Part 1 before the first separator, then each part after a separator with its leading blanks removed,
// up to MaxParts; the last part is the rest of the body.
QStringList cutParts(const QString& Body, const QString& Sep, int MaxParts)
{
    QStringList parts;
    QString rest = Body;
    // With "/" and three parts, "a/ b/c/d" gives a, b and c/d. The list has at least one part, so
    // callers may take part 0 even of an empty body.
    while (parts.size() < MaxParts - 1) {
        const qsizetype at = rest.indexOf(Sep);
        if (at < 0)
            break;
        parts << rest.left(at);
        rest = trimLeadingBlanks(rest.mid(at + Sep.size()));
    }
    parts << rest;
    return parts;
}

QString substringValue(const QString& Body, const QString& Sep)
{
    const QStringList parts = cutParts(Body, Sep, 3);
    const QString source = parts.at(0);
    int start = 0, count = 0;
    // A missing start means 1, and a missing count is the length of the source with its quotes,
    // which reaches the end of the text. A part that is not a whole number gives an empty value.
    if (!readWholeNumber(parts.value(1, QStringLiteral("1")), start) ||
        !readWholeNumber(parts.value(2, QString::number(source.size())), count))
        return QString();
    const QString text = UnquoteText(source);
    start = std::max(start, 1);
    if (count <= 0 || start > text.size())
        return QString();
    // Positions count from 1: "ABCDEF"/2/3 gives BCD.
    return text.mid(start - 1, count);
}

QString containsValue(const QString& Body, const QString& Sep)
{
    const QStringList parts = cutParts(Body, Sep, 2);
    // The sought text comes first and the text searched second; an empty sought text gives FALSE.
    const QString pattern = UnquoteText(parts.at(0));
    const QString source = UnquoteText(parts.size() > 1 ? parts.at(1) : QStringLiteral("1"));
    return !pattern.isEmpty() && source.contains(pattern, Qt::CaseSensitive) ? True : False;
}

QString conditionValue(const QString& Body, const QString& Sep)
{
    const QStringList parts = cutParts(Body, Sep, 3);
    const QString condition = parts.at(0);
    // Only the beginning is compared, so blanks after the word do no harm. FALSE/a/b/c gives b/c,
    // since the third part keeps the rest; a condition that starts with neither word gives an
    // empty text.
    if (condition.left(4).toUpper() == True)
        return parts.value(1);
    if (condition.left(5).toUpper() == False)
        return parts.value(2);
    return QString();
}

// The result of an item "values result" when its value list holds Selector (or is "-" and Default).
bool choiceItem(const QString& Item, const QString& Selector, bool Default, QString& Result)
{
    QString values, result;
    SplitPair(Item, values, result, QString(Blank));
    if ((Default && values == QStringLiteral("-")) ||
        ListContainsText(values, Selector, QStringLiteral(","))) {
        Result = result;
        return true;
    }
    return false;
}

QString choiceValue(const QString& Body, const QString& Sep)
{
    const qsizetype first = Body.indexOf(Sep);
    if (first < 0)
        return QString();
    const QString selector = Body.left(first);
    QString rest = trimLeadingBlanks(Body.mid(first + Sep.size()));
    QString result;
    // Tries the items before the last one in order. In "2/1 один/2 два/- прочее" the selector 2
    // gives два. Sep is never empty here, as expandFunction puts in the default, so rest shrinks
    // on every round and the loop ends.
    for (qsizetype at = rest.indexOf(Sep); at >= 0; at = rest.indexOf(Sep)) {
        const QString item = rest.left(at);
        rest = trimLeadingBlanks(rest.mid(at + Sep.size()));
        result.clear();
        if (choiceItem(item, selector, false, result))
            break;
    }
    // When nothing matched, rest is the last item, the only place where "-" stands for any
    // selector: with selector 5 the same list gives прочее.
    if (result.isEmpty() && !choiceItem(rest, selector, true, result))
        result.clear();
    return selector.isEmpty() ? QString() : result;
}

struct FunctionKind {
    const char16_t* Prefix;
    const char16_t* PassName;
    const char16_t* DefaultSep;
    QString (*Value)(const QString& Body, const QString& Sep);
};

const FunctionKind Substring{u"[ПОДСТРОКА", u"ПОДСТРОКА", u"/", &substringValue};
const FunctionKind Contains{u"[ВСТРОКЕ", u"ВСТРОКЕ", u"/", &containsValue};
const FunctionKind InnerCondition{u"[И_ЕСЛИ", u"И_ЕСЛИ", u"|", &conditionValue};
// Runs after InnerCondition, whose tokens may thus stand inside its body. A token ends at the
// first closing bracket, so one [ЕСЛИ cannot hold another.
const FunctionKind Condition{u"[ЕСЛИ", u"ЕСЛИ", u"/", &conditionValue};
const FunctionKind Choice{u"[ВЫБОР", u"ВЫБОР", u"/", &choiceValue};

void expandFunction(QString& W, qsizetype P, const QString& Prefix, const FunctionKind& Kind)
{
    const qsizetype bodyStart = P + Prefix.size();
    const qsizetype close = W.indexOf(Close, bodyStart);
    // An unclosed function loses its prefix and the rest of the text stays as it is; if the prefix
    // were left, runPass would find it again until the guard trips.
    if (close < 0) {
        W.remove(P, Prefix.size());
        return;
    }
    QString body = W.mid(bodyStart, close - bodyStart);
    QString sep = ExtractTokenOption(body, QStringLiteral("РАЗДЕЛИТЕЛЬ="));
    if (sep.isEmpty())
        sep = QString::fromUtf16(Kind.DefaultSep);
    W.replace(P, close + 1 - P, Kind.Value(trimLeadingBlanks(body), sep));
}

void expandFunctionPass(QString& W, const FunctionKind& Kind)
{
    const QString prefix = QString::fromUtf16(Kind.Prefix);
    runPass(W, prefix, QString::fromUtf16(Kind.PassName),
            [&](QString& Text, qsizetype P) { expandFunction(Text, P, prefix, Kind); });
}

// ---- step 5: operators ----

bool isDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// Tab, carriage return, blank and ! ( ) * + , - / : ; < = > ? [ \ ] |, and "." unless it stands
// between two digits.
bool isSeparating(const QString& W, qsizetype I)
{
    static const QString separators = QStringLiteral("\t\r !()*+,-/:;<=>?[\\]|");
    const QChar c = W.at(I);
    if (c == QLatin1Char('.'))
        return !(I > 0 && I + 1 < W.size() && isDigit(W.at(I - 1)) && isDigit(W.at(I + 1)));
    // The sign characters separate too, so a signed number is read as one operand only in quotes,
    // as in 3[+]"-5", which gives -2.
    return separators.contains(c);
}

QString arithmetic(QChar Op, const QString& Left, const QString& Right)
{
    double a = 0, b = 0, v = 0;
    if (readNumber(Left, a) && readNumber(Right, b)) {
        switch (Op.unicode()) {
        case '*':
            v = a * b;
            break;
        case '/':
            v = b == 0 ? 0 : a / b;
            break;
        case '+':
            v = a + b;
            break;
        default:
            v = a - b;
            break;
        }
    }
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // The left operand sets the decimals: 1.50[*]3 gives 4.50, while 3[*]1.50 is written without
    // any.
    return FormatFloatMask(OperandFormatMask(Left), v);
}

QString comparison(const QString& Op, const QString& Left, const QString& Right)
{
    double a = 0, b = 0;
    // An operand that is not a number makes the result FALSE, even for !=; texts are compared with
    // =$ and !=$.
    if (!readNumber(Left, a) || !readNumber(Right, b))
        return False;
    bool r = false;
    if (Op == QLatin1String(">"))
        r = a > b;
    else if (Op == QLatin1String("<"))
        r = a < b;
    else if (Op == QLatin1String(">="))
        r = a >= b;
    else if (Op == QLatin1String("<="))
        r = a <= b;
    else if (Op == QLatin1String("="))
        r = a == b;
    else
        r = a != b;
    return r ? True : False;
}

QString operatorResult(const QString& Op, const QString& Left, const QString& Right)
{
    if (Op.size() == 1 && QStringLiteral("*/+-").contains(Op))
        return arithmetic(Op.at(0), Left, Right);
    if (Op == QLatin1String("=$"))
        return Left == Right ? True : False;
    if (Op == QLatin1String("!=$"))
        return Left != Right ? True : False;
    return comparison(Op, Left, Right);
}

void expandOperator(QString& W, qsizetype P, const QString& Token, const QString& Op)
{
    // Finds the operands around the token, skipping blanks next to it. A quoted operand runs to
    // its other quote and may hold blanks and separators; an unquoted one ends at the first
    // separating character. An operand that is not there is an empty text.
    qsizetype leftEnd = P;
    while (leftEnd > 0 && W.at(leftEnd - 1) == Blank)
        --leftEnd;
    qsizetype rightStart = P + Token.size();
    while (rightStart < W.size() && W.at(rightStart) == Blank)
        ++rightStart;

    qsizetype leftStart = leftEnd;
    if (leftEnd > 0 && W.at(leftEnd - 1) == Quote) {
        // A quote at the very start has nothing before it, and lastIndexOf with -1 would search
        // from the end of the text instead, hence the test for 2.
        const qsizetype q = leftEnd >= 2 ? W.lastIndexOf(Quote, leftEnd - 2) : -1;
        leftStart = q < 0 ? 0 : q;
    } else {
        while (leftStart > 0 && !isSeparating(W, leftStart - 1))
            --leftStart;
    }
    qsizetype rightEnd = rightStart;
    if (rightStart < W.size() && W.at(rightStart) == Quote) {
        const qsizetype q = W.indexOf(Quote, rightStart + 1);
        rightEnd = q < 0 ? W.size() : q + 1;
    } else {
        while (rightEnd < W.size() && !isSeparating(W, rightEnd))
            ++rightEnd;
    }
    const QString left = UnquoteText(W.mid(leftStart, leftEnd - leftStart));
    const QString right = UnquoteText(W.mid(rightStart, rightEnd - rightStart));
    W.replace(leftStart, rightEnd - leftStart, operatorResult(Op, left, right));
}

void expandOperators(QString& W)
{
    static const QStringList operators = {
        QStringLiteral("*"), QStringLiteral("/"),  QStringLiteral("+"),  QStringLiteral("-"),
        QStringLiteral(">"), QStringLiteral("<"),  QStringLiteral(">="), QStringLiteral("<="),
        QStringLiteral("="), QStringLiteral("=$"), QStringLiteral("!="), QStringLiteral("!=$"),
    };
    // Each operator is a pass of its own, so the list order is the precedence: 10[-]2[+]3 becomes
    // 10[-]5 and then 5. Within one operator the leftmost goes first.
    for (const QString& op : operators) {
        const QString token = QLatin1Char('[') + op + Close;
        runPass(W, token, QStringLiteral("OPER"),
                [&](QString& Text, qsizetype P) { expandOperator(Text, P, token, op); });
    }
}

// ---- step 10: layout markers ----

void applyLayoutMarkers(QString& W)
{
    if (!W.contains(QLatin1Char('<'))) // every marker opens with one
        return;
    // With a return on both sides of the marker, only the one before it goes and one is left. Both
    // lines stand before <НОВ_СТР>, so the returns it writes are not swallowed.
    W.replace(QStringLiteral("\r<НЕТ_СТР>"), QString());
    W.replace(QStringLiteral("<НЕТ_СТР>\r"), QString());
    W.replace(QStringLiteral("<НОВ_СТР>"), QStringLiteral("\r"));
    W.replace(QStringLiteral("<ПРОБЕЛ>"), QString(Blank));
    W.replace(QStringLiteral("<ОТСТУП>"), QString(8, Blank));
}

} // namespace

QString ExtractTokenOption(QString& Body, const QString& Key)
{
    const qsizetype p = Body.indexOf(Key);
    if (p < 0)
        return QString();
    const qsizetype after = p + Key.size();
    if (after < Body.size() && Body.at(after) == Quote) {
        const qsizetype close = Body.indexOf(Quote, after + 1);
        if (close < 0)
            return Body.mid(after + 1);
        const QString value = Body.mid(after + 1, close - after - 1);
        Body.remove(p, close + 1 - p);
        return value;
    }
    const qsizetype blank = Body.indexOf(Blank, after);
    // An unquoted value must end with a blank; without one the option counts as missing and stays
    // in Body.
    if (blank < 0)
        return QString();
    const QString value = Body.mid(after, blank - after);
    // The blank goes with the option: taking №=3 from "T!F №=3 x" leaves "T!F x".
    Body.remove(p, blank + 1 - p);
    return value;
}

QString UnquoteText(const QString& S)
{
    QString r = S;
    // One quote is taken from each end on its own, so a text quoted on one side only is stripped
    // too, and inner quotes stay.
    if (r.startsWith(Quote))
        r.remove(0, 1);
    if (r.endsWith(Quote))
        r.chop(1);
    return r;
}

QString OperandFormatMask(const QString& Operand)
{
    const qsizetype point = Operand.indexOf(QLatin1Char('.'));
    if (point < 0)
        return QStringLiteral("0");
    // 12.50 gives 0.00, one zero for each character after the first point.
    return QStringLiteral("0.") + QString(Operand.size() - point - 1, QLatin1Char('0'));
}

QString EvaluateExpression(const QString& Expression)
{
    QString w = Expression;
    // Every token of the passes opens with "[": a text without one passes them unchanged.
    if (!w.contains(QLatin1Char('['))) {
        applyLayoutMarkers(w);
        return w;
    }
    try {
        replaceFixedTokens(w);
        expandFieldPasses(w, FieldTokens);
        expandFunctionPass(w, Substring);
        expandFunctionPass(w, Contains);
        // Operators go before the conditions, whose token would otherwise end at the bracket of an
        // operator: [ЕСЛИ 5[>]3/да/нет] becomes [ЕСЛИ TRUE/да/нет] and then да. Substring and
        // contains bodies are read earlier, so they cannot hold operators.
        expandOperators(w);
        expandFunctionPass(w, InnerCondition);
        expandFunctionPass(w, Condition);
        expandFunctionPass(w, Choice);
        expandFieldPasses(w, TextFunctions);
    } catch (const RecursionTripped& tripped) {
        ShowWarning(
            QStringLiteral("Выражение составлено неверно, что приводит к его рекурсивной обработке (") +
            tripped.Pass + QStringLiteral(")."));
        // The caller's text comes back whole, without the steps already done and with its layout
        // markers still in it.
        return Expression;
    }
    applyLayoutMarkers(w);
    return w;
}
