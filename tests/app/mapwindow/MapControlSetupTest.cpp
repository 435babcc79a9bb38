/*
 * Checks what SetupMapControl does to a new MapView: the custom tools it registers, the tool it
 * selects and the global map settings it hands to the view's map. The fixture saves those globals
 * before the test and writes them back afterwards, since they outlive the view and other tests
 * read the same ones. The test sets the globals, runs the setup once and then reads everything
 * back from the view.
 */
#include "app/mapwindow/MapControlSetup.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "engine/MapEngine.h"
#include "engine/view/MapView.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The map settings a view takes, put back after each test.
class MapControlSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedTool_ = CurrentMapTool;
        SavedMapUnit_ = MapUnit;
        SavedAreaUnit_ = AreaUnit;
        SavedResolution_ = ConversionResolution;
        SavedSnap_ = SnapNode;
        SavedSnapInterval_ = SnapNodeInterval;
        SavedEditMode_ = DefaultFeatureEditMode;
        SavedStyle_ = CurrentStyle.Clone();
    }
    void TearDown() override
    {
        CurrentMapTool = SavedTool_;
        MapUnit = SavedMapUnit_;
        AreaUnit = SavedAreaUnit_;
        ConversionResolution = SavedResolution_;
        SnapNode = SavedSnap_;
        SnapNodeInterval = SavedSnapInterval_;
        DefaultFeatureEditMode = SavedEditMode_;
        CurrentStyle = SavedStyle_;
    }

private:
    int SavedTool_ = 0;
    int SavedMapUnit_ = 0;
    int SavedAreaUnit_ = 0;
    int SavedResolution_ = 0;
    bool SavedSnap_ = false;
    int SavedSnapInterval_ = 0;
    int SavedEditMode_ = 0;
    Style SavedStyle_;
};

} // namespace

TEST_F(MapControlSetup, ViewGetsTheOwnToolsWithoutToolFortyEightAndTheSelectTool)
{
    CurrentMapTool = mtPolygon;
    // MapUnit and AreaUnit get different numbers, so a setup that swapped them would fail the
    // checks at the end.
    MapUnit = 7;
    AreaUnit = 29;
    ConversionResolution = 48;
    SnapNode = true;
    SnapNodeInterval = 9;
    DefaultFeatureEditMode = 3;
    CurrentStyle = Style();
    CurrentStyle.SetRegionColor(0x00FF00);
    MapView view;
    // The map starts with unit 5 and small bounds, so the last check proves that the setup
    // replaced the system.
    view.Map().SetNumericCoordSys(CoordSys::NonEarth(5, Rectangle(0, 0, 10, 10)));
    SetupMapControl(view);

    // 28 + 8 + 5 = 41 numbers; comparing lists checks their order too.
    QList<int> expected;
    for (int n = 2; n <= 29; ++n)
        expected.append(n);
    for (int n = 40; n <= 47; ++n)
        expected.append(n);
    for (int n = 49; n <= 53; ++n)
        expected.append(n);
    EXPECT_EQ(view.Tools().CustomNumbers(), expected);
    EXPECT_FALSE(view.Tools().IsCustom(48));
    EXPECT_EQ(view.CurrentTool(), 1007);

    struct Case {
        int Number, Type, Cursor;
    };
    for (const Case& c : {Case{2, 0, 36}, Case{3, 4, 36}, Case{4, 0, 18}, Case{6, 1, 36}, Case{10, 1, 36},
                          Case{14, 0, 3}, Case{50, 0, 2}, Case{52, 4, 36}, Case{53, 4, 36}}) {
        const CustomTool* t = view.Tools().Find(c.Number);
        ASSERT_NE(t, nullptr) << c.Number;
        EXPECT_EQ(static_cast<int>(t->Type), c.Type) << c.Number;
        EXPECT_EQ(t->Cursor, c.Cursor) << c.Number;
        EXPECT_EQ(t->ShiftCursor, c.Cursor) << c.Number;
        EXPECT_EQ(t->CtrlCursor, c.Cursor) << c.Number;
        EXPECT_FALSE(t->InfoTips);
    }
    const Map& m = view.Map();
    EXPECT_EQ(m.AreaUnit(), 29);
    EXPECT_EQ(m.DefaultConversionResolution(), 48);
    EXPECT_TRUE(m.SnapToNodeSupport());
    EXPECT_EQ(m.SnapTolerance(), 9);
    EXPECT_EQ(m.DefaultStyle().RegionColor(), 0x00FF00);
    // The unit comes from MapUnit, 7 here, and the bounds no longer depend on the old system.
    EXPECT_EQ(m.NumericCoordSys(), CoordSys::NonEarth(7, Rectangle(-1e7, -1e7, 1e7, 1e7)));
}
