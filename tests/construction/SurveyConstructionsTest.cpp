// The angular and linear notch, the perpendicular, the direct survey and the polar point driven by
// clicks on a shown map window: the dialog each asks, the pending point, its save into the table
// with the point-rounding setting and the values the dialogs remember for the next run.
#include "ConstructionTestUtil.h"

#include "construction/ConstructionSettings.h"

using constructiontest::ConstructionWindow;

namespace {

using constructiontest::Answer;
using constructiontest::Fields;
using constructiontest::Offered;

// A view of 0.1 metre per pixel centred on Centre, so that clicks on decimetres are exact.
void View(ConstructionWindow& D, double Scale = 0.1, double CX = 0, double CY = 0)
{
    engine::Map& map = D.W->Map();
    map.ZoomTo(Scale * map.Width(), CX, CY);
}

void ClickAll(ConstructionWindow& D, const std::vector<engine::Point>& Points)
{
    for (const engine::Point& p : Points)
        D.Click(p.X, p.Y);
}

// The pending point, saved: the stored point of the table's last object.
std::pair<double, double> SaveAndRead(ConstructionWindow& D)
{
    EXPECT_TRUE(D.W->HasPendingConstruction());
    const int before = D.Stored();
    D.W->SaveConstruction();
    EXPECT_EQ(D.Stored(), before + 1);
    const auto points = ConstructionWindow::SymbolPoints(*D.Record->Layer);
    return points.empty() ? std::pair<double, double>{NAN, NAN} : points.back();
}

QStringList Warnings(ConstructionWindow& D)
{
    QStringList texts;
    for (const auto& m : D.Messages.OfKind(platform::MessageKind::Warning))
        texts << m.Text;
    return texts;
}

struct Case {
    const char* Name;
    std::vector<engine::Point> Clicks;
    Fields Values;
    double X, Y;
};

// Runs each case with its tool and dialog, saves the point and checks it against the hand value at
// Tolerance; then GDAL reads the same points, in the same order, from the table's files.
void RunCases(ConstructionWindow& D, int Tool, const char* Dialog, const std::vector<Case>& Cases,
              double Tolerance)
{
    PointCoordRoundToUse = true;
    PointCoordRoundTo = 4;
    std::vector<std::pair<double, double>> stored;
    D.UseTool(Tool);
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        D.Messages.Clear();
        testsupport::DialogScripts dialogs;
        Answer(dialogs, Dialog, c.Values);
        ClickAll(D, c.Clicks);
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(D.Messages.Shown.isEmpty())
            << (D.Messages.Shown.isEmpty() ? "" : D.Messages.Shown[0].Text.toStdString());
        const auto p = SaveAndRead(D);
        EXPECT_NEAR(p.first, c.X, Tolerance);
        EXPECT_NEAR(p.second, c.Y, Tolerance);
        // Stored at four decimals.
        EXPECT_NEAR(p.first * 1e4, std::round(p.first * 1e4), 1e-6);
        EXPECT_NEAR(p.second * 1e4, std::round(p.second * 1e4), 1e-6);
        stored.push_back(p);
    }
    const auto objects = drawtest::ReadWithGdal(D.TablePath);
    ASSERT_EQ(objects.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(objects[i].Type, wkbPoint);
        EXPECT_NEAR(objects[i].Points.at(0).first, stored[i].first, 1e-9) << i;
        EXPECT_NEAR(objects[i].Points.at(0).second, stored[i].second, 1e-9) << i;
    }
}

Fields Angles(int D1, int M1, int S1, int D2, int M2, int S2)
{
    return {{"EditAngle1Grad", QString::number(D1)}, {"EditAngle1Min", QString::number(M1)},
            {"EditAngle1Sec", QString::number(S1)},  {"EditAngle2Grad", QString::number(D2)},
            {"EditAngle2Min", QString::number(M2)},  {"EditAngle2Sec", QString::number(S2)}};
}

Fields Lengths(const char* L1, const char* L2 = nullptr)
{
    Fields f{{"EditLength1", QString::fromLatin1(L1)}};
    if (L2)
        f.push_back({"EditLength2", QString::fromLatin1(L2)});
    return f;
}

Fields AngleAndLength(int D, int M, int S, const char* L)
{
    return {{"EditAngle1Grad", QString::number(D)},
            {"EditAngle1Min", QString::number(M)},
            {"EditAngle1Sec", QString::number(S)},
            {"EditLength1", QString::fromLatin1(L)}};
}

} // namespace

TEST(AngularNotch, PointsSeenUnderTheGivenAnglesAreSavedRounded)
{
    ConstructionWindow d;
    View(d);
    RunCases(d, ctAngularNotch, "FormGeoBuildNotchByAngle",
             {
                 {"above", {{0, 0}, {10, 0}, {5, 5}}, Angles(45, 0, 0, 45, 0, 0), 5, 5},
                 {"below", {{0, 0}, {10, 0}, {5, -5}}, Angles(45, 0, 0, 45, 0, 0), 5, -5},
                 // tan 30 = y / x, tan 60 = y / (10 - x).
                 {"30 and 60", {{0, 0}, {10, 0}, {5, 5}}, Angles(30, 0, 0, 60, 0, 0), 7.5, 4.3301},
                 // A base running west: above it is its right side.
                 {"base to the west", {{10, 0}, {0, 0}, {5, 5}}, Angles(30, 0, 0, 60, 0, 0), 2.5, 4.3301},
                 // The direction point on the base line counts as the right side.
                 {"on the line", {{0, 0}, {10, 0}, {20, 0}}, Angles(45, 0, 0, 45, 0, 0), 5, -5},
             },
             1e-9);
}

TEST(LinearNotch, PointsAtTheGivenDistancesOnTheClickedSide)
{
    ConstructionWindow d;
    View(d);
    // The 999-gons of the circles cross near the true point; within a millimetre.
    RunCases(d, ctLinearNotch, "FormGeoBuildNotchByLine",
             {
                 {"above", {{0, 0}, {10, 0}, {5, 5}}, Lengths("6", "8"), 3.6, 4.8},
                 {"below", {{0, 0}, {10, 0}, {5, -5}}, Lengths("6", "8"), 3.6, -4.8},
                 {"on the line", {{0, 0}, {10, 0}, {-3, 0}}, Lengths("6", "8"), 3.6, -4.8},
                 // 8 and 6 on the base (0,0)-(6,8): the right angle at (7.68, 2.24) or at (0, 8).
                 {"diagonal right", {{0, 0}, {6, 8}, {5, 0}}, Lengths("8", "6"), 7.68, 2.24},
                 {"diagonal left", {{0, 0}, {6, 8}, {0, 5}}, Lengths("8", "6"), 0, 8},
                 // Lengths whose sum is the base: the circles touch on it, whatever the side.
                 {"touching, above", {{0, 0}, {10, 0}, {5, 5}}, Lengths("4", "6"), 4, 0},
                 {"touching, below", {{0, 0}, {10, 0}, {5, -5}}, Lengths("4", "6"), 4, 0},
                 {"touching inside", {{0, 0}, {4, 0}, {5, 5}}, Lengths("10", "6"), 10, 0},
             },
             1e-3);
    EXPECT_EQ(ConstructionParams.ConstructionValues[cvNotchLength1], 10);
    EXPECT_EQ(ConstructionParams.ConstructionValues[cvNotchLength2], 6);
}

TEST(LinearNotch, CirclesThatDoNotMeetAndLengthsShortOfTheBase)
{
    constructiontest::UnitNamesScope units;
    ConstructionWindow d;
    View(d);
    d.UseTool(ctLinearNotch);
    testsupport::DialogScripts dialogs;
    // One circle inside the other: their sum passes the dialog, yet they never cross.
    Answer(dialogs, "FormGeoBuildNotchByLine", Lengths("20", "5"));
    ClickAll(d, {{0, 0}, {10, 0}, {5, 5}});
    EXPECT_EQ(Warnings(d), QStringList{QStringLiteral(
                               "Невозможно создать точку пересечения, окружности не пересекаются.")});
    EXPECT_FALSE(d.W->HasPendingConstruction());

    // 2 and 3 on a base of 10 never reach the construction: refused, then cancelled.
    d.Messages.Clear();
    Offered seen;
    Answer(dialogs, "FormGeoBuildNotchByLine", Lengths("2", "3"), &seen, true);
    ClickAll(d, {{0, 0}, {10, 0}, {5, 5}});
    EXPECT_EQ(dialogs.Pending(), 0);
    // The dialog offered the last lengths and the window's unit.
    EXPECT_EQ(seen[QStringLiteral("EditLength1")], QStringLiteral("20"));
    EXPECT_EQ(seen[QStringLiteral("EditLength2")], QStringLiteral("5"));
    EXPECT_EQ(seen[QStringLiteral("LabelLength1Unit")], QStringLiteral("м"));
    EXPECT_EQ(seen[QStringLiteral("LabelLength2Unit")], QStringLiteral("м"));
    const auto balloons = d.Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Сумма длин должна превышать расстояние между точками (10)."));
    // Cancelled: nothing waits, the points are the previous points and the markers are gone.
    EXPECT_FALSE(d.W->HasPendingConstruction());
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    ASSERT_EQ(d.W->FPrevPoints.size(), 3);
    EXPECT_EQ(d.W->FPrevPoints[2].X, 5);
    // The cancelled answers are not remembered.
    EXPECT_EQ(ConstructionParams.ConstructionValues[cvNotchLength1], 20);
    EXPECT_EQ(d.Stored(), 0);
}

TEST(SurveyConstructions, CoincidentBasePointsAreRefusedBeforeAnyDialog)
{
    testsupport::DialogScripts dialogs; // any dialog shown fails the test
    ConstructionWindow d;
    View(d);
    for (const int tool :
         {int(ctAngularNotch), int(ctLinearNotch), int(ctPerpendiculars), int(ctPolarPoint)}) {
        SCOPED_TRACE(tool);
        d.Messages.Clear();
        d.UseTool(tool);
        ClickAll(d, {{2, 2}, {2, 2}, {5, 7}});
        EXPECT_EQ(Warnings(d), QStringList{QStringLiteral("Совпадение опорных точек.")});
        EXPECT_EQ(d.Previews(), 0);
        EXPECT_FALSE(d.W->HasPendingConstruction());
    }
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_EQ(d.Stored(), 0);
}

TEST(Perpendiculars, AlongTheBaseThenSquareToItOnTheClickedSide)
{
    ConstructionWindow d;
    View(d);
    RunCases(d, ctPerpendiculars, "FormGeoBuildPerpendicular",
             {
                 {"above", {{0, 0}, {10, 0}, {5, 5}}, Lengths("4", "3"), 4, 3},
                 {"below", {{0, 0}, {10, 0}, {5, -5}}, Lengths("4", "3"), 4, -3},
                 {"at the first point", {{0, 0}, {10, 0}, {5, 5}}, Lengths("0", "3"), 0, 3},
                 // Direction (0.6, 0.8) from (1, 1): the foot (4, 5), then 2.5 to the left.
                 {"diagonal", {{1, 1}, {4, 5}, {0, 5}}, Lengths("5", "2.5"), 2, 6.5},
             },
             1e-9);
    EXPECT_EQ(ConstructionParams.ConstructionValues[cvPerpendicularAlong], 5);
    EXPECT_EQ(ConstructionParams.ConstructionValues[cvPerpendicularSquare], 2.5);
}

TEST(DirectSurvey, AnAngleFromTheNorthTowardsTheDirectionPoint)
{
    ConstructionWindow d;
    View(d);
    RunCases(d, ctDirectSurvey, "FormGeoBuildSurvey",
             {
                 {"east", {{0, 0}, {5, 5}}, AngleAndLength(90, 0, 0, "10"), 10, 0},
                 {"west", {{0, 0}, {-5, 5}}, AngleAndLength(90, 0, 0, "10"), -10, 0},
                 {"north from the east", {{0, 0}, {5, 5}}, AngleAndLength(0, 0, 0, "10"), 0, 10},
                 {"north from the west", {{0, 0}, {-5, 5}}, AngleAndLength(0, 0, 0, "10"), 0, 10},
                 // The direction point on the station: the east, without a warning.
                 {"on the station", {{1, 1}, {1, 1}}, AngleAndLength(90, 0, 0, "10"), 11, 1},
                 // 30 degrees at 20: 20 sin 30 east, 20 cos 30 north.
                 {"30 degrees", {{0, 0}, {5, 5}}, AngleAndLength(30, 0, 0, "20"), 10, 17.3205},
             },
             1e-9);
}

TEST(PolarPoint, AnAngleFromTheOrientationTowardsTheDirectionPoint)
{
    ConstructionWindow d;
    View(d);
    RunCases(d, ctPolarPoint, "FormGeoBuildPolar",
             {
                 {"clockwise", {{0, 0}, {0, 10}, {5, 5}}, AngleAndLength(90, 0, 0, "2"), 2, 0},
                 {"counter-clockwise", {{0, 0}, {0, 10}, {-5, 5}}, AngleAndLength(90, 0, 0, "2"), -2, 0},
             },
             1e-9);
    // Further out: 45°30'00" at 50 from the pole (100, 100), the orientation due north.
    View(d, 0.5, 100, 150);
    d.UseTool(ctPolarPoint);
    testsupport::DialogScripts dialogs;
    Answer(dialogs, "FormGeoBuildPolar", AngleAndLength(45, 30, 0, "50"));
    ClickAll(d, {{100, 100}, {100, 200}, {150, 150}});
    const auto p = SaveAndRead(d);
    EXPECT_NEAR(p.first, 135.6625, 1e-9);
    EXPECT_NEAR(p.second, 135.0455, 1e-9);
    EXPECT_DOUBLE_EQ(ConstructionParams.ConstructionAngles[caPolarAngle], 45.5);
}

TEST(SurveyConstructions, DialogsOfferTheLastValuesAndACancelLeavesNothing)
{
    ConstructionWindow d;
    View(d);
    const struct {
        int Tool;
        const char* Dialog;
        std::vector<engine::Point> Clicks;
        Fields Values;
        std::vector<std::pair<const char*, const char*>> FirstOffer, SecondOffer;
    } rows[] = {
        {ctAngularNotch,
         "FormGeoBuildNotchByAngle",
         {{0, 0}, {10, 0}, {5, 5}},
         Angles(30, 15, 5, 60, 0, 59),
         {{"EditAngle1Grad", "45"}, {"EditAngle1Min", "0"}, {"EditAngle1Sec", "0"}, {"EditAngle2Grad", "45"}},
         {{"EditAngle1Grad", "30"},
          {"EditAngle1Min", "15"},
          {"EditAngle1Sec", "5"},
          {"EditAngle2Grad", "60"},
          {"EditAngle2Min", "0"},
          {"EditAngle2Sec", "59"}}},
        {ctLinearNotch,
         "FormGeoBuildNotchByLine",
         {{0, 0}, {10, 0}, {5, 5}},
         Lengths("6.25", "8"),
         {{"EditLength1", "1"}, {"EditLength2", "1"}},
         {{"EditLength1", "6.25"}, {"EditLength2", "8"}}},
        {ctPerpendiculars,
         "FormGeoBuildPerpendicular",
         {{0, 0}, {10, 0}, {5, 5}},
         Lengths("0", "3.5"),
         {{"EditLength1", "1"}, {"EditLength2", "1"}},
         {{"EditLength1", "0"}, {"EditLength2", "3.5"}}},
        {ctDirectSurvey,
         "FormGeoBuildSurvey",
         {{0, 0}, {5, 5}},
         AngleAndLength(120, 1, 2, "7"),
         {{"EditAngle1Grad", "45"}, {"EditAngle1Min", "0"}, {"EditAngle1Sec", "0"}, {"EditLength1", "1"}},
         {{"EditAngle1Grad", "120"}, {"EditAngle1Min", "1"}, {"EditAngle1Sec", "2"}, {"EditLength1", "7"}}},
        {ctPolarPoint,
         "FormGeoBuildPolar",
         {{0, 0}, {0, 10}, {5, 5}},
         AngleAndLength(10, 0, 30, "0.5"),
         {{"EditAngle1Grad", "45"}, {"EditAngle1Min", "0"}, {"EditAngle1Sec", "0"}, {"EditLength1", "1"}},
         {{"EditAngle1Grad", "10"}, {"EditAngle1Min", "0"}, {"EditAngle1Sec", "30"}, {"EditLength1", "0.5"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Dialog);
        d.UseTool(row.Tool);
        testsupport::DialogScripts dialogs;
        Offered first, second, third;
        Answer(dialogs, row.Dialog, row.Values, &first);
        ClickAll(d, row.Clicks);
        ASSERT_TRUE(d.W->HasPendingConstruction());
        d.W->CancelConstruction();
        // The next run offers what was entered; cancelled, it leaves nothing pending.
        Answer(dialogs, row.Dialog, {}, &second, true);
        d.W->RestorePreviousPoints();
        EXPECT_FALSE(d.W->HasPendingConstruction());
        EXPECT_EQ(d.Previews(), 0);
        EXPECT_TRUE(d.W->FPoints.isEmpty());
        EXPECT_EQ(d.W->FPrevPoints.size(), static_cast<qsizetype>(row.Clicks.size()));
        // A cancel changes nothing of what is remembered.
        Answer(dialogs, row.Dialog, {}, &third, true);
        d.W->RestorePreviousPoints();
        EXPECT_EQ(dialogs.Pending(), 0);
        for (const auto& [field, value] : row.FirstOffer)
            EXPECT_EQ(first[QString::fromLatin1(field)], QString::fromLatin1(value)) << field;
        for (const auto& [field, value] : row.SecondOffer) {
            EXPECT_EQ(second[QString::fromLatin1(field)], QString::fromLatin1(value)) << field;
            EXPECT_EQ(third[QString::fromLatin1(field)], QString::fromLatin1(value)) << field;
        }
        if (first.count(QStringLiteral("LabelLengthUnit"))) {
            EXPECT_EQ(first[QStringLiteral("LabelLengthUnit")], d.W->FLengthUnitText);
        }
    }
    EXPECT_EQ(d.Stored(), 0);
}
