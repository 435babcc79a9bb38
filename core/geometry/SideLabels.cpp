#include "core/geometry/SideLabels.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "core/layers/WorkLayers.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/Style.h"

#include <cmath>

namespace {

// Text position code: the text starts at its point, centred on it vertically.
constexpr int TextRightOfPoint = 5;
// DirAngle's kind for the direction from the second point to the first.
constexpr int ReverseDirection = 2;

} // namespace

int SideLabelRotation(const TMapPoint& A, const TMapPoint& B)
{
    double a = DirAngle(ReverseDirection, A.X, A.Y, B.X, B.Y);
    if (a > 180)
        a -= 180;
    return int(std::lround(360 - (a - 90)));
}

engine::Feature AddSideLabel(engine::Map& Map, engine::Layer& Layer, const TMapPoint& A, const TMapPoint& B,
                             int Side, double Offset, const QString& Text, const engine::Style& Style,
                             double DistancePerCm, const engine::RowValues* Values)
{
    const double mx = (A.X + B.X) / 2;
    const double my = (A.Y + B.Y) / 2;
    double lx = mx, ly = my;
    OffsetPointSideways(Side, lx, ly, A.X, A.Y, B.X, B.Y, mx, my, Offset);
    engine::Style scaled;
    CopyStyleScaled(Style, scaled, DistancePerCm);
    const engine::Feature text =
        Map.FeatureFactory().CreateText(engine::Point(lx, ly), Text, TextRightOfPoint, scaled);
    engine::Feature label = Values ? Layer.AddFeature(text, *Values) : Layer.AddFeature(text);
    // The box's top-left corner goes where the box lies beyond the anchor; the text's own anchor
    // sits elsewhere in its box (by its position code and rotation), so the text moves by as much.
    const engine::Rectangle box = label.Bounds();
    double cx = lx, cy = ly;
    BoxPositionBeyondPoint(cx, cy, mx, my, lx, ly, box.XMin, box.YMin, box.XMax, box.YMax);
    const engine::Point anchor = label.Point();
    {
        NumericCoordSysScope numeric(Map);
        SetFeaturePoint(label, Map, engine::Point(anchor.X + cx - box.XMin, anchor.Y + cy - box.YMax));
    }
    label.Update();
    return label;
}
