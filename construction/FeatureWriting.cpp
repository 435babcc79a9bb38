/*
 * Copies a computed object into a stored one or adds it as a new one, with its coordinates rounded
 * before the single write.
 */
#include "construction/FeatureWriting.h"

#include "construction/ConstructionState.h"
#include "core/geometry/CoordRounding.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"

void WriteFeatureFrom(engine::Map& Map, engine::Feature& Stored, const engine::Feature& Source)
{
    Stored.SetGeometry(Source.Geometry());
    Stored.SetStyle(Source.Style());
    TNumericSysScope numeric(Map);
    // Rounding works on the geometry just set in Stored, so it has to follow SetGeometry and
    // precede Update, with Source passed along for reference.
    RoundFeatureCoords(Stored, &Source, Map, false);
    numeric.Restore();
    Stored.Update();
}

engine::Feature AddFeatureRounded(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Source,
                                  const engine::RowValues* Values)
{
    engine::Feature rounded = Source;
    TNumericSysScope numeric(Map);
    RoundFeatureCoords(rounded, &Source, Map, false);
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
