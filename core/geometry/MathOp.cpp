#include "core/geometry/MathOp.h"
#include "core/base/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Lines whose directions differ by a sine below this are parallel: the rounding of the
// direction vectors alone reaches about 1e-16, and a crossing found from a sine this small
// would lie arbitrarily far along the lines.
constexpr double ParallelSine = 1e-12;

// Keeps no digits below the fifteenth decimal, so that distances compare as the texts they print as.
double RoundTo15Decimals(double D)
{
    if (!std::isfinite(D))
        return D;
    // From 8 up a double's step is above 1e-15: the rounded text reads back as the value itself.
    const double m = std::fabs(D);
    if (m >= 8)
        return D;
    // Below 2^52 / 1e15 the count of 1e-15 is reckoned exactly from the product and its error
    // (fma); the text's digits are that count rounded, and the count over 1e15 is the nearest
    // double to them as reading the text gives. A count within 1e-9 of a half goes by the text.
    if (m < 4.5) {
        const double p = m * 1e15;
        const double error = std::fma(m, 1e15, -p);
        const double whole = std::floor(p);
        const double fraction = (p - whole) + error;
        if (std::fabs(fraction - 0.5) > 1e-9)
            return std::copysign((whole + (fraction > 0.5 ? 1 : 0)) / 1e15, D);
    }
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, D, std::chars_format::fixed, 15);
    if (res.ec != std::errc())
        return D;
    double out = D;
    std::from_chars(buf, res.ptr, out);
    return out;
}

int PointCount(const TDinArrayOfPoints& Points, int Count)
{
    return std::clamp(Count, 0, static_cast<int>(Points.size()));
}

// True when C is reached again by going |AC| from A towards B: C lies on the ray from A through B.
bool ReachedAlong(double AX, double AY, double BX, double BY, double CX, double CY)
{
    double rx = 0.0, ry = 0.0;
    OffsetPointAlong(2, rx, ry, AX, AY, BX, BY, AX, AY, PointDistance(AX, AY, CX, CY));
    return PointDistance(rx, ry, CX, CY) == 0.0;
}

// C (on the line AB) lies between A and B, ends included, within the point tolerance.
bool WithinSegment(double AX, double AY, double BX, double BY, double CX, double CY)
{
    return ReachedAlong(AX, AY, BX, BY, CX, CY) && ReachedAlong(BX, BY, AX, AY, CX, CY);
}

} // namespace

int RingNextIndex(int I, int Count)
{
    return I + 1 == Count ? 0 : I + 1;
}

int RingPrevIndex(int I, int Count)
{
    return I == 0 ? Count - 1 : I - 1;
}

int RingNextIndex1(int I, int Count)
{
    return I == Count ? 1 : I + 1;
}

int RingPrevIndex1(int I, int Count)
{
    return I == 1 ? Count : I - 1;
}

TTurnSide OppositeSide(int Code)
{
    switch (Code) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 3;
    default:
        return 0;
    }
}

double PointDistance(double X1, double Y1, double X2, double Y2)
{
    if (X1 == X2 && Y1 == Y2)
        return 0.0;
    if (std::fabs(X1 - X2) < PointTolerance && std::fabs(Y1 - Y2) < PointTolerance)
        return 0.0;
    return RoundTo15Decimals(std::hypot(X1 - X2, Y1 - Y2));
}

double DirAngle(int Kind, double X1, double Y1, double X2, double Y2)
{
    if (Kind != 1 && Kind != 2)
        return 0.0;
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double direct = 0.0;
    if (dx == 0.0) {
        direct = dy > 0.0 ? 0.0 : 180.0;
    } else if (dy == 0.0) {
        direct = dx > 0.0 ? 90.0 : 270.0;
    } else {
        const double a = std::atan(std::fabs(dx) / std::fabs(dy)) * DegreesPerRadian;
        if (dx > 0.0 && dy > 0.0)
            direct = a;
        else if (dx > 0.0)
            direct = 180.0 - a;
        else if (dy > 0.0)
            direct = 360.0 - a;
        else
            direct = 180.0 + a;
    }
    // 360 - a can round up to 360 for a vanishing a.
    if (direct >= 360.0)
        direct -= 360.0;
    if (Kind == 1)
        return direct;
    return direct < 180.0 ? direct + 180.0 : direct - 180.0;
}

double AngleBetweenDirs(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    double r = DirAngle(1, X1, Y1, X2, Y2) - DirAngle(1, X1, Y1, X3, Y3);
    if (r < 0.0)
        r += 360.0;
    // A tiny negative difference plus 360 rounds to 360, which is outside the range.
    if (r >= 360.0)
        r -= 360.0;
    return r;
}

double AngleAtVertex(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    const double d2 = PointDistance(X1, Y1, X2, Y2);
    const double d3 = PointDistance(X1, Y1, X3, Y3);
    if (d2 == 0.0 || d3 == 0.0)
        return 0.0;
    const double q = ((X3 - X1) * (X2 - X1) + (Y3 - Y1) * (Y2 - Y1)) / (d2 * d3);
    // Rounding can carry the cosine just past +-1; past +1 the directions agree (0), past -1
    // they are opposite (180).
    if (q >= 1.0)
        return 0.0;
    if (q <= -1.0)
        return 180.0;
    return std::acos(q) * DegreesPerRadian;
}

double VectorAngle(double X1, double Y1, double X2, double Y2)
{
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // The same angle as arcsin(|dY| / length), without its loss of precision near 90 degrees.
    const double e = std::atan2(std::fabs(dy), std::fabs(dx)) * DegreesPerRadian;
    if (dx >= 0.0)
        return dy > 0.0 ? e : 0.0 - e + 0.0;
    return dy > 0.0 ? 180.0 - e : e - 180.0;
}

double SignedDistanceToLine(double X1, double Y1, double X2, double Y2, double PX, double PY)
{
    // (P, 1) . ((P1, 1) x (P2, 1)) divided by the length of the line vector's first two components,
    // written relative to P1: the same value, without the cancellation of products of large
    // plane coordinates (millions of metres).
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double len = std::hypot(dx, dy);
    if (len == 0.0)
        return 0.0;
    return (dx * (PY - Y1) - dy * (PX - X1)) / len;
}

TTurnSide PointSideOfLine(double X1, double Y1, double X2, double Y2, double PX, double PY)
{
    // No line, no side (this includes all three points coinciding).
    if (X1 == X2 && Y1 == Y2)
        return tsNone;
    return SignedDistanceToLine(X1, Y1, X2, Y2, PX, PY) > 0.0 ? tsLeft : tsRight;
}

void CrossProduct3(double& X, double& Y, double& Z, double AX, double AY, double AZ, double BX, double BY,
                   double BZ)
{
    X = AY * BZ - AZ * BY;
    Y = AZ * BX - AX * BZ;
    Z = AX * BY - AY * BX;
}

void RotatePoint(double& X, double& Y, double CX, double CY, double Angle, double PX, double PY)
{
    if ((PX == CX && PY == CY) || Angle == 0.0) {
        X = PX;
        Y = PY;
        return;
    }
    const double a = Angle * RadiansPerDegree;
    const double c = std::cos(a);
    const double s = std::sin(a);
    X = CX + c * (PX - CX) - s * (PY - CY);
    Y = CY + s * (PX - CX) + c * (PY - CY);
}

void OffsetPointSideways(int Side, double& X, double& Y, double X1, double Y1, double X2, double Y2,
                         double BX, double BY, double Dist)
{
    X = BX;
    Y = BY;
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    if ((dx == 0.0 && dy == 0.0) || Dist == 0.0)
        return;
    const double len = std::hypot(dx, dy);
    if (Side == 1) {
        X = BX + Dist * -dy / len;
        Y = BY + Dist * dx / len;
    } else if (Side == 2) {
        X = BX + Dist * dy / len;
        Y = BY + Dist * -dx / len;
    }
}

void OffsetPointAlong(int Dir, double& X, double& Y, double X1, double Y1, double X2, double Y2, double BX,
                      double BY, double Dist)
{
    X = BX;
    Y = BY;
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    if ((dx == 0.0 && dy == 0.0) || Dist == 0.0)
        return;
    const double len = std::hypot(dx, dy);
    if (Dir == 2) {
        X = BX + Dist * dx / len;
        Y = BY + Dist * dy / len;
    } else if (Dir == 1) {
        X = BX - Dist * dx / len;
        Y = BY - Dist * dy / len;
    }
}

void ProjectOntoPerpendicular(double& X, double& Y, double X1, double Y1, double X2, double Y2, double PX,
                              double PY)
{
    OffsetPointSideways(1, X, Y, X1, Y1, X2, Y2, X2, Y2, SignedDistanceToLine(X1, Y1, X2, Y2, PX, PY));
}

void PerpendicularFoot(double& X, double& Y, double X1, double Y1, double X2, double Y2, double PX, double PY)
{
    // The orthogonal projection: the foot falls on whichever side of P1 the perpendicular meets
    // the line, and a point on the line is its own foot.
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0) {
        X = X1;
        Y = Y1;
        return;
    }
    const double t = ((PX - X1) * dx + (PY - Y1) * dy) / len2;
    X = X1 + t * dx;
    Y = Y1 + t * dy;
}

void BoxPositionBeyondPoint(double& X, double& Y, double X1, double Y1, double X2, double Y2, double RX1,
                            double RY1, double RX2, double RY2)
{
    const double width = RX2 - RX1;
    const double height = RY2 - RY1;
    X = X2;
    Y = Y2;
    if (PointDistance(X1, Y1, X2, Y2) == 0.0)
        return;
    if (X2 >= X1 && Y2 >= Y1) {
        Y = Y2 + height;
    } else if (X2 < X1 && Y2 >= Y1) {
        X = X2 - width;
        Y = Y2 + height;
    } else if (X2 < X1 && Y2 < Y1) {
        X = X2 - width;
    }
}

bool LineIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                      double X4, double Y4)
{
    const double ax = X2 - X1;
    const double ay = Y2 - Y1;
    const double bx = X4 - X3;
    const double by = Y4 - Y3;
    const double d = ay * bx - by * ax;
    if (d == 0.0 || !std::isfinite(d))
        return false;
    // Directions that agree up to rounding (0.1 and 1.1 - 1.0 differ in the last bit) are parallel.
    if (std::fabs(d) <= ParallelSine * std::hypot(ax, ay) * std::hypot(bx, by))
        return false;
    const double t = (ax * (Y3 - Y1) + ay * (X1 - X3)) / d;
    X = X3 + t * bx;
    Y = Y3 + t * by;
    return true;
}

bool RayLineIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3,
                         double Y3, double X4, double Y4)
{
    double cx = 0.0, cy = 0.0;
    if (!LineIntersection(cx, cy, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
        return false;
    // A crossing behind P1 is not reached by going forwards from P1.
    if (!ReachedAlong(X1, Y1, X2, Y2, cx, cy))
        return false;
    X = cx;
    Y = cy;
    return true;
}

namespace {

// The crossing of the line P1P2 with the segment P3P4, computed and tested without touching
// the caller's outputs.
bool CrossLineWithSegment(double& CX, double& CY, double X1, double Y1, double X2, double Y2, double X3,
                          double Y3, double X4, double Y4)
{
    if (PointDistance(X1, Y1, X4, Y4) < PointDistance(X1, Y1, X3, Y3)) {
        std::swap(X3, X4);
        std::swap(Y3, Y4);
    }
    if (!LineIntersection(CX, CY, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
        return false;
    return WithinSegment(X3, Y3, X4, Y4, CX, CY);
}

} // namespace

bool LineSegmentIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3,
                             double Y3, double X4, double Y4)
{
    double cx = 0.0, cy = 0.0;
    if (!CrossLineWithSegment(cx, cy, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
        return false;
    X = cx;
    Y = cy;
    return true;
}

bool SegmentIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3,
                         double Y3, double X4, double Y4)
{
    double cx = 0.0, cy = 0.0;
    if (!CrossLineWithSegment(cx, cy, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
        return false;
    // The crossing must lie on P1P2 as well. Compared within the point tolerance: a sum of
    // distances checked to ten decimals fails for true crossings at coordinates of millions.
    if (!WithinSegment(X1, Y1, X2, Y2, cx, cy))
        return false;
    X = cx;
    Y = cy;
    return true;
}

TTurnSide RingOrientation(const TDinArrayOfPoints& Points, int Count)
{
    const int n = PointCount(Points, Count);
    if (n == 0)
        return tsNone;
    // The sign of the enclosed area (shoelace), relative to the first vertex for precision.
    // Looking only at the neighbour of the rightmost vertex misjudges rings with a spike there.
    const double x0 = Points[0].X;
    const double y0 = Points[0].Y;
    double twiceArea = 0.0;
    for (int i = 0; i < n; ++i) {
        const TMapPoint& a = Points[i];
        const TMapPoint& b = Points[RingNextIndex(i, n)];
        twiceArea += (a.X - x0) * (b.Y - y0) - (b.X - x0) * (a.Y - y0);
    }
    if (twiceArea > 0.0)
        return tsLeft;
    if (twiceArea < 0.0)
        return tsRight;
    return tsNone;
}

TTurnSide RingTurnBalance(const TDinArrayOfPoints& Points, int Count)
{
    const int n = PointCount(Points, Count);
    if (n < 3)
        return tsNone;
    int above = 0;
    int upTo = 0;
    for (int i = 0; i < n; ++i) {
        const TMapPoint& p = Points[i];
        const TMapPoint& next = Points[RingNextIndex(i, n)];
        const TMapPoint& prev = Points[RingPrevIndex(i, n)];
        const double a = AngleBetweenDirs(p.X, p.Y, next.X, next.Y, prev.X, prev.Y);
        if (a == 0.0)
            continue;
        if (a > 180.0)
            ++above;
        else
            ++upTo;
    }
    if (above + upTo == 0)
        return tsNone;
    return above < upTo ? tsCounterClockwiseByAngles : tsClockwiseByAngles;
}

int FindPointIndex(const TDinArrayOfPoints& Points, double X, double Y)
{
    for (int i = 0; i < Points.size(); ++i) {
        if (Points[i].X == X && Points[i].Y == Y)
            return i;
    }
    return -1;
}

namespace {

void PutPoint(TDinArrayOfPoints& A, int I, double X, double Y)
{
    A[I].X = X;
    A[I].Y = Y;
}

// Moves the joint A[Index-2] to the crossing of the previous offset segment with the new one.
void MitreJoint(TDinArrayOfPoints& A, int Index, double SX, double SY, double EX, double EY)
{
    const TMapPoint& a = A[Index - 3];
    const TMapPoint& b = A[Index - 2];
    // The new segment starts where the last one ended (a straight continuation): the joint stays;
    // a crossing of two nearly identical lines would land anywhere along them.
    if (PointDistance(b.X, b.Y, SX, SY) == 0.0)
        return;
    double jx = 0.0, jy = 0.0;
    if (LineIntersection(jx, jy, a.X, a.Y, b.X, b.Y, SX, SY, EX, EY))
        PutPoint(A, Index - 2, jx, jy);
}

} // namespace

bool AddOffsetSegment(int Index, int Kind, TDinArrayOfPoints& Left, double X, double Y, double PrevX,
                      double PrevY, double Dist, TDinArrayOfPoints& Right)
{
    if (Kind < 0 || Kind > 2 || Index < 2)
        return false;
    double lsx = 0.0, lsy = 0.0, lex = 0.0, ley = 0.0;
    double rsx = 0.0, rsy = 0.0, rex = 0.0, rey = 0.0;
    OffsetPointSideways(1, lsx, lsy, PrevX, PrevY, X, Y, PrevX, PrevY, Dist);
    OffsetPointSideways(1, lex, ley, PrevX, PrevY, X, Y, X, Y, Dist);
    OffsetPointSideways(2, rsx, rsy, PrevX, PrevY, X, Y, PrevX, PrevY, Dist);
    OffsetPointSideways(2, rex, rey, PrevX, PrevY, X, Y, X, Y, Dist);
    const bool leftOffset = Kind == 0 || Kind == 2;
    const bool rightOffset = Kind == 1 || Kind == 2;
    if (!leftOffset) {
        lsx = PrevX;
        lsy = PrevY;
        lex = X;
        ley = Y;
    }
    if (!rightOffset) {
        rsx = PrevX;
        rsy = PrevY;
        rex = X;
        rey = Y;
    }
    Left.resize(Index);
    Right.resize(Index);
    if (Index == 2) {
        PutPoint(Left, 0, lsx, lsy);
        PutPoint(Left, 1, lex, ley);
        PutPoint(Right, 0, rsx, rsy);
        PutPoint(Right, 1, rex, rey);
        return true;
    }
    PutPoint(Left, Index - 1, lex, ley);
    PutPoint(Right, Index - 1, rex, rey);
    if (leftOffset)
        MitreJoint(Left, Index, lsx, lsy, lex, ley);
    if (rightOffset)
        MitreJoint(Right, Index, rsx, rsy, rex, rey);
    return true;
}

namespace {

// Value with six decimals as QString::number(Value, 'f', 6) writes it (a half rounded away from
// zero): the text before the point (with its sign) and the six decimals as a number. From seven
// correctly rounded decimals in a buffer, whose last decides the sixth unless it is a 5 (a tie, or
// too near one to tell); then Qt's conversion does.
void sixDecimals(double Value, QString& Whole, std::int64_t& Fraction)
{
    char t[400];
    const auto [end, error] = std::to_chars(t + 1, t + sizeof t, Value, std::chars_format::fixed, 7);
    if (error != std::errc() || end[-1] == '5') {
        const QString text = QString::number(Value, 'f', 6);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        Whole = text.left(dot);
        Fraction = text.mid(dot + 1).toLongLong();
        return;
    }
    char* begin = t + 1;
    const bool negative = *begin == '-';
    char* const dot = end - 8;
    if (end[-1] > '5') {
        char* p = end - 2;
        for (; p >= begin + (negative ? 1 : 0) && (*p == '9' || *p == '.'); --p)
            if (*p == '9')
                *p = '0';
        if (p >= begin + (negative ? 1 : 0)) {
            ++*p;
        } else { // a carry out of the first digit: one more digit before the point
            if (negative) {
                *begin = '1';
                *--begin = '-';
            } else {
                *--begin = '1';
            }
        }
    }
    Whole = QString::fromLatin1(begin, dot - begin);
    Fraction = 0;
    for (const char* p = dot + 1; p < end - 1; ++p)
        Fraction = Fraction * 10 + (*p - '0');
}

// Minutes and whole seconds of the six decimal digits F of a degree (the seconds rounded half to
// even); true when they come to a full degree (59.9999" and the like), which is never written as
// "60" minutes: both are then 0.
bool minutesAndSeconds(std::int64_t F, std::int64_t& M, std::int64_t& S)
{
    // F * 3600 / 1000000 = F * 9 / 2500 seconds.
    S = F * 9 / 2500;
    const std::int64_t rest = F * 9 % 2500;
    if (rest * 2 > 2500 || (rest * 2 == 2500 && S % 2 == 1))
        ++S;
    M = S / 60;
    S -= 60 * M;
    if (M != 60)
        return false;
    M = 0;
    return true;
}

} // namespace

void DegToDmsParts(QString& DegText, QString& MinText, QString& SecText, double Value)
{
    if (!std::isfinite(Value))
        Value = 0.0;
    QString deg;
    std::int64_t f = 0;
    sixDecimals(Value, deg, f);
    // A value that prints as zero carries no sign ("-0" stays for -0.5, which is minus 30 minutes).
    if (f == 0 && deg == QLatin1String("-0"))
        deg = QStringLiteral("0");
    std::int64_t m = 0, s = 0;
    if (minutesAndSeconds(f, m, s)) {
        const bool negative = deg.startsWith(QLatin1Char('-'));
        const QString digits = IncrementDigits(negative ? deg.mid(1) : deg);
        deg = negative ? QLatin1Char('-') + digits : digits;
    }
    DegText = deg;
    MinText = QString::number(m);
    const char seconds[2] = {char('0' + s / 10), char('0' + s % 10)};
    SecText = QString::fromLatin1(seconds, 2);
}

QString DegToDmsText(double Value)
{
    // An angle of the catalogues (from 0 to 1000 degrees) is counted in millionths of a degree in
    // an integer: the product lies within 1e-7 of the exact one, so unless its fraction is within
    // 1e-6 of a half it rounds as the six-decimal text does. The rest is DegToDmsParts' reckoning.
    if (Value >= 0 && Value < 1000) {
        const double t = Value * 1e6;
        const double whole = std::floor(t);
        const double fraction = t - whole;
        if (std::fabs(fraction - 0.5) > 1e-6) {
            const std::int64_t count = std::int64_t(whole) + (fraction > 0.5 ? 1 : 0);
            std::int64_t deg = count / 1000000;
            const std::int64_t f = count % 1000000;
            std::int64_t m = 0, s = 0;
            if (minutesAndSeconds(f, m, s))
                ++deg;
            char16_t text[16];
            char16_t* out = text;
            const auto put = [&out](std::int64_t N) {
                char16_t digits[8];
                int n = 0;
                do {
                    digits[n++] = char16_t(u'0' + N % 10);
                    N /= 10;
                } while (N > 0);
                while (n > 0)
                    *out++ = digits[--n];
            };
            put(deg);
            *out++ = u'\u00B0';
            put(m);
            *out++ = u'\u2019';
            *out++ = char16_t(u'0' + s / 10);
            *out++ = char16_t(u'0' + s % 10);
            *out++ = u'\u201D';
            return QString(reinterpret_cast<const QChar*>(text), out - text);
        }
    }
    QString d, m, s;
    DegToDmsParts(d, m, s, Value);
    QString text;
    text.reserve(d.size() + m.size() + s.size() + 3);
    text += d;
    text += QChar(0x00B0);
    text += m;
    text += QChar(0x2019);
    text += s;
    text += QChar(0x201D);
    return text;
}

int DmsDegrees(double Value)
{
    QString d, m, s;
    DegToDmsParts(d, m, s, Value);
    return d.toInt();
}

int DmsMinutes(double Value)
{
    QString d, m, s;
    DegToDmsParts(d, m, s, Value);
    return m.toInt();
}

int DmsSeconds(double Value)
{
    QString d, m, s;
    DegToDmsParts(d, m, s, Value);
    return s.toInt();
}

double DmsToDeg(int Deg, int Min, int Sec)
{
    // Millionths of a degree of the minutes and seconds: (60 Min + Sec) * 1000000 / 3600, rounded;
    // the remainder is a ninth, so it never falls on a half.
    const std::int64_t total = 60 * static_cast<std::int64_t>(Min) + Sec;
    const std::int64_t scaled = total * 2500;
    std::int64_t micro = (std::llabs(scaled) * 2 + 9) / 18;
    if (scaled < 0)
        micro = -micro;
    micro += std::llabs(static_cast<std::int64_t>(Deg)) * 1000000;
    const double magnitude = static_cast<double>(micro) / 1000000.0;
    return Deg < 0 ? -magnitude : magnitude;
}
