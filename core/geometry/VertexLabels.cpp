#include "core/geometry/VertexLabels.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/WorkLayers.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/Style.h"

void AddVertexLabel(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Feature, int Part,
                    int Vertex, double Distance, const QString& Text, const engine::Style& Style, int Kind,
                    engine::Feature& Label, const engine::RowValues* Values)
{
    Label = engine::Feature();
    const engine::Points& source = Feature.Parts().Item(Part);
    engine::Points pts;
    for (int i = 1; i <= source.Count(); ++i)
        pts.AddXY(TruncCoord(source.X(i)), TruncCoord(source.Y(i)));
    const engine::Point v = pts.Item(Vertex);
    const engine::Point a = pts.Item(NextDistinctPoint(Vertex, Vertex, pts));
    const engine::Point b = pts.Item(PrevDistinctPoint(Vertex, Vertex, pts));

    const double theta = AngleBetweenDirs(v.X, v.Y, a.X, a.Y, b.X, b.Y);
    // B turned onto the ray V->A: V is then equally far from B and A', and the perpendicular to
    // the chord B->A' through V is the bisector of the angle.
    double ax = 0.0, ay = 0.0;
    RotatePoint(ax, ay, v.X, v.Y, -theta, b.X, b.Y);
    double lx = 0.0, ly = 0.0;
    OffsetPointSideways(Kind == 3 ? 1 : 2, lx, ly, b.X, b.Y, ax, ay, v.X, v.Y, Distance);

    const double paperWidth = Map.PaperWidth();
    engine::Style style;
    CopyStyleScaled(Style, style, paperWidth > 0 ? Map.Zoom() / paperWidth : 0.0);
    engine::Feature text = Map.FeatureFactory().CreateText(engine::Point(lx, ly), Text, 5, style);

    // The text's box depends only on its caption, height and position, so the text is placed before
    // it is stored: one write of the row. The box's top-left corner goes where the box lies beyond the
    // label point; the text's own anchor sits elsewhere in its box (left edge, half its height down),
    // so the anchor moves by as much as the corner.
    const engine::Rectangle r = text.Bounds();
    double px = 0.0, py = 0.0;
    BoxPositionBeyondPoint(px, py, v.X, v.Y, lx, ly, r.XMin, r.YMin, r.XMax, r.YMax);
    const engine::Point anchor = text.Point();
    const engine::CoordSys saved = Map.NumericCoordSys();
    try {
        SetFeaturePoint(text, Map, engine::Point(anchor.X + px - r.XMin, anchor.Y + py - r.YMax));
        Map.SetNumericCoordSys(saved);
    } catch (...) {
        Map.SetNumericCoordSys(saved);
        throw;
    }
    Label = Values ? Layer.AddFeature(text, *Values) : Layer.AddFeature(text);
}
