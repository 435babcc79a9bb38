// Splits a search condition into tokens: numbers, double-quoted texts (a doubled quote stands
// for one quote), identifiers (letters, digits, "_", an optional trailing "$"; `any text` in back
// quotes), operators and punctuation. Line breaks and tabs count as blanks.
#pragma once

#include <QList>
#include <QString>

namespace engine {

struct ConditionToken {
    enum class Kind : unsigned char {
        Number,
        String,
        Identifier,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        Plus,
        Minus,
        Star,
        Slash,
        Backslash,
        Caret,
        LeftParen,
        RightParen,
        Comma,
        End,
    };
    Kind Type = Kind::End;
    qsizetype Position = 0; // 0-based index of the first character in the condition
    QString Text;           // identifier name or text value (quotes removed)
    bool Quoted = false;    // an identifier in back quotes: never a keyword
    double Number = 0.0;
};

class ConditionLexer {
public:
    explicit ConditionLexer(const QString& text) : text_(text) {}
    // The next token; End (again and again) at the end of the text. Throws MapEngineError with the
    // position for a stray character, an unterminated text or a number out of range.
    ConditionToken Next();

    // All tokens, the last one End.
    static QList<ConditionToken> Tokenize(const QString& text);

private:
    QString text_;
    qsizetype at_ = 0;
};

// "Синтаксическая ошибка в позиции N: <what>" (N counted from 1).
[[noreturn]] void ThrowConditionSyntaxError(qsizetype position, const QString& what);

} // namespace engine
