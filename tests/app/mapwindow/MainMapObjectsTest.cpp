// The object-creation state machine of the map window: drawing with the view's tools into a real
// MapInfo table, refusals, the text prompt, all-or-nothing storing and the branches of other
// subsystems.
#include "app/MainMapDrawUtil.h"

#include "engine/Layers.h"
#include "engine/Map.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace drawtest;

namespace {

// A rectangle dragged with the view's rectangle tool from A to B.
void DragRect(DrawWindow& D, double AX, double AY, double BX, double BY)
{
    // The move between press and release, with the button held, makes the view see a drag. It
    // passes the middle, for example (155, 150) on the way from (150, 150) to (160, 150).
    Press(D.W->Map1, D.Pixel(AX, AY));
    MoveTo(D.W->Map1, D.Pixel((AX + BX) / 2, (AY + BY) / 2), Qt::LeftButton);
    Release(D.W->Map1, D.Pixel(BX, BY));
}

// Compares vertex by vertex, so the starting corner and the direction have to match as well as the
// shape. A wrong size ends the helper before an index can run past the shorter list.
void ExpectRing(const std::vector<std::pair<double, double>>& Points,
                const std::vector<std::pair<double, double>>& Expected)
{
    ASSERT_EQ(Points.size(), Expected.size());
    for (size_t i = 0; i < Points.size(); ++i) {
        EXPECT_NEAR(Points[i].first, Expected[i].first, 1e-6) << i;
        EXPECT_NEAR(Points[i].second, Expected[i].second, 1e-6) << i;
    }
}

// A restriction-zone branch that records what the window asks of it.
class RecordingBranch : public TObjectProcessBranch {
public:
    QStringList Calls;
    // The answer given by Begin; false refuses the first click, so that no drawing starts.
    bool Accept = true;
    // Makes Finish fail after it has logged its call, to show what the window does with an
    // exception from a branch.
    bool Throw = false;
    bool Begin(MapWindowContext&) override
    {
        Calls << QStringLiteral("Begin");
        return Accept;
    }
    void ToolUsed(MapWindowContext&) override { Calls << QStringLiteral("ToolUsed"); }
    // Points is the outline of the preview, which the branch may change. With two clicked vertices
    // it has three entries, logged as "MouseMove 3".
    void MouseMove(MapWindowContext& W, engine::Points& Points) override
    {
        Calls << QStringLiteral("MouseMove %1").arg(Points.Count());
        EXPECT_EQ(Points.Count(), W.DrawnPoints().size() + 1); // the vertices and the cursor
    }
    void Finish(MapWindowContext& W) override
    {
        Calls << QStringLiteral("Finish %1").arg(W.DrawnPoints().size());
        if (Throw)
            throw std::runtime_error("слой ограничений занят");
    }
    void DropVertex(MapWindowContext&) override { Calls << QStringLiteral("DropVertex"); }
};

} // namespace

// The polygon tool needs an editable layer. Without one the clicks and Enter leave no vertices, no
// object in the engine or the files, and no message.
TEST(MainMapObjects, WithoutEditableLayerThePolygonToolStoresNothing)
{
    DrawWindow d(0, false);
    ASSERT_EQ(d.W->GetEditableLayerName(), QStringLiteral("(нет)"));
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Click(120, 130);
    d.Key(Qt::Key_Return);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_TRUE(ReadWithGdal(d.TablePath).empty());
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}

TEST(MainMapObjects, RectangleDragIsStoredAsTheRoundedClosedRing)
{
    DrawWindow d;
    PointCoordRoundTo = 0;
    PointCoordRoundToUse = true;
    // Kept for the comparison at the end, because storing with rounding changes the map's numeric
    // system for a while.
    const engine::CoordSys own = d.W->Map().NumericCoordSys();
    d.UseTool(mtRect);
    // A little off the whole metres: the new vertices are rounded to 0 decimals.
    DragRect(d, 100.2, 199.7, 109.8, 230.3);

    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Previews(), 0); // the draft is gone with the drawing
    ASSERT_EQ(d.Stored(), 1);
    // Rounding turns 100.2 into 100, 199.7 into 200, 109.8 into 110 and 230.3 into 230. The ring
    // repeats its first corner at the end, hence five points for four corners.
    const std::vector<std::pair<double, double>> ring{
        {100, 200}, {110, 200}, {110, 230}, {100, 230}, {100, 200}};
    // As the engine keeps it...
    const engine::Feature f = d.Record->Layer->AllFeatures().Item(1);
    ASSERT_EQ(f.Type(), engine::FeatureType::Region);
    std::vector<std::pair<double, double>> kept;
    for (const engine::Point& p : f.Parts().Item(1).List())
        kept.emplace_back(p.X, p.Y);
    ExpectRing(kept, ring);
    // ...and as GDAL reads it back from the files.
    const std::vector<GdalObject> read = ReadWithGdal(d.TablePath);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Type, wkbPolygon);
    ExpectRing(read[0].Points, ring);
    // The rounding switched the numeric system; the event put the window's own back.
    EXPECT_EQ(d.W->Map().NumericCoordSys().Bounds().XMax, own.Bounds().XMax);
    EXPECT_EQ(d.W->Map().NumericCoordSys().Units(), own.Units());
    // Storing stops the main window's watch and marks the window busy. Both have to be undone once
    // the object is in, or the window would go on ignoring the mouse and keys.
    EXPECT_TRUE(d.Main.WatchRunning);
    EXPECT_FALSE(d.W->FBusy);
}

TEST(MainMapObjects, PolygonIntoALinesLayerIsRefusedWithTheLayersKind)
{
    DrawWindow d(2);
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Click(120, 130);
    // The refusal comes at the finish: the clicks are taken as usual and three vertices wait here,
    // although the layer accepts no regions.
    ASSERT_TRUE(d.W->FDrawing);
    EXPECT_EQ(d.W->FPoints.size(), 3);
    // Sends the finish event directly, so the outcome does not hang on which key ends a polygon.
    d.W->SendObjectEvent(TFormMainMap::oeFinish);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_EQ(d.Previews(), 0);
    const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].Text,
              QStringLiteral("Для слоя \"участки\" разрешено создавать только объекты \"Линия\"."));
    // A polyline is what that layer takes.
    d.UseTool(mtPolyline);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Key(Qt::Key_Return);
    EXPECT_EQ(d.Stored(), 1);
    ASSERT_EQ(ReadWithGdal(d.TablePath).size(), 1u);
    EXPECT_EQ(ReadWithGdal(d.TablePath)[0].Type, wkbLineString);
}

TEST(MainMapObjects, CancelledTextPromptStoresNothingAnsweredOneStoresTheText)
{
    DrawWindow d;
    QStringList asked;
    // Captured by reference, so the same prompt can be cancelled at first and accepted later in
    // the test.
    bool answer = false;
    PromptScope prompt([&](const QString& Caption, const QString& Prompt, QString& Value) {
        asked << Caption + QStringLiteral("|") + Prompt;
        // The value is filled in even when the prompt is cancelled, so the window has to go by the
        // returned answer and not by the text.
        Value = QStringLiteral("Дом 5");
        return answer;
    });
    d.UseTool(mtText);
    d.Click(150, 150);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Создание текстового объекта|Введите значение:"));
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);

    answer = true;
    // The text tool is still in hand after the cancelled prompt, so the same click simply asks
    // again.
    d.Click(150, 150);
    ASSERT_EQ(d.Stored(), 1);
    const engine::Feature text = d.Record->Layer->AllFeatures().Item(1);
    EXPECT_EQ(text.TypeCode(), 5);
    EXPECT_EQ(text.Caption(), QStringLiteral("Дом 5"));
    // The text stands three tenths of a paper unit above the clicked point.
    const double lift = 0.3 * d.W->Map().Zoom() / d.W->Map().PaperWidth();
    // Zoom divided by the paper width gives map units per paper unit. The lift must be well above
    // the tolerance of 0.1, or the check of Y would also pass for a text that was not raised.
    ASSERT_GT(lift, 0.5);
    EXPECT_NEAR(text.Point().X, 150, 0.1);
    EXPECT_NEAR(text.Point().Y, 150 + lift, 0.1);
}

TEST(MainMapObjects, PolygonNeedsThreeDistinctVertices)
{
    // Vertices as clicked; whether a region is stored.
    struct Case {
        std::vector<std::pair<double, double>> Clicks;
        bool Stored;
    };
    const std::vector<Case> cases{
        {{{100, 100}, {120, 100}}, false},
        {{{100, 100}, {120, 100}, {120, 100}}, false},
        {{{100, 100}, {120, 100}, {100, 100}}, false},
        {{{100, 100}, {120, 100}, {120, 130}}, true},
    };
    // The two middle cases have three clicks but two distinct places, once by repeating the last
    // vertex and once by returning to the first. Both tools have to count places, not clicks.
    for (int tool : {mtPolygon, mtOrtho}) {
        for (const Case& c : cases) {
            DrawWindow d;
            d.UseTool(tool);
            for (const auto& [x, y] : c.Clicks)
                d.Click(x, y);
            d.W->SendObjectEvent(TFormMainMap::oeFinish);
            EXPECT_FALSE(d.W->FDrawing);
            EXPECT_EQ(d.Stored(), c.Stored ? 1 : 0) << tool << " " << c.Clicks.size();
            EXPECT_EQ(ReadWithGdal(d.TablePath).size(), c.Stored ? 1u : 0u);
            EXPECT_TRUE(d.Messages.Shown.isEmpty()); // refused like any object the tool cannot make
            // Three corners and the repeated first one make at least four points, and the ends
            // must be exactly equal, not merely close.
            if (c.Stored) {
                const engine::Feature f = d.Record->Layer->AllFeatures().Item(1);
                const engine::PointList ring = f.Parts().Item(1).List();
                ASSERT_GE(ring.size(), 4);
                EXPECT_EQ(ring.first(), ring.last());
            }
        }
    }
}

TEST(MainMapObjects, FailedStoreLeavesNoObjectAndTheWindowUsable)
{
    // A MIF table is never written: the store fails inside the engine.
    testsupport::ScratchDir dir;
    const QString mif = dir.file(QStringLiteral("участки.mif"));
    // A header with one column and no objects after Data, so the layer opens empty and anything
    // found in it later would come from the failed store.
    ASSERT_TRUE(testsupport::writeBytes(mif,
                                        "Version 300\r\nCharset \"WindowsCyrillic\"\r\nDelimiter \",\"\r\n"
                                        "CoordSys NonEarth Units \"m\" Bounds (-100000, -100000) "
                                        "(100000, 100000)\r\nColumns 1\r\n  obj_id Integer\r\nData\r\n"));
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("участки.mid")), ""));
    DrawWindow d(0, true, mif);
    // The layer has to be editable. Otherwise the polygon would be dropped silently before the
    // engine is asked, and no failure would arise.
    ASSERT_EQ(d.W->GetEditableLayerName(), TableName);
    PointCoordRoundTo = 1;
    // Rounding is on so that the numeric system has been switched by the time the store fails and
    // has to be put back on the failure path too.
    PointCoordRoundToUse = true;
    const engine::CoordSys own = d.W->Map().NumericCoordSys();
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Click(120, 130);
    d.Key(Qt::Key_Escape); // Esc finishes a polygon
    const auto errors = d.Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("MapX \"Создание объекта\""));
    // The wording comes from the engine, so the test asks only that there is some.
    EXPECT_FALSE(errors[0].Text.isEmpty());
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_TRUE(ReadWithGdal(mif).empty());
    // The drawing is over, the bracket closed and the window's numeric system back.
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_FALSE(d.W->FBusy);
    EXPECT_TRUE(d.Main.WatchRunning);
    EXPECT_EQ(d.W->Map().NumericCoordSys().Bounds().XMax, own.Bounds().XMax);
    // The next drawing starts cleanly.
    d.Click(50, 50);
    EXPECT_TRUE(d.W->FDrawing);
    EXPECT_EQ(d.W->FPoints.size(), 1);
}

TEST(MainMapObjects, DraftFollowsTheCursorAndDropVertexKeepsTheDrawing)
{
    DrawWindow d;
    d.UseTool(mtPolyline);
    d.Click(100, 100);
    // The first click already creates the draft, a preview object kept in the creation layer and
    // known to the window through FDraftFeature.
    ASSERT_TRUE(d.W->FDraftFeature.has_value());
    EXPECT_EQ(d.Previews(), 1);
    d.Move(130, 110);
    // The draft is fetched again by its key to see its present shape. It has two points, the
    // clicked vertex and the cursor near (130, 110).
    engine::Feature draft = d.W->CreationLayer()->GetFeatureByID(d.W->FDraftFeature->FeatureKey());
    ASSERT_EQ(draft.Type(), engine::FeatureType::Polyline);
    ASSERT_EQ(draft.Parts().Item(1).Count(), 2);
    EXPECT_NEAR(draft.Parts().Item(1).Item(2).X, 130, 0.2);
    // Dropping the only vertex leaves the drawing open with no vertex.
    d.W->SendObjectEvent(TFormMainMap::oeDropVertex);
    // The event itself keeps the drawing open even for a polyline. The Delete key goes further and
    // cancels a polyline left without vertices.
    EXPECT_TRUE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    d.W->SendObjectEvent(TFormMainMap::oeDropVertex); // nothing left to drop
    EXPECT_TRUE(d.W->FDrawing);
    // The cursor as a vertex.
    d.W->FCursorX = 10;
    d.W->FCursorY = 20;
    // Takes the vertex from FCursorX and FCursorY, so coordinates set by hand arrive exactly, with
    // no rounding to pixels.
    d.W->SendObjectEvent(TFormMainMap::oeAddCursorPoint);
    ASSERT_EQ(d.W->FPoints.size(), 1);
    EXPECT_EQ(d.W->FPoints[0].X, 10);
    // Codes outside 1 to 7 do nothing.
    for (int code : {0, 8, 100})
        EXPECT_EQ(SendWindowMessage(d.W.get(), WM_MAP_OBJECT_EVENT, MessageParam(d.W.get()), code), 1);
    // The message with an unknown code is still answered with 1, as handled, but the vertex and
    // the drawing stay as they were.
    EXPECT_EQ(d.W->FPoints.size(), 1);
    EXPECT_TRUE(d.W->FDrawing);
    d.W->CancelObjectProcess();
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);
}

TEST(MainMapObjects, OrthogonalPolygonSquaresTheLastVertex)
{
    DrawWindow d;
    d.UseTool(mtOrtho);
    d.W->FPoints.clear();
    // The drawing is set up by hand and fed through the cursor fields, so the result can be
    // checked to 1e-9, which clicks on whole pixels would not allow.
    d.W->FDrawing = true;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {12, 7}}) {
        d.W->FCursorX = x;
        d.W->FCursorY = y;
        d.W->SendObjectEvent(TFormMainMap::oeAddCursorPoint);
    }
    ASSERT_EQ(d.W->FPoints.size(), 3);
    // On the perpendicular through (10, 0) at the clicked point's distance from the first side.
    EXPECT_NEAR(d.W->FPoints[2].X, 10, 1e-9);
    // The first side runs from (0, 0) to (10, 0). The point (12, 7) lies 7 away from it, so the
    // new vertex goes 7 up the perpendicular at (10, 0) and 12 is dropped, giving (10, 7).
    EXPECT_NEAR(d.W->FPoints[2].Y, 7, 1e-9);
}

TEST(MainMapObjects, BranchesWithoutHooksDoNothing)
{
    DrawWindow d;
    // These tools leave their work to a branch or to a waiting result. With neither present a
    // click begins nothing, and a finish without a drawing must be harmless and silent.
    for (int tool : {ctMiddlePoint, mtZoneGaz, mtMoveGoogle}) {
        d.UseTool(tool);
        d.Click(100, 100);
        d.W->SendObjectEvent(TFormMainMap::oeFinish);
        EXPECT_FALSE(d.W->FDrawing) << tool;
        EXPECT_TRUE(d.W->FPoints.isEmpty()) << tool;
    }
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}

TEST(MainMapObjects, ZoneBranchRunsWithoutEditableLayerAndItsFailureIsShown)
{
    // There is no editable layer here, which stops the polygon tool but not a zone, since storing
    // is the branch's business.
    DrawWindow d(0, false);
    auto branch = std::make_shared<RecordingBranch>();
    MapWindowHooks().ZoneBranch = branch;
    d.UseTool(mtZoneGaz);
    d.Click(100, 100);
    d.Click(110, 100);
    d.Move(120, 105);
    d.Key(Qt::Key_Delete); // drops the last vertex, then a preview
    d.Click(130, 100);
    d.Key(Qt::Key_Return);
    // The first click gives Begin and ToolUsed, the second another ToolUsed. The move previews two
    // vertices and the cursor, 3 points. Delete drops a vertex and previews again with 2. One more
    // click leaves two vertices for Finish.
    EXPECT_EQ(branch->Calls, (QStringList{"Begin", "ToolUsed", "ToolUsed", "MouseMove 3", "DropVertex",
                                          "MouseMove 2", "ToolUsed", "Finish 2"}));
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());

    // A refused first click leaves nothing drawing; a failing finish is shown and cancelled.
    branch->Calls.clear();
    branch->Accept = false;
    // Begin is asked and refuses, so the click must not leave its vertex behind.
    d.Click(100, 100);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    branch->Accept = true;
    branch->Throw = true;
    d.Click(100, 100);
    d.Click(110, 100);
    d.Key(Qt::Key_Return);
    const auto errors = d.Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("MapX \"Создание объекта\""));
    // The text of the exception is shown as it is, under the same caption as a failed store.
    EXPECT_EQ(errors[0].Text, QStringLiteral("слой ограничений занят"));
    EXPECT_FALSE(d.W->FDrawing);
    // The exception must not skip the end of the busy state, or the window would ignore further
    // input.
    EXPECT_FALSE(d.W->FBusy);
}

TEST(MainMapObjects, PendingConstructedObjectIsStoredOnFinish)
{
    DrawWindow d;
    PointCoordRoundTo = 2;
    PointCoordRoundToUse = true;
    d.UseTool(ctMiddlePoint);
    // A construction has left its result waiting (as the construction code does).
    const engine::Feature point =
        d.W->Map().FeatureFactory().CreateSymbol(engine::Point(100.123456, 200.987654), CurrentStyle);
    // FPendingFeature is the object to be stored and FPendingObject the preview that stands for it
    // on the map. The finish event needs no clicks here and uses up both.
    d.W->FPendingFeature = point;
    ASSERT_TRUE(d.W->AddPreview(d.W->FPendingObject, point));
    EXPECT_EQ(d.Previews(), 1);
    d.W->SendObjectEvent(TFormMainMap::oeFinish);
    ASSERT_EQ(d.Stored(), 1);
    const engine::Feature stored = d.Record->Layer->AllFeatures().Item(1);
    // Rounding happens on storing: 100.123456 becomes 100.12 and 200.987654 becomes 200.99,
    // although the waiting object carried the full digits.
    EXPECT_DOUBLE_EQ(stored.Point().X, 100.12);
    EXPECT_DOUBLE_EQ(stored.Point().Y, 200.99);
    EXPECT_FALSE(d.W->FPendingObject.has_value());
    EXPECT_FALSE(d.W->FPendingFeature.has_value());
    EXPECT_EQ(d.Previews(), 0);
}

TEST(MainMapObjects, CancelOfAOneClickConstructionReturnsToTheSelectTool)
{
    DrawWindow d;
    d.UseTool(ctExtendLine);
    // Nothing has been drawn, yet the cancel asks the main window for the select tool. A polygon
    // keeps its tool after a cancel, so the count stays at 1 below.
    d.W->CancelObjectProcess();
    const auto set = d.Main.Of(WM_MAIN_SET_TOOL);
    ASSERT_EQ(set.size(), 1);
    EXPECT_EQ(set[0].LParam, mtSelectPoint);
    EXPECT_EQ(set[0].WParam, MessageParam(d.W.get()));
    d.UseTool(mtPolygon);
    d.W->CancelObjectProcess();
    EXPECT_EQ(d.Main.Count(WM_MAIN_SET_TOOL), 1);
}

TEST(MainMapObjects, TextRotationTurnsTheSelectedTextTowardsTheDoubleClick)
{
    DrawWindow d;
    PromptScope prompt([](const QString&, const QString&, QString& Value) {
        Value = QStringLiteral("Поле");
        return true;
    });
    d.UseTool(mtText);
    d.Click(150, 150);
    ASSERT_EQ(d.Stored(), 1);
    // Without a selected text the tool refuses to start.
    d.UseTool(mtRotateText);
    d.Click(150, 170);
    EXPECT_FALSE(d.W->FDrawing);
    // The text exists but is not selected, so the click ends in one warning and no drawing.
    EXPECT_EQ(d.Messages.OfKind(platform::MessageKind::Warning).size(), 1);

    engine::Layer& layer = *d.Record->Layer;
    layer.Selection().Replace(layer.AllFeatures());
    d.W->UpdateSelectionInfo(true);
    // The same click now starts the rotation: a copy of the text becomes the draft that turns with
    // the cursor.
    d.Click(150, 170);
    ASSERT_TRUE(d.W->FDrawing);
    ASSERT_TRUE(d.W->FDraftFeature.has_value());
    // The text stands above the place clicked for it, so its own Y is read to point exactly west,
    // where the angle is 180.
    const double textY = layer.AllFeatures().Item(1).Point().Y;
    d.Move(100, textY); // west of the text: the copy turns, the text itself not yet
    EXPECT_EQ(d.W->CreationLayer()->GetFeatureByID(d.W->FDraftFeature->FeatureKey()).Style().TextRotation(),
              180);
    EXPECT_EQ(layer.AllFeatures().Item(1).Style().TextRotation(), 0);
    DoubleClick(d.W->Map1, d.Pixel(150, 170)); // north of the text
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);
    // Angles run counterclockwise from east, so north is 90. The last place counts, not the 180
    // previewed on the way, and the same object is changed without adding a second one.
    EXPECT_EQ(layer.AllFeatures().Item(1).Style().TextRotation(), 90);
    EXPECT_EQ(d.Stored(), 1);
}

TEST(MainMapObjects, DragToolsNeedTwoPlacesAndSymbolsOneClick)
{
    DrawWindow d;
    PointCoordRoundTo = 1;
    PointCoordRoundToUse = true;
    // A line dragged onto its own start stores nothing; a circle needs a rim point too.
    for (int tool : {mtLine, mtCircle, mtEllipse, mtRect}) {
        d.UseTool(tool);
        // Press and release fall on one place, so the dragged shape has no extent and is dropped
        // without a message.
        d.Click(100, 100);
        EXPECT_FALSE(d.W->FDrawing) << tool;
    }
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());

    d.UseTool(mtSymbol);
    // With one decimal this becomes 120.0 and 130.0. A symbol needs just the one point, so a click
    // stores it.
    d.Click(120.04, 130.02);
    ASSERT_EQ(d.Stored(), 1);
    const engine::Feature symbol = d.Record->Layer->AllFeatures().Item(1);
    EXPECT_EQ(symbol.Type(), engine::FeatureType::Symbol);
    EXPECT_NEAR(symbol.Point().X, 120.0, 0.1);
    EXPECT_NEAR(symbol.Point().Y, 130.0, 0.1);
    // Rounded to one decimal.
    EXPECT_NEAR(symbol.Point().X * 10, std::round(symbol.Point().X * 10), 1e-6);
    EXPECT_NEAR(symbol.Point().Y * 10, std::round(symbol.Point().Y * 10), 1e-6);

    d.UseTool(mtCircle);
    // The drag runs from the centre to a point on the rim, giving the centre (150, 150) and the
    // radius 10.
    DragRect(d, 150, 150, 160, 150);
    ASSERT_EQ(d.Stored(), 2);
    const std::vector<GdalObject> read = ReadWithGdal(d.TablePath);
    ASSERT_EQ(read.size(), 2u);
    // The symbol was stored first, so the circle is the second object. The table keeps it as a
    // polygon.
    EXPECT_EQ(read[1].Type, wkbPolygon);
    ASSERT_GT(read[1].Points.size(), 8u);
    for (const auto& [x, y] : read[1].Points) {
        // Rounding moves each vertex slightly off the true circle, and the drag itself falls on
        // whole pixels, hence the wider tolerance of 0.2 for the radius.
        EXPECT_NEAR(std::hypot(x - 150, y - 150), 10, 0.2);
        EXPECT_NEAR(x * 10, std::round(x * 10), 1e-6); // every vertex rounded to one decimal
    }
}
