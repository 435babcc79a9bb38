// The expression language of template texts: plain text with bracket tokens that stand for values.
// Evaluation rewrites the text in ten steps, each finished before the next begins, so that a token may
// hold in its body the tokens of every earlier step (nesting works through the order, not a parser):
//   1  "[ДАТА]" "[ДАТА2]" "[ВРЕМЯ]" "[СТР]" "[СТР_ВСЕГО]"
//   2  "[БД" "[ИНФО" "[6ЗЕМ" "[ОБЪЕКТ" "[ТЕКУЩАЯ_ДАТА", options and a name, "]"
//   3  "[ПОДСТРОКА source/start/count]"      4  "[ВСТРОКЕ pattern/source]"
//   5  operators between the texts on either side, one pass each in this order:
//      "[*]" "[/]" "[+]" "[-]" "[>]" "[<]" "[>=]" "[<=]" "[=]" "[=$]" "[!=]" "[!=$]"
//   6  "[И_ЕСЛИ cond|then|else]"   7  "[ЕСЛИ cond/then/else]"   8  "[ВЫБОР selector/1,2 result/- other]"
//   9  "[ЧИСЛО_В_ДЕНЕЖН" "[НИЖНИЙ_РЕГИСТР" "[ВЕРХНИЙ_РЕГИСТР" "[ПЕРВАЯ_РЕГИСТР" "[ПЕРВАЯ_СТРОЧНАЯ"
//   10 "<НЕТ_СТР>" "<НОВ_СТР>" "<ПРОБЕЛ>" "<ОТСТУП>"
// A token's body runs from its prefix to the first "]" after it. Lines are parted by a carriage
// return; numbers have "." as the decimal point; conditions are "TRUE" and "FALSE".
//
//   ScopedFieldEvaluators scope(myEvaluators);
//   EvaluateExpression("Площа [ЕСЛИ [ИНФО Участок - Площадь][>]0.005/більше/менше]");
//   // "Площа більше" for a plot larger than 0.005 ha
//
// Decisions:
// - Every pass searches the text from its beginning after each expansion and may expand as many
//   tokens as the text's length at its start plus 100: one more shows "Выражение составлено неверно,
//   что приводит к его рекурсивной обработке (" + pass + ")." and the expression comes back unchanged.
// - Nothing else stops an evaluation: arithmetic that cannot be done (a text operand, a division by 0)
//   gives 0 in the left operand's mask, a result beyond the doubles "0", an amount in words that
//   cannot be written and a failing field evaluator an empty text.
// - A "-" ends an operand ("7[+]-5" gives "0-5"), as templates written for the language rely on.
// - The page values come from the program's template engine (ExpressionPages.h), 0 without one; the field
//   values from the installed evaluators (FieldEvaluators.h), the clock from ExpressionClock.h.
#pragma once

#include <QString>

QString EvaluateExpression(const QString& Expression);

// ---- pieces of the evaluator, each by its own rule ----

// Takes the option Key out of a token's body and returns its value ("" when absent). Unquoted, the
// value runs to the next blank, which goes with it (no blank: "" and the body stays); quoted, to the
// next double quote (none: the rest of the body, and the body stays).
QString ExtractTokenOption(QString& Body, const QString& Key);
// One leading and one trailing double quote removed, each when present.
QString UnquoteText(const QString& S);
// "0", and when Operand has a ".", "." and a "0" for every character after its first ".".
QString OperandFormatMask(const QString& Operand);
