// The expression language of template texts: the ten steps on a table of expressions with stub field
// evaluators, a fixed clock and a three-page template, the options of field tokens, the block lines of
// the catalogues, the loop guard and the pieces of the evaluator.
#include "TemplateTestSupport.h"

#include "core/base/AmountInWords.h"
#include "core/base/DateTimeText.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "templates/expressions/ExpressionClock.h"
#include "templates/expressions/ExpressionEvaluator.h"
#include "templates/expressions/FieldEvaluators.h"
#include "templates/expressions/ReportBlockLines.h"
#include "templates/model/TTemplate.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Field values by name; every call is recorded with its row list.
class StubEvaluators : public TFieldEvaluators {
public:
    // One map per kind of field token. A name that is not in its map gives an empty string, which
    // is how "[БД t!missing]" comes to be empty.
    QMap<QString, QString> Db, Info, LandUse, Object;
    // The calls in the order they arrive, each as token kind, name, "|" and rows. The list serves
    // both to check arguments and to count expansions.
    QStringList Calls;

    QString EvalDbField(const QString& Name, const QString& Rows) override
    {
        Calls << QStringLiteral("БД ") + Name + QLatin1Char('|') + Rows;
        return Db.value(Name);
    }
    QString EvalInfoItem(const QString& Name, const QString& Rows) override
    {
        Calls << QStringLiteral("ИНФО ") + Name + QLatin1Char('|') + Rows;
        return Info.value(Name);
    }
    QString EvalLandUseCodeArea(const QString& Name) override
    {
        // Land-use codes come without a row list, so this entry has no "|" part.
        Calls << QStringLiteral("6ЗЕМ ") + Name;
        return LandUse.value(Name);
    }
    QString EvalObjectItem(const QString& Name, const QString& Rows) override
    {
        Calls << QStringLiteral("ОБЪЕКТ ") + Name + QLatin1Char('|') + Rows;
        return Object.value(Name);
    }
};

// Page 2 of a three-page template on 5 March 2024 at 09:07, with stub evaluators.
class Expression : public ::testing::Test {
protected:
    // The names of the dates, the current template and the block lines are global, so their values
    // are saved before anything here changes them.
    void SetUp() override
    {
        savedNames_ = DateNames();
        savedTemplate_ = Template;
        savedLines_ = ReportBlockLines;
        // Has to follow the saving of the date names, because building the template replaces them.
        engine_ = std::make_unique<TTemplate>(); // puts the Ukrainian month names in place
        engine_->FCurrentPage = 2;
        engine_->FPageCount = 3;
        // The evaluator reads the page numbers through this global pointer; engine_ remains the
        // owner.
        Template = engine_.get();
        // Four decimals, so that the mask 0.00 has something to cut: the table expects 0.12.
        stubs.Info[QStringLiteral("Участок - Площадь")] = QStringLiteral("0.1235");
        stubs.Info[QStringLiteral("big")] = QStringLiteral("1234567.5");
        stubs.Db[QStringLiteral("t!big")] = QStringLiteral("1234567.5");
        stubs.Db[QStringLiteral("t!date")] = QStringLiteral("05.03.2024");
        stubs.Db[QStringLiteral("t!name")] = QStringLiteral("іван петренко");
        stubs.Db[QStringLiteral("t!num")] = QStringLiteral("2.50");
        // A value of two lines, for the case where a number format meets something that is not one
        // number.
        stubs.Db[QStringLiteral("t!lines")] = QStringLiteral("1\r2");
        stubs.LandUse[QStringLiteral("1.1")] = QStringLiteral("0.2500");
        stubs.Object[QStringLiteral("Площадь")] = QStringLiteral("12.34");
    }
    void TearDown() override
    {
        // The global pointer is put back before the template it points to is destroyed, so it
        // never refers to a dead object.
        Template = savedTemplate_;
        engine_.reset();
        SetDateNames(savedNames_);
        ReportBlockLines = savedLines_;
    }

    StubEvaluators stubs;
    // Installs the stubs for the life of the fixture. It is declared after them, so it is
    // destroyed first and the stubs outlive their installation.
    ScopedFieldEvaluators evaluators_{stubs};
    // A fixed moment makes the date cases repeatable. The day and month below ten show which
    // formats pad with a zero: "5.03.2024" against "05.03.2024". The 41 seconds appear in none of
    // the expected texts.
    ScopedExpressionClock clock_{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41))};
    platform::RecordingMessageService messages;
    std::unique_ptr<TTemplate> engine_;

private:
    TDateNames savedNames_;
    TTemplate* savedTemplate_ = nullptr;
    int savedLines_ = 0;
};

// The thousands separator in the expected numbers. It has to stay above the table, whose
// initialisers use it: objects of one source file are initialised in the order they are defined.
const QString NoBreak = QString(QChar(0x00A0));

struct Case {
    // Kept as UTF-8 bytes and converted when the case runs.
    const char* Expression;
    QString Expected;
};

// In step 5 the left operand sets the decimals: "2.5 [+] 10.000" is 12.5, "10.000 [+] 2.5" is
// 12.500, and "7[/]2" rounds 3.5 to 4. Multiplication goes before division, so "8[/]2[*]2" is 8 /
// 4 = 2, while a chain of one operator runs from the left: "10[-]4[-]3" is 3. An operand that is
// no number makes a calculation 0 and an ordering comparison FALSE. Division by zero gives zero in
// the same decimals, "0.00" for "5.00[/]0".
const Case kExpressionCases[] = {
    // step 1
    {"[ДАТА] [ДАТА2] [ВРЕМЯ]", "5.03.2024 5.03.24 09:07"},
    {"Страница [СТР] из [СТР_ВСЕГО]", "Страница 2 из 3"},
    {"[ДАТА][ДАТА]", "5.03.20245.03.2024"},
    // step 2
    {"[ТЕКУЩАЯ_ДАТА]", "05.03.2024 09:07"},
    {"[ТЕКУЩАЯ_ДАТА", "05.03.2024 09:07"},
    {"[ТЕКУЩАЯ_ДАТА ФОРМАТ_ДАТЫ=\"d mmmm yyyy, hh:nn\"]", "5 березня 2024, 09:07"},
    {"[ИНФО ФОРМАТ_ЧИСЛА=###0.00 Участок - Площадь]", "0.12"},
    {"[ИНФО Участок - Площадь ФОРМАТ_ЧИСЛА=0.00]", ""}, // no blank after it: the option stays in the name
    {"[ИНФО   Участок - Площадь  ]", "0.1235"},
    {"[ИНФО ЧИСЛ=\"#,##0.00\" big]", "1" + NoBreak + "234" + NoBreak + "567.50"},
    {"[БД ЧИСЛ=\"#,##0.00\" t!big]", "1" + NoBreak + "234" + NoBreak + "567.50"},
    {"[БД ЧИСЛ=\"0.00E+00\" t!big]", "1.23E+06"},
    {"[БД ФОРМАТ_ЧИСЛА=0.0 t!num]", "2.5"},
    {"[БД ЧИСЛ=0.0 ФОРМАТ_ЧИСЛА=0.000 t!num]", ""}, // "ФОРМАТ_ЧИСЛА=" is taken only without "ЧИСЛ="
    {"[БД ЧИСЛ=0. t!big]", "1234567"},              // a mask ending in "." gives the whole part
    {"[БД ЧИСЛ=.00 t!num]", "50"},                  // one beginning with "." the fraction digits
    {"[БД ЧИСЛ=0.0 t!lines]", ""},                  // several lines are not one number
    {"[БД ЧИСЛ=0.0 t!date]", ""},
    {"[БД ФОРМАТ_ДАТЫ=\"dd mmmm yyyy\" t!date]", "05 березня 2024"},
    {"[БД ФОРМАТ_ДАТЫ=\"dd mmmm yyyy\" t!name]", "іван петренко"}, // not a date: stays
    {"[БД t!missing]", ""},
    {"[БД]", ""},
    {"Поле: [БД t!f", "Поле:  t!f"}, // no "]": the prefix goes, nothing comes
    {"[6ЗЕМ 1.1] га", "0.2500 га"},
    {"[ОБЪЕКТ ЧИСЛ=0.0 Площадь]", "12.3"},
    // steps 3 and 4
    {"[ПОДСТРОКА abcdef/2/3]", "bcd"},
    {"[ПОДСТРОКА abcdef/4]", "def"},
    {"[ПОДСТРОКА abcdef /2 /3]", ""},
    {"[ПОДСТРОКА \"abcdef\"/2/3]", "bcd"},
    {"[ПОДСТРОКА abcdef/5/10]", "ef"},
    {"[ПОДСТРОКА abcdef/x]", ""},
    {"[ПОДСТРОКА abcdef/9]", ""},
    {"[ПОДСТРОКА abcdef", " abcdef"}, // no "]": only the prefix goes
    {"[ВСТРОКЕ bc/abcd]", "TRUE"},
    {"[ВСТРОКЕ РАЗДЕЛИТЕЛЬ=; bc;abcd]", "TRUE"},
    {"[ВСТРОКЕ /abc]", "FALSE"},
    {"[ВСТРОКЕ BC/abcd]", "FALSE"},
    {"[ВСТРОКЕ 1]", "TRUE"}, // without a separator the source is "1"
    {"[ВСТРОКЕ [БД t!name]/петренко іван петренко]", "TRUE"},
    // step 5
    {"10.000 [+] 2.5", "12.500"},
    {"2.5 [+] 10.000", "12.5"},
    {"7[/]2", "4"},
    {"abc[+]1", "0"},
    {"Значение = 10.000 [+] 0.1234", "Значение = 10.123"},
    {"2[+]3[*]4", "14"},
    {"8[/]2[*]2", "2"},
    {"10[-]4[-]3", "3"},
    {"5[>]3", "TRUE"},
    {"5[>]x", "FALSE"},
    {"3[<=]3 3[>=]4 3[<]4", "TRUE FALSE TRUE"},
    {"7[!=]7.0", "FALSE"},
    {"7[=]7.0", "TRUE"},
    {"abc[=$]ABC", "FALSE"},
    {"abc[!=$]ABC", "TRUE"},
    {"\"abc\"[=$]\"abc\"", "TRUE"},
    {"\"a b\"[=$]\"a b\"", "TRUE"},
    {"7[+]-5", "0-5"},
    {"5[/]0", "0"},
    {"5.00[/]0", "0.00"},
    {"[+]", "0"},
    {"[>]", "FALSE"},
    {"[=$]", "TRUE"},
    {"(2[*]3)", "(6)"},
    {"x:1.5[*]2;", "x:3.0;"},
    {"[БД t!num][*]2", "5.00"},
    // steps 6 to 8
    {"[ЕСЛИ 5[>]3/да/нет]", "да"},
    {"[ЕСЛИ true /да/нет]", "да"},
    {"[ЕСЛИ FALSE/да/нет]", "нет"},
    {"[ЕСЛИ x/да/нет]", ""},
    {"[ЕСЛИ TRUE]", ""},
    {"[ЕСЛИ 1[=]1/[И_ЕСЛИ 2[>]3|a|b]/c]", "b"},
    {"[ЕСЛИ РАЗДЕЛИТЕЛЬ=// TRUE//a//b]", "a"},
    {"[ЕСЛИ РАЗДЕЛИТЕЛЬ=\"; \" FALSE; a; b]", "b"},
    {"[ЕСЛИ TRUE/ а б /в] !", "а б  !"},
    {"[ВЫБОР 2/1,2 мало/3 много/- иначе]", "мало"},
    {"[ВЫБОР 3/1,2 мало/3 много/- иначе]", "много"},
    {"[ВЫБОР 9/1 один/- иначе]", "иначе"},
    {"[ВЫБОР 9/1 один/2 два]", ""},
    {"[ВЫБОР 2 /2 два]", ""},
    {"[ВЫБОР /2 два/- иначе]", ""},
    {"[ВЫБОР 2]", ""},
    {"[ВЫБОР a/A буква]", "буква"},
    // step 9
    {"[ПЕРВАЯ_РЕГИСТР іван]", "Іван"},
    {"[ПЕРВАЯ_СТРОЧНАЯ Іван]", "іван"},
    {"[ВЕРХНИЙ_РЕГИСТР [БД t!name]]", "ІВАН ПЕТРЕНКО"},
    {"[НИЖНИЙ_РЕГИСТР АБВ Ґ]", "абв ґ"},
    {"[ВЕРХНИЙ_РЕГИСТР ЧИСЛ=0.0 x]", "X"}, // the field options are taken out of every such body
    {"[ПЕРВАЯ_РЕГИСТР [ЕСЛИ TRUE/так/ні]]", "Так"},
    // step 10
    {"вул. Шевченка\r<НЕТ_СТР>, буд. 5", "вул. Шевченка, буд. 5"},
    {"вул. Шевченка<НЕТ_СТР>\r, буд. 5", "вул. Шевченка, буд. 5"},
    {"a<НЕТ_СТР>b", "a<НЕТ_СТР>b"},
    {"a<НОВ_СТР>b", "a\rb"},
    {"a<ПРОБЕЛ>b", "a b"},
    {"<ОТСТУП>x", "        x"},
    // text that is no token
    {"Просто текст", "Просто текст"},
    {"[НЕЧТО] и [ИНФО", "[НЕЧТО] и "},
    {"", ""},
};

} // namespace

// Later steps work on the text the earlier ones leave. In "[ЕСЛИ 1[=]1/[И_ЕСЛИ 2[>]3|a|b]/c]" the
// comparisons become TRUE and FALSE, the inner condition yields b, and the outer one takes its
// first branch, which is that b. The inner token parts its branches with "|", so they do not mix
// with the "/" of the outer one.
TEST_F(Expression, TableOfCases)
{
    // The substring cases count from 1: "abcdef/2/3" starts at b and takes three characters,
    // "bcd". Without a length the rest is taken, a length past the end is cut ("abcdef/5/10" gives
    // "ef"), and a start past the end gives nothing.
    for (const Case& c : kExpressionCases) {
        const QString expression = QString::fromUtf8(c.Expression);
        // Names the expression in a failure, since all cases share the one check below.
        SCOPED_TRACE(expression.toStdString());
        // In the choice cases each branch begins with its labels, up to the first blank: "[ВЫБОР
        // 2/1,2 мало/3 много/- иначе]" finds 2 among "1,2" and gives "мало". The label "-" catches
        // any other value, such as 9; without it an unmatched value gives an empty text.
        EXPECT_EQ(EvaluateExpression(expression), c.Expected);
    }
    // Malformed tokens are part of the table, and none of them may bring up a message.
    EXPECT_TRUE(messages.Shown.isEmpty());
}

// Field tokens are replaced before comparisons are worked out, so the operator finds a number on
// its left: 0.1235 is greater than 0.005. The 0.005 after the condition is plain text and has to
// stay.
TEST_F(Expression, AFieldValueIsAnOperandOfAConditionInsideAText)
{
    EXPECT_EQ(EvaluateExpression(
                  QStringLiteral("Площа [ЕСЛИ [ИНФО Участок - Площадь][>]0.005/більше/менше] 0.005 га")),
              QStringLiteral("Площа більше 0.005 га"));
    // Only the stub's value changes. With 0.0040 below the limit the same text must take the
    // second branch, which shows that the value is fetched again on each evaluation.
    stubs.Info[QStringLiteral("Участок - Площадь")] = QStringLiteral("0.0040");
    EXPECT_EQ(EvaluateExpression(
                  QStringLiteral("Площа [ЕСЛИ [ИНФО Участок - Площадь][>]0.005/більше/менше] 0.005 га")),
              QStringLiteral("Площа менше 0.005 га"));
}

// Covers what is stripped before an evaluator is called: the quotes around a row list and the
// blanks around a name. A token with no name, "[БД ]", causes no call at all.
TEST_F(Expression, FieldTokensHandTheirNameAndRowListToTheEvaluators)
{
    EvaluateExpression(QStringLiteral(
        "[БД №=1,3 t!f] [ИНФО №=\"2\" Участок - Площадь] [ОБЪЕКТ Площадь] [6ЗЕМ  1.1 ] [БД ]"));
    // The land-use call comes before the object call although the text has them the other way
    // round: tokens are handled kind by kind, not from left to right.
    EXPECT_EQ(stubs.Calls,
              (QStringList{QStringLiteral("БД t!f|1,3"), QStringLiteral("ИНФО Участок - Площадь|2"),
                           QStringLiteral("6ЗЕМ 1.1"), QStringLiteral("ОБЪЕКТ Площадь|")}));
}

// A usable count is raised by five: 10 gives 15 and 2 gives 7. A count of 1, a missing one or one
// that is no number gives 1000. The largest int is kept as it is, since adding five to it would
// overflow.
TEST_F(Expression, InfoTokensSetTheLinesOfACatalogueBlock)
{
    const struct {
        const char* Expression;
        int Lines;
    } cases[] = {
        {"[ИНФО СТРОК=10 Участок - Площадь]", 15},  {"[ИНФО СТРОК=2 Участок - Площадь]", 7},
        {"[ИНФО СТРОК=1 Участок - Площадь]", 1000}, {"[ИНФО Участок - Площадь]", 1000},
        {"[ИНФО СТРОК=x Участок - Площадь]", 1000}, {"[ИНФО СТРОК=2147483647 Участок - Площадь]", 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expression);
        // Starts each case from a value that none of them expects, so a token that fails to write
        // the setting is noticed.
        ReportBlockLines = -1;
        EvaluateExpression(QString::fromUtf8(c.Expression));
        EXPECT_EQ(ReportBlockLines, c.Lines);
    }
    // A token without a name leaves the value in force.
    ReportBlockLines = 33;
    // The count is readable here, but without a name the token is dropped before it touches the
    // setting, so 33 stays instead of 15.
    EvaluateExpression(QStringLiteral("[ИНФО СТРОК=10 ]"));
    EXPECT_EQ(ReportBlockLines, 33);
}

TEST_F(Expression, AmountsInWordsFollowTheTemplatesLanguage)
{
    // Language 0 selects the Ukrainian wording and 1 the Russian; the expected text comes from the
    // same functions, so this test checks the choice and not the wording.
    engine_->FAmountLanguage = 0;
    EXPECT_EQ(EvaluateExpression(QStringLiteral("[ЧИСЛО_В_ДЕНЕЖН 125.50]")),
              AmountInWordsUa(QStringLiteral("125.50"), 1));
    engine_->FAmountLanguage = 1;
    EXPECT_EQ(EvaluateExpression(QStringLiteral("[ЧИСЛО_В_ДЕНЕЖН 125.50]")),
              AmountInWordsRu(QStringLiteral("125.50"), 1));
    // If both languages gave the same words, the two checks above could not tell which one had
    // been used.
    EXPECT_NE(AmountInWordsRu(QStringLiteral("125.50"), 1), AmountInWordsUa(QStringLiteral("125.50"), 1));
    // An amount too long for words gives nothing, and the rest of the text stays.
    EXPECT_EQ(EvaluateExpression(QStringLiteral("a[ЧИСЛО_В_ДЕНЕЖН 1234567890123456789012345]b")),
              QStringLiteral("ab"));
}

TEST_F(Expression, ARecursiveFieldValueWarnsAndGivesTheExpressionBack)
{
    // The value is the very token it replaces, so each expansion brings back the same work and
    // only the guard can end it.
    stubs.Db[QStringLiteral("t!f")] = QStringLiteral("[БД t!f]");
    const QString input = QStringLiteral("Поле [БД t!f] <ОТСТУП>");
    // The whole input comes back, not a half-processed text: even "<ОТСТУП>", which would normally
    // turn into blanks, is still there.
    EXPECT_EQ(EvaluateExpression(input), input);
    // The message ends with the prefix of the token whose pass gave up. Comparing the complete
    // list shows that it appears once and not for every expansion.
    EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Выражение составлено неверно, что приводит к его рекурсивной обработке ([БД).")});
    // The limit is the text's length at the start of the pass plus 100 expansions.
    EXPECT_EQ(stubs.Calls.size(), input.size() + 100);
}

TEST_F(Expression, EveryPassNamesItselfWhenItsGuardTrips)
{
    // A value that brings back the token it stands in, one pass at a time.
    stubs.Info[QStringLiteral("i")] = QStringLiteral("[ИНФО i]");
    // This value grows the text by one character with every expansion. The limit is fixed when the
    // pass starts, so the growth cannot push it further away.
    stubs.Object[QStringLiteral("o")] = QStringLiteral("x[ОБЪЕКТ o]");
    const struct {
        const char* Expression;
        const char* Pass;
    } cases[] = {
        {"[ИНФО i]", "[ИНФО"},
        {"[ОБЪЕКТ o]", "[ОБЪЕКТ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expression);
        // Clears the warning of the previous case, because the check below compares the whole
        // list.
        messages.Clear();
        const QString input = QString::fromUtf8(c.Expression);
        EXPECT_EQ(EvaluateExpression(input), input);
        EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning),
                  QStringList{QStringLiteral("Выражение составлено неверно, что приводит к его рекурсивной "
                                             "обработке (") +
                              QString::fromUtf8(c.Pass) + QStringLiteral(").")});
    }
}

TEST_F(Expression, SilentModeKeepsTheWarningAsTheLastMessage)
{
    stubs.Db[QStringLiteral("t!f")] = QStringLiteral("[БД t!f]");
    // The mode is global, so it is saved here and put back before the checks, ahead of any later
    // test.
    const bool savedSilent = SilentMode;
    SilentMode = true;
    // Emptied first, so that the text found afterwards can only come from this evaluation.
    LastMessage.clear();
    EXPECT_EQ(EvaluateExpression(QStringLiteral("[БД t!f]")), QStringLiteral("[БД t!f]"));
    SilentMode = savedSilent;
    EXPECT_EQ(
        LastMessage,
        QStringLiteral("Выражение составлено неверно, что приводит к его рекурсивной обработке ([БД)."));
    // In silent mode the warning goes to LastMessage instead of the message service, so nothing
    // may be recorded there.
    EXPECT_TRUE(messages.Shown.isEmpty());
}

// The two states a text can be evaluated in outside a report: no evaluators and no current
// template. Neither may fail; fields become empty and both page numbers 0, which leaves "||0/0"
// with the plain "|" and "/" of the text in place.
TEST_F(Expression, WithoutEvaluatorsOrEngineFieldsAreEmptyAndPagesZero)
{
    // The fixture's own installation is taken out for this test and put back at the end, so the
    // guard in the fixture finds what it expects.
    TFieldEvaluators* saved = InstalledFieldEvaluators();
    SetFieldEvaluators(nullptr);
    // Needs no restoring here, since TearDown sets the pointer again in any case.
    Template = nullptr;
    EXPECT_EQ(EvaluateExpression(QStringLiteral("[БД t!num]|[ИНФО big]|[СТР]/[СТР_ВСЕГО]")),
              QStringLiteral("||0/0"));
    SetFieldEvaluators(saved);
}

// The function returns the option's value and cuts the option out of the body it is given. An
// unquoted value ends at the next blank, which goes with it; after a quoted one the blank stays,
// so " ЧИСЛ=\"# ##0\" name" leaves two blanks before the name. Without a blank after it the option
// is not recognised. Without a closing quote the rest is returned, but the body stays whole.
TEST(ExpressionPieces, ExtractTokenOption)
{
    const struct {
        const char* Body;
        const char* Key;
        const char* Value;
        const char* BodyAfter;
    } cases[] = {
        {" ЧИСЛ=0.00 name", "ЧИСЛ=", "0.00", " name"},
        {" ЧИСЛ=\"# ##0\" name", "ЧИСЛ=", "# ##0", "  name"},
        {" name ЧИСЛ=0.00", "ЧИСЛ=", "", " name ЧИСЛ=0.00"},              // no blank after it
        {" ЧИСЛ=\"0.00 name", "ЧИСЛ=", "0.00 name", " ЧИСЛ=\"0.00 name"}, // no closing quote
        {" name", "ЧИСЛ=", "", " name"},
        {"a ЧИСЛ= b", "ЧИСЛ=", "", "a b"},
        {"РАЗДЕЛИТЕЛЬ=;; x;;y", "РАЗДЕЛИТЕЛЬ=", ";;", "x;;y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        // A fresh copy for each case, because the call changes it and the changed text is checked
        // as well.
        QString body = QString::fromUtf8(c.Body);
        EXPECT_EQ(ExtractTokenOption(body, QString::fromUtf8(c.Key)), QString::fromUtf8(c.Value));
        EXPECT_EQ(body, QString::fromUtf8(c.BodyAfter));
    }
}

TEST(ExpressionPieces, UnquoteTextAndOperandFormatMask)
{
    EXPECT_EQ(UnquoteText(QStringLiteral("\"abc\"")), QStringLiteral("abc"));
    EXPECT_EQ(UnquoteText(QStringLiteral("\"abc")), QStringLiteral("abc"));
    EXPECT_EQ(UnquoteText(QStringLiteral("abc\"")), QStringLiteral("abc"));
    // At most one quote goes from each end, so a doubled pair leaves a single one.
    EXPECT_EQ(UnquoteText(QStringLiteral("\"\"x\"\"")), QStringLiteral("\"x\""));
    // A lone quote is both first and last character, and it must be removed just once.
    EXPECT_EQ(UnquoteText(QStringLiteral("\"")), QString());
    // The mask has one zero for each character after the first point, which is how a result takes
    // over the decimals of its operand.
    EXPECT_EQ(OperandFormatMask(QStringLiteral("10.000")), QStringLiteral("0.000"));
    EXPECT_EQ(OperandFormatMask(QStringLiteral("7")), QStringLiteral("0"));
    // Everything after the first point counts, the second point too: "2.3" has three characters
    // and gives three zeros.
    EXPECT_EQ(OperandFormatMask(QStringLiteral("1.2.3")), QStringLiteral("0.000"));
    // A point with nothing behind it is kept in the mask, unlike in "7", which has none.
    EXPECT_EQ(OperandFormatMask(QStringLiteral("5.")), QStringLiteral("0."));
}
