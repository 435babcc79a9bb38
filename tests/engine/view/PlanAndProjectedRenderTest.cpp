// A table stored in a projection (Gauss-Krüger) shown in a map whose systems are plan metres, as
// the program's map windows keep them, and the other way round: the objects are drawn where
// their numbers say.
#include "MapRenderTestUtil.h"

#include "engine/coords/CoordSys.h"

using namespace engine;
using namespace rendertest;

TEST(PlanAndProjectedRender, ObjectsAreDrawnWhereTheirNumbersSay)
{
    const CoordSys plan = CoordSys::NonEarth(unit::Meter, Rectangle(-1000, -1000, 1000, 1000));
    const CoordSys gk =
        CoordSys::FromClause(QStringLiteral("Earth Projection 8, 1001, \"m\", 33, 0, 1, 6500000, 0"));
    struct Case {
        const char* Name;
        CoordSys Layer, Display;
    } cases[] = {
        {"plan in plan", plan, plan}, {"projected in plan", gk, plan}, {"plan in projected", plan, gk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Map m;
        m.SetNumericCoordSys(plan);
        m.SetDisplayCoordSys(c.Display);
        standardView(m);
        LayerInfo info(LayerInfo::Temporary);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("участки"));
        info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
        Fields f;
        f.AddIntegerField(QStringLiteral("id"));
        info.AddParameter(QStringLiteral("Fields"), f);
        info.AddParameter(QStringLiteral("CoordSys"), c.Layer);
        Layer& layer = m.Layers().Add(info, 1);
        Style s;
        s.SetRegionPattern(2);
        s.SetRegionColor(ColorFromRgb(255, 0, 0));
        layer.AddFeature(square(20, 20, 20, s));
        const QImage img = render(m);
        const QPointF inside = m.MapToScreen(Point(30, 30));
        const QPointF outside = m.MapToScreen(Point(70, 70));
        EXPECT_EQ(at(img, int(inside.x()), int(inside.y())), 0xFF0000u);
        EXPECT_NE(at(img, int(outside.x()), int(outside.y())), 0xFF0000u);
        // The map's own conversions agree with the drawing.
        const Point back = m.DisplayToNumeric(m.NumericToDisplay(Point(30, 30)));
        EXPECT_NEAR(back.X, 30, 1e-9);
        EXPECT_NEAR(back.Y, 30, 1e-9);
    }
}
