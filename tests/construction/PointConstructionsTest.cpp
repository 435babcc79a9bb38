// The middle point and the points at a distance, driven by clicks on a shown map window: reference
// points and markers, the pending object, its save, cancel and rebuild, and the points written into
// the chosen table as GDAL reads them.
#include "ConstructionTestUtil.h"

#include "construction/ConstructionSettings.h"
#include "core/gui/TFormWait.h"

#include <QTimer>

using constructiontest::ConstructionWindow;
using Points = std::vector<std::pair<double, double>>;

namespace {
// A view of 0.1 metre per pixel centred on (0, 0), so that the clicks fall on whole centimetres.
void ViewAroundOrigin(ConstructionWindow& D)
{
    engine::Map& map = D.W->Map();
    map.ZoomTo(0.1 * map.Width(), 0, 0);
}

void ExpectPoints(const Points& Actual, const Points& Expected)
{
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t i = 0; i < Actual.size(); ++i) {
        EXPECT_NEAR(Actual[i].first, Expected[i].first, 1e-9) << i;
        EXPECT_NEAR(Actual[i].second, Expected[i].second, 1e-9) << i;
    }
}

void ClearLayer(engine::Layer& Layer)
{
    const engine::Features all = Layer.AllFeatures();
    for (int i = 1; i <= all.Count(); ++i)
        Layer.DeleteFeature(all.Item(i));
}
} // namespace

TEST(MiddlePoint, ThePendingMiddleIsSavedCancelledAndRebuilt)
{
    ConstructionWindow d;
    ViewAroundOrigin(d);
    engine::Layer& table = *d.Record->Layer;
    d.UseTool(ctMiddlePoint);

    d.Click(0, 0);
    EXPECT_TRUE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 1); // marker "1"
    d.Click(3, 1);
    ExpectPoints(d.Pending(), {{1.5, 0.5}});
    EXPECT_EQ(d.Previews(), 1); // the markers are gone, the pending point stays
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_FALSE(d.W->FDrawing);
    ASSERT_EQ(d.W->FPrevPoints.size(), 2);
    EXPECT_TRUE(d.W->HasPendingConstruction());
    EXPECT_TRUE(d.W->CanRestorePreviousPoints());

    d.W->SaveConstruction();
    EXPECT_EQ(d.Previews(), 0);
    ExpectPoints(ConstructionWindow::SymbolPoints(table), {{1.5, 0.5}});
    EXPECT_FALSE(d.W->HasPendingConstruction());

    // The previous points build the same point again; cancelled, it is gone.
    d.W->RestorePreviousPoints();
    ExpectPoints(d.Pending(), {{1.5, 0.5}});
    EXPECT_EQ(d.Stored(), 1);
    // The main window's entry of the command reaches the window's own method.
    ASSERT_TRUE(MapWindowHooks().CancelConstruction);
    MapWindowHooks().CancelConstruction(*d.W);
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_FALSE(d.W->HasPendingConstruction());
    EXPECT_EQ(d.Stored(), 1);

    // After the cancel they build it once more; given again while it waits, they save it.
    d.W->RestorePreviousPoints();
    ExpectPoints(d.Pending(), {{1.5, 0.5}});
    d.W->RestorePreviousPoints();
    EXPECT_EQ(d.Previews(), 0);
    ExpectPoints(ConstructionWindow::SymbolPoints(table), {{1.5, 0.5}, {1.5, 0.5}});

    // The shared file holds both, as GDAL reads it.
    const auto objects = drawtest::ReadWithGdal(d.TablePath);
    ASSERT_EQ(objects.size(), 2u);
    for (const auto& o : objects) {
        EXPECT_EQ(o.Type, wkbPoint);
        ExpectPoints(o.Points, {{1.5, 0.5}});
    }
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}

TEST(MiddlePoint, ANewClickDiscardsThePendingPointAndSaveBuildPointsStoresItAtOnce)
{
    ConstructionWindow d;
    ViewAroundOrigin(d);
    d.UseTool(ctMiddlePoint);
    d.Click(0, 0);
    d.Click(4, 2);
    ExpectPoints(d.Pending(), {{2, 1}});
    d.Click(1, 1);
    EXPECT_TRUE(d.Pending().empty());
    EXPECT_FALSE(d.W->FPendingFeature.has_value());
    EXPECT_EQ(d.Previews(), 1); // marker "1" of the new construction
    EXPECT_EQ(d.Stored(), 0);
    d.W->CancelObjectProcess();

    SaveBuildPoints = true;
    d.Click(0, 0);
    d.Click(-2, 6);
    EXPECT_EQ(d.Previews(), 0);
    ExpectPoints(ConstructionWindow::SymbolPoints(*d.Record->Layer), {{-1, 3}});
}

TEST(MiddlePoint, CoincidentPointsAndTheLastPointCommand)
{
    testsupport::DialogScripts dialogs; // any dialog shown fails the test
    ConstructionWindow d;
    ViewAroundOrigin(d);
    for (const int tool : {int(ctMiddlePoint), int(ctPointsAtDistance)}) {
        SCOPED_TRACE(tool);
        d.Messages.Clear();
        d.UseTool(tool);
        d.Click(2, 2);
        d.Click(2, 2);
        ASSERT_EQ(d.Messages.OfKind(platform::MessageKind::Warning).size(), 1);
        EXPECT_EQ(d.Messages.OfKind(platform::MessageKind::Warning)[0].Text,
                  QStringLiteral("Совпадение опорных точек."));
        EXPECT_EQ(d.Previews(), 0);
        EXPECT_EQ(d.Stored(), 0);
        EXPECT_TRUE(dialogs.Shown.isEmpty());
    }

    // One point: the command takes the point and its marker "1".
    d.UseTool(ctMiddlePoint);
    d.Click(1, 1);
    ASSERT_EQ(d.Previews(), 1);
    EXPECT_TRUE(d.W->CanCancelLastPoint());
    d.W->CancelLastPoint();
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_FALSE(d.W->FPointMarkers[0].has_value());
    // The construction goes on from a new first point.
    d.Click(0, 0);
    d.Click(2, 0);
    ExpectPoints(d.Pending(), {{1, 0}});
}

TEST(PointsAtDistance, PointsAtEachStepAreWrittenIntoTheChosenTable)
{
    ConstructionWindow d;
    ViewAroundOrigin(d);
    engine::Layer& table = *d.Record->Layer;
    const struct {
        const char* Step;
        Points Expected;
        const char* Warning;
    } cases[] = {
        {"3", {{0, 0}, {3, 0}, {6, 0}, {9, 0}}, nullptr},
        {"2.5", {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}, nullptr},
        {"2,5", {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}, nullptr},
        {"20", {{0, 0}}, nullptr},
        {"-3", {}, nullptr},
        {"-20", {{0, 0}}, nullptr},
        {"0", {}, "Расстояние не может быть равным 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        ClearLayer(table);
        d.Messages.Clear();
        testsupport::DialogScripts dialogs;
        constructiontest::AnswerPointsDialog(dialogs, d.Dialog, drawtest::TableName,
                                             QString::fromLatin1(c.Step));
        d.UseTool(ctPointsAtDistance);
        d.Click(0, 0);
        d.Click(10, 0);
        EXPECT_EQ(dialogs.Pending(), 0);
        ExpectPoints(ConstructionWindow::SymbolPoints(table), c.Expected);
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        if (c.Warning) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(warnings[0].Text, QString::fromUtf8(c.Warning));
        } else {
            EXPECT_TRUE(d.Messages.Shown.isEmpty());
        }
        // The points are objects of the table at once: nothing waits to be saved.
        EXPECT_EQ(d.Previews(), 0);
        EXPECT_FALSE(d.W->HasPendingConstruction());
        d.W->SaveConstruction();
        EXPECT_EQ(static_cast<size_t>(d.Stored()), c.Expected.size());
        if (QString::fromLatin1(c.Step) == QStringLiteral("2.5")) {
            const auto objects = drawtest::ReadWithGdal(d.TablePath);
            Points read;
            for (const auto& o : objects)
                read.push_back(o.Points.at(0));
            ExpectPoints(read, c.Expected);
        }
    }
    // The dialog remembers its answers for the next use.
    EXPECT_EQ(ConstructionParams.PointsAtDistanceTable, drawtest::TableName);
    EXPECT_EQ(ConstructionParams.PointsAtDistanceStep, 0.0);
}

TEST(PointsAtDistance, AnUnknownTableOrALineLayerIsRefusedAndNothingIsMade)
{
    ConstructionWindow d;
    ViewAroundOrigin(d);
    testsupport::DialogScripts dialogs;
    constructiontest::AnswerPointsDialog(dialogs, d.Dialog, QStringLiteral("нет такой"), QStringLiteral("1"));
    d.UseTool(ctPointsAtDistance);
    d.Click(0, 0);
    d.Click(10, 0);
    const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].Text, QStringLiteral("Слой \"нет такой\" не загружен."));
    EXPECT_EQ(d.Stored(), 0);

    // A table for lines only does not take points.
    d.Record->PreferredKind = 2;
    QString kind;
    ObjectKindCaption(2, kind);
    d.Messages.Clear();
    constructiontest::AnswerPointsDialog(dialogs, d.Dialog, drawtest::TableName, QStringLiteral("1"));
    d.Click(0, 0);
    d.Click(10, 0);
    const auto refused = d.Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].Text, QStringLiteral("Для слоя \"") + drawtest::TableName +
                                   QStringLiteral("\" разрешено создавать только объекты \"") + kind +
                                   QStringLiteral("\"."));
    EXPECT_EQ(d.Stored(), 0);
}

TEST(PointsAtDistance, ATinyStepRunsUnderTheProgressWindowAndStopEndsIt)
{
    ConstructionWindow d;
    ViewAroundOrigin(d);
    testsupport::DialogScripts dialogs;
    constructiontest::AnswerPointsDialog(dialogs, d.Dialog, drawtest::TableName, QStringLiteral("0.0001"));
    bool stopped = false;
    // "Стоп" is pressed as soon as the progress window shows and lets events run.
    QTimer stop;
    stop.setInterval(0);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (FormWait && FormWait->isVisible()) {
            FormWait->BCancelClick();
            stopped = true;
            stop.stop();
        }
    });
    stop.start();
    d.UseTool(ctPointsAtDistance);
    d.Click(0, 0);
    d.Click(10, 0);
    // 100001 points were asked for; "Стоп" ended the loop at once.
    EXPECT_TRUE(stopped);
    EXPECT_LT(d.Stored(), 100);
    EXPECT_FALSE(FormWait && FormWait->isVisible());
    EXPECT_TRUE(d.Main.isEnabled());
}
