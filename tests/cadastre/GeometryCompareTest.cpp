/*
 * Checks the comparison of two region objects, which returns a verdict and sets a message for the
 * user. Regions agree when their rings have the same vertices in the same direction, whatever
 * vertex each ring starts from and up to tiny coordinate differences. A missing or unsuitable
 * object is reported by its place, first or second, instead of being compared.
 */
#include "cadastre/GeometryCompare.h"
#include "common/EnginePoints.h"
#include "common/TestSupport.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using testsupport::Pts;

// The message starts as "unset", so a comparison that leaves it untouched fails against any
// expected text. The verdict is handed out only to callers that pass Result.
QString Compare(const Feature* A, const Feature* B, bool* Result = nullptr)
{
    QString message = QStringLiteral("unset");
    const bool r = CompareRegionGeometry(A, B, message);
    if (Result)
        *Result = r;
    return message;
}

} // namespace

TEST(GeometryCompare, SameRingFromAnotherStartAgreesReversedDoesNot)
{
    Map m;
    Layer& l = m.Layers().CreateLayer(QStringLiteral("слой"));
    // Stored through a layer, as the catalogue compares them: the engine keeps rings closed.
    const Feature a =
        l.AddFeature(m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}})));
    // The ring of a begun two vertices later, in the same direction.
    const Feature b =
        l.AddFeature(m.FeatureFactory().CreateRegion(Pts({{10, 10}, {10, 0}, {0, 0}, {0, 10}})));
    // The same four corners walked the other way round.
    const Feature reversed =
        l.AddFeature(m.FeatureFactory().CreateRegion(Pts({{0, 10}, {0, 0}, {10, 0}, {10, 10}})));
    bool r = false;
    EXPECT_EQ(Compare(&a, &b, &r), QStringLiteral("геометрия совпадает"));
    EXPECT_TRUE(r);
    EXPECT_EQ(Compare(&a, &reversed, &r), QStringLiteral("геометрия не совпадает"));
    EXPECT_FALSE(r);

    // Unattached rings, closed and open: the closing copy is not a vertex.
    const Feature open = m.FeatureFactory().CreateRegion(Pts({{10, 0}, {0, 0}, {0, 10}, {10, 10}}));
    // a came back from the layer with its closing point, five points in all, while open has four
    // and starts at (10, 0).
    EXPECT_EQ(Compare(&a, &open), QStringLiteral("геометрия совпадает"));
    // Beyond the fifth decimal the vertices are one; a vertex more is another outline.
    const Feature near = m.FeatureFactory().CreateRegion(
        Pts({{0.000001, 0}, {0, 10.000004}, {10, 10}, {10, 0}, {0.000001, 0}}));
    // At five decimals 0.000001 becomes 0 and 10.000004 becomes 10, so the corners fall together.
    EXPECT_EQ(Compare(&a, &near), QStringLiteral("геометрия совпадает"));
    const Feature more = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 5}, {10, 0}}));
    // (10, 5) lies on the edge from (10, 10) to (10, 0): the area covered is the same and the
    // outlines still differ.
    EXPECT_EQ(Compare(&a, &more), QStringLiteral("геометрия не совпадает"));
    const Feature moved = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0.001}}));
    EXPECT_EQ(Compare(&a, &moved), QStringLiteral("геометрия не совпадает"));
}

TEST(GeometryCompare, EveryPartCounts)
{
    Map m;
    Parts p1, p2, p3;
    p1.Add(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    p1.Add(Pts({{2, 2}, {2, 4}, {4, 4}, {2, 2}}));
    // Both rings of p1 with shifted starts, the outer by two vertices and the inner by one, so
    // each ring needs its own starting offset.
    p2.Add(Pts({{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}}));
    p2.Add(Pts({{4, 4}, {2, 2}, {2, 4}, {4, 4}}));
    p3.Add(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    // Only one inner vertex differs from p1, (2, 5) for (2, 4), so comparing the outer rings alone
    // would miss it.
    p3.Add(Pts({{2, 2}, {2, 5}, {4, 4}, {2, 2}}));
    const Feature a = m.FeatureFactory().CreateRegion(p1);
    const Feature b = m.FeatureFactory().CreateRegion(p2);
    const Feature c = m.FeatureFactory().CreateRegion(p3);
    // Parts count from 1, so this is the outer ring without the inner one.
    const Feature onlyOuter = m.FeatureFactory().CreateRegion(p1.Item(1));
    EXPECT_EQ(Compare(&a, &b), QStringLiteral("геометрия совпадает"));
    EXPECT_EQ(Compare(&a, &c), QStringLiteral("геометрия не совпадает"));
    EXPECT_EQ(Compare(&a, &onlyOuter), QStringLiteral("геометрия не совпадает"));
}

TEST(GeometryCompare, BadObjectsAreNamed)
{
    Map m;
    const Feature region = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {0, 0}}));
    const Feature symbol = m.FeatureFactory().CreateSymbol(Point(1, 1));
    // A default feature holds no geometry; it must give the same message as a null pointer.
    const Feature empty;
    bool r = true;
    EXPECT_EQ(Compare(&symbol, &region, &r), QStringLiteral("ошибка в первом объекте"));
    EXPECT_FALSE(r);
    // With both objects bad the first is the one named.
    EXPECT_EQ(Compare(nullptr, nullptr), QStringLiteral("ошибка в первом объекте"));
    EXPECT_EQ(Compare(&region, nullptr), QStringLiteral("ошибка во втором объекте"));
    EXPECT_EQ(Compare(&region, &empty), QStringLiteral("ошибка во втором объекте"));
}
