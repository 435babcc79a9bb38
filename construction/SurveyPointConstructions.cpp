/*
 * Places one new point from clicked reference points and typed measures. Each builder reads the
 * clicked points, takes the side from the last of them, asks for the measures in a dialog,
 * computes the point and hands it to MakePendingPoint. The measures travel through
 * ConstructionParams: its slots fill the dialog, take the accepted values back and feed the
 * computation, so the next run opens with them. Checks on the points stand before the dialog, and
 * an early return leaves without a pending point.
 */
#include "construction/SurveyPointConstructions.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationFrame.h"
#include "construction/SurveyGeometry.h"
#include "construction/TFormGeoBuildPerpendicular.h"
#include "construction/TFormGeoBuildPolar.h"
#include "construction/TFormGeoBuildSurvey.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The angle-and-distance dialogs ("Прямая геосъемка", "Полярные координаты") filled from and read
// back into the remembered slots; false when cancelled.
template <typename Dialog> bool AskAngleAndDistance(MapWindowContext& Window, int AngleSlot, int DistanceSlot)
{
    // References into the remembered slots: reading the fields back writes ConstructionParams
    // itself, where the builders pick the values up. A cancelled dialog returns before that and
    // leaves both slots as they were.
    double& angle = ConstructionParams.ConstructionAngles[AngleSlot];
    double& distance = ConstructionParams.ConstructionValues[DistanceSlot];
    Dialog d(Window.DialogParent()->window());
    d.FLoading = true;
    d.LabelLengthUnit->setText(Window.LengthUnitText());
    d.SetAngle(d.EditAngle1Grad, d.EditAngle1Min, d.EditAngle1Sec, angle);
    d.SetLength(d.EditLength1, distance);
    d.FLoading = false;
    if (engine::RunDialog(d) != QDialog::Accepted)
        return false;
    angle = d.Angle(d.EditAngle1Grad, d.EditAngle1Min, d.EditAngle1Sec);
    d.ReadLength(d.EditLength1, distance);
    return true;
}

} // namespace

void BuildPerpendicular(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Points points;
    // The first two points form the base and the third only picks the side. The coincidence test
    // comes second because it needs the points already read.
    if (!ReadReferencePoints(w, 3, points) || ReferencePointsCoincide(points))
        return;
    const engine::Point p1 = points.Item(1);
    const engine::Point p2 = points.Item(2);
    const int side = DirectionSide(p1, p2, points.Item(3));
    if (side == 0)
        return;

    double* values = ConstructionParams.ConstructionValues;
    {
        TFormGeoBuildPerpendicular d(w.DialogParent()->window());
        d.FLoading = true;
        d.LabelLength1Unit->setText(w.LengthUnitText());
        d.LabelLength2Unit->setText(w.LengthUnitText());
        d.SetLength(d.EditLength1, values[cvPerpendicularAlong]);
        d.SetLength(d.EditLength2, values[cvPerpendicularSquare]);
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        d.ReadLength(d.EditLength1, values[cvPerpendicularAlong]);
        d.ReadLength(d.EditLength2, values[cvPerpendicularSquare]);
    }

    // The lengths are already stored by now, so they stay remembered even when PerpendicularPoint
    // returns false; x is used only when it returns true.
    engine::Point x;
    if (PerpendicularPoint(p1, p2, side, values[cvPerpendicularAlong], values[cvPerpendicularSquare], x))
        MakePendingPoint(w, x.X, x.Y);
}

void BuildDirectSurvey(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Points points;
    if (!ReadReferencePoints(w, 2, points))
        return;
    const engine::Point station = points.Item(1);
    // Two points are enough here: the station and the click that tells the side.
    const int side = DirectSurveySide(station, points.Item(2));
    if (!AskAngleAndDistance<TFormGeoBuildSurvey>(w, caSurveyAngle, cvSurveyDistance))
        return;
    const TConstructionParams& r = ConstructionParams;
    const engine::Point x = DirectSurveyPoint(station, side, r.ConstructionAngles[caSurveyAngle],
                                              r.ConstructionValues[cvSurveyDistance]);
    MakePendingPoint(w, x.X, x.Y);
}

void BuildPolarPoint(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Points points;
    if (!ReadReferencePoints(w, 3, points) || ReferencePointsCoincide(points))
        return;
    const engine::Point pole = points.Item(1);
    const engine::Point orientation = points.Item(2);
    const int side = DirectionSide(pole, orientation, points.Item(3));
    // A zero side ends the construction before the user is asked for anything.
    if (side == 0)
        return;
    if (!AskAngleAndDistance<TFormGeoBuildPolar>(w, caPolarAngle, cvPolarDistance))
        return;
    const TConstructionParams& r = ConstructionParams;
    engine::Point x;
    if (PolarPoint(pole, orientation, side, r.ConstructionAngles[caPolarAngle],
                   r.ConstructionValues[cvPolarDistance], x))
        MakePendingPoint(w, x.X, x.Y);
}

void RegisterSurveyPointConstructions()
{
    RegisterConstruction(moPerpendiculars, BuildPerpendicular);
    RegisterConstruction(moDirectSurvey, BuildDirectSurvey);
    RegisterConstruction(moPolarPoint, BuildPolarPoint);
}
