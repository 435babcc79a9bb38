/*
 * Derives an object's geometry from its raw points: contours split at separator points, then
 * bounds, length and area over those contours, and last the box around the visible labels. Update
 * runs the steps in that order because the later ones read the results of the earlier, and it must
 * follow a direct change to Points. ParamText serves the labels: some values are computed from
 * Points on the spot, others are read from the last Update.
 */
#include "exchange/dmf/model/TMapObject.h"

#include "core/base/Strings.h"
#include "exchange/dmf/model/DmfLists.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

struct TMapObject::PlanePoint {
    double X;
    double Y;
    double Z;
};

namespace {

using PlanePoint = TMapObject::PlanePoint;

// The points as doubles, in a buffer kept for the thread (an update runs for every object read).
const std::vector<PlanePoint>& planePoints(const T3DPointsArray& Points)
{
    // The next call on this thread overwrites the buffer, so a returned reference must be finished
    // with before Update or ParamText runs for another object.
    thread_local std::vector<PlanePoint> result;
    result.clear();
    for (const T3DPoint& p : Points)
        result.push_back({p.X.ToDouble(), p.Y.ToDouble(), p.Z.ToDouble()});
    return result;
}

bool isSeparator(const T3DPoint& Point, const PlanePoint& Plane)
{
    // The absolute value accepts the separator with either sign of X; a point of Kind 4 is never a
    // separator, whatever its X.
    return Point.Kind != 4 && std::fabs(std::fabs(Plane.X) - DmfSeparatorValue) <= 1e-6;
}

double distance(const PlanePoint& A, const PlanePoint& B)
{
    return std::hypot(B.X - A.X, B.Y - A.Y);
}

// Closed: at least four points, the first and last within 0.5 in X and Y.
bool closes(const std::vector<PlanePoint>& P, int A, int B)
{
    return B - A > 2 && std::fabs(P[std::size_t(A)].X - P[std::size_t(B)].X) <= 0.5 &&
           std::fabs(P[std::size_t(A)].Y - P[std::size_t(B)].Y) <= 0.5;
}

double contourLength(const std::vector<PlanePoint>& P, const TPolyInfo& C)
{
    double sum = 0;
    for (int i = C.First; i < C.Last; ++i)
        sum += distance(P[std::size_t(i)], P[std::size_t(i + 1)]);
    return sum;
}

// Half the shoelace sum, with the closing term unless the first and last points are equal.
double contourArea(const std::vector<PlanePoint>& P, const TPolyInfo& C)
{
    if (C.Last - C.First + 1 < 3)
        return 0;
    double sum = 0;
    const auto term = [&](int i, int j) {
        const PlanePoint& a = P[std::size_t(i)];
        const PlanePoint& b = P[std::size_t(j)];
        // For the unit square (0,0), (1,0), (1,1), (0,1) the terms are 0, -2, 0 and a closing 0,
        // so the area is 1. The absolute value taken at the end makes the drawing direction
        // irrelevant.
        return (a.X + b.X) * (a.Y - b.Y);
    };
    for (int i = C.First; i < C.Last; ++i)
        sum += term(i, i + 1);
    const PlanePoint& f = P[std::size_t(C.First)];
    const PlanePoint& l = P[std::size_t(C.Last)];
    if (!(f.X == l.X && f.Y == l.Y && f.Z == l.Z))
        sum += term(C.Last, C.First);
    return std::fabs(sum) / 2;
}

double totalLength(const std::vector<PlanePoint>& P, const TPolyInfos& Contours)
{
    double sum = 0;
    for (const TPolyInfo& c : Contours)
        sum += contourLength(P, c);
    return sum;
}

double totalArea(const std::vector<PlanePoint>& P, const TPolyInfos& Contours)
{
    double sum = 0;
    for (const TPolyInfo& c : Contours)
        sum += c.Hole ? -contourArea(P, c) : contourArea(P, c);
    return sum;
}

QString realText(double Value)
{
    return FloatToStrGeneral(Value);
}

} // namespace

TMapObject::TMapObject(TVectorMap* Map) : Map(Map)
{
    Id = 1;
}

TMapObject::~TMapObject()
{
    Labels_.clear();
    // Layer_ can be set without the object being in that layer's list, as with a layer of another
    // map, so Listed_ decides whether there is an entry to take out.
    if (Layer_ && Listed_)
        DmfUnlist(Layer_->Objects_, this);
}

void TMapObject::Assign(const TMapCommon& Source)
{
    if (const auto* o = dynamic_cast<const TMapObject*>(&Source)) {
        SetLayer(o->Layer_);
        ClearLabels();
        for (const auto& label : o->Labels_) {
            // Built with this object as owner, because the label's Assign calls SetParam, which
            // joins the parameter's list only when the parameter belongs to the owner's map.
            auto copy = std::make_unique<TMapLabel>(this);
            copy->Assign(*label);
            Labels_.push_back(std::move(copy));
        }
        Picture = o->Picture;
        OleObject = o->OleObject;
        Contours = o->Contours;
        Points = o->Points;
        Bounds = o->Bounds;
        MaxZ = o->MaxZ;
        MinZ = o->MinZ;
        PointBounds = o->PointBounds;
        LabelBounds = o->LabelBounds;
        TotalBounds = o->TotalBounds;
        Value52 = o->Value52;
        Scale = o->Scale;
    }
    TMapCommon::Assign(Source);
}

int TMapObject::GetIndex() const
{
    if (!Map)
        return -1;
    return DmfIndexOf(
        Map->ObjectCount(), [this](int i) { return Map->Objects(i); }, this);
}

void TMapObject::Changed()
{
    if (Map)
        Map->NotifyChange(TotalBounds);
}

void TMapObject::SetLayer(TMapLayer* Layer)
{
    if (Layer_ && Listed_)
        DmfUnlist(Layer_->Objects_, this);
    Listed_ = false;
    Layer_ = Layer;
    if (Layer_ && Map && Layer_->Map == Map) {
        Layer_->Objects_.push_back(this);
        Listed_ = true;
    }
}

void TMapObject::AddPoints(const T3DPointsArray& NewPoints)
{
    if (NewPoints.empty())
        return;
    Points.insert(Points.end(), NewPoints.begin(), NewPoints.end());
    Update();
}

void TMapObject::AddPoint(const T3DPoint& Point)
{
    Points.push_back(Point);
    // Each call recomputes over the whole array, so a long run of points is better passed to
    // AddPoints at once.
    Update();
}

TMapLabel* TMapObject::AddLabel(TMapParam* Param, const QString& Text, bool Visible, double X, double Y,
                                double Z, std::int32_t O, std::uint8_t HAlign, std::uint8_t VAlign)
{
    auto label = std::make_unique<TMapLabel>(this);
    label->SetParam(Param);
    label->Text = Text;
    if (Visible) {
        TLabelInfo p;
        p.X = TExtended::FromDouble(X);
        p.Y = TExtended::FromDouble(Y);
        p.Z = TExtended::FromDouble(Z);
        p.O = O;
        p.HAlign = HAlign;
        p.VAlign = VAlign;
        label->Placements.push_back(p);
        label->Visible = 1;
    }
    TMapLabel* result = label.get();
    // The label joins Labels_ before its Update so that ParamText, which searches Labels_, can
    // find it. The object's LabelBounds and TotalBounds do not change until the object's own next
    // Update.
    Labels_.push_back(std::move(label));
    result->Update();
    return result;
}

TMapLabel* TMapObject::AppendLabel(std::unique_ptr<TMapLabel> Label)
{
    Label->Owner = this;
    Labels_.push_back(std::move(Label));
    return Labels_.back().get();
}

void TMapObject::ClearLabels()
{
    Labels_.clear();
}

bool TMapObject::IsSingleClosedContour() const
{
    return Contours.size() == 1 && Contours.front().Closed;
}

void TMapObject::Update()
{
    const std::vector<PlanePoint>& plane = planePoints(Points);
    buildContours(plane);
    Bounds = PointBounds = LabelBounds = TotalBounds = TVectorRect();
    MinZ = MaxZ = 0;
    if (Contours.empty())
        return;
    computeBounds(plane);
    // Scale applies once to lengths and twice to areas: at Scale 2 a 10 by 10 square closed by a
    // fifth point has Length 80 and Area 400.
    Length = float(totalLength(plane, Contours) * Scale);
    Area = float(totalArea(plane, Contours) * double(Scale) * double(Scale));
    PointBounds = TotalBounds = Bounds;
    if (!Labels_.empty())
        computeLabelBounds();
}

void TMapObject::buildContours(const std::vector<PlanePoint>& Plane)
{
    Contours.clear();
    const int n = PointCount();
    if (n == 0)
        return;
    const auto separator = [&](int I) { return isSeparator(Points[std::size_t(I)], Plane[std::size_t(I)]); };
    const auto nextPoint = [&](int From) {
        while (From < n && separator(From))
            ++From;
        return From;
    };
    int start = nextPoint(0);
    // A leading point of Kind 4 stays outside the contours, and so outside bounds, Length and
    // Area.
    if (Points.front().Kind == 4)
        start = 1;
    if (start >= n)
        return;
    // Running up to n treats the end of the array as one more separator, which closes off the last
    // contour. With 11 points and a separator at index 5 the contours are 0 to 4 (Broken) and 6 to
    // 10 (not Broken).
    for (int i = start; i <= n; ++i) {
        if (i < n && !separator(i))
            continue;
        TPolyInfo c;
        c.First = start;
        c.Last = std::max(start, i - 1);
        c.Closed = closes(Plane, c.First, c.Last);
        c.Broken = i < n;
        // No containment is tested: a contour is a hole when the one before it is closed and ended
        // at a separator. In a run of closed contours all but the first are therefore holes, and
        // totalArea subtracts them.
        c.Hole = !Contours.empty() && Contours.back().Broken && Contours.back().Closed;
        Contours.push_back(c);
        start = nextPoint(i);
        if (start >= n)
            break;
    }
}

void TMapObject::computeBounds(const std::vector<PlanePoint>& Plane)
{
    bool first = true;
    // Points also holds the separators, whose huge X would swamp the box, so the walk goes by
    // contours.
    for (const TPolyInfo& c : Contours) {
        for (int i = c.First; i <= c.Last; ++i) {
            const PlanePoint& p = Plane[std::size_t(i)];
            if (first) {
                Bounds.MinX = Bounds.MaxX = p.X;
                Bounds.MinY = Bounds.MaxY = p.Y;
                MinZ = MaxZ = p.Z;
                first = false;
                continue;
            }
            Bounds.MinX = std::min(Bounds.MinX, p.X);
            Bounds.MaxX = std::max(Bounds.MaxX, p.X);
            Bounds.MinY = std::min(Bounds.MinY, p.Y);
            Bounds.MaxY = std::max(Bounds.MaxY, p.Y);
            MinZ = std::min(MinZ, p.Z);
            MaxZ = std::max(MaxZ, p.Z);
        }
    }
    // Gives a lone point, or a horizontal or vertical line, a box that is not zero wide or high.
    Bounds.MaxX += 1e-6;
    Bounds.MaxY += 1e-6;
}

void TMapObject::computeLabelBounds()
{
    TVectorRect r;
    r.MinY = r.MinX = 2147483647.0;
    r.MaxX = r.MaxY = 0;
    const double cx = (Bounds.MinX + Bounds.MaxX) / 2;
    const double cy = (Bounds.MinY + Bounds.MaxY) / 2;
    bool taken = false;
    for (const auto& label : Labels_) {
        if (!label->Visible)
            continue;
        for (const TLabelInfo& p : label->Placements) {
            TVectorRect in = p.Rect;
            if (p.Rect.IsEmpty()) {
                // Without a Rect the placement counts as a point whose X and Y are offsets from
                // the centre of Bounds: for a box from 0 to 10 and an offset of 3, x is 8.
                const double x = cx + p.X.ToDouble();
                const double y = cy + p.Y.ToDouble();
                in.MinX = in.MaxX = x;
                in.MinY = in.MaxY = y;
            }
            r.MinX = std::min(r.MinX, in.MinX);
            r.MinY = std::min(r.MinY, in.MinY);
            r.MaxX = std::max(r.MaxX, in.MaxX);
            r.MaxY = std::max(r.MaxY, in.MaxY);
            taken = true;
        }
    }
    if (!taken) {
        LabelBounds = TVectorRect();
        return;
    }
    LabelBounds = r;
    TotalBounds = Bounds.United(LabelBounds);
}

QString TMapObject::ParamText(TMapParam* Param)
{
    if (!Param || !Map)
        return QString();
    ++EvalCount;
    const QString& numberFormat = Param->Format;
    QString text;
    switch (Param->BuiltIn) {
    case 1: {
        const std::vector<PlanePoint>& p = planePoints(Points);
        QStringList items;
        // One item for each pair of neighbouring points, empty where either is a separator, so
        // that item numbers keep matching point numbers: A, B, separator, C, D with lengths 5 and
        // 7 give "5|||7".
        for (int i = 1; i < PointCount(); ++i) {
            if (IsSeparatorPoint(Points[std::size_t(i - 1)]) || IsSeparatorPoint(Points[std::size_t(i)]))
                items << QString();
            else
                items << TVectorMap::FormatNumber(
                    realText(distance(p[std::size_t(i - 1)], p[std::size_t(i)]) * Scale), numberFormat);
        }
        text = items.join(QChar('|'));
        break;
    }
    case 2: {
        QStringList items;
        for (int i = 1; i <= PointCount(); ++i)
            items << QString::number(i);
        text = items.join(QChar('|'));
        break;
    }
    case 3:
        text = QString::number(PointCount());
        break;
    case 4:
        text = Layer_ ? QString::number(Layer_->Id) : QString();
        break;
    case 5:
        text = QString::number(Id);
        break;
    case 6:
        text = Layer_ ? Layer_->Name : QString();
        break;
    case 7:
        // This case and the next two read results of the last Update, so points changed since then
        // do not show.
        text = realText((Bounds.MinX + Bounds.MaxX) / 2);
        break;
    case 8:
        text = realText((Bounds.MinY + Bounds.MaxY) / 2);
        break;
    case 9:
        text = realText((MinZ + MaxZ) / 2);
        break;
    case 10: {
        // The segments of the built-in lengths, summed.
        const std::vector<PlanePoint>& p = planePoints(Points);
        double sum = 0;
        for (int i = 1; i < PointCount(); ++i)
            if (!IsSeparatorPoint(Points[std::size_t(i - 1)]) && !IsSeparatorPoint(Points[std::size_t(i)]))
                sum += distance(p[std::size_t(i - 1)], p[std::size_t(i)]);
        text = realText(sum * Scale);
        break;
    }
    case 11: {
        const std::vector<PlanePoint>& plane = planePoints(Points);
        // Replaces the member Contours as a side effect, while the bounds, Length and Area keep
        // their values from the last Update.
        buildContours(plane);
        text = realText(totalArea(plane, Contours) * double(Scale) * double(Scale));
        break;
    }
    default:
        if (Param->Name.startsWith('=')) {
            bool failed = false;
            Map->EvaluateFormula(this, Param->Name, text, failed);
        } else {
            // The first label of the parameter wins, and its stored Text is taken, not
            // DisplayText: a list parameter yields the item's number here, not the item.
            for (const auto& label : Labels_)
                if (label->Param() == Param) {
                    text = label->Text;
                    break;
                }
        }
        break;
    }
    return TVectorMap::FormatNumber(text, Param->Format);
}
