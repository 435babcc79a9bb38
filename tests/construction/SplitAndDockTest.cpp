// "Разделить полилинию по узлу" with clicks on the map near the nodes of a line, and "Пристыковать
// сторону" with the second object picked by selection in a chosen view; the table's objects, values
// and styles read back through GDAL.
#include "MouseConstructionWindow.h"
#include "engine/Dataset.h"
#include "engine/RowValues.h"

using namespace mousetest;

namespace {

// What GDAL reads of each row besides the geometry: obj_id and the style string.
struct RowText {
    QString Id;
    QString Style;
};

std::vector<RowText> ReadRowTexts(const QString& Path)
{
    std::vector<RowText> rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        rows.push_back({QString::fromUtf8(f->GetFieldAsString("obj_id")),
                        QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "")});
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// obj_id of row Row (from 1) := Id, written through the window.
void SetId(MouseWindow& M, int Row, int Id)
{
    engine::Feature f = M.Rec->Layer->AllFeatures().Item(Row);
    engine::RowValues values = M.Rec->GetDataset()->RowValues(f);
    values.Item(QStringLiteral("obj_id")).SetValue(QString::number(Id));
    M.W->BeginUpdate();
    f.Update(values);
    M.W->EndUpdate();
}

// Map units per screen millimetre at the window's scale, from the status text "1см = ...".
double PerMillimetre(MouseWindow& M)
{
    const QString scale = M.W->GetScaleText();
    return scale.section(QLatin1Char(' '), 2, 2).toDouble() / 10;
}

QString WorkFile(const MouseWindow& M)
{
    return M.Rec->WorkFile.isEmpty() ? M.Rec->FileName : M.Rec->WorkFile;
}

} // namespace

TEST_F(RealMapWindows, SplitLineAtNodeCutsTheLineAtTheConfirmedNode)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    const Ring five = {{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 0}};
    const Ring other = {{0, -20}, {10, -20}, {20, -20}};
    MouseWindow m(Messages, path, [&](engine::Map& Map) {
        engine::Style red;
        red.SetLineColor(255);
        red.SetLineWidth(3);
        engine::Features f;
        engine::Points p;
        for (const auto& [x, y] : five)
            p.AddXY(x, y);
        f.Add(Map.FeatureFactory().CreateLine(p, red)); // 1
        f.Add(Line(Map, other));                        // 2
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    SetId(m, 1, 7);
    SetId(m, 2, 8);
    const auto waitForClick = [&](int Row) {
        m.Select({Row});
        m.Trigger("ACT_GEOBUILD_DIV_POLY");
        EXPECT_TRUE(m.W->WaitsForClick(moSplitLineAtNode));
        EXPECT_EQ(CurrentMapTool, mtClickWait);
    };
    const auto notFound = [&] {
        return m.Balloons(QStringLiteral("Предупреждение"))
            .filter(QStringLiteral("Узел не обнаружен. В пределах 3 мм."))
            .size();
    };

    waitForClick(1);
    EXPECT_TRUE(m.HintShown(QStringLiteral("Щелкните мышкой возле узла,\rпо которому разъединить линию.")));

    // The last node and the first node of a one-part line are refused; the click is still awaited.
    const struct {
        double X, Y;
        QString Warning;
    } refusals[] = {
        {40.1, 0.1, QStringLiteral("Узел является последним и линия не может быть разделена по нему.")},
        {0.1, -0.1,
         QStringLiteral(
             "Узел является первым в единственном полигоне и линия не может быть разделена по нему.")},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Warning.toStdString());
        Messages.Clear();
        m.Answer(platform::MessageButton::Ok);
        m.Click(r.X, r.Y);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return !m.Warnings().isEmpty(); }));
        EXPECT_EQ(m.Warnings(), QStringList{r.Warning});
        EXPECT_TRUE(m.W->WaitsForClick(moSplitLineAtNode));
        ASSERT_EQ(m.Rows().size(), 2u);
        ExpectRing(m.Rows()[0].Rings.at(0), five);
    }

    // 10 screen millimetres away: the balloon, and the wait goes on.
    const double mm = PerMillimetre(m);
    ASSERT_GT(mm, 0);
    m.Click(20, 5 + 10 * mm);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return notFound() == 1; }));
    EXPECT_TRUE(m.W->WaitsForClick(moSplitLineAtNode));

    // Zoomed in twice, a click 2.5 millimetres of the old scale from a node is 5 of the new: missed.
    const double zoom = m.Map().Zoom();
    m.Map().ZoomTo(zoom / 2, 20, 5);
    ASSERT_NEAR(PerMillimetre(m), mm / 2, 1e-4);
    m.Click(20 + 2.5 * mm, 5);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return notFound() == 2; }));
    // At the old scale the same click finds node 3; Cancel keeps everything.
    m.Map().ZoomTo(zoom, 0, 0);
    m.Answer(platform::MessageButton::Cancel);
    m.Click(20 + 2.5 * mm, 5);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return m.Asked(QStringLiteral("Использовать узел: 20,5 ?")); }));
    EXPECT_EQ(notFound(), 2);
    EXPECT_TRUE(m.W->WaitsForClick(moSplitLineAtNode));
    EXPECT_EQ(m.Rows().size(), 2u);

    // Confirmed: the line keeps nodes 1 to 3 and its value, a new line of nodes 3 to 5 in its style.
    m.Answer(platform::MessageButton::Ok);
    const int markersBefore = m.Watch.MarkersAtQuestion.size();
    m.Click(20.1, 5.1);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !m.W->WaitsForClick(moSplitLineAtNode); }));
    const std::vector<Row> rows = m.Rows();
    ASSERT_EQ(rows.size(), 3u);
    ExpectRing(rows[0].Rings.at(0), {{0, 0}, {10, 0}, {20, 5}});
    ExpectRing(rows[2].Rings.at(0), {{20, 5}, {30, 0}, {40, 0}});
    ExpectRing(rows[1].Rings.at(0), other);
    const std::vector<RowText> texts = ReadRowTexts(WorkFile(m));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].Id, QStringLiteral("7"));
    EXPECT_EQ(texts[2].Id, QStringLiteral("0"));
    EXPECT_EQ(texts[2].Style, texts[0].Style);
    EXPECT_NE(texts[2].Style, texts[1].Style);
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    // The red marker was on the cosmetic layer while the question was open.
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_GT(m.Watch.MarkersAtQuestion.size(), markersBefore);
    EXPECT_EQ(m.Watch.MarkersAtQuestion.last(), cosmetic->FeatureCount() + 1);

    // Given again while it waits, the command ends the wait; nothing is split by a later click.
    waitForClick(2);
    m.Trigger("ACT_GEOBUILD_DIV_POLY");
    EXPECT_FALSE(m.W->WaitsForClick(moSplitLineAtNode));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);

    // A cancel of the object process while the click is awaited leaves the line in its table.
    waitForClick(2);
    m.W->CancelObjectProcess();
    EXPECT_EQ(m.Rows().size(), 3u);
    ExpectRing(m.Rows()[1].Rings.at(0), other);
    if (m.W->WaitsForClick(moSplitLineAtNode))
        m.Trigger("ACT_GEOBUILD_DIV_POLY");

    // Without LearnMode no hint.
    Messages.Clear();
    LearnMode = false;
    waitForClick(2);
    EXPECT_TRUE(m.Balloons(QStringLiteral("Подсказка")).isEmpty());
    m.Trigger("ACT_GEOBUILD_DIV_POLY");

    // Two lines selected (the main window keeps the command off): the warning, no wait.
    m.Select({1, 2});
    m.W->RunGisOperation(moSplitLineAtNode);
    EXPECT_EQ(m.Warnings().value(0), QStringLiteral("На редактируемом слое нет выделенной одной полилинии."));
    EXPECT_FALSE(m.W->WaitsForClick(moSplitLineAtNode));
    EXPECT_TRUE(m.Errors().isEmpty());
}

namespace {

// Two counter-clockwise plots side by side, sharing the side x = 100: the first one's nodes on it
// are slightly off, the second has four nodes there (its first vertex is not one of them).
const Ring First = {{-300, -60}, {100, -60}, {100.3, 2}, {100.2, 88}, {100, 150}, {-300, 150}, {-300, -60}};
const Ring Second = {{100, -50}, {400, -50}, {400, 150}, {100, 150}, {100, 90},
                     {100, 60},  {100, 30},  {100, 0},   {100, -50}};
// A first plot whose nodes run into view twice.
const Ring TwoRuns = {{-300, -60}, {100, -60}, {100.3, 2},  {130, 500},
                      {100.2, 88}, {100, 150}, {-300, 150}, {-300, -60}};
const Ring Far = {{5000, 5000}, {5010, 5000}, {5010, 5010}, {5000, 5010}, {5000, 5000}};

} // namespace

TEST_F(RealMapWindows, DockSideTakesTheNodesOfTheSecondObjectInView)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {First}));                                      // 1
        f.Add(Region(Map, {Second}));                                     // 2
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(100, 40))); // 3
        f.Add(Region(Map, {Far}));                                        // 4
        f.Add(Region(Map, {TwoRuns}));                                    // 5
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    engine::Map& map = m.Map();
    // A view 130 m high around the shared side: y from -20 to 110.
    const auto sideView = [&] {
        map.ZoomTo(130.0 * map.Width() / map.Height(), 100, 45);
        const engine::Rectangle b = map.Bounds();
        ASSERT_LT(b.YMin, -5);
        ASSERT_GT(b.YMin, -50);
        ASSERT_GT(b.YMax, 95);
        ASSERT_LT(b.YMax, 150);
        ASSERT_GT(b.XMin, -300);
        ASSERT_LT(b.XMax, 400);
    };
    const auto dock = [&](int FirstRow, int SecondRow) {
        m.Select({FirstRow});
        m.Trigger("ACT_GEOBUILD_SIDE_ATTACH");
        EXPECT_TRUE(m.W->WaitsForSelection(moDockSide));
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
        m.Answer(platform::MessageButton::Ok); // "Использовать выделенный объект?"
        m.Select({SecondRow});
        ASSERT_TRUE(drawtest::WaitUntil([&] { return !m.W->WaitsForSelection(moDockSide); }));
    };

    sideView();
    dock(1, 2);
    EXPECT_TRUE(m.HintShown(QStringLiteral("Выделите объект, \rк которому надо состыковать "
                                           "сторону.\r(Состыкованы будут узлы в пределах окна)")));
    EXPECT_TRUE(m.Asked(QStringLiteral("Использовать выделенный объект?")));
    const Ring docked = {{-300, -60}, {100, -60}, {100, 0},    {100, 30},  {100, 60},
                         {100, 90},   {100, 150}, {-300, 150}, {-300, -60}};
    ExpectRing(m.Rows()[0].Rings.at(0), docked);
    ExpectRing(m.Rows()[1].Rings.at(0), Second);
    // The second object's selection is cleared.
    EXPECT_EQ(m.Rec->Layer->Selection().Count(), 0);

    // Two runs in view: the first takes the borrowed nodes, the second run's vertices go.
    dock(5, 2);
    ExpectRing(m.Rows()[4].Rings.at(0), {{-300, -60},
                                         {100, -60},
                                         {100, 0},
                                         {100, 30},
                                         {100, 60},
                                         {100, 90},
                                         {130, 500},
                                         {100, 150},
                                         {-300, 150},
                                         {-300, -60}});

    // No node of the second object in view, and none of the first: the balloons, nothing changes.
    dock(1, 4);
    EXPECT_TRUE(m.Balloons(QStringLiteral("Предупреждение"))
                    .contains(QStringLiteral("Узлы второго объекта не обнаружены в пределах окна.")));
    ExpectRing(m.Rows()[0].Rings.at(0), docked);
    dock(4, 2);
    EXPECT_TRUE(m.Balloons(QStringLiteral("Предупреждение"))
                    .contains(QStringLiteral("Узлы первого объекта не обнаружены в пределах окна.")));
    ExpectRing(m.Rows()[3].Rings.at(0), Far);

    // A point as the second object: the question; OK waits for another one.
    m.Select({1});
    m.Trigger("ACT_GEOBUILD_SIDE_ATTACH");
    m.Answer(platform::MessageButton::Ok); // "Использовать выделенный объект?"
    m.Answer(platform::MessageButton::Ok); // "Выбрать другой объект?"
    m.Select({3});
    ASSERT_TRUE(drawtest::WaitUntil([&] {
        return m.Asked(QStringLiteral("Объект, к которому состыковывают, должен быть ломаной или "
                                      "многоугольником.\rВыбрать другой объект?"));
    }));
    EXPECT_TRUE(m.W->WaitsForSelection(moDockSide));
    ExpectRing(m.Rows()[0].Rings.at(0), docked);
    // Given again, the command ends the wait.
    m.Trigger("ACT_GEOBUILD_SIDE_ATTACH");
    EXPECT_FALSE(m.W->WaitsForSelection(moDockSide));

    // Zoomed out until both are whole: the first plot's part becomes the second's, run in the
    // first one's direction from the second's first vertex.
    map.ZoomTo(2000, 0, 0);
    dock(1, 2);
    ExpectRing(m.Rows()[0].Rings.at(0), {{100, -50},
                                         {100, 0},
                                         {100, 30},
                                         {100, 60},
                                         {100, 90},
                                         {100, 150},
                                         {400, 150},
                                         {400, -50},
                                         {100, -50}});
    EXPECT_TRUE(m.Errors().isEmpty());
    EXPECT_TRUE(m.Warnings().isEmpty());
}
