#include "construction/NotchConstructions.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationFrame.h"
#include "construction/SurveyGeometry.h"
#include "construction/TFormGeoBuildNotchByAngle.h"
#include "construction/TFormGeoBuildNotchByLine.h"
#include "core/base/Messages.h"
#include "core/geometry/MathOp.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// The segments of the circles whose crossing is the linear notch.
constexpr int NotchCircleSegments = 999;

// The three clicked points, the base checked for coincidence and the side of the third point; false
// when the construction ends here.
bool ReadBaseAndSide(MapWindowContext& Window, engine::Point& P1, engine::Point& P2, int& Side)
{
    engine::Points points;
    if (!ReadReferencePoints(Window, 3, points) || ReferencePointsCoincide(points))
        return false;
    P1 = points.Item(1);
    P2 = points.Item(2);
    Side = DirectionSide(P1, P2, points.Item(3));
    return Side != 0;
}

// The radius of a circular region: the distance of its first vertex from the centre.
double CircleRadius(const engine::Feature& Circle, const engine::Point& Centre)
{
    const engine::GeometryData& g = Circle.Geometry();
    if (g.Parts.isEmpty() || g.Parts.first().isEmpty())
        return 0;
    const engine::Point v = g.Parts.first().first();
    return std::hypot(v.X - Centre.X, v.Y - Centre.Y);
}

} // namespace

void BuildAngularNotch(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Point p1, p2;
    int side = 0;
    if (!ReadBaseAndSide(w, p1, p2, side))
        return;

    double* angles = ConstructionParams.ConstructionAngles;
    {
        TFormGeoBuildNotchByAngle d(w.DialogParent()->window());
        d.FLoading = true;
        d.SetAngle(d.EditAngle1Grad, d.EditAngle1Min, d.EditAngle1Sec, angles[caNotchAngle1]);
        d.SetAngle(d.EditAngle2Grad, d.EditAngle2Min, d.EditAngle2Sec, angles[caNotchAngle2]);
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        angles[caNotchAngle1] = d.Angle(d.EditAngle1Grad, d.EditAngle1Min, d.EditAngle1Sec);
        angles[caNotchAngle2] = d.Angle(d.EditAngle2Grad, d.EditAngle2Min, d.EditAngle2Sec);
    }

    engine::Point x;
    if (!AngularNotchPoint(p1, p2, side, angles[caNotchAngle1], angles[caNotchAngle2], x)) {
        ShowWarning(QStringLiteral("Невозможно создать точку пересечения."));
        return;
    }
    MakePendingPoint(w, x.X, x.Y);
}

void BuildLinearNotch(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Point p1, p2;
    int side = 0;
    if (!ReadBaseAndSide(w, p1, p2, side))
        return;

    double* lengths = ConstructionParams.ConstructionValues;
    {
        TFormGeoBuildNotchByLine d(w.DialogParent()->window());
        d.FLoading = true;
        d.LabelLength1Unit->setText(w.LengthUnitText());
        d.LabelLength2Unit->setText(w.LengthUnitText());
        d.SetLength(d.EditLength1, lengths[cvNotchLength1]);
        d.SetLength(d.EditLength2, lengths[cvNotchLength2]);
        d.FBaseDistance = PointDistance(p1.X, p1.Y, p2.X, p2.Y);
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        // The dialog's check let only numbers through.
        d.ReadLength(d.EditLength1, lengths[cvNotchLength1]);
        d.ReadLength(d.EditLength2, lengths[cvNotchLength2]);
    }

    engine::Points crossings;
    // The radii in the coordinates' own unit, as the polygons have them.
    double r1 = 0, r2 = 0;
    engine::Map& map = w.Map();
    if (!RunGuarded(Run.Stage, [&] {
            const engine::FeatureFactory& factory = map.FeatureFactory();
            const engine::Feature c1 = factory.CreateCircularRegion(
                0, p1, lengths[cvNotchLength1], std::nullopt, NotchCircleSegments, CurrentStyle);
            const engine::Feature c2 = factory.CreateCircularRegion(
                0, p2, lengths[cvNotchLength2], std::nullopt, NotchCircleSegments, CurrentStyle);
            crossings = factory.IntersectionPoints(c1, c2, 11);
            r1 = CircleRadius(c1, p1);
            r2 = CircleRadius(c2, p2);
        }))
        return;
    // Circles that touch have their point of contact alone; as polygons they slip past each other
    // or cross near it on either side. Nearly touching circles whose polygons miss take the exact
    // crossings too.
    const engine::Points exact = CircleCrossings(p1, r1, p2, r2);
    if (exact.Count() == 1 || (crossings.Count() == 0 && exact.Count() == 2))
        crossings = exact;

    engine::Point x;
    switch (ChooseNotchCrossing(crossings, p1, p2, side, x)) {
    case TNotchCrossing::None:
        ShowWarning(QStringLiteral("Невозможно создать точку пересечения, окружности не пересекаются."));
        return;
    case TNotchCrossing::WrongSide:
        ShowWarning(QStringLiteral("Невозможно создать точку пересечения, точки переcечения окружностей не "
                                   "совпали с заданным направлением."));
        return;
    case TNotchCrossing::Found:
        break;
    }
    MakeExactPendingPoint(w, x.X, x.Y);
}

void RegisterNotchConstructions()
{
    RegisterConstruction(moAngularNotch, BuildAngularNotch);
    RegisterConstruction(moLinearNotch, BuildLinearNotch);
}
