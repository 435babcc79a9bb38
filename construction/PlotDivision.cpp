#include "construction/PlotDivision.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapXLayer.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"

#include <QList>
#include <cmath>
#include <exception>
#include <functional>

namespace {

using engine::Point;
using TChain = QList<Point>;

// The angles of the strips and fans, as surveyors' plane geometry gives them, in degrees.
constexpr double DegreeInRadians = 0.017453292519943295769;
constexpr int RegionType = 0;
// Areas that agree within this share of the area they are measured against are equal.
constexpr double AreaShare = 1e-9;

const QString SideStage = QStringLiteral("Проектирование по стороне.");
const QString SidePlotStage = QStringLiteral("Проектирование по стороне, добавление объекта.");
const QString SideRemainderStage = QStringLiteral("Проектирование по стороне, создание объекта.");
const QString NodeStage = QStringLiteral("Проектирование по узлу, создание объекта.");
const QString MathStage = QStringLiteral("Проектирование, математические вычисления.");

// A failure with the operation stage its box names.
struct TDivisionFailure {
    QString Stage;
    QString Reason;
};

[[noreturn]] void FailMath(const QString& Reason)
{
    throw TDivisionFailure{MathStage, Reason};
}

double Finite(double Value)
{
    if (!std::isfinite(Value))
        FailMath(QStringLiteral("Недопустимая операция с плавающей точкой."));
    return Value;
}

double SinDeg(double A)
{
    return std::sin(A * DegreeInRadians);
}

double TanDeg(double A)
{
    return std::tan(A * DegreeInRadians);
}

// A length over a sine, where no length needs no sine (a side parallel to the base).
double Over(double Length, double Sine)
{
    return Length == 0.0 ? 0.0 : Finite(Length / Sine);
}

Point ToPoint(const TMapPoint& P)
{
    return Point(P.X, P.Y);
}

double Distance(const Point& A, const Point& B)
{
    return PointDistance(A.X, A.Y, B.X, B.Y);
}

// Clockwise turn at P1 from P1->P3 to P1->P2.
double Turn(const Point& P1, const Point& P2, const Point& P3)
{
    return AngleBetweenDirs(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
}

// Base moved by Dist along From->To: Dir 2 forwards, 1 backwards.
Point Along(int Dir, const Point& From, const Point& To, const Point& Base, double Dist)
{
    Point p;
    OffsetPointAlong(Dir, p.X, p.Y, From.X, From.Y, To.X, To.Y, Base.X, Base.Y, Finite(Dist));
    return p;
}

double PlaneArea(const TChain& Points)
{
    double twice = 0;
    for (int i = 0; i < Points.size(); ++i) {
        const Point& a = Points.at(i);
        const Point& b = Points.at((i + 1) % Points.size());
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::abs(twice) / 2;
}

TChain RingPoints(const TDinArrayOfPoints& Ring)
{
    TChain points;
    for (const TMapPoint& p : Ring)
        points << ToPoint(p);
    return points;
}

// Area in AreaUnit of the polygon through Points, as the engine measures it.
double EngineArea(engine::Map& Map, const TChain& Points, int AreaUnit)
{
    TDinArrayOfPoints arr;
    arr << TMapPoint{};
    for (const Point& p : Points)
        arr << TMapPoint{p.X, p.Y, QString()};
    return PointsArea(arr, int(Points.size()), Map, AreaUnit);
}

// Square coordinate units in one AreaUnit, from the ring itself (1 for a ring without area).
double CoordAreaPerUnit(engine::Map& Map, const TDinArrayOfPoints& Ring, int AreaUnit)
{
    const TChain ring = RingPoints(Ring);
    const double plane = PlaneArea(ring);
    const double measured = EngineArea(Map, ring, AreaUnit);
    const double ratio = plane / measured;
    return plane > 0 && measured > 0 && std::isfinite(ratio) ? ratio : 1.0;
}

// The ring index of P: its exact vertex, else the vertex within the point tolerance; -1 when none.
int RingIndex(const TDinArrayOfPoints& Ring, const TMapPoint& P)
{
    const int exact = FindPointIndex(Ring, P.X, P.Y);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < Ring.size(); ++i)
        if (PointDistance(Ring[i].X, Ring[i].Y, P.X, P.Y) == 0.0)
            return i;
    return -1;
}

// Writes the plots and the remainder of one division and keeps its tally.
class TPlotWriter {
public:
    TPlotWriter(engine::Map& Map, TMapXLayer& Target, const TPlotDivision& Division,
                TDivisionOutcome& Outcome)
        : Map_(Map), Target_(Target), Division_(Division), Outcome_(Outcome)
    {
    }

    // Whether the mode asks for another plot.
    bool WantsPlot() const
    {
        const TPlotDivision& d = Division_;
        if (d.Mode == TFormGeoBuildPlanning::dmDesign)
            return Outcome_.AreaMade + d.PlotArea <= d.FullArea + AreaShare * d.FullArea;
        return Outcome_.Plots < d.PlotCount;
    }
    // Whether the modes with a remainder have one to write.
    bool WantsRemainder() const
    {
        const TPlotDivision& d = Division_;
        return d.Mode != TFormGeoBuildPlanning::dmCut &&
               d.FullArea - Outcome_.AreaMade > AreaShare * d.FullArea;
    }

    void Plot(const TChain& Points, const QString& Stage)
    {
        const engine::Feature stored = Write(Points, Stage);
        ++Outcome_.Plots;
        Outcome_.AreaMade += FeatureArea(stored, Map_, Division_.AreaUnit);
    }
    void Remainder(const TChain& Points, const QString& Stage)
    {
        Write(Points, Stage);
        Outcome_.Remainder = true;
    }

private:
    // The region in the division's style, added to the layer, its first contour rewritten with the
    // point rounding of new vertices, and updated in its table.
    engine::Feature Write(const TChain& Points, const QString& Stage)
    {
        try {
            // A cut through a vertex repeats it; a region keeps each corner once.
            TChain corners;
            for (const Point& p : Points)
                if (corners.isEmpty() || Distance(corners.last(), p) != 0.0)
                    corners << p;
            while (corners.size() > 1 && Distance(corners.last(), corners.first()) == 0.0)
                corners.removeLast();
            engine::Points points;
            for (const Point& p : corners)
                points.AddXY(p.X, p.Y);
            ClosePointRing(RegionType, points);
            const engine::Feature region = Map_.FeatureFactory().CreateRegion(points, Division_.Style);
            engine::Feature stored = Target_.Layer->AddFeature(region);
            {
                NumericCoordSysScope numeric(Map_);
                SetPartPoints(stored, Map_, points, 1);
            }
            stored.Update();
            return stored;
        } catch (const std::exception& e) {
            throw TDivisionFailure{Stage, QString::fromUtf8(e.what())};
        }
    }

    engine::Map& Map_;
    TMapXLayer& Target_;
    const TPlotDivision& Division_;
    TDivisionOutcome& Outcome_;
};

bool RunDivision(TMapXLayer& Target, TDivisionOutcome* Outcome,
                 const std::function<void(TDivisionOutcome&)>& Work)
{
    TDivisionOutcome local;
    TDivisionOutcome& outcome = Outcome ? *Outcome : local;
    outcome = TDivisionOutcome();
    if (!Target.Layer)
        return false;
    QString stage, reason;
    try {
        Work(outcome);
        return true;
    } catch (const TDivisionFailure& f) {
        stage = f.Stage;
        reason = f.Reason;
    } catch (const std::exception& e) {
        stage = MathStage;
        reason = QString::fromUtf8(e.what());
    }
    ShowOperationError(stage, reason);
    LastMessage = reason;
    return false;
}

void CheckPlotArea(const TPlotDivision& D)
{
    if (!(D.PlotArea > 0) || !std::isfinite(D.PlotArea))
        FailMath(QStringLiteral("Площадь участка должна быть больше 0."));
}

// ---- Strips parallel to a side ----

// The strips of a side division: the base line A0-B0 climbs the two chains of ring vertices that
// start at the side's ends, the left one backwards round the ring, the right one forwards.
class TStripDivision {
public:
    TStripDivision(engine::Map& Map, const TPlotDivision& Division, TPlotWriter& Writer)
        : Division_(Division), Ring_(RingPoints(Division.Ring)), N_(int(Ring_.size())), Writer_(Writer)
    {
        const TTurnSide turn = PartOrientation(Division.Source, 1);
        if (turn == tsCounterClockwiseByAngles)
            O_ = tsLeft;
        else if (turn == tsClockwiseByAngles)
            O_ = tsRight;
        else
            throw TDivisionFailure{SideStage,
                                   QStringLiteral("Невозможно определить направление обхода у фигуры.")};
        if (Division.NonStandard)
            O_ = OppositeSide(O_);
        if (N_ < 3)
            FailMath(QStringLiteral("Контур имеет меньше трёх узлов."));
        CheckPlotArea(Division);
        const int k1 = RingIndex(Division.Ring, Division.P1);
        const int k2 = RingIndex(Division.Ring, Division.P2);
        if (k1 < 0 || k2 < 0)
            FailMath(QStringLiteral("Сторона не принадлежит контуру."));
        const double perUnit = CoordAreaPerUnit(Map, Division.Ring, Division.AreaUnit);
        Target_ = Division.PlotArea * perUnit;
        Tiny_ = AreaShare * Target_;
        Tolerance_ = AreaShare * PlaneArea(Ring_);
        A0_ = ToPoint(Division.P1);
        B0_ = ToPoint(Division.P2);
        KL_ = RingPrevIndex(k1, N_);
        KR_ = RingNextIndex(k2, N_);
    }

    void Run()
    {
        while (Writer_.WantsPlot() && !UsedUp())
            Writer_.Plot(NextPlot(), SidePlotStage);
        if (!Writer_.WantsRemainder() || UsedUp())
            return;
        TChain rest{A0_, B0_};
        for (int k = KR_;; k = RingNextIndex(k, N_)) {
            rest << Ring_.at(k);
            if (k == KL_ || rest.size() > N_ + 2)
                break;
        }
        if (rest.size() >= 3)
            Writer_.Remainder(rest, SideRemainderStage);
    }

private:
    // Both chains lead to one vertex and the base has reached it: nothing is left ahead.
    bool UsedUp() const
    {
        if (KL_ != KR_)
            return false;
        TChain triangle{A0_, B0_, Ring_.at(KL_)};
        return PlaneArea(triangle) <= Tolerance_;
    }

    TChain NextPlot()
    {
        TChain left{A0_, Ring_.at(KL_)}, right{B0_, Ring_.at(KR_)};
        double acc = 0;
        for (;;) {
            const Point a1 = Ring_.at(KL_), b1 = Ring_.at(KR_);
            // Both chains at one vertex: the triangle ahead is one more strip with upper side 0.
            const bool triangle = KL_ == KR_;
            double alpha = Turn(A0_, B0_, a1);
            double beta = Turn(B0_, b1, A0_);
            if (O_ == tsRight) {
                alpha = 360 - alpha;
                beta = 360 - beta;
            }
            const double b = Distance(A0_, B0_);
            const double hA = SinDeg(alpha) * Distance(A0_, a1);
            const double hB = SinDeg(beta) * Distance(B0_, b1);
            const bool leftLower = hA <= hB;
            const double h = leftLower ? hA : hB;
            const double top = Finite(b - Over(h, TanDeg(alpha)) - Over(h, TanDeg(beta)));
            const double alpha1 = 180 - alpha, beta1 = 180 - beta;
            // The upper corners of the strip.
            Point ta = a1, tb = b1;
            if (leftLower)
                tb = Along(2, B0_, b1, B0_, Over(h, SinDeg(beta1)));
            else
                ta = Along(2, A0_, a1, A0_, Over(h, SinDeg(alpha1)));
            double s = (b + top) * h / 2;
            if (QString::number(std::abs(s), 'f', 8) == QStringLiteral("0.00000000"))
                s = 0;
            const double rest = Target_ - (acc + s);
            if (rest <= Tiny_) {
                // The cut line lies hx below the upper side.
                const double r = std::abs(rest);
                const double root =
                    std::sqrt(Finite(top * top - 2 * r / TanDeg(alpha1) - 2 * r / TanDeg(beta1)));
                const double hx = r == 0 ? 0.0 : Finite(2 * r / (top + root));
                A0_ = Along(1, A0_, a1, ta, Over(hx, SinDeg(alpha1)));
                B0_ = Along(1, B0_, b1, tb, Over(hx, SinDeg(beta1)));
                left.last() = A0_;
                right.last() = B0_;
                break;
            }
            if (triangle) {
                // The whole triangle is not enough: the plot takes it and the polygon is used up.
                A0_ = B0_ = a1;
                break;
            }
            if (leftLower) {
                A0_ = a1;
                B0_ = tb;
                KL_ = RingPrevIndex(KL_, N_);
                left << Ring_.at(KL_);
            } else {
                A0_ = ta;
                B0_ = b1;
                KR_ = RingNextIndex(KR_, N_);
                right << Ring_.at(KR_);
            }
            if (left.size() > N_ + 1 || right.size() > N_ + 1)
                throw TDivisionFailure{SidePlotStage,
                                       QStringLiteral("Исходный объект имеет непроектируемую конфигурацию, "
                                                      "происходит переполнение буфера координат.")};
            acc += s;
            if (UsedUp())
                break;
        }
        TChain plot;
        for (int i = int(left.size()) - 1; i >= 0; --i)
            plot << left.at(i);
        plot << right;
        return plot;
    }

    const TPlotDivision& Division_;
    TChain Ring_;
    int N_;
    TPlotWriter& Writer_;
    TTurnSide O_ = tsNone;
    double Target_ = 0;    // the plot area in square coordinate units
    double Tiny_ = 0;      // a missing area this small is no area
    double Tolerance_ = 0; // a triangle this small is no polygon
    Point A0_, B0_;
    int KL_ = 0, KR_ = 0;
};

// ---- Fans from a node ----

class TFanDivision {
public:
    TFanDivision(engine::Map& Map, const TPlotDivision& Division, TPlotWriter& Writer)
        : Map_(Map), Division_(Division), Ring_(RingPoints(Division.Ring)), N_(int(Ring_.size())),
          Writer_(Writer)
    {
        if (N_ < 3)
            FailMath(QStringLiteral("Контур имеет меньше трёх узлов."));
        CheckPlotArea(Division);
        K_ = RingIndex(Division.Ring, Division.P1);
        if (K_ < 0)
            FailMath(QStringLiteral("Узел не принадлежит контуру."));
        PerUnit_ = CoordAreaPerUnit(Map, Division.Ring, Division.AreaUnit);
        V_ = ToPoint(Division.P1);
        P_ = RingNextIndex(K_, N_);
        S_ = Ring_.at(P_);
    }

    void Run()
    {
        while (Writer_.WantsPlot() && !UsedUp()) {
            const TChain fan = NextPlot();
            if (fan.size() < 3)
                break;
            Writer_.Plot(fan, NodeStage);
        }
        if (!Writer_.WantsRemainder())
            return;
        TChain rest{V_, S_};
        for (int k = RingNextIndex(P_, N_);; k = RingNextIndex(k, N_)) {
            rest << Ring_.at(k);
            if (k == K_ || rest.size() > N_ + 2)
                break;
        }
        if (rest.size() >= 3 && PlaneArea(rest) > AreaShare * PlaneArea(Ring_))
            Writer_.Remainder(rest, NodeStage);
    }

private:
    // The fan has walked round to the node.
    bool UsedUp() const { return RingNextIndex(P_, N_) == K_; }

    TChain NextPlot()
    {
        TChain fan{V_, S_};
        const double plotArea = Division_.PlotArea;
        while (!UsedUp()) {
            const int q = RingNextIndex(P_, N_);
            const Point c1 = Ring_.at(q), c2 = Ring_.at(RingNextIndex(q, N_));
            fan << c1;
            const double rest = plotArea - EngineArea(Map_, fan, Division_.AreaUnit);
            if (std::abs(rest) <= AreaShare * plotArea) {
                // The fan ends exactly at the vertex.
                S_ = c1;
                P_ = q;
                break;
            }
            const double d = Distance(V_, c1);
            if (rest < 0) {
                // The plot ends on the edge from S to C1.
                const double t = Finite(2 * rest * PerUnit_ / (SinDeg(Folded(Turn(c1, V_, S_))) * d));
                S_ = Along(1, c1, S_, c1, t);
                fan.last() = S_;
                break;
            }
            // The last edge runs into the node: its triangle has no area.
            const double across = SinDeg(Folded(Turn(c1, c2, V_))) * d;
            const double t = across > 0 ? Finite(2 * rest * PerUnit_ / across) : 0.0;
            P_ = q;
            if (across <= 0 || t > Distance(c1, c2)) {
                // The whole triangle V, C1, C2 is not enough.
                S_ = c1;
                continue;
            }
            S_ = Along(2, c1, c2, c1, t);
            fan << S_;
            break;
        }
        return fan;
    }

    static double Folded(double Angle) { return Angle > 180 ? Angle - 180 : Angle; }

    engine::Map& Map_;
    const TPlotDivision& Division_;
    TChain Ring_;
    int N_;
    TPlotWriter& Writer_;
    int K_ = 0;
    double PerUnit_ = 1;
    Point V_, S_;
    int P_ = 0; // the ring vertex at or before S
};

} // namespace

bool DivideAlongSide(engine::Map& Map, TMapXLayer& Target, const TPlotDivision& Division,
                     TDivisionOutcome* Outcome)
{
    return RunDivision(Target, Outcome, [&](TDivisionOutcome& Tally) {
        TPlotWriter writer(Map, Target, Division, Tally);
        TStripDivision(Map, Division, writer).Run();
    });
}

bool DivideFromNode(engine::Map& Map, TMapXLayer& Target, const TPlotDivision& Division,
                    TDivisionOutcome* Outcome)
{
    return RunDivision(Target, Outcome, [&](TDivisionOutcome& Tally) {
        TPlotWriter writer(Map, Target, Division, Tally);
        TFanDivision(Map, Division, writer).Run();
    });
}
