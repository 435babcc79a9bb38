// The MapInfo "CoordSys" clause of a coordinate system: its reader (FromClause, a small tokenizer
// and reader of its words, numbers, quoted units and bounds) and its writer (Clause).
#include "engine/coords/CoordSys.h"

#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

#include <array>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

QString badClause(const QString& detail)
{
    return QStringLiteral("Неверное описание системы координат: %1").arg(detail);
}

QString formatNumber(double v)
{
    // Catches -0.0 as well, so that no "-0" gets into a clause.
    if (v == 0.0)
        return QStringLiteral("0");
    // The shortest plain decimal that reads back exactly; exponents only for extreme values.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // 0.9996 stays "0.9996", while 1e-300 would need over 300 characters in fixed form and is
    // written with an exponent instead.
    if (res.ec != std::errc() || res.ptr - buf > 40)
        res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString unitText(int code)
{
    const QString k = UnitKeyword(code);
    // A unit without a keyword is written as its bare code, which ClauseReader::unit() accepts in
    // place of a name.
    return k.isEmpty() ? QString::number(code) : QLatin1Char('"') + k + QLatin1Char('"');
}

// Tokens of a clause: words, numbers, quoted texts and the punctuation , ( ).
struct Token {
    // End is the default kind, so a fresh Token already means that the text has run out; advance()
    // relies on this.
    enum Kind { Word, Number, Text, Comma, Open, Close, End } kind = End;
    QString text;
};

// Reads a clause with one token of lookahead: tok_ is the next token not yet consumed, and the
// methods that accept it call advance() to fetch another. A stray character or an unclosed quote
// therefore throws as soon as it comes up next, for the first token already in the constructor.
class ClauseReader {
public:
    explicit ClauseReader(const QString& s) : s_(s) { advance(); }

    const Token& peek() const { return tok_; }
    bool atEnd() const { return tok_.kind == Token::End; }

    // Ignores case and consumes the word only on a match, so callers can try alternatives in turn
    // or ignore the result for an optional word.
    bool takeWord(const char* word)
    {
        if (tok_.kind == Token::Word && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            advance();
            return true;
        }
        return false;
    }
    // Separators are optional, but at most one is skipped: the second comma of ",," makes the
    // following number() throw.
    void skipComma()
    {
        if (tok_.kind == Token::Comma)
            advance();
    }
    void expect(Token::Kind kind, const char* what)
    {
        if (tok_.kind != kind)
            throw MapEngineError(badClause(QString::fromLatin1(what)));
        advance();
    }
    double number()
    {
        skipComma();
        if (tok_.kind != Token::Number)
            throw MapEngineError(badClause(QStringLiteral("ожидалось число вместо «%1»").arg(tok_.text)));
        bool ok = false;
        const double v = tok_.text.toDouble(&ok);
        // The tokenizer collects digits, dots and exponents loosely, so a text such as "1.2.3"
        // arrives as one token and is refused only here, as is a value too large for a double.
        if (!ok || !std::isfinite(v))
            throw MapEngineError(badClause(QStringLiteral("неверное число «%1»").arg(tok_.text)));
        advance();
        return v;
    }
    int integer()
    {
        const double v = number();
        // 8.0 passes as 8, while 8.5 is refused. The range test has to precede the cast, since
        // converting a double that does not fit an int is undefined.
        if (v != std::floor(v) || std::fabs(v) > 2147483647.0)
            throw MapEngineError(badClause(QStringLiteral("ожидалось целое число")));
        return int(v);
    }
    // Takes a quoted or bare keyword, or a numeric code. A code is returned as it stands; whether
    // it is a distance unit is tested later by CoordSys::Set.
    int unit()
    {
        skipComma();
        int code = -1;
        if (tok_.kind == Token::Text || tok_.kind == Token::Word) {
            code = UnitFromKeyword(tok_.text);
            advance();
        } else if (tok_.kind == Token::Number) {
            return integer();
        }
        if (code < 0)
            throw MapEngineError(badClause(QStringLiteral("неизвестная единица")));
        return code;
    }

private:
    void advance()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        tok_ = Token();
        if (i_ >= s_.size())
            return;
        const QChar c = s_[i_];
        if (c == u',' || c == u'(' || c == u')') {
            tok_.kind = c == u',' ? Token::Comma : (c == u'(' ? Token::Open : Token::Close);
            tok_.text = c;
            ++i_;
        } else if (c == u'"') {
            const auto close = s_.indexOf(u'"', i_ + 1);
            if (close < 0)
                throw MapEngineError(badClause(QStringLiteral("нет закрывающей кавычки")));
            tok_.kind = Token::Text;
            tok_.text = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        } else if (c.isDigit() || c == u'-' || c == u'+' || c == u'.') {
            // Some writers leave blanks between a sign and its digits ("- 106367759.649"), and
            // GDAL reads such files: the sign belongs to the number that follows.
            QString sign;
            if (c == u'-' || c == u'+') {
                qsizetype k = i_ + 1;
                while (k < s_.size() && s_[k].isSpace())
                    ++k;
                // Joins a sign to its number only across blanks and only when a digit or a point
                // follows: "- 500" gives "-500". A sign directly before its digits needs no help,
                // as the scan below starts one past it.
                if (k > i_ + 1 && k < s_.size() && (s_[k].isDigit() || s_[k] == u'.')) {
                    sign = c;
                    i_ = k;
                }
            }
            qsizetype j = i_ + 1;
            // A sign inside a number counts only right after an exponent letter: "1e-5" is one
            // token, but "5-3" splits into 5 and -3.
            while (j < s_.size() &&
                   (s_[j].isDigit() || s_[j] == u'.' || s_[j] == u'e' || s_[j] == u'E' ||
                    ((s_[j] == u'-' || s_[j] == u'+') && (s_[j - 1] == u'e' || s_[j - 1] == u'E'))))
                ++j;
            tok_.kind = Token::Number;
            tok_.text = sign + s_.mid(i_, j - i_);
            i_ = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i_ + 1;
            while (j < s_.size() && (s_[j].isLetterOrNumber() || s_[j] == u'_'))
                ++j;
            tok_.kind = Token::Word;
            tok_.text = s_.mid(i_, j - i_);
            i_ = j;
        } else {
            throw MapEngineError(badClause(QStringLiteral("лишний знак «%1»").arg(c)));
        }
    }

    QString s_;
    qsizetype i_ = 0;
    Token tok_;
};

} // namespace

// Reads the fixed part of the clause into cs, collects affine and bounds aside from either of
// their two notations, and finally builds the result from all of it with one checked Set.
CoordSys CoordSys::FromClause(const QString& text)
{
    ClauseReader r(text);
    r.takeWord("CoordSys");
    CoordSys cs;
    std::optional<AffineTransform> affine;
    std::optional<Rectangle> bounds;
    if (r.takeWord("NonEarth")) {
        r.takeWord("Units");
        const int units = r.unit();
        cs.Set(0, std::nullopt, units);
    } else if (r.takeWord("Earth")) {
        r.takeWord("Projection");
        const int marked = r.integer();
        int type = marked;
        bool markAffine = false, markBounds = false;
        // The thousands digit says what follows the projection numbers: 1 an affine part, 2
        // bounds, 3 both. So 3008 is type 8 with both, and 2008 is type 8 with bounds only.
        if (marked >= 1000 && marked < 4000) {
            type = marked % 1000;
            markAffine = marked / 1000 != 2;
            markBounds = marked / 1000 != 1;
        }
        // Type 0 is refused after the word Earth, also in a marked form such as 1000.
        if (type < 1 || !IsKnownType(type))
            throw MapEngineError(QStringLiteral("Неизвестный тип проекции: %1").arg(marked));
        const int datumNumber = r.integer();
        Datum datum;
        if (datumNumber == 999 || datumNumber == 9999) {
            const int ellipsoid = r.integer();
            std::array<double, 8> p{0, 0, 0, 0, 0, 0, 0, 0};
            // 999 carries an ellipsoid and three shifts; 9999 adds three rotations, a scale and a
            // prime meridian. With 999 the last five stay 0.
            const int count = datumNumber == 999 ? 3 : 8;
            for (int i = 0; i < count; ++i)
                p[i] = r.number();
            datum.Set(ellipsoid, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        } else {
            datum.SetFromList(datumNumber);
        }
        int units = unit::Degree;
        if (type != 1) {
            units = r.unit();
        } else {
            // Some writers name the fixed unit of longitude/latitude; it can only be degrees.
            r.skipComma();
            // Only looks ahead, because the next word may just as well be Affine or Bounds, which
            // unit() would consume and reject.
            if ((r.peek().kind == Token::Text || r.peek().kind == Token::Word) &&
                UnitFromKeyword(r.peek().text) == unit::Degree)
                r.unit();
        }
        std::array<std::optional<double>, 9> n;
        // Numbers come in clause order but are stored by meaning: for type 8 the text 39, 0, 1,
        // 7500000, 0 fills n[0], n[1], n[5], n[6] and n[7]. A missing number throws.
        for (int index : ProjectionParameters(type))
            n[index] = r.number();
        if (markAffine) {
            double c[6];
            for (double& v : c)
                v = r.number();
            // In this marked notation the unit comes after the six coefficients, unlike "Affine
            // Units ...", where it comes first. The unit is read only once the loop is done, so
            // the order holds.
            affine = AffineTransform(r.unit(), c[0], c[1], c[2], c[3], c[4], c[5]);
        }
        // Marked bounds are four plain numbers without brackets, and they follow the affine part
        // when both are present.
        if (markBounds) {
            double b[4];
            for (double& v : b)
                v = r.number();
            bounds = Rectangle(b[0], b[1], b[2], b[3]);
        }
        cs.Set(type, datum, units, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
    } else {
        throw MapEngineError(badClause(QStringLiteral("нет слов Earth или NonEarth")));
    }
    r.skipComma();
    // The two written parts may come in either order; a repeated one replaces the earlier,
    // including one read from the marked form. Anything else left in the text is an error.
    while (!r.atEnd()) {
        if (r.takeWord("Affine")) {
            r.takeWord("Units");
            const int units = r.unit();
            double c[6];
            for (double& v : c)
                v = r.number();
            affine = AffineTransform(units, c[0], c[1], c[2], c[3], c[4], c[5]);
        } else if (r.takeWord("Bounds")) {
            double b[4];
            for (int corner = 0; corner < 2; ++corner) {
                r.skipComma();
                r.expect(Token::Open, "ожидалась «(»");
                b[corner * 2] = r.number();
                b[corner * 2 + 1] = r.number();
                r.expect(Token::Close, "ожидалась «)»");
            }
            bounds = Rectangle(b[0], b[1], b[2], b[3]);
        } else {
            throw MapEngineError(badClause(QStringLiteral("лишний текст «%1»").arg(r.peek().text)));
        }
    }
    CoordSys result;
    // A second Set puts affine and bounds through the same checks as any other caller's values, so
    // a singular transformation or an empty rectangle in the text throws here.
    result.Set(cs.type_, cs.hasDatum_ ? std::optional<Datum>(cs.datum_) : std::nullopt, cs.units_,
               cs.originLongitude_, cs.originLatitude_, cs.standardParallelOne_, cs.standardParallelTwo_,
               cs.azimuth_, cs.scaleFactor_, cs.falseEasting_, cs.falseNorthing_, cs.range_, bounds, affine);
    // Numbers the type does not read stay "omitted" (0), exactly as Set leaves them.
    return result;
}

// Writes text that FromClause reads back. Affine and bounds are spelled out in words, never
// through a marked type number. Without bounds the text serves to compare two earth systems and to
// hand a system to GDAL.
QString CoordSys::Clause(bool withBounds) const
{
    QString s;
    if (type_ == 0) {
        s = QStringLiteral("NonEarth Units ") + unitText(units_);
    } else {
        s = QStringLiteral("Earth Projection %1, %2").arg(type_).arg(datum_.ClauseText());
        // Longitude/latitude gets no unit, since the reader assumes degrees for it.
        if (type_ != 1)
            s += QStringLiteral(", ") + unitText(units_);
        for (int index : ProjectionParameters(type_))
            s += QStringLiteral(", ") + formatNumber(Parameter(index));
    }
    if (hasAffine_) {
        s += QStringLiteral(" Affine Units ") + unitText(affine_.Units());
        for (double v : {affine_.A(), affine_.B(), affine_.C(), affine_.D(), affine_.E(), affine_.F()})
            s += QStringLiteral(", ") + formatNumber(v);
    }
    // A plan system gets its bounds written even when none were set; Bounds() then supplies the
    // default window. An earth system writes only bounds of its own.
    if (withBounds && (hasBounds_ || type_ == 0)) {
        const Rectangle b = Bounds();
        s += QStringLiteral(" Bounds (%1, %2) (%3, %4)")
                 .arg(formatNumber(b.XMin), formatNumber(b.YMin), formatNumber(b.XMax), formatNumber(b.YMax));
    }
    return s;
}

} // namespace engine
