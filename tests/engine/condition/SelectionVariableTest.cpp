// The search language's "Selection": the objects selected on the map, unless the caller binds the
// name or the table has such a column.
#include "../view/MapRenderTestUtil.h"

#include "engine/MapEngineError.h"
#include "engine/condition/Variables.h"

using namespace engine;
using namespace rendertest;

namespace {
QList<int> Keys(const Features& fs)
{
    QList<int> keys;
    for (int i = 1; i <= fs.Count(); ++i)
        keys << fs.Item(i).FeatureKey();
    return keys;
}
} // namespace

TEST(SelectionVariable, IsTheMapsSelection)
{
    Map m;
    Layer& parcels = memoryLayer(m, QStringLiteral("parcels"));
    const int a = parcels.AddFeature(square(0, 0, 10)).FeatureKey();
    const int b = parcels.AddFeature(square(20, 0, 10)).FeatureKey();
    const int c = parcels.AddFeature(square(40, 0, 10)).FeatureKey();
    Layer& zones = memoryLayer(m, QStringLiteral("zones"));
    const Feature left = zones.AddFeature(square(5, 5, 2));
    const Feature right = zones.AddFeature(square(42, 2, 2));

    // Nothing selected: the name is unbound.
    EXPECT_THROW(parcels.Search(QStringLiteral("obj Intersects Selection")), MapEngineError);

    zones.Selection().Add(left);
    EXPECT_EQ(Keys(parcels.Search(QStringLiteral("obj Intersects Selection"))), QList<int>{a});
    zones.Selection().Add(right);
    EXPECT_EQ(Keys(parcels.Search(QStringLiteral("obj intersects selection"))), (QList<int>{a, c}));
    EXPECT_EQ(Keys(parcels.Search(QStringLiteral("not (obj Intersects Selection)"))), QList<int>{b});

    // A binding of the caller wins.
    Variables vars;
    vars.Add(QStringLiteral("Selection"), parcels.GetFeatureByID(b));
    EXPECT_EQ(Keys(parcels.Search(QStringLiteral("obj Intersects Selection"), vars)), QList<int>{b});
}
