// The construction tools' branch of the map window's object process, with a recording construction
// routine in place of the constructions: the numbered markers of the reference points, the operation
// code each tool hands over, the pending point and its automatic save, and the layer test of that
// save, read back from the table through GDAL.
#include "app/mapwindow/ConstructionToolBranch.h"
#include "app/MainMapDrawUtil.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"

#include <QStringList>

using namespace drawtest;

namespace {

// SaveBuildPoints as the test found it.
struct SaveBuildScope {
    bool Saved = SaveBuildPoints;
    ~SaveBuildScope() { SaveBuildPoints = Saved; }
};

// The character a marker slot shows on the creation layer; 0 for an empty slot.
int MarkerChar(TFormMainMap& W, const std::optional<engine::Feature>& Slot)
{
    engine::Layer* layer = W.CreationLayer();
    if (!Slot || !layer)
        return 0;
    return layer->GetFeatureByID(Slot->FeatureKey()).Style().SymbolCharacter();
}

// One run of the construction routine: its code, the reference points and the markers shown then
// (points 1, 2 and the "?" / third slot).
struct Run {
    int Code = 0;
    QList<std::pair<double, double>> Points;
    int Markers[3] = {0, 0, 0};
};

// A map window with the construction branch and a construction routine that notes each run and,
// for the point constructions, leaves the middle of the reference points as the pending object.
class ConstructionBranchWindow : public DrawWindow {
public:
    QList<Run> Runs;
    std::function<void()> DuringRun;
    SaveBuildScope SaveBuild;

    explicit ConstructionBranchWindow(int PreferredKind = 0) : DrawWindow(PreferredKind)
    {
        SaveBuildPoints = false;
        InstallConstructionToolBranch();
        MapWindowHooks().RunConstruction = OnMapForm([this](TFormMainMap& Win, int Code) {
            Run run;
            run.Code = Code;
            double sx = 0, sy = 0;
            for (const TMapPoint& p : Win.FPoints) {
                run.Points.append({p.X, p.Y});
                sx += p.X;
                sy += p.Y;
            }
            run.Markers[0] = MarkerChar(Win, Win.FPointMarkers[0]);
            run.Markers[1] = MarkerChar(Win, Win.FPointMarkers[1]);
            run.Markers[2] = MarkerChar(Win, Win.FQueryMarker);
            Runs.append(run);
            if (Code >= 25 && Code <= 31 && !Win.FPoints.isEmpty()) {
                const double n = double(Win.FPoints.size());
                const engine::Feature point =
                    Win.Map().FeatureFactory().CreateSymbol(engine::Point(sx / n, sy / n), CurrentStyle);
                Win.FPendingFeature = point;
                Win.AddPreview(Win.FPendingObject, point);
            }
            if (DuringRun)
                DuringRun();
        });
    }
    std::vector<GdalObject> StoredObjects() const { return ReadWithGdal(TablePath); }
};

} // namespace

TEST(ConstructionToolBranch, MiddlePointMarksItsPointsRunsCode25AndKeepsOrSavesThePoint)
{
    ConstructionBranchWindow d;
    d.UseTool(ctMiddlePoint);
    d.Click(140, 150);
    EXPECT_EQ(MarkerChar(*d.W, d.W->FPointMarkers[0]), '1');
    EXPECT_TRUE(d.Runs.isEmpty());
    d.Click(160, 152);
    ASSERT_EQ(d.Runs.size(), 1);
    EXPECT_EQ(d.Runs[0].Code, 25);
    EXPECT_EQ(d.Runs[0].Points, (QList<std::pair<double, double>>{{140, 150}, {160, 152}}));
    EXPECT_EQ(d.Runs[0].Markers[0], '1');
    EXPECT_EQ(d.Runs[0].Markers[1], '2');
    // Markers gone, the points kept for a repeat, the point waiting to be saved.
    EXPECT_FALSE(d.W->FPointMarkers[0] || d.W->FPointMarkers[1] || d.W->FQueryMarker);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.W->FPrevPoints.size(), 2);
    EXPECT_TRUE(d.W->FPendingObject.has_value());
    EXPECT_EQ(d.Previews(), 1);
    EXPECT_TRUE(d.StoredObjects().empty());

    // The next click discards the unsaved point and starts a new set.
    d.Click(145, 150);
    EXPECT_FALSE(d.W->FPendingObject.has_value());
    EXPECT_EQ(MarkerChar(*d.W, d.W->FPointMarkers[0]), '1');
    EXPECT_TRUE(d.StoredObjects().empty());
    d.W->CancelObjectProcess();

    // With the automatic save the point is in the table at once.
    SaveBuildPoints = true;
    d.Click(140, 150);
    d.Click(160, 152);
    EXPECT_FALSE(d.W->FPendingObject.has_value());
    const auto stored = d.StoredObjects();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Type, wkbPoint);
    ASSERT_EQ(stored[0].Points.size(), 1u);
    EXPECT_NEAR(stored[0].Points[0].first, 150, 1e-6);
    EXPECT_NEAR(stored[0].Points[0].second, 151, 1e-6);
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}

TEST(ConstructionToolBranch, DeleteDropsThePointWithItsMarkerAndPreviousPointsRunAgain)
{
    ConstructionBranchWindow d;
    d.UseTool(ctMiddlePoint);
    d.Click(140, 150);
    ASSERT_TRUE(d.W->FPointMarkers[0].has_value());
    d.Key(Qt::Key_Delete);
    EXPECT_FALSE(d.W->FPointMarkers[0].has_value());
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Previews(), 0);
    // The tool waits for a first point again: the next click is point 1, the one after runs.
    d.Click(130, 150);
    EXPECT_EQ(d.W->FPoints.size(), 1);
    EXPECT_EQ(MarkerChar(*d.W, d.W->FPointMarkers[0]), '1');
    EXPECT_TRUE(d.Runs.isEmpty());
    d.Click(170, 150);
    ASSERT_EQ(d.Runs.size(), 1);
    EXPECT_EQ(d.Runs[0].Points, (QList<std::pair<double, double>>{{130, 150}, {170, 150}}));

    // Saved, then the previous points put back and the tool's use reported: the same construction
    // on the same points, with its markers drawn again.
    d.W->SendObjectEvent(TFormMainMap::oeFinish);
    EXPECT_EQ(d.StoredObjects().size(), 1u);
    d.W->FPoints = d.W->FPrevPoints;
    d.W->FDrawing = true;
    d.W->SendObjectEvent(TFormMainMap::oeToolUsed);
    ASSERT_EQ(d.Runs.size(), 2);
    EXPECT_EQ(d.Runs[1].Code, 25);
    EXPECT_EQ(d.Runs[1].Points, d.Runs[0].Points);
    EXPECT_EQ(d.Runs[1].Markers[0], '1');
    EXPECT_EQ(d.Runs[1].Markers[1], '2');
    // The save command's event stores the new pending point.
    d.W->SendObjectEvent(TFormMainMap::oeFinish);
    EXPECT_EQ(d.StoredObjects().size(), 2u);
}

TEST(ConstructionToolBranch, ThreePointToolsAndTheDirectSurveyMarkTheirLastPointWithAQuery)
{
    struct Case {
        int Tool;
        int Code;
        QList<std::pair<double, double>> Clicks;
        int Markers[3];
    };
    const Case cases[] = {
        {ctAngularNotch, 27, {{140, 150}, {160, 150}, {150, 155}}, {'1', '2', '?'}},
        {ctPolarPoint, 31, {{140, 150}, {160, 150}, {150, 155}}, {'1', '2', '?'}},
        {ctDirectSurvey, 30, {{140, 150}, {150, 160}}, {'1', 0, '?'}},
    };
    ConstructionBranchWindow d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tool);
        d.Runs.clear();
        d.UseTool(c.Tool);
        for (int i = 0; i < c.Clicks.size(); ++i) {
            EXPECT_TRUE(d.Runs.isEmpty());
            d.Click(c.Clicks[i].first, c.Clicks[i].second);
        }
        ASSERT_EQ(d.Runs.size(), 1);
        EXPECT_EQ(d.Runs[0].Code, c.Code);
        EXPECT_EQ(d.Runs[0].Points, c.Clicks);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(d.Runs[0].Markers[m], c.Markers[m]) << m;
        d.W->CancelObjectProcess();
    }
}

TEST(ConstructionToolBranch, ExtendingALineFollowsTheMouseRunsCode33AndGivesBackTheSelectTool)
{
    ConstructionBranchWindow d;
    QList<std::pair<double, double>> built;
    MapWindowHooks().BuildMouseConstruction =
        OnMapForm([&built](TFormMainMap& Win, int Tool, bool Preview, engine::Feature& Feature) {
            if (Tool != ctExtendLine || !Preview)
                return false;
            built.append({Win.FCursorX, Win.FCursorY});
            engine::Points line;
            line.AddXY(100, 150);
            line.AddXY(Win.FCursorX, Win.FCursorY);
            Feature = Win.Map().FeatureFactory().CreateLine(line, CurrentStyle);
            return true;
        });
    d.UseTool(ctExtendLine);
    // The first step of the operation has chosen the line and started the drawing.
    d.W->FDrawing = true;
    d.Move(160, 152);
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(built.last(), (std::pair<double, double>{160, 152}));
    ASSERT_TRUE(d.W->FDraftFeature.has_value());
    const engine::Feature first = d.W->CreationLayer()->GetFeatureByID(d.W->FDraftFeature->FeatureKey());
    EXPECT_NEAR(first.Parts().Item(1).Item(2).X, 160, 1e-9);
    d.Move(170, 140);
    const engine::Feature second = d.W->CreationLayer()->GetFeatureByID(d.W->FDraftFeature->FeatureKey());
    EXPECT_NEAR(second.Parts().Item(1).Item(2).X, 170, 1e-9);
    EXPECT_NEAR(second.Parts().Item(1).Item(2).Y, 140, 1e-9);
    EXPECT_EQ(d.Previews(), 1);
    EXPECT_TRUE(d.Runs.isEmpty());

    // The click runs the construction at once, drops the preview and hands back the select tool.
    d.Click(170, 140);
    ASSERT_EQ(d.Runs.size(), 1);
    EXPECT_EQ(d.Runs[0].Code, 33);
    const auto set = d.Main.Of(WM_MAIN_SET_TOOL);
    ASSERT_EQ(set.size(), 1);
    EXPECT_EQ(set[0].LParam, mtSelectPoint);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);
}

TEST(ConstructionToolBranch, TheConstructedPointGoesIntoLayersThatTakePoints)
{
    struct Case {
        int PreferredKind;
        const char* Warning; // empty: stored
    };
    const Case cases[] = {
        {2, "Для слоя \"участки\" разрешено создавать только объекты \"Линия\"."},
        {3, "Для слоя \"участки\" разрешено создавать только объекты \"Многоугольник\"."},
        {1, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PreferredKind);
        ConstructionBranchWindow d(c.PreferredKind);
        SaveBuildPoints = true;
        d.UseTool(ctMiddlePoint);
        d.Click(140, 150);
        d.Click(160, 150);
        ASSERT_EQ(d.Runs.size(), 1);
        const auto stored = d.StoredObjects();
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        // Stored or refused, the pending point is gone either way.
        EXPECT_FALSE(d.W->FPendingObject.has_value());
        EXPECT_EQ(d.Previews(), 0);
        if (*c.Warning) {
            EXPECT_TRUE(stored.empty());
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(warnings[0].Text, QString::fromUtf8(c.Warning));
        } else {
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0].Type, wkbPoint);
            EXPECT_TRUE(warnings.isEmpty());
        }
    }
}

TEST(ConstructionToolBranch, WithoutAnEditableLayerTheAutomaticSaveKeepsThePointPending)
{
    ConstructionBranchWindow d;
    SaveBuildPoints = true;
    // The construction itself leaves the window without an editable layer (a layer closed by it).
    d.DuringRun = [&d] { d.W->SetEditableLayer(QStringLiteral("(нет)"), 0, false); };
    d.UseTool(ctMiddlePoint);
    d.Click(140, 150);
    d.Click(160, 150);
    ASSERT_EQ(d.Runs.size(), 1);
    EXPECT_EQ(d.W->GetEditableLayerName(), QStringLiteral("(нет)"));
    EXPECT_TRUE(d.W->FPendingFeature.has_value());
    EXPECT_TRUE(d.StoredObjects().empty());
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
    // Without an editable layer the tool's clicks change nothing.
    d.Click(150, 150);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Runs.size(), 1);
}
