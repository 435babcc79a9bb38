#include "construction/FeatureWriting.h"

#include "app/mapwindow/TFormMainMap.h"
#include "construction/ConstructionState.h"
#include "core/geometry/CoordRounding.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"

void WriteFeatureFrom(TFormMainMap& Window, engine::Feature& Stored, const engine::Feature& Source)
{
    Stored.SetGeometry(Source.Geometry());
    Stored.SetStyle(Source.Style());
    TNumericSysScope numeric(Window);
    RoundFeatureCoords(Stored, &Source, Window.Map(), false);
    numeric.Restore();
    Stored.Update();
}

engine::Feature AddFeatureRounded(TFormMainMap& Window, engine::Layer& Layer, const engine::Feature& Source,
                                  const engine::RowValues* Values)
{
    engine::Feature rounded = Source;
    TNumericSysScope numeric(Window);
    RoundFeatureCoords(rounded, &Source, Window.Map(), false);
    numeric.Restore();
    return Values ? Layer.AddFeature(rounded, *Values) : Layer.AddFeature(rounded);
}

engine::Points CutPoints(const engine::Points& Points)
{
    engine::Points cut;
    for (const engine::Point& p : Points.List())
        cut.AddXY(TruncCoord(p.X), TruncCoord(p.Y));
    return cut;
}
