#include "engine/coords/CoordSys.h"

#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_spatialref.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr double kPlanHalfSize = 10000000.0;

QString badClause(const QString& detail)
{
    return QStringLiteral("Неверное описание системы координат: %1").arg(detail);
}

QString formatNumber(double v)
{
    if (v == 0.0)
        return QStringLiteral("0");
    // The shortest plain decimal that reads back exactly; exponents only for extreme values.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr - buf > 40)
        res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString unitText(int code)
{
    const QString k = UnitKeyword(code);
    return k.isEmpty() ? QString::number(code) : QLatin1Char('"') + k + QLatin1Char('"');
}

// Tokens of a clause: words, numbers, quoted texts and the punctuation , ( ).
struct Token {
    enum Kind { Word, Number, Text, Comma, Open, Close, End } kind = End;
    QString text;
};

class ClauseReader {
public:
    explicit ClauseReader(const QString& s) : s_(s) { advance(); }

    const Token& peek() const { return tok_; }
    bool atEnd() const { return tok_.kind == Token::End; }

    bool takeWord(const char* word)
    {
        if (tok_.kind == Token::Word && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            advance();
            return true;
        }
        return false;
    }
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
        if (!ok || !std::isfinite(v))
            throw MapEngineError(badClause(QStringLiteral("неверное число «%1»").arg(tok_.text)));
        advance();
        return v;
    }
    int integer()
    {
        const double v = number();
        if (v != std::floor(v) || std::fabs(v) > 2147483647.0)
            throw MapEngineError(badClause(QStringLiteral("ожидалось целое число")));
        return int(v);
    }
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
            qsizetype j = i_ + 1;
            while (j < s_.size() &&
                   (s_[j].isDigit() || s_[j] == u'.' || s_[j] == u'e' || s_[j] == u'E' ||
                    ((s_[j] == u'-' || s_[j] == u'+') && (s_[j - 1] == u'e' || s_[j - 1] == u'E'))))
                ++j;
            tok_.kind = Token::Number;
            tok_.text = s_.mid(i_, j - i_);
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

struct QuietGdal {
    QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

} // namespace

const std::vector<int>& CoordSys::ProjectionParameters(int type)
{
    static const std::vector<int> none;
    static const std::vector<int> lonSp1{0, 2};
    static const std::vector<int> conic{0, 1, 2, 3, 6, 7};
    static const std::vector<int> azimuthal{0, 1, 8};
    static const std::vector<int> oblique{0, 1, 4, 5, 6, 7};
    static const std::vector<int> transverse{0, 1, 5, 6, 7};
    static const std::vector<int> lonOnly{0};
    static const std::vector<int> lonLatFalse{0, 1, 6, 7};
    switch (type) {
    case 2:
    case 26:
        return lonSp1;
    case 3:
    case 6:
    case 9:
    case 19:
        return conic;
    case 4:
    case 5:
    case 28:
    case 29:
        return azimuthal;
    case 7:
        return oblique;
    case 8:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 31:
        return transverse;
    case 18:
    case 25:
    case 27:
    case 30:
        return lonLatFalse;
    default:
        if (type >= 10 && type <= 17)
            return lonOnly;
        return none;
    }
}

double CoordSys::Parameter(int index) const
{
    switch (index) {
    case 0:
        return originLongitude_;
    case 1:
        return originLatitude_;
    case 2:
        return standardParallelOne_;
    case 3:
        return standardParallelTwo_;
    case 4:
        return azimuth_;
    case 5:
        return scaleFactor_;
    case 6:
        return falseEasting_;
    case 7:
        return falseNorthing_;
    case 8:
        return range_;
    default:
        return 0.0;
    }
}

CoordSys::CoordSys() = default;

void CoordSys::Set(int type, const std::optional<Datum>& datum, std::optional<int> units,
                   std::optional<double> originLongitude, std::optional<double> originLatitude,
                   std::optional<double> standardParallelOne, std::optional<double> standardParallelTwo,
                   std::optional<double> azimuth, std::optional<double> scaleFactor,
                   std::optional<double> falseEasting, std::optional<double> falseNorthing,
                   std::optional<double> range, const std::optional<Rectangle>& bounds,
                   const std::optional<AffineTransform>& affine)
{
    if (type < 0 || type > 31)
        throw MapEngineError(QStringLiteral("Неизвестный тип проекции: %1").arg(type));
    if (type != 0 && !datum)
        throw MapEngineError(QStringLiteral("Для географической системы координат не задан датум"));
    int u = type == 1 ? unit::Degree : units.value_or(unit::Meter);
    if (type != 1 && !IsDistanceUnit(u))
        throw MapEngineError(QStringLiteral("Неверная единица системы координат: %1").arg(u));
    const std::array<std::optional<double>, 9> numbers{
        originLongitude,     originLatitude, standardParallelOne,
        standardParallelTwo, azimuth,        scaleFactor,
        falseEasting,        falseNorthing,  range};
    for (const auto& n : numbers)
        if (n && !std::isfinite(*n))
            throw MapEngineError(QStringLiteral("Неверный параметр проекции"));
    if (bounds && !(bounds->Width() > 0 && bounds->Height() > 0 && std::isfinite(bounds->Width()) &&
                    std::isfinite(bounds->Height())))
        throw MapEngineError(QStringLiteral("Неверные границы системы координат"));
    if (affine) {
        const AffineTransform& t = *affine;
        for (double v : {t.A(), t.B(), t.C(), t.D(), t.E(), t.F()})
            if (!std::isfinite(v))
                throw MapEngineError(QStringLiteral("Неверное аффинное преобразование"));
        if (t.A() * t.E() - t.B() * t.D() == 0.0)
            throw MapEngineError(QStringLiteral("Аффинное преобразование необратимо"));
        if (!IsDistanceUnit(t.Units()))
            throw MapEngineError(
                QStringLiteral("Неверная единица аффинного преобразования: %1").arg(t.Units()));
    }

    // Everything checked: assign, so that a refused call changes nothing.
    type_ = type;
    units_ = u;
    originLongitude_ = originLongitude.value_or(0.0);
    originLatitude_ = originLatitude.value_or(0.0);
    standardParallelOne_ = standardParallelOne.value_or(0.0);
    standardParallelTwo_ = standardParallelTwo.value_or(0.0);
    azimuth_ = azimuth.value_or(0.0);
    scaleFactor_ = scaleFactor.value_or(0.0);
    falseEasting_ = falseEasting.value_or(0.0);
    falseNorthing_ = falseNorthing.value_or(0.0);
    range_ = range.value_or(0.0);
    hasDatum_ = type != 0;
    datum_ = type != 0 ? *datum : Datum();
    hasAffine_ = affine.has_value();
    affine_ = affine.value_or(AffineTransform());
    hasBounds_ = bounds.has_value();
    bounds_ = bounds.value_or(Rectangle(-kPlanHalfSize, -kPlanHalfSize, kPlanHalfSize, kPlanHalfSize));
}

CoordSys CoordSys::NonEarth(int units, const Rectangle& bounds)
{
    CoordSys cs;
    cs.Set(0, std::nullopt, units, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
           std::nullopt, std::nullopt, std::nullopt, std::nullopt, bounds);
    return cs;
}

void CoordSys::SetBounds(const Rectangle& bounds)
{
    if (!(bounds.Width() > 0 && bounds.Height() > 0 && std::isfinite(bounds.Width()) &&
          std::isfinite(bounds.Height())))
        throw MapEngineError(QStringLiteral("Неверные границы системы координат"));
    bounds_ = bounds;
    hasBounds_ = true;
}

Rectangle CoordSys::DefaultBounds() const
{
    if (hasBounds_)
        return bounds_;
    if (type_ == 0)
        return {-kPlanHalfSize, -kPlanHalfSize, kPlanHalfSize, kPlanHalfSize};
    if (type_ == 1)
        return {-180.0, -90.0, 180.0, 90.0};
    // A projection: 10,000 km east-west and 20,000 km north-south round the false origin, which
    // holds a hemisphere of any transverse or conic projection with a resolution of a few mm.
    const double f = UnitToMeters(units_);
    const double halfX = 5000000.0 / f;
    const double halfY = (type_ == 10 ? 20037508.342789244 : 10000000.0) / f;
    const double hx = type_ == 10 ? halfY : halfX;
    return {falseEasting_ - hx, falseNorthing_ - halfY, falseEasting_ + hx, falseNorthing_ + halfY};
}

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
        if (marked >= 1000 && marked < 4000) {
            type = marked % 1000;
            markAffine = marked / 1000 != 2;
            markBounds = marked / 1000 != 1;
        }
        if (type < 1 || type > 31)
            throw MapEngineError(QStringLiteral("Неизвестный тип проекции: %1").arg(marked));
        const int datumNumber = r.integer();
        Datum datum;
        if (datumNumber == 999 || datumNumber == 9999) {
            const int ellipsoid = r.integer();
            std::array<double, 8> p{0, 0, 0, 0, 0, 0, 0, 0};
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
            if ((r.peek().kind == Token::Text || r.peek().kind == Token::Word) &&
                UnitFromKeyword(r.peek().text) == unit::Degree)
                r.unit();
        }
        std::array<std::optional<double>, 9> n;
        for (int index : ProjectionParameters(type))
            n[index] = r.number();
        if (markAffine) {
            double c[6];
            for (double& v : c)
                v = r.number();
            affine = AffineTransform(r.unit(), c[0], c[1], c[2], c[3], c[4], c[5]);
        }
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
    result.Set(cs.type_, cs.hasDatum_ ? std::optional<Datum>(cs.datum_) : std::nullopt, cs.units_,
               cs.originLongitude_, cs.originLatitude_, cs.standardParallelOne_, cs.standardParallelTwo_,
               cs.azimuth_, cs.scaleFactor_, cs.falseEasting_, cs.falseNorthing_, cs.range_, bounds, affine);
    // Numbers the type does not read stay "omitted" (0), exactly as Set leaves them.
    return result;
}

QString CoordSys::Clause(bool withBounds) const
{
    QString s;
    if (type_ == 0) {
        s = QStringLiteral("NonEarth Units ") + unitText(units_);
    } else {
        s = QStringLiteral("Earth Projection %1, %2").arg(type_).arg(datum_.ClauseText());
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
    if (withBounds && (hasBounds_ || type_ == 0)) {
        const Rectangle b = Bounds();
        s += QStringLiteral(" Bounds (%1, %2) (%3, %4)")
                 .arg(formatNumber(b.XMin), formatNumber(b.YMin), formatNumber(b.XMax), formatNumber(b.YMax));
    }
    return s;
}

std::unique_ptr<OGRSpatialReference> CoordSys::ToSpatialReference() const
{
    // From our own clause text, so that a custom datum keeps the sign of its scale; the affine
    // transformation and the bounds have no place in an SRS and stay with the CoordSys.
    CoordSys plain = *this;
    plain.hasAffine_ = false;
    const QByteArray clause = plain.Clause(false).toUtf8();
    auto srs = std::make_unique<OGRSpatialReference>();
    QuietGdal quiet;
    if (srs->importFromMICoordSys(clause.constData()) != OGRERR_NONE)
        throw MapEngineError(QStringLiteral("Система координат не поддерживается: %1").arg(Clause(false)));
    // GDAL reads the twip, point and pica keywords as metres; the numbers of such a system are in
    // its own unit, so the unit is set without converting them.
    if (type_ != 1 && (srs->IsProjected() || srs->IsLocal())) {
        const double ours = UnitToMeters(units_);
        const double gdal = srs->GetLinearUnits(nullptr);
        if (std::fabs(gdal - ours) > 1e-5 * ours)
            srs->SetLinearUnits(UnitKeyword(units_).toUtf8().constData(), ours);
    }
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

CoordSys CoordSys::FromSpatialReference(const OGRSpatialReference& srs)
{
    char* text = nullptr;
    OGRErr err;
    {
        QuietGdal quiet;
        err = srs.exportToMICoordSys(&text);
    }
    const QString clause = QString::fromUtf8(text ? text : "");
    CPLFree(text);
    if (err != OGRERR_NONE || clause.isEmpty())
        throw MapEngineError(QStringLiteral("Систему координат нельзя записать в формате MapInfo"));
    CoordSys cs = FromClause(clause);
    if (cs.hasDatum_ && cs.datum_.Number() == 0) {
        // GDAL writes the scale of a TOWGS84 that did not come from a MapInfo clause with the wrong
        // sign; the shifts are taken from the TOWGS84 itself.
        double t[7] = {0, 0, 0, 0, 0, 0, 0};
        const OGRSpatialReference* geog = &srs;
        std::unique_ptr<OGRSpatialReference> geogCopy;
        if (srs.IsProjected()) {
            geogCopy.reset(srs.CloneGeogCS());
            geog = geogCopy.get();
        }
        if (geog != nullptr && geog->GetTOWGS84(t, 7) == OGRERR_NONE) {
            Datum d;
            d.Set(cs.datum_.Ellipsoid(), t[0], t[1], t[2], -t[3] + 0.0, -t[4] + 0.0, -t[5] + 0.0, t[6],
                  cs.datum_.PrimeMeridian());
            cs.datum_ = d;
        }
    }
    return cs;
}

bool CoordSys::Ellipsoid(double& semiMajor, double& inverseFlattening) const
{
    if (!hasDatum_)
        return false;
    return Datum::EllipsoidAxes(datum_.Ellipsoid(), semiMajor, inverseFlattening);
}

} // namespace engine
