// The store of one adjoining owner (code 57 of the map window's adjoiner routine) on a real catalogue
// in a real main window: the stretch and the creation context filled as the interactive creation
// fills them, the rows read back from the table's files through GDAL.
#include "AdjoinerTestSupport.h"

#include "cadastre/CadastreSettings.h"
#include "common/WidgetInput.h"
#include "core/geometry/MathOp.h"
#include "engine/view/MapView.h"

using namespace adjoinertest;
using platform::MessageKind;
using AdjoinerStoreTest = AdjoinerWindowTest;

// The defaults of CADASTRE: strip 1 m on the left, leaders of 3 m, the first letter drawn, no name.
TEST_F(AdjoinerStoreTest, OneNodeWithLeadersWritesEveryRowInOrder)
{
    Stretch({{0, -3}, {0, 0}, {3, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(LastMessage, QString());

    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows), QStringList({"brd", "lin", "lin", "le1", "le2", "nam", "pts"}));
    for (const StoredRow& row : rows) {
        SCOPED_TRACE(row["parent_rel"].toStdString());
        EXPECT_EQ(row["obj_id"], QStringLiteral("11"));
        EXPECT_EQ(row["parent_id"], QStringLiteral("5"));
        EXPECT_EQ(row["name"], QStringLiteral("Петренко П.П."));
        EXPECT_EQ(row["L_1"], QStringLiteral("А"));
        EXPECT_EQ(row["L_2"], QStringLiteral("Б"));
        if (row["parent_rel"] != QLatin1String("pts")) {
            EXPECT_EQ(row["parent_node"], QString());
        }
        // The person data only on the name row.
        EXPECT_EQ(row["fio"],
                  row["parent_rel"] == QLatin1String("nam") ? QStringLiteral("Петренко Петро") : QString());
    }
    EXPECT_EQ(ReadObjectCounter(*W), 11);

    // The strip: the left edge cut back along both leaders.
    EXPECT_EQ(rows[0].Geometry, QStringLiteral("polygon"));
    EXPECT_EQ(rows[0].Points, Polyline({{0, -3}, {0, 0}, {3, 0}, {2, 1}, {-1, 1}, {-1, -2}, {0, -3}}));
    EXPECT_EQ(rows[1].Points, Polyline({{0, -3}, {0, 0}}));
    EXPECT_EQ(rows[2].Points, Polyline({{3, 0}, {0, 0}}));
    // The first letter drawn 4 m beyond the first leader's end, the second hidden beyond the last.
    EXPECT_EQ(rows[3].Geometry, QStringLiteral("text"));
    EXPECT_EQ(rows[3].Caption, QStringLiteral("А"));
    EXPECT_EQ(rows[3].Points, Polyline{QPointF(0, -7)});
    EXPECT_EQ(rows[4].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[4].Points, Polyline{QPointF(7, 0)});
    // The name hidden beside the node, left of the side to the next point.
    EXPECT_EQ(rows[5].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[5].Points, Polyline{QPointF(0, 1)});
    EXPECT_EQ(rows[5]["jur_phiz"], QStringLiteral("физ"));
    EXPECT_EQ(rows[5]["inn"], QString());
    // The node: the plot's first node.
    EXPECT_EQ(rows[6].Points, Polyline{QPointF(0, 0)});
    EXPECT_EQ(rows[6]["parent_node"], QStringLiteral("1_1"));
    EXPECT_EQ(rows[6]["pt_x"], QStringLiteral("0.00"));
    EXPECT_EQ(rows[6]["pt_y"], QStringLiteral("0.00"));
}

// The empty person value reaches the row as the blank of a character field (the engine's value
// before the file pads it).
TEST_F(AdjoinerStoreTest, AnEmptyPersonValueIsWrittenAsOneBlank)
{
    Stretch({{0, -3}, {0, 0}, {3, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    TMapXLayer* layer = Layer("smezhiniki_cdb");
    bool found = false;
    for (const engine::Feature& f : layer->Layer->AllFeatures()) {
        if (layer->GetDataset()->Value(f, QStringLiteral("parent_rel")).trimmed() != QLatin1String("nam"))
            continue;
        found = true;
        const engine::RowValues values = layer->GetDataset()->RowValues(f);
        EXPECT_EQ(values.Item(QStringLiteral("inn")).Value(), QStringLiteral(" "));
    }
    EXPECT_TRUE(found);
}

TEST_F(AdjoinerStoreTest, WithoutLeadersLettersAreHiddenAndEveryPointIsANode)
{
    AdjoinBorderUseDirection = false;
    Stretch({{0, 0}, {10, 0}, {20, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows), QStringList({"brd", "le1", "le2", "nam", "pts", "pts", "pts"}));
    EXPECT_EQ(rows[0].Points, Polyline({{0, 0}, {10, 0}, {20, 0}, {20, 1}, {10, 1}, {0, 1}, {0, 0}}));
    EXPECT_EQ(rows[1].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[1].Points, Polyline{QPointF(-4, 0)});
    EXPECT_EQ(rows[2].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[2].Points, Polyline{QPointF(24, 0)});
    EXPECT_EQ(rows[3].Points, Polyline{QPointF(0, 1)});
    // (10, 0) is the plot's fourth node, (20, 0) none of its nodes.
    QStringList nodes, xs;
    for (const StoredRow& row : OfKind(rows, "pts")) {
        nodes << row["parent_node"];
        xs << row["pt_x"];
    }
    EXPECT_EQ(nodes, QStringList({"1_1", "1_4", "1_0"}));
    EXPECT_EQ(xs, QStringList({"0.00", "10.00", "20.00"}));
}

// The strip's outline for the three kinds and with and without leaders.
TEST_F(AdjoinerStoreTest, StripOutlines)
{
    const struct {
        const char* Name;
        int Kind;
        bool Leaders;
        Polyline Points;
        Polyline Outline;
    } cases[] = {
        {"turn, left, mitred",
         0,
         false,
         {{0, 0}, {10, 0}, {10, -10}},
         {{0, 0}, {10, 0}, {10, -10}, {11, -10}, {11, 1}, {0, 1}, {0, 0}}},
        {"turn, right",
         1,
         false,
         {{0, 0}, {10, 0}, {10, -10}},
         {{0, -1}, {9, -1}, {9, -10}, {10, -10}, {10, 0}, {0, 0}, {0, -1}}},
        {"one node, right, cut back along the leaders",
         1,
         true,
         {{0, -3}, {0, 0}, {3, 0}},
         {{1, -2}, {1, -1}, {2, -1}, {3, 0}, {0, 0}, {0, -3}, {1, -2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CadastreSettings.AdjoinBorderType = c.Kind;
        AdjoinBorderUseDirection = c.Leaders;
        Stretch(c.Points);
        const int before = int(Rows().size());
        W->CreateAdjoiner(moAdjoinerStore);
        const QList<StoredRow> rows = Rows().mid(before);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0]["parent_rel"], QStringLiteral("brd"));
        EXPECT_EQ(rows[0].Points, c.Outline);
    }
}

// "По обеим" with leaders: the strip ends in a point at each leader's outer end.
TEST_F(AdjoinerStoreTest, BothSidesWithLeadersEndInThePointsOfTheLeaders)
{
    CadastreSettings.AdjoinBorderType = 2;
    Stretch({{0, -3}, {0, 0}, {3, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    const QList<StoredRow> rows = Rows();
    ASSERT_FALSE(rows.isEmpty());
    const Polyline outline = rows[0].Points;
    ASSERT_EQ(outline.size(), 10);
    // Right edge forward from the first leader's end to the last's, left edge back from there.
    EXPECT_EQ(outline.first(), QPointF(0, -3));
    EXPECT_EQ(outline[4], QPointF(3, 0));
    EXPECT_EQ(outline[5], QPointF(3, 0));
    EXPECT_EQ(outline.last(), QPointF(0, -3));
    // The left edge runs 1 m left of the stretch, mitred at the node, cut back along the leaders.
    EXPECT_EQ(outline.mid(6, 3), Polyline({{2, 1}, {-1, 1}, {-1, -2}}));
    // The right edge 1 m right of the stretch at the node.
    EXPECT_EQ(outline[2], QPointF(1, -1));
}

// The name drawn: a text of the name beside the node, turned along the side it stands at.
TEST_F(AdjoinerStoreTest, TheDrawnNameReadsAlongItsSide)
{
    CadastreSettings.AdjoinBorderWriteName = true;
    AdjoinBorderUseDirection = false;
    const struct {
        Polyline Points;
        QPointF At;
        int Rotation;
    } cases[] = {
        {{{0, 0}, {10, 0}}, {0, 1}, 0},
        {{{0, 0}, {0, 10}}, {-1, 0}, 270},
        {{{0, 0}, {10, 10}}, {-std::sqrt(0.5), std::sqrt(0.5)}, 45},
        {{{10, 10}, {0, 0}}, {10 + std::sqrt(0.5), 10 - std::sqrt(0.5)}, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rotation);
        Stretch(c.Points);
        W->CreateAdjoiner(moAdjoinerStore);
        TMapXLayer* layer = Layer("smezhiniki_cdb");
        const engine::Features all = layer->Layer->AllFeatures();
        std::optional<engine::Feature> name;
        for (int i = 1; i <= all.Count(); ++i)
            if (layer->GetDataset()->Value(all.Item(i), QStringLiteral("parent_rel")).trimmed() == "nam")
                name = all.Item(i);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->Type(), engine::FeatureType::Text);
        EXPECT_EQ(name->Caption(), QStringLiteral("Петренко П.П."));
        EXPECT_EQ(name->Style().TextRotation(), c.Rotation);
        EXPECT_NEAR(name->Point().X, c.At.x(), 1e-3);
        EXPECT_NEAR(name->Point().Y, c.At.y(), 1e-3);
    }
}

// The ring questions: a stretch once round the plot and a stretch ending on the first owner's
// leader both propose "А" as the second letter.
TEST_F(AdjoinerStoreTest, RingQuestionsSetTheClosingLetter)
{
    const QString only =
        QStringLiteral("Программа определила, что это единственный смежник, но буква не \"А\" "
                       "указана.\rПоставить \"А\" второй буквой?");
    const QString last = QStringLiteral("Программа определила, что это последний смежник, но буква не \"А\" "
                                        "указана.\rПоставить \"А\" второй буквой?");
    const Polyline round = {{0, -3}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {3, -3}};
    const struct {
        const char* Name;
        QString Second;
        std::optional<platform::MessageButton> Answer;
        QStringList Questions;
        QString Stored; // "" when nothing is stored
    } cases[] = {
        {"Yes", QStringLiteral("Б"), platform::MessageButton::Yes, {only}, QStringLiteral("А")},
        {"No", QStringLiteral("Б"), platform::MessageButton::No, {only}, QStringLiteral("Б")},
        {"Cancel", QStringLiteral("Б"), platform::MessageButton::Cancel, {only}, QString()},
        {"already А", QStringLiteral("А"), std::nullopt, {}, QStringLiteral("А")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        if (c.Answer)
            Messages.Answer(*c.Answer);
        AdjoinerContextOf(*W).Letter2 = c.Second;
        Stretch(round);
        const int before = int(Rows().size());
        const int counter = ReadObjectCounter(*W);
        W->CreateAdjoiner(moAdjoinerStore);
        EXPECT_EQ(Texts(MessageKind::Question), c.Questions);
        const QList<StoredRow> rows = Rows().mid(before);
        if (c.Stored.isEmpty()) {
            // Nothing written, no number taken, the stretch kept for another try.
            EXPECT_TRUE(rows.isEmpty());
            EXPECT_EQ(ReadObjectCounter(*W), counter);
            EXPECT_EQ(AdjoinerDrawingOf(*W).Points.size(), round.size());
            continue;
        }
        ASSERT_EQ(rows.size(), 11);
        EXPECT_EQ(rows[0]["L_2"], c.Stored);
        EXPECT_EQ(ReadObjectCounter(*W), counter + 1);
        EXPECT_EQ(OfKind(rows, "pts").size(), 5);
    }

    // A stretch whose last node lies on the leader of the first owner ("А"-...) closes the ring.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    AdjoinerContextOf(*W).Letter1 = QStringLiteral("В");
    AdjoinerContextOf(*W).Letter2 = QStringLiteral("Г");
    Stretch({{13, 3}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {-3, 3}});
    AdjoinerDrawingOf(*W).NodeFeature = W->Map().FeatureFactory().CreateSymbol(engine::Point(0, 0));
    const int before = int(Rows().size());
    W->CreateAdjoiner(moAdjoinerStore);
    EXPECT_EQ(Texts(MessageKind::Question), QStringList{last});
    const QList<StoredRow> rows = Rows().mid(before);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0]["L_2"], QStringLiteral("А"));
}

// Silent mode (the batch entry): no question, no preview removed, no update bracket; outside it a
// store removes the previews and ends the selection wait.
TEST_F(AdjoinerStoreTest, SilentModeAsksNothingAndLeavesThePreviews)
{
    engine::Layer* cosmetic = W->Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    const Polyline round = {{0, -3}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {3, -3}};
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        Messages.Clear();
        Messages.Answer(platform::MessageButton::No);
        Stretch(round);
        AdjoinerDrawingOf(*W).StripPreview = cosmetic->AddFeature(Region({{0, 0}, {0, 1}, {1, 1}}));
        W->FWaitSelection = true;
        {
            ValueScope<bool> mode(SilentMode, silent);
            W->CreateAdjoiner(moAdjoinerStore);
        }
        EXPECT_EQ(Texts(MessageKind::Question).size(), silent ? 0 : 1);
        EXPECT_EQ(BusyWhileWriting, !silent);
        EXPECT_EQ(AdjoinerDrawingOf(*W).StripPreview.has_value(), silent);
        EXPECT_EQ(cosmetic->FeatureCount(), silent ? 1 : 0);
        EXPECT_EQ(W->FWaitSelection, silent);
        EXPECT_FALSE(W->FBusy);
        if (silent) {
            cosmetic->DeleteFeature(*AdjoinerDrawingOf(*W).StripPreview);
            AdjoinerDrawingOf(*W).StripPreview.reset();
        }
    }
    EXPECT_EQ(OfKind(Rows(), "brd").size(), 2);
}

TEST_F(AdjoinerStoreTest, AFailingRowStopsTheStoreAndKeepsTheRowsBeforeIt)
{
    const QString reason = QStringLiteral("Таблица не принимает строку.");
    const struct {
        TAdjoinerRow Failing;
        QString Operation;
        QStringList Kept;
        int Counter;
    } cases[] = {
        {TAdjoinerRow::Border, QStringLiteral("Создание границы смежника в кадастре."), {}, 11},
        {TAdjoinerRow::Leader, QStringLiteral("Создание линии выноса смежника в кадастре."), {"brd"}, 12},
        {TAdjoinerRow::FirstLetter,
         QStringLiteral("Создание букв выноса границы смежника."),
         {"brd", "lin", "lin"},
         13},
        {TAdjoinerRow::Name,
         QStringLiteral("Создание названия смежника."),
         {"brd", "lin", "lin", "le1", "le2"},
         14},
        {TAdjoinerRow::Node,
         QStringLiteral("Занесение точек смежника в кадастр."),
         {"brd", "lin", "lin", "le1", "le2", "nam"},
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Operation.toStdString());
        Messages.Clear();
        FailingRow = c.Failing;
        Stretch({{0, -3}, {0, 0}, {3, 0}});
        const int before = int(Rows().size());
        W->CreateAdjoiner(moAdjoinerStore);
        EXPECT_EQ(Texts(MessageKind::Error),
                  QStringList{QStringLiteral("Операция: ") + c.Operation + QStringLiteral("\r") + reason});
        EXPECT_EQ(LastMessage, reason);
        EXPECT_EQ(Kinds(Rows().mid(before)), c.Kept);
        // The number was taken before the first row: a failing strip leaves it unused.
        EXPECT_EQ(ReadObjectCounter(*W), c.Counter);
    }
}

TEST_F(AdjoinerStoreTest, AWindowWithoutTheAdjoinerTableWritesNothing)
{
    W->CloseLayers({QStringLiteral("smezhiniki_cdb")}, true);
    ASSERT_EQ(Layer("smezhiniki_cdb"), nullptr);
    Stretch({{0, -3}, {0, 0}, {3, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Кадастровый слой: \"smezhiniki_cdb\" не найден.")});
    EXPECT_EQ(ReadObjectCounter(*W), 10);
}

using AdjoinerLettersTest = AdjoinerWindowTest;

// The letters proposed for a new owner of a plot after the plot's last stored row.
TEST_F(AdjoinerLettersTest, ProposalFollowsTheLastRowOfThePlot)
{
    const struct {
        QStringList Stored; // "first-second" per row of the plot, in stored order
        TAdjoinerLetters Proposed;
    } cases[] = {
        {{}, {"А", "Б"}},
        {{"В-Г"}, {"Г", "Д"}},
        {{"Я-АА"}, {"АА", "АБ"}},
        {{"БЮ-БЯ"}, {"БЯ", "БЯ"}},
        {{"А-А"}, {"А", "Б"}},
        {{"Б-Б"}, {"Б", "В"}},
        {{"В-В"}, {"Б", "Г"}},
        {{"в-г"}, {"в", "г"}},
        {{"A-Б"}, {"A", "В"}}, // a Latin "A" is not in the sequence
        {{"А-Б", "Д-Е", "Б-В"}, {"В", "Г"}},
    };
    TMapXLayer* layer = Layer("smezhiniki_cdb");
    int plot = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored.join(QLatin1Char(',')).toStdString());
        ++plot;
        for (const QString& letters : c.Stored)
            AddRow("smezhiniki_cdb", W->Map().FeatureFactory().CreateSymbol(engine::Point(plot, 0)),
                   {{"obj_id", plot * 10},
                    {"parent_id", plot},
                    {"parent_rel", "brd"},
                    {"L_1", letters.section(QLatin1Char('-'), 0, 0)},
                    {"L_2", letters.section(QLatin1Char('-'), 1, 1)}});
        EXPECT_EQ(ProposeAdjoinerLetters(*layer, QString::number(plot)), c.Proposed);
    }
    // A plot id that is no number finds nothing (it is bound, never pasted into the search).
    EXPECT_EQ(ProposeAdjoinerLetters(*layer, QStringLiteral("101 OR 1=1")), TAdjoinerLetters());
}

TEST(AdjoinerRecord, RowCodesReadTrimmedAndLetIsTheFirstLetter)
{
    const struct {
        const char* Code;
        TAdjoinerRow Kind;
    } cases[] = {
        {"brd", TAdjoinerRow::Border},         {"lin", TAdjoinerRow::Leader},
        {"le1", TAdjoinerRow::FirstLetter},    {"let", TAdjoinerRow::FirstLetter},
        {" LE2 ", TAdjoinerRow::SecondLetter}, {"nam", TAdjoinerRow::Name},
        {"pts", TAdjoinerRow::Node},           {"", TAdjoinerRow::Other},
        {"le3", TAdjoinerRow::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(AdjoinerRowOf(QString::fromLatin1(c.Code)), c.Kind);
    }
    // What is written back: never "let".
    EXPECT_EQ(AdjoinerRowCode(TAdjoinerRow::FirstLetter), QStringLiteral("le1"));
    EXPECT_TRUE(IsWholeRingStretch(7, 4));
    EXPECT_FALSE(IsWholeRingStretch(6, 4));
    EXPECT_FALSE(IsWholeRingStretch(3, 0));
}

// From the map view of a shown main window: presses on the map reach the adjoiner routine through
// the window's mouse handling (code 55 while the creation waits for a leader), and the last leader
// stores. The leader step here is a stand-in for the interactive creation's: it fixes each leader
// AdjoinBorderDirectionLength from the stretch's end towards the press, then stores with code 57.
TEST_F(AdjoinerStoreTest, PressesOnTheMapStoreTheAdjoinerThroughTheWindowsRoutine)
{
    struct StepScope {
        ~StepScope() { SetAdjoinerStep(55, {}); }
    } steps;
    ASSERT_TRUE(SetAdjoinerStep(55, [](MapWindowContext& Window) {
        if (!AdjoinerDrawingOf(Window).WaitFirstLeader && !AdjoinerDrawingOf(Window).WaitLastLeader)
            return;
        const TMapPoint p = AdjoinerDrawingOf(Window).Points.last();
        TMapPoint e = p;
        OffsetPointAlong(2, e.X, e.Y, p.X, p.Y, Window.CursorX(), Window.CursorY(), p.X, p.Y,
                         CadastreSettings.AdjoinBorderDirectionLength);
        if (AdjoinerDrawingOf(Window).WaitFirstLeader) {
            AdjoinerDrawingOf(Window).Points = {e, p};
            AdjoinerDrawingOf(Window).LeftLine.clear();
            AdjoinerDrawingOf(Window).RightLine.clear();
            AddAdjoinerBoundarySegment(Window);
            AdjoinerDrawingOf(Window).WaitFirstLeader = false;
            return;
        }
        AdjoinerDrawingOf(Window).Points << e;
        AddAdjoinerBoundarySegment(Window);
        AdjoinerDrawingOf(Window).WaitLastLeader = false;
        Window.CreateAdjoiner(moAdjoinerStore);
    }));
    Form->resize(1000, 700);
    Form->show();
    W->Map().SetZoom(60);
    W->Map().SetCenterX(0);
    W->Map().SetCenterY(0);
    // The creation waits for the first leader at the node (0, 0) of plot 5.
    Stretch({{0, 0}});
    W->FPendingOp = 52;
    W->FWaitSelection = true;
    AdjoinerDrawingOf(*W).WaitFirstLeader = true;
    auto press = [&](double X, double Y) {
        const QPoint at = W->Map().MapToScreen(engine::Point(X, Y)).toPoint();
        testsupport::Press(W->Map1, at);
        testsupport::Release(W->Map1, at);
    };
    press(0, -20);
    ASSERT_EQ(AdjoinerDrawingOf(*W).Points.size(), 2);
    EXPECT_EQ(OfKind(Rows(), "brd").size(), 0);
    // The node (3, 0) was collected and the user chose to finish: the last leader is awaited.
    AdjoinerDrawingOf(*W).Points << TMapPoint{3, 0, QString()};
    AddAdjoinerBoundarySegment(*W);
    AdjoinerDrawingOf(*W).WaitLastLeader = true;
    press(20, 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows), QStringList({"brd", "lin", "lin", "le1", "le2", "nam", "pts", "pts"}));
    for (const StoredRow& row : rows)
        EXPECT_EQ(row["obj_id"], QStringLiteral("11"));
    // The leaders from their outer ends, 3 m towards the presses, to the stretch's end nodes.
    ASSERT_EQ(rows[1].Points.size(), 2);
    EXPECT_NEAR(rows[1].Points[0].x(), 0, 0.05);
    EXPECT_NEAR(rows[1].Points[0].y(), -3, 0.05);
    EXPECT_EQ(rows[1].Points[1], QPointF(0, 0));
    ASSERT_EQ(rows[2].Points.size(), 2);
    EXPECT_NEAR(rows[2].Points[0].x(), 6, 0.05);
    EXPECT_NEAR(rows[2].Points[0].y(), 0, 0.05);
    EXPECT_EQ(rows[2].Points[1], QPointF(3, 0));
    EXPECT_EQ(rows[6]["parent_node"], QStringLiteral("1_1"));
    EXPECT_EQ(rows[7]["parent_node"], QStringLiteral("1_0"));
    EXPECT_EQ(rows[7]["pt_x"], QStringLiteral("3.00"));
    // The store's bracket: the creation reset, the window out of its update bracket.
    EXPECT_FALSE(W->FWaitSelection);
    EXPECT_FALSE(W->FBusy);
    EXPECT_EQ(ReadObjectCounter(*W), 11);
}
