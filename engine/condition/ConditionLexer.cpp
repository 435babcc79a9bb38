/*
 * Scans the condition from left to right and returns one token per call, with the 0-based index
 * where it starts. The scan position at_ is the one thing carried from call to call, and it passes
 * a token once that token is complete. Numbers, quoted texts, back-quoted names and identifiers
 * are tried in that order; what is left must be an operator or punctuation sign. Keywords are not
 * told apart here: they come out as identifiers for the parser to compare.
 */
#include "engine/condition/ConditionLexer.h"

#include "engine/MapEngineError.h"
#include "engine/condition/ConditionValue.h"

namespace engine {

// Tokens and nodes hold 0-based positions while the message counts from 1, so index 4 is shown as
// 5. The text in what is inserted last, so a percent sign quoted from the condition is not taken
// for a place marker.
void ThrowConditionSyntaxError(qsizetype position, const QString& what)
{
    throw MapEngineError(
        QStringLiteral("Синтаксическая ошибка в позиции %1: %2").arg(position + 1).arg(what));
}

namespace {

// Accepts ASCII digits alone, whereas QChar::isDigit also takes the digits of other scripts. Those
// can still continue an identifier through isLetterOrNumber.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

} // namespace

ConditionToken ConditionLexer::Next()
{
    using K = ConditionToken::Kind;
    const QString& text = text_;
    const qsizetype n = text.size();
    qsizetype& i = at_;
    auto push = [&](K kind, qsizetype pos, qsizetype len) {
        ConditionToken t;
        t.Type = kind;
        t.Position = pos;
        i = pos + len;
        return t;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace() || c == u'\0') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // A leading point needs a digit after it: ".5" is a number, while a lone "." falls through
        // to the stray character error.
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(text[i + 1]))) {
            qsizetype j = i;
            while (j < n && isDigit(text[j]))
                ++j;
            if (j < n && text[j] == u'.') {
                ++j;
                while (j < n && isDigit(text[j]))
                    ++j;
            }
            // The exponent counts only with a digit in it, so k looks ahead while j stays put.
            // "2e-3" is one number, but "2e" gives the number 2 and then the identifier "e".
            if (j < n && (text[j] == u'e' || text[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (text[k] == u'+' || text[k] == u'-'))
                    ++k;
                if (k < n && isDigit(text[k])) {
                    while (k < n && isDigit(text[k]))
                        ++k;
                    j = k;
                }
            }
            ConditionToken t;
            t.Type = K::Number;
            t.Position = start;
            if (!ConditionValue::ParseNumber(QStringView(text).mid(start, j - start), t.Number))
                ThrowConditionSyntaxError(start, QStringLiteral("недопустимое число"));
            i = j;
            return t;
        }
        if (c == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    // A doubled quote adds one quote and the text goes on. For four quotes in a
                    // row, the first opens, the next two add one quote, and the last closes, as no
                    // quote follows it.
                    if (j + 1 < n && text[j + 1] == u'"') {
                        value.append(u'"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value.append(text[j]);
                ++j;
            }
            if (!closed)
                ThrowConditionSyntaxError(start, QStringLiteral("не закрыта кавычка строки"));
            ConditionToken t;
            t.Type = K::String;
            t.Position = start;
            t.Text = value;
            i = j;
            return t;
        }
        if (c == u'`') {
            // The name runs to the next back quote, so it cannot contain one. Its outer blanks are
            // kept, because the trimmed copy serves only the test for emptiness.
            const qsizetype close = text.indexOf(u'`', i + 1);
            if (close < 0)
                ThrowConditionSyntaxError(start, QStringLiteral("не закрыта обратная кавычка имени"));
            const QString name = text.mid(i + 1, close - i - 1);
            if (name.trimmed().isEmpty())
                ThrowConditionSyntaxError(start, QStringLiteral("пустое имя в обратных кавычках"));
            ConditionToken t;
            t.Type = K::Identifier;
            t.Position = start;
            t.Text = name;
            t.Quoted = true;
            i = close + 1;
            return t;
        }
        if (isIdentifierStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isIdentifierPart(text[j]))
                ++j;
            if (j < n && text[j] == u'$')
                ++j;
            ConditionToken t;
            t.Type = K::Identifier;
            t.Position = start;
            t.Text = text.mid(start, j - start);
            i = j;
            return t;
        }
        // At the end of the text next is a null character, which equals neither ">" nor "=", so a
        // final "<" still becomes Less.
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        switch (c.unicode()) {
        case u'=':
            return push(K::Equal, start, 1);
        case u'<':
            if (next == u'>')
                return push(K::NotEqual, start, 2);
            else if (next == u'=')
                return push(K::LessEqual, start, 2);
            else
                return push(K::Less, start, 1);
        case u'>':
            if (next == u'=')
                return push(K::GreaterEqual, start, 2);
            else
                return push(K::Greater, start, 1);
        case u'+':
            return push(K::Plus, start, 1);
        case u'-':
            return push(K::Minus, start, 1);
        case u'*':
            return push(K::Star, start, 1);
        case u'/':
            return push(K::Slash, start, 1);
        case u'\\':
            return push(K::Backslash, start, 1);
        case u'^':
            return push(K::Caret, start, 1);
        case u'(':
            return push(K::LeftParen, start, 1);
        case u')':
            return push(K::RightParen, start, 1);
        case u',':
            return push(K::Comma, start, 1);
        default:
            ThrowConditionSyntaxError(start, QStringLiteral("недопустимый символ \"%1\"").arg(c));
        }
    }
    // at_ stays at n, so a further call skips the loop and returns End again.
    ConditionToken end;
    end.Type = K::End;
    end.Position = n;
    return end;
}

QList<ConditionToken> ConditionLexer::Tokenize(const QString& text)
{
    ConditionLexer lexer(text);
    QList<ConditionToken> tokens;
    do
        tokens.append(lexer.Next());
    while (tokens.last().Type != ConditionToken::Kind::End);
    return tokens;
}

} // namespace engine
