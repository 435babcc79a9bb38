// The traversal correction of the editors: quarters and plots clockwise, land uses against the first
// part of their plot, nothing with the setting off, refusals that say why, and the map's numeric
// system put back also after an engine error.
#include "EditorTestSupport.h"

#include "cadastre/CadastreSettings.h"
#include "core/coords/Projections.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/settings/MapGlobal.h"

using namespace editortest;

namespace {

// A ring of two distinct points (one of them repeated): its direction cannot be told, and reversed
// it reads otherwise.
engine::Points Degenerate(double X, double Y)
{
    engine::Points points;
    // For Degenerate(100, 100) the x values run 100, 100, 110, 100 and reversed 100, 110, 100,
    // 100. The ring encloses no area, yet comparing the point lists still shows whether it was
    // turned.
    for (const QPointF& p : QList<QPointF>{{X, Y}, {X, Y}, {X + 10, Y}, {X, Y}})
        points.AddXY(p.x(), p.y());
    return points;
}

} // namespace

// Each case runs on both layers through that layer's own dialog. The stored points are read before
// and after the call and compared with an expectation built from the first reading.
TEST_F(EditorTest, QuartersAndPlotsAreMadeClockwiseWhenTheSettingAsks)
{
    FlagScope on(CadastreSettings.CadastreCorrectUgodieGeometry, true);
    // The fifth decimal is there to expose the rounding: 10.12345 lies halfway between two
    // four-decimal values and must become 10.1234, where rounding halves up would give 10.1235.
    const engine::Points ccw = CounterClockwiseRect(0, 0, 10.12345, 10);
    const engine::Points cw = ClockwiseRect(20, 0, 30, 10);
    // This ring takes the first row of the quarter layer, so the first case's quarter lands in row
    // 1, which the check after the loop reads.
    engine::Feature probe = Add(Kvartal, {Degenerate(100, 100)});
    ASSERT_EQ(PartOrientation(probe, 1), tsNone) << "the fixture's ring must have no direction";

    const struct {
        const char* Name;
        QList<engine::Points> Rings;
        // One flag per ring, in the same order. A part is judged by itself: in the last case the
        // clockwise part stays and the part without direction is reversed, because anything not
        // clockwise is turned.
        QList<bool> Reversed;
    } cases[] = {
        {"counter-clockwise", {ccw}, {true}},
        {"clockwise", {cw}, {false}},
        {"undetermined second part", {cw, Degenerate(40, 0)}, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TMapXLayer* layer : {Kvartal, Dilanka}) {
            engine::Feature f = Add(layer, c.Rings);
            // Feature keys count from 1, the list returned by Rings from 0.
            const int row = f.FeatureKey() - 1;
            const QList<QList<QPointF>> before = Rings(layer).value(row);
            // Stops the test before the loop below indexes a part that was not stored.
            ASSERT_EQ(before.size(), c.Rings.size());
            bool fixed = false;
            if (layer == Kvartal)
                fixed = TFormCadEditKvartal().FixTraversalDirection(f, Window.Map());
            else
                fixed = TFormCadEditDilanka().FixTraversalDirection(f, Window.Map());
            EXPECT_TRUE(fixed);
            // Read again from the layer, so the check covers what was written to the table and not
            // just the feature object in hand.
            const QList<QList<QPointF>> after = Rings(layer).value(row);
            ASSERT_EQ(after.size(), c.Rings.size());
            for (int p = 0; p < c.Rings.size(); ++p) {
                QList<QPointF> expected = c.Reversed[p] ? Reversed(before[p]) : before[p];
                // A reversed part is written cut after the fifth decimal and rounded to the fourth,
                // halves to even.
                for (QPointF& point : expected)
                    if (c.Reversed[p] && std::abs(point.x() - 10.12345) < 1e-9)
                        point.setX(10.1234);
                EXPECT_EQ(after[p], expected) << "part " << p + 1;
            }
            // Only the first case gets here. A reversed degenerate ring still has no direction, so
            // for it the point order is the only evidence.
            if (c.Reversed[0]) {
                EXPECT_EQ(PartOrientation(layer->Layer->GetFeatureByID(f.FeatureKey()), 1),
                          tsClockwiseByAngles);
            }
        }
    }
    // The odd coordinate came back cut and rounded, its closing point kept.
    const QList<QPointF> first = Rings(Kvartal).value(1).value(0);
    // Four corners and the closing point. The size is asserted first because first() and last()
    // need a non-empty list.
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first.first(), first.last());
    EXPECT_EQ(Messages.Shown.size(), 0);
}

// Both objects are drawn in the direction the correction would change, so unchanged points can
// only come from the setting.
TEST_F(EditorTest, WithTheSettingOffNothingTurns)
{
    FlagScope off(CadastreSettings.CadastreCorrectUgodieGeometry, false);
    Add(Dilanka, {ClockwiseRect(0, 0, 100, 100)}, {0, 5});
    engine::Feature quarter = Add(Kvartal, {CounterClockwiseRect(0, 0, 10, 10)});
    engine::Feature use = Add(Ugodie, {ClockwiseRect(0, 0, 10, 10)});
    const auto quarters = Rings(Kvartal);
    const auto uses = Rings(Ugodie);
    // Guards against comparing two empty readings, which would be equal and prove nothing.
    ASSERT_EQ(quarters.value(0).value(0).size(), 5);
    // Having nothing to do counts as success: the result is true, not false.
    EXPECT_TRUE(TFormCadEditKvartal().FixTraversalDirection(quarter, Window.Map()));
    TFormCadEditUgodie landUse;
    landUse.EditParentID->setText(QStringLiteral("5"));
    landUse.FDilankaLayer = Dilanka;
    EXPECT_TRUE(landUse.FixTraversalDirection(use, Window.Map()));
    EXPECT_EQ(Rings(Kvartal), quarters);
    EXPECT_EQ(Rings(Ugodie), uses);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, ALandUseRunsAgainstItsPlotOrSaysWhyNot)
{
    FlagScope on(CadastreSettings.CadastreCorrectUgodieGeometry, true);
    // The second attribute value is the plot's code, the one the dialog's EditParentID text is
    // matched with.
    Add(Dilanka, {ClockwiseRect(0, 0, 100, 100)}, {0, 5});
    Add(Dilanka, {CounterClockwiseRect(200, 0, 300, 100)}, {0, 6});
    Add(Dilanka, {Degenerate(400, 0)}, {0, 7});
    const QString notFixed = QStringLiteral("Направление обхода угодья не исправлено: ");
    const struct {
        const char* Name;
        // The whole text has to be the code. For "5 OR 1=1", a lookup that used only the leading 5
        // would find the first plot, reverse the land use and return true.
        const char* Parent;
        // The direction the land use is drawn in; whether it must turn depends on the plot, so the
        // same counter-clockwise ring stays in plot 5 and is reversed for plot 6.
        bool Clockwise;
        bool Result;
        bool Reversed;
        QString Warning;
    } cases[] = {
        {"clockwise in a clockwise plot", "5", true, true, true, QString()},
        {"counter-clockwise in a clockwise plot", "5", false, true, false, QString()},
        {"counter-clockwise in a counter-clockwise plot", "6", false, true, true, QString()},
        {"no such plot", "9", true, false, false,
         notFixed + QStringLiteral("участок с кодом \"9\" не найден.")},
        {"no plot", "0", true, false, false, notFixed + QStringLiteral("участок с кодом \"0\" не найден.")},
        {"a text that is not a number", "5 OR 1=1", true, false, false,
         notFixed + QStringLiteral("участок с кодом \"5 OR 1=1\" не найден.")},
        {"a plot without direction", "7", true, false, false,
         notFixed + QStringLiteral("не определено направление обхода участка с кодом \"7\".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The count of one message below is per case, so earlier warnings must go first.
        Messages.Clear();
        // Every land use lies at the same place, inside plot 5 only. The case with plot 6, which
        // starts at x = 200, therefore shows that the plot is found by code and not by position.
        engine::Feature use =
            Add(Ugodie, {c.Clockwise ? ClockwiseRect(10, 10, 20, 20) : CounterClockwiseRect(10, 10, 20, 20)});
        const int row = use.FeatureKey() - 1;
        const QList<QPointF> before = Rings(Ugodie).value(row).value(0);
        ASSERT_EQ(before.size(), 5);
        TFormCadEditUgodie dialog;
        dialog.EditParentID->setText(QString::fromLatin1(c.Parent));
        dialog.FDilankaLayer = Dilanka;
        EXPECT_EQ(dialog.FixTraversalDirection(use, Window.Map()), c.Result);
        const QList<QPointF> after = Rings(Ugodie).value(row).value(0);
        // A refusal must leave the geometry as it was, so the points are compared for failing
        // cases too.
        EXPECT_EQ(after, c.Reversed ? Reversed(before) : before);
        if (c.Warning.isEmpty()) {
            EXPECT_TRUE(Messages.Shown.isEmpty());
        } else {
            ASSERT_EQ(Messages.Shown.size(), 1);
            EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Warning);
            EXPECT_EQ(Messages.Shown[0].Text, c.Warning);
        }
    }
    // No plot layer linked: not found either.
    Messages.Clear();
    engine::Feature use = Add(Ugodie, {ClockwiseRect(10, 10, 20, 20)});
    // Plot 5 exists in the table, but FDilankaLayer is left unset here, so the lookup has nowhere
    // to search.
    TFormCadEditUgodie unlinked;
    unlinked.EditParentID->setText(QStringLiteral("5"));
    EXPECT_FALSE(unlinked.FixTraversalDirection(use, Window.Map()));
    EXPECT_EQ(Messages.Shown.value(0).Text, notFixed + QStringLiteral("участок с кодом \"5\" не найден."));
}

TEST_F(EditorTest, AnEngineErrorIsReportedAndTheNumericSystemPutBack)
{
    FlagScope on(CadastreSettings.CadastreCorrectUgodieGeometry, true);
    // The land use needs a plot with a known direction; without one the call would end in a
    // warning before it reached the write that is meant to fail.
    Add(Dilanka, {ClockwiseRect(0, 0, 100, 100)}, {0, 5});
    engine::Feature quarter = Add(Kvartal, {CounterClockwiseRect(5000, 5000, 5010, 5010)});
    engine::Feature use = Add(Ugodie, {ClockwiseRect(5000, 5000, 5010, 5010)});
    // Taken before any correction runs, as the value each later check compares with.
    const engine::CoordSys numeric = Window.Map().NumericCoordSys();
    // The objects are gone from their tables when the correction writes them.
    Window.BeginUpdate();
    Kvartal->Layer->DeleteFeature(quarter);
    Ugodie->Layer->DeleteFeature(use);
    Window.EndUpdate();

    EXPECT_FALSE(TFormCadEditKvartal().FixTraversalDirection(quarter, Window.Map()));
    // Checked after each call, so a system left changed by the quarter editor is not hidden by
    // what the next editor does.
    EXPECT_TRUE(Window.Map().NumericCoordSys() == numeric);
    TFormCadEditUgodie landUse;
    landUse.EditParentID->setText(QStringLiteral("5"));
    landUse.FDilankaLayer = Dilanka;
    EXPECT_FALSE(landUse.FixTraversalDirection(use, Window.Map()));
    EXPECT_TRUE(Window.Map().NumericCoordSys() == numeric);
    // One message per failed call, in call order: the quarter's first, then the land use's.
    ASSERT_EQ(Messages.Shown.size(), 2);
    EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Error);
    EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("MapX \"Изменение направления обхода квартала\""));
    EXPECT_EQ(Messages.Shown[1].Caption, QStringLiteral("MapX \"Изменение направления обхода угодья\""));
    EXPECT_FALSE(Messages.Shown[1].Text.isEmpty());

    // A plot editor reports under its own caption.
    engine::Feature plot = Add(Dilanka, {CounterClockwiseRect(6000, 6000, 6010, 6010)});
    Window.BeginUpdate();
    Dilanka->Layer->DeleteFeature(plot);
    Window.EndUpdate();
    // Drops the two earlier messages so that index 0 below is the plot's own.
    Messages.Clear();
    EXPECT_FALSE(TFormCadEditDilankaUmovna().FixTraversalDirection(plot, Window.Map()));
    EXPECT_EQ(Messages.Shown.value(0).Caption,
              QStringLiteral("MapX \"Изменение направления обхода участка\""));
    EXPECT_TRUE(Window.Map().NumericCoordSys() == numeric);
}
