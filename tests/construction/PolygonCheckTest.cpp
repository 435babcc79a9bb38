// The polygon check through "Проверка полигонов": the dialog "Анализ объектов" answered as a user
// would, the marks read from the layer they went to; the overlap search against the plain loop over
// all pairs.
#include "construction/PolygonCheck.h"

#include "ConstructionTestUtil.h"
#include "app/MapCommandsFixture.h"
#include "construction/ConstructionSettings.h"
#include "construction/TFormGeoBuildAnaliticCheck.h"
#include "engine/geometry/GeometryOps.h"

#include <QCheckBox>
#include <QToolButton>
#include <random>

using namespace mapcommands;

namespace {

using Points = std::vector<std::pair<double, double>>;

// PolygonCheckSettings as a test found them.
struct CheckSettingsScope {
    TPolygonCheckSettings Saved = PolygonCheckSettings;
    ~CheckSettingsScope() { PolygonCheckSettings = Saved; }
};

class PolygonCheck : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        InstallConstruction();
        PointCoordRoundToUse = false;
        // The values the program starts with.
        PolygonCheckSettings = TPolygonCheckSettings();
        PolygonCheckSettings.SelfStyle.SetSymbolType(2);
        PolygonCheckSettings.SelfStyle.SetSymbolCharacter(35);
        PolygonCheckSettings.SelfStyle.SetSymbolVectorSize(10);
        PolygonCheckSettings.SelfStyle.SetSymbolVectorColor(255);
        PolygonCheckSettings.OverlapStyle.SetRegionColor(65535);
        PolygonCheckSettings.OverlapStyle.SetRegionPattern(2);
        PolygonCheckSettings.Table = QStringLiteral("Косметический слой");
    }
    // Answers "Анализ объектов": the boxes set as given, the table chosen, then "Ок".
    void Answer(bool Self, bool Cross, const QString& Table = QStringLiteral("Косметический слой"))
    {
        Dialogs.Then([=](QDialog& D) {
            auto& d = dynamic_cast<TFormGeoBuildAnaliticCheck&>(D);
            d.CheckBoxSelf->setChecked(Self);
            if (d.CheckBoxCross->isEnabled())
                d.CheckBoxCross->setChecked(Cross);
            d.ComboBoxTables->setEditText(Table);
            d.BOk->click();
        });
    }
    engine::Layer& Cosmetic() { return Layer(QStringLiteral("Косметический слой")); }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    CheckSettingsScope SettingsKept;
    constructiontest::GlobalsScope Globals;
    TOperationTablesScope Tables;
    testsupport::DialogScripts Dialogs;
};

} // namespace

TEST_F(PolygonCheck, AFigureEightIsMarkedOnceAtItsCrossingAndATriangleNever)
{
    const QString plots =
        MakeTable(QStringLiteral("plots"), {{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false, {}, {1}},
                                            {{{20, 0}, {30, 0}, {25, 5}}, false, {}, {2}}});
    ASSERT_NE(Open({plots}), nullptr);
    const int before = Cosmetic().FeatureCount();
    Select(QStringLiteral("plots"), {1, 2});
    Answer(true, false);
    Trigger("ACT_ANALITIC_CHECK");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Texts(platform::MessageKind::Error).join('|').toStdString();
    const engine::Features all = Cosmetic().AllFeatures();
    ASSERT_EQ(all.Count(), before + 1);
    const engine::Feature mark = all.Item(all.Count());
    EXPECT_EQ(mark.Type(), engine::FeatureType::Symbol);
    EXPECT_EQ(mark.Point().X, 5);
    EXPECT_EQ(mark.Point().Y, 5);
    EXPECT_EQ(mark.Style().SymbolType(), 2);
    EXPECT_EQ(mark.Style().SymbolCharacter(), 35);
    EXPECT_EQ(mark.Style().SymbolVectorColor(), 255);
    EXPECT_EQ(Layer(QStringLiteral("plots")).FeatureCount(), 2);
}

TEST_F(PolygonCheck, OverlapsTakeThePartnerOutOfTheListAndNothingFoundIsSaid)
{
    // A overlaps B and C, B overlaps C; D lies apart.
    const QString plots = MakeTable(QStringLiteral("plots"), {{Square(0, 0, 10), false, {}, {1}},
                                                              {Square(5, 0, 10), false, {}, {2}},
                                                              {Square(0, 5, 10), false, {}, {3}},
                                                              {Square(100, 100, 10), false, {}, {4}}});
    ASSERT_NE(Open({plots}), nullptr);
    const int before = Cosmetic().FeatureCount();
    Select(QStringLiteral("plots"), {1, 2, 3});
    Answer(false, true);
    Trigger("ACT_ANALITIC_CHECK");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Texts(platform::MessageKind::Error).join('|').toStdString();
    const engine::Features all = Cosmetic().AllFeatures();
    ASSERT_EQ(all.Count(), before + 2);
    // A-B is [5,10]x[0,10], A-C is [0,10]x[5,10]; B-C is not marked.
    const engine::Feature ab = all.Item(before + 1), ac = all.Item(before + 2);
    EXPECT_EQ(ab.Bounds(), engine::Rectangle(5, 0, 10, 10));
    EXPECT_EQ(ac.Bounds(), engine::Rectangle(0, 5, 10, 10));
    EXPECT_NEAR(ab.Area(), 50, 1e-9);
    EXPECT_EQ(ab.Style().RegionColor(), 65535);
    EXPECT_EQ(ab.Style().RegionPattern(), 2);

    // The dialog offers the answers again: only overlaps, into the same table.
    Select(QStringLiteral("plots"), {1, 4});
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildAnaliticCheck&>(D);
        EXPECT_FALSE(d.CheckBoxSelf->isChecked());
        EXPECT_TRUE(d.CheckBoxCross->isChecked());
        EXPECT_FALSE(d.CheckBoxEmpty->isEnabled());
        EXPECT_EQ(d.ComboBoxTables->currentText(), QStringLiteral("Косметический слой"));
        d.BOk->click();
    });
    Trigger("ACT_ANALITIC_CHECK");
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Не обнаружено ошибок в полигонах.")});
    EXPECT_EQ(Cosmetic().FeatureCount(), before + 2);
}

TEST_F(PolygonCheck, TheDialogRefusesNoTableAndNoAnalysisAndDisablesPairChecksForOnePolygon)
{
    const QString plots = MakeTable(QStringLiteral("plots"), {{Square(0, 0, 10), false, {}, {1}}});
    ASSERT_NE(Open({plots}), nullptr);
    Select(QStringLiteral("plots"), {1});
    PolygonCheckSettings.OverlapOn = true;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildAnaliticCheck&>(D);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Анализ объектов"));
        EXPECT_EQ(d.size(), QSize(272, 281));
        EXPECT_FALSE(d.CheckBoxCross->isEnabled());
        EXPECT_FALSE(d.CheckBoxCross->isChecked());
        EXPECT_FALSE(d.CheckBoxEmpty->isEnabled());
        EXPECT_EQ(d.BSelfPickStyleSymbol->iconSize(), QSize(20, 20));
        // A typed name that is not a layer.
        d.CheckBoxSelf->setChecked(true);
        d.ComboBoxTables->setEditText(QStringLiteral("нет такой"));
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        const QList<platform::ShownMessage> first = Messages.OfKind(platform::MessageKind::Balloon);
        ASSERT_EQ(first.size(), 1);
        EXPECT_EQ(first[0].Balloon.Control, d.ComboBoxTables);
        // No analysis.
        d.CheckBoxSelf->setChecked(false);
        d.ComboBoxTables->setEditText(QStringLiteral("plots"));
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        const QList<platform::ShownMessage> second = Messages.OfKind(platform::MessageKind::Balloon);
        ASSERT_EQ(second.size(), 2);
        EXPECT_EQ(second[1].Balloon.Control, d.CheckBoxSelf);
        d.BCancel->click();
    });
    Trigger("ACT_ANALITIC_CHECK");
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 2);
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Таблица не выбрана."));
    EXPECT_EQ(balloons[1].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(balloons[1].Text, QStringLiteral("Не выбран ни один из анализов."));
    // Cancelled: nothing remembered.
    EXPECT_TRUE(PolygonCheckSettings.OverlapOn);
    EXPECT_EQ(PolygonCheckSettings.Table, QStringLiteral("Косметический слой"));
}

// The overlaps found equal, in order, those of the plain loop over every pair of listed polygons.
TEST(PolygonOverlaps, TheSearchGivesThePlainLoopsPairsInOrder)
{
    engine::Map map;
    std::mt19937 random(55);
    std::uniform_real_distribution<double> at(0, 400), side(2, 40);
    QList<engine::Feature> polygons;
    for (int i = 0; i < 300; ++i) {
        const double x = at(random), y = at(random), w = side(random), h = side(random);
        engine::Points p;
        p.AddXY(x, y);
        p.AddXY(x + w, y);
        p.AddXY(x + w * 0.7, y + h);
        p.AddXY(x, y + h * 0.8);
        polygons.append(map.FeatureFactory().CreateRegion(p));
    }
    // The plain loop: every pair tested, no boxes.
    std::vector<std::pair<int, int>> plain;
    std::vector<double> plainAreas;
    std::vector<bool> listed(polygons.size(), true);
    for (int i = 0; i < polygons.size(); ++i) {
        if (!listed[size_t(i)])
            continue;
        for (int j = 0; j < polygons.size(); ++j) {
            if (j == i || !listed[size_t(j)])
                continue;
            const engine::GeometryData common =
                engine::GeometryOps::IntersectFeatures(polygons[i].Geometry(), polygons[j].Geometry());
            if (engine::GeometryOps::PlanarArea(common) <= 0)
                continue;
            plain.emplace_back(i, j);
            plainAreas.push_back(engine::GeometryOps::PlanarArea(common));
            listed[size_t(j)] = false;
        }
    }
    const std::vector<TPolygonOverlap> found = FindOverlaps(polygons, map.FeatureFactory());
    ASSERT_GT(plain.size(), 20u);
    ASSERT_EQ(found.size(), plain.size());
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(found[k].First, plain[k].first);
        EXPECT_EQ(found[k].Second, plain[k].second);
        EXPECT_NEAR(found[k].Common.Area(), plainAreas[k], 1e-6);
    }
}

// Neighbours that share a side (their boxes meet along a line) are no overlap, and are passed over
// without an intersection; a ring crossing itself still fails the search as in the plain loop,
// also where its box only touches another's.
TEST(PolygonOverlaps, NeighboursSharingASideAreNoOverlapAndACrossedRingStillFails)
{
    engine::Map map;
    const auto square = [&](double X0, double Y0, double X1, double Y1) {
        engine::Points p;
        p.AddXY(X0, Y0);
        p.AddXY(X1, Y0);
        p.AddXY(X1, Y1);
        p.AddXY(X0, Y1);
        return map.FeatureFactory().CreateRegion(p);
    };
    // 0 and 1 share a side, 2 reaches 2 m into 1, 3 touches 0 at a corner only.
    QList<engine::Feature> polygons{square(0, 0, 10, 10), square(10, 0, 20, 10), square(18, 0, 28, 10),
                                    square(-10, 10, 0, 20)};
    const std::vector<TPolygonOverlap> found = FindOverlaps(polygons, map.FeatureFactory());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].First, 1);
    EXPECT_EQ(found[0].Second, 2);
    EXPECT_NEAR(found[0].Common.Area(), 20.0, 1e-9);

    // A bow tie left of 0, its box meeting 0's along the line x = 0.
    engine::Points bow;
    bow.AddXY(-10, 0);
    bow.AddXY(0, 10);
    bow.AddXY(0, 0);
    bow.AddXY(-10, 10);
    polygons.append(map.FeatureFactory().CreateRegion(bow));
    EXPECT_THROW(FindOverlaps(polygons, map.FeatureFactory()), std::exception);
}
