// What the main window reads of a map window for its command states: whether the selection fits
// a command, the analysis target, the construction state, the information object and the first
// modified table, on a shown map window with a MapInfo table.
#include "app/MainMapDrawUtil.h"
#include "app/mapwindow/MapControlSetup.h"
#include "engine/Layer.h"
#include "engine/Layers.h"

#include <gtest/gtest.h>

namespace {

using drawtest::DrawWindow;

// Stores objects in the window's table: two regions, a line and a text.
struct Objects {
    // Each member keeps what AddFeature returned, not the object passed in, so a test can select
    // it and look it up again by its key.
    engine::Feature RegionA, RegionB, LineC, TextD;
    explicit Objects(DrawWindow& D)
    {
        engine::Map& map = D.W->Map();
        engine::Layer& layer = *D.Record->Layer;
        RegionA = layer.AddFeature(mainmaptest::Square(map, 0, 0, 100, 0x00FF00));
        RegionB = layer.AddFeature(mainmaptest::Square(map, 200, 0, 100, 0x00FF00));
        engine::Points p;
        p.AddXY(0, 300);
        p.AddXY(100, 300);
        LineC = layer.AddFeature(map.FeatureFactory().CreateLine(p));
        TextD = layer.AddFeature(map.FeatureFactory().CreateText(engine::Point(0, 400), QStringLiteral("a")));
    }
};

// Replaces the layer's whole selection, so nothing carries over from an earlier call; an empty
// list clears it. The set is changed on the layer directly, hence the explicit
// UpdateSelectionInfo, which brings the window's own selection state into step before a query is
// asked.
void Select(DrawWindow& D, const QList<engine::Feature>& Features)
{
    engine::Features set = D.Record->Layer->NoFeatures();
    for (const engine::Feature& f : Features)
        set.Add(f);
    D.Record->Layer->Selection().Replace(set);
    D.W->UpdateSelectionInfo(true);
}

} // namespace

TEST(MainMapQueries, SelectionFitsByTypeCountAndLayer)
{
    DrawWindow d;
    Objects o(d);
    // Flags join type bits with count bits. Without a type bit every type here passes (srTwo fits
    // two regions); without a count bit more than one object is needed, so srRegion alone fits two
    // regions but not one. srAny takes one object or three, but not an empty selection, and does
    // not lift a type bit: srSymbol with srAny still refuses a region.
    const struct {
        const char* Name;
        QList<engine::Feature> Selected;
        bool Editable;
        unsigned Flags;
        bool Fits;
    } cases[] = {
        {"one region, region one", {o.RegionA}, true, srRegion | srOne, true},
        {"one line, region one", {o.LineC}, true, srRegion | srOne, false},
        {"one line, region or line one", {o.LineC}, true, srRegion | srLine | srOne, true},
        {"one text, text one on the editable layer", {o.TextD}, true, srText | srEditLayer | srOne, true},
        {"the same without an editable layer", {o.TextD}, false, srText | srEditLayer | srOne, false},
        {"the same on any layer", {o.TextD}, false, srText | srOne, true},
        {"two regions, two", {o.RegionA, o.RegionB}, true, srTwo, true},
        {"two regions, one", {o.RegionA, o.RegionB}, true, srOne, false},
        {"two regions, no count: more than one", {o.RegionA, o.RegionB}, true, srRegion, true},
        {"one region, no count: more than one", {o.RegionA}, true, srRegion, false},
        {"three, any", {o.RegionA, o.RegionB, o.LineC}, true, srAny, true},
        {"nothing, any", {}, true, srAny, false},
        {"one symbol type asked of a region", {o.RegionA}, true, srSymbol | srAny, false},
    };
    for (const auto& c : cases) {
        // The expectation below does not stop the loop, so the trace tells which row failed.
        SCOPED_TRACE(c.Name);
        // One window serves all rows, so the editable layer is set anew in each. It comes before
        // Select so that the refresh there already runs with this row's layer.
        d.W->MakeLayerEditable(c.Editable ? drawtest::TableName : QStringLiteral("(нет)"));
        Select(d, c.Selected);
        EXPECT_EQ(d.W->SelectionFits(c.Flags), c.Fits);
    }
    // A busy window fits nothing.
    d.W->MakeLayerEditable(drawtest::TableName);
    Select(d, {o.RegionA});
    // Proves that the same selection and flags fit beforehand, so the refusal after BeginUpdate
    // comes from the update alone. After EndUpdate the answer returns without selecting again.
    ASSERT_TRUE(d.W->SelectionFits(srRegion | srOne));
    d.W->BeginUpdate();
    EXPECT_FALSE(d.W->SelectionFits(srRegion | srOne));
    d.W->EndUpdate();
    EXPECT_TRUE(d.W->SelectionFits(srRegion | srOne));
}

TEST(MainMapQueries, TheAnalysisTargetIsMarkedAndReleasedWithItsOwnStyle)
{
    DrawWindow d;
    Objects o(d);
    // Must be read before the marking, which changes the style of the object in the table.
    const engine::Style before = d.Record->Layer->GetFeatureByID(o.RegionA.FeatureKey()).Style();
    Select(d, {o.RegionA});
    // The target is taken from the current selection, so Select has to come first.
    d.W->SetAnalysisTarget(1);
    ASSERT_TRUE(d.W->HasAnalysisTarget());
    EXPECT_EQ(d.Record->Layer->GetFeatureByID(o.RegionA.FeatureKey()).Style().RegionPattern(),
              d.W->FTargetStyle.RegionPattern())
        << "the table's object shows the highlight";

    // Another layer's release leaves it; a release of any layer restores it.
    TMapXLayer* other = mainmaptest::AddMemoryLayer(*d.W, QStringLiteral("other"));
    // The argument limits the release to targets of that layer; nullptr accepts a target of any
    // layer.
    d.W->ReleaseAnalysisTarget(other);
    EXPECT_TRUE(d.W->HasAnalysisTarget());
    d.W->ReleaseAnalysisTarget(nullptr);
    EXPECT_FALSE(d.W->HasAnalysisTarget());
    const engine::Style after = d.Record->Layer->GetFeatureByID(o.RegionA.FeatureKey()).Style();
    EXPECT_EQ(after.RegionPattern(), before.RegionPattern());
    EXPECT_EQ(after.RegionColor(), before.RegionColor());

    // A text is no analysis target.
    Select(d, {o.TextD});
    // The earlier target is already released, so a target found here could only be the text. The
    // refusal is silent: no message is shown.
    d.W->SetAnalysisTarget(1);
    EXPECT_FALSE(d.W->HasAnalysisTarget());
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}

TEST(MainMapQueries, ConstructionStateNeedsAConstructionToolAndAnIdleWindow)
{
    DrawWindow d;
    d.UseTool(ctMiddlePoint);
    EXPECT_FALSE(d.W->CanCancelLastPoint());
    // The points are set directly instead of by clicks. One is enough to cancel, while restoring
    // depends on the separate FPrevPoints.
    d.W->FPoints = {TMapPoint{1, 2, {}}};
    EXPECT_TRUE(d.W->CanCancelLastPoint());
    EXPECT_FALSE(d.W->CanRestorePreviousPoints());
    d.W->FPrevPoints = {TMapPoint{1, 2, {}}};
    EXPECT_TRUE(d.W->CanRestorePreviousPoints());
    EXPECT_FALSE(d.W->HasPendingConstruction());
    d.W->FPendingObject = d.W->Map().FeatureFactory().CreateSymbol(engine::Point(1, 2));
    EXPECT_TRUE(d.W->HasPendingConstruction());
    d.W->BeginUpdate();
    EXPECT_FALSE(d.W->CanCancelLastPoint());
    EXPECT_FALSE(d.W->HasPendingConstruction());
    d.W->EndUpdate();
    // The test has cleared none of the three fields, so the tool is what it changes between the
    // true and the false answers.
    d.UseTool(mtPolygon); // a drawing tool, not a construction
    EXPECT_FALSE(d.W->CanCancelLastPoint());
    EXPECT_FALSE(d.W->CanRestorePreviousPoints());
    EXPECT_FALSE(d.W->HasPendingConstruction());
    d.W->FPendingObject.reset();

    // Both the code and the kind of waiting must match: 58 fails on the code, and
    // WaitsForSelection(42) fails because only the click flag is set.
    d.W->FPendingOp = 42;
    d.W->FWaitClick = true;
    EXPECT_TRUE(d.W->WaitsForClick(42));
    EXPECT_FALSE(d.W->WaitsForClick(58));
    EXPECT_FALSE(d.W->WaitsForSelection(42));
}

TEST(MainMapQueries, SelectedObjectsInformationObjectAndModifiedTable)
{
    DrawWindow d;
    Objects o(d);
    Select(d, {o.RegionB});
    EXPECT_TRUE(d.W->IsFeatureSelected(o.RegionB));
    EXPECT_FALSE(d.W->IsFeatureSelected(o.RegionA));
    EXPECT_FALSE(d.W->IsFeatureSelected(engine::Feature())) << "no object";
    // Selected on the layer without the Select helper; the query must see it although the test
    // does not call UpdateSelectionInfo.
    d.Record->Layer->Selection().SelectAll();
    EXPECT_TRUE(d.W->IsFeatureSelected(o.RegionA));
    d.Record->Layer->SetVisible(false);
    EXPECT_FALSE(d.W->IsFeatureSelected(o.RegionA)) << "a hidden layer selects nothing";
    d.Record->Layer->SetVisible(true);

    EXPECT_FALSE(d.W->HasCatalogue());
    EXPECT_FALSE(d.W->HasWorkSet());
    // A layer of this name is enough for the catalogue, but the work set also needs entries in
    // FPrintPlots.
    mainmaptest::AddMemoryLayer(*d.W, QStringLiteral("cadastre"));
    EXPECT_TRUE(d.W->HasCatalogue());
    EXPECT_FALSE(d.W->HasWorkSet());
    d.W->FPrintPlots = {QStringLiteral("17")};
    EXPECT_TRUE(d.W->HasWorkSet());

    // The information object is handed out only while its layer is the window's.
    TMapXLayer* other = mainmaptest::AddMemoryLayer(*d.W, QStringLiteral("other"));
    d.W->FInfoLayer = other;
    d.W->FInfoFeature = other->Layer->GetFeatureByID(1);
    TMapXLayer* layer = nullptr;
    engine::Feature feature;
    d.W->GetInfoObject(layer, feature);
    EXPECT_EQ(layer, other);
    EXPECT_EQ(feature.FeatureKey(), 1);
    ASSERT_TRUE(d.W->RemoveLayer(QStringLiteral("other")));
    // The variables still hold the first answer, so the null layer shows that GetInfoObject
    // overwrites its output even when it has nothing to hand out.
    d.W->GetInfoObject(layer, feature);
    EXPECT_EQ(layer, nullptr);

    // The first modified table in map order, not in the order the records were made.
    TMapXLayer* top = mainmaptest::AddMemoryLayer(*d.W, QStringLiteral("top"));
    d.Record->Modified = true;
    top->Modified = true;
    // The name is stored, not worked out on reading, so each change of a Modified flag needs this
    // call before the name is read. With both tables modified the later added one wins; with none,
    // the name is the "(нет)" placeholder.
    d.W->UpdateModifiedLayerName();
    EXPECT_EQ(d.W->GetModifiedLayerName(), "top");
    top->Modified = false;
    d.W->UpdateModifiedLayerName();
    EXPECT_EQ(d.W->GetModifiedLayerName(), drawtest::TableName);
    d.Record->Modified = false;
    d.W->UpdateModifiedLayerName();
    EXPECT_EQ(d.W->GetModifiedLayerName(), "(нет)");
}
