// The plot design by area from the main window's commands: the selected plot, the dialog answered,
// a real click near the side or node under the click tool and the question answered; the new plots
// read back through GDAL, the marker on the cosmetic layer only while the question is open, and the
// wait as the main window shows it.
#include "MouseConstructionWindow.h"
#include "construction/TFormGeoBuildPlanning.h"
#include "engine/coords/Units.h"

using namespace mousetest;

namespace {

const Ring Square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}}; // clockwise
const Ring Kite = {{0, 0}, {0, 40}, {60, 100}, {100, 0}};

Ring Closed(Ring R)
{
    R.push_back(R.front());
    return R;
}

// Fills "Проектирование" with an area and a count and presses one of its three commands; what it
// offered goes to Seen.
void AnswerPlanning(testsupport::DialogScripts& Dialogs, const QString& Area, const QString& Count,
                    const char* Button, constructiontest::Offered* Seen = nullptr,
                    const std::function<void()>& BeforePress = {})
{
    Dialogs.Then([=](QDialog& D) {
        EXPECT_EQ(D.objectName(), QStringLiteral("FormGeoBuildPlanning"));
        auto* d = dynamic_cast<TFormGeoBuildPlanning*>(&D);
        ASSERT_NE(d, nullptr);
        if (Seen) {
            for (QWidget* w : D.findChildren<QWidget*>())
                if (!w->objectName().isEmpty())
                    (*Seen)[w->objectName()] = constructiontest::FieldText(w);
            (*Seen)[QStringLiteral("ComboBoxTables")] = d->ComboBoxTables->currentText();
            (*Seen)[QStringLiteral("Tables")] = QString::number(d->ComboBoxTables->count());
        }
        d->EditInputSquare->setText(Area);
        d->EditInputCount->setText(Count);
        if (BeforePress)
            BeforePress();
        D.findChild<QPushButton*>(QString::fromLatin1(Button))->click();
        if (D.isVisible()) {
            ADD_FAILURE() << "the dialog refused " << Area.toStdString() << " / " << Count.toStdString();
            D.reject();
        }
    });
}

} // namespace

class PlotDesign : public RealMapWindows {
protected:
    std::unique_ptr<MouseWindow> M;
    engine::Layer* Cosmetic = nullptr;
    int CosmeticObjects = 0;

    void TearDown() override
    {
        M.reset();
        RealMapWindows::TearDown();
    }

    void Open()
    {
        const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
        M = std::make_unique<MouseWindow>(Messages, path, [](engine::Map& Map) {
            engine::Features f;
            f.Add(Region(Map, {Square})); // 1
            f.Add(Region(Map, {Kite}));   // 2
            return f;
        });
        ASSERT_NE(M->W, nullptr);
        Cosmetic = M->Map().Layers().Find(CosmeticLayerName);
        ASSERT_NE(Cosmetic, nullptr);
        CosmeticObjects = Cosmetic->FeatureCount();
    }
    // Selects Row, runs the command with the dialog answered and confirmed: the window then waits
    // for the click.
    void Start(int Row, const char* Action, const QString& Area, const QString& Count, const char* Button,
               constructiontest::Offered* Seen = nullptr, const std::function<void()>& BeforePress = {})
    {
        testsupport::DialogScripts dialogs;
        AnswerPlanning(dialogs, Area, Count, Button, Seen, BeforePress);
        M->Select({Row});
        M->Answer(platform::MessageButton::Ok); // the dialog's confirmation
        M->Trigger(Action);
        EXPECT_EQ(dialogs.Pending(), 0);
    }
    // Clicks with the question answered OK and waits until the objects were written.
    std::vector<Row> ClickAndRead(double X, double Y, size_t Rows)
    {
        M->Answer(platform::MessageButton::Ok);
        M->Click(X, Y);
        EXPECT_TRUE(drawtest::WaitUntil([&] { return M->Rows().size() == Rows; }))
            << M->Rows().size() << " rows";
        return M->Rows();
    }
    QStringList Questions() const
    {
        return M->Texts(platform::MessageKind::Question).filter(QStringLiteral("Использовать "));
    }
    static void ExpectRings(const std::vector<Row>& Rows, size_t From, const std::vector<Ring>& Expected,
                            double Tolerance = 1e-6)
    {
        ASSERT_GE(Rows.size(), From + Expected.size());
        for (size_t i = 0; i < Expected.size(); ++i) {
            SCOPED_TRACE(From + i);
            ASSERT_EQ(Rows[From + i].Type, wkbPolygon);
            ExpectRing(Rows[From + i].Rings.at(0), Expected[i], Tolerance);
        }
    }
};

TEST_F(PlotDesign, StripsParallelToTheClickedSideInEveryMode)
{
    Open();
    TFormMainMap& w = *M->W;
    QAction* byPar = M->Action("ACT_UTILS_PLANNING_BY_PAR");
    const std::vector<Ring> fourStrips = {
        Closed({{25, 0}, {0, 0}, {0, 100}, {25, 100}}), Closed({{50, 0}, {25, 0}, {25, 100}, {50, 100}}),
        Closed({{75, 0}, {50, 0}, {50, 100}, {75, 100}}), Closed({{100, 0}, {75, 0}, {75, 100}, {100, 100}})};

    // "Отрезать" 4 × 2500: four strips, the source unchanged.
    constructiontest::Offered offered;
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("2500"), QStringLiteral("4"), "BOk1", &offered);
    EXPECT_EQ(offered[QStringLiteral("LabelCaption")], QStringLiteral("Параллельно прямой:"));
    EXPECT_EQ(offered[QStringLiteral("EditFullSquare")], QStringLiteral("10000"));
    EXPECT_EQ(offered[QStringLiteral("EditInputSquare")], QStringLiteral("0"));
    EXPECT_EQ(offered[QStringLiteral("EditInputCount")], QStringLiteral("0"));
    EXPECT_EQ(offered[QStringLiteral("LabelSq1Unit")], w.FAreaUnitText);
    EXPECT_EQ(offered[QStringLiteral("ComboBoxTables")], QStringLiteral("plots"));
    EXPECT_TRUE(M->HintShown(QStringLiteral("Щелкните возле нужной стороны\rлевой кнопкой мыши.")));
    EXPECT_TRUE(w.WaitsForClick(moDesignBySide));
    EXPECT_EQ(CurrentMapTool, mtClickWait);
    EXPECT_TRUE(drawtest::WaitUntil([&] { return byPar->isChecked(); }));
    std::vector<Row> rows = ClickAndRead(0.5, 50, 6);
    EXPECT_EQ(Questions().back(), QStringLiteral("Использовать сторону: 0,0; 0,100 ?"));
    ExpectRings(rows, 2, fourStrips);
    EXPECT_NEAR(rows[5].Area, 2500, 1e-6);
    ExpectRing(rows[0].Rings.at(0), Closed(Square));
    // The wait ended with the click although the pending code stays.
    EXPECT_FALSE(w.WaitsForClick(moDesignBySide));
    EXPECT_EQ(w.FPendingOp, int(moDesignBySide));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_TRUE(drawtest::WaitUntil([&] { return !byPar->isChecked(); }));
    EXPECT_EQ(Cosmetic->FeatureCount(), CosmeticObjects);

    // "Разрезать" 3 × 2500: three strips and the remainder; the dialog offers the last values.
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("2500"), QStringLiteral("3"), "BOk3", &offered);
    EXPECT_EQ(offered[QStringLiteral("EditInputSquare")], QStringLiteral("2500"));
    EXPECT_EQ(offered[QStringLiteral("EditInputCount")], QStringLiteral("4"));
    rows = ClickAndRead(0.5, 50, 10);
    ExpectRings(
        rows, 6,
        {fourStrips[0], fourStrips[1], fourStrips[2], Closed({{75, 0}, {75, 100}, {100, 100}, {100, 0}})});

    // "Проектировать" 3000: cuts at 30, 60 and 90 and a remainder of 1000.
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("3000"), QString(), "BOk2");
    rows = ClickAndRead(0.5, 50, 14);
    ExpectRings(rows, 10,
                {Closed({{30, 0}, {0, 0}, {0, 100}, {30, 100}}),
                 Closed({{60, 0}, {30, 0}, {30, 100}, {60, 100}}),
                 Closed({{90, 0}, {60, 0}, {60, 100}, {90, 100}}),
                 Closed({{90, 0}, {90, 100}, {100, 100}, {100, 0}})});
    EXPECT_NEAR(rows[13].Area, 1000, 1e-6);

    // A window showing hectares designs the same plots from 0.25.
    w.Map().SetAreaUnit(engine::unit::Hectare);
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("0.25"), QStringLiteral("4"), "BOk1", &offered);
    EXPECT_EQ(offered[QStringLiteral("EditFullSquare")], QStringLiteral("1"));
    rows = ClickAndRead(0.5, 50, 18);
    ExpectRings(rows, 14, fourStrips);
    w.Map().SetAreaUnit(engine::unit::SquareMeter);

    // The triangle ahead of both chains is cut at the missing area, not given whole.
    Start(2, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("5000"), QStringLiteral("1"), "BOk1");
    rows = ClickAndRead(50, 0.5, 19);
    EXPECT_EQ(Questions().back(), QStringLiteral("Использовать сторону: 100,0; 0,0 ?"));
    ExpectRings(rows, 18, {Closed({{76.562, 58.596}, {100, 0}, {0, 0}, {0, 40}, {18.596, 58.596}})}, 1e-3);
    EXPECT_NEAR(rows[18].Area, 5000, 0.05);

    // The marker was on the cosmetic layer while each question was open, and only then.
    ASSERT_FALSE(M->Watch.MarkersAtQuestion.isEmpty());
    EXPECT_EQ(M->Watch.MarkersAtQuestion.count(CosmeticObjects + 1), 5);
    EXPECT_EQ(Cosmetic->FeatureCount(), CosmeticObjects);
    EXPECT_TRUE(M->Errors().isEmpty()) << M->Errors().join(QLatin1Char('|')).toStdString();
}

TEST_F(PlotDesign, FansFromTheClickedNode)
{
    Open();
    Start(1, "ACT_UTILS_PLANNING_BY_PT", QStringLiteral("2500"), QStringLiteral("3"), "BOk3");
    EXPECT_TRUE(M->HintShown(QStringLiteral("Щелкните возле нужного узла\rлевой кнопкой мыши.")));
    EXPECT_TRUE(M->W->WaitsForClick(moDesignThroughNode));
    QAction* byPt = M->Action("ACT_UTILS_PLANNING_BY_PT");
    EXPECT_TRUE(drawtest::WaitUntil([&] { return byPt->isChecked(); }));
    const std::vector<Row> rows = ClickAndRead(0.3, 0.3, 6);
    EXPECT_EQ(Questions().back(), QStringLiteral("Использовать узел: 0,0 ?"));
    ExpectRings(rows, 2,
                {Closed({{0, 0}, {0, 100}, {50, 100}}), Closed({{0, 0}, {50, 100}, {100, 100}}),
                 Closed({{0, 0}, {100, 100}, {100, 50}}), Closed({{0, 0}, {100, 50}, {100, 0}})});
    EXPECT_FALSE(M->W->WaitsForClick(moDesignThroughNode));
    EXPECT_TRUE(drawtest::WaitUntil([&] { return !byPt->isChecked(); }));
    EXPECT_EQ(Cosmetic->FeatureCount(), CosmeticObjects);
    EXPECT_EQ(M->Watch.MarkersAtQuestion.count(CosmeticObjects + 1), 1);
    EXPECT_TRUE(M->Errors().isEmpty()) << M->Errors().join(QLatin1Char('|')).toStdString();
}

TEST_F(PlotDesign, MissesCancelsAndEndedWaitsKeepTheTableAsItWas)
{
    Open();
    TFormMainMap& w = *M->W;
    engine::Map& map = w.Map();
    QAction* byPar = M->Action("ACT_UTILS_PLANNING_BY_PAR");
    // 1 cm of the screen shows 5 m: the tolerance is 1.5 m.
    map.ZoomTo(5 * map.PaperWidth(), 50, 50);
    EXPECT_NEAR(w.SnapRadius(), 1.5, 1e-9);

    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("2500"), QStringLiteral("4"), "BOk1");
    M->Click(50, 50);
    ASSERT_TRUE(drawtest::WaitUntil([&] {
        return M->Balloons(QStringLiteral("Предупреждение"))
            .contains(QStringLiteral("Сторона не обнаружена. В пределах 3 мм."));
    }));
    EXPECT_TRUE(w.WaitsForClick(moDesignBySide));
    EXPECT_TRUE(drawtest::WaitUntil([&] { return byPar->isChecked(); }));
    EXPECT_TRUE(Questions().isEmpty());

    // Cancel in the question keeps the wait and offers no other side.
    M->Answer(platform::MessageButton::Cancel);
    M->Click(0.5, 50);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return Questions().size() == 1; }));
    EXPECT_EQ(Questions().back(), QStringLiteral("Использовать сторону: 0,0; 0,100 ?"));
    EXPECT_TRUE(w.WaitsForClick(moDesignBySide));
    EXPECT_EQ(Cosmetic->FeatureCount(), CosmeticObjects);
    EXPECT_EQ(M->Rows().size(), 2u);

    // A design command while a click wait is on ends the wait and opens nothing (no dialog script).
    {
        testsupport::DialogScripts dialogs;
        M->Trigger("ACT_UTILS_PLANNING_BY_PT");
        EXPECT_TRUE(dialogs.Shown.isEmpty());
    }
    EXPECT_FALSE(w.WaitsForClick(moDesignBySide));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_TRUE(drawtest::WaitUntil([&] { return !byPar->isChecked(); }));

    // A target made read-only while the dialog was open is refused; no wait begins.
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("2500"), QStringLiteral("1"), "BOk1", nullptr,
          [&] { M->Rec->ReadOnly = true; });
    EXPECT_EQ(M->Warnings().back(), QStringLiteral("Слой \"plots\" открыт для чтения."));
    EXPECT_FALSE(w.WaitsForClick(moDesignBySide));
    M->Rec->ReadOnly = false;

    // A target table closed after the dialog ends the computation without a word.
    const int warnings = int(M->Warnings().size());
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("2500"), QStringLiteral("1"), "BOk1");
    ASSERT_TRUE(w.WaitsForClick(moDesignBySide));
    const QString workFile = M->Rec->WorkFile;
    ASSERT_TRUE(w.RemoveLayer(QStringLiteral("plots")));
    M->Answer(platform::MessageButton::Ok);
    M->Click(0.5, 50);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return Questions().size() == 2; }));
    EXPECT_FALSE(w.WaitsForClick(moDesignBySide));
    EXPECT_EQ(ReadRows(workFile).size(), 2u);
    EXPECT_EQ(int(M->Warnings().size()), warnings);
    EXPECT_TRUE(M->Errors().isEmpty()) << M->Errors().join(QLatin1Char('|')).toStdString();
}

TEST_F(PlotDesign, TheSelectionIsCheckedBeforeTheDialog)
{
    Open();
    testsupport::DialogScripts dialogs; // no dialog may open
    M->Select({1, 2});
    M->W->DesignPlotByArea(moDesignCancelWait); // a step with nothing to stop does nothing
    MapWindowHooks().DesignPlotBySide(*M->W);
    EXPECT_EQ(M->Warnings().back(), QStringLiteral("Выделите один объект."));
    M->Rec->Layer->Selection().Replace(engine::Features());
    M->W->UpdateSelectionInfo(false);
    MapWindowHooks().DesignPlotThroughNode(*M->W);
    EXPECT_EQ(M->Warnings().back(), QStringLiteral("Выделите объект."));
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_FALSE(M->W->FWaitClick);
}

TEST_F(PlotDesign, ATargetTableClosedWhileTheDialogIsOpenIsNamedAndNoWaitBegins)
{
    Open();
    TFormMainMap& w = *M->W;
    const QString workFile = M->Rec->WorkFile;
    Start(1, "ACT_UTILS_PLANNING_BY_PAR", QStringLiteral("2500"), QStringLiteral("1"), "BOk1", nullptr,
          [&] { ASSERT_TRUE(w.RemoveLayer(QStringLiteral("plots"))); });
    EXPECT_EQ(M->Warnings().back(), QStringLiteral("Слой \"plots\" не найден."));
    EXPECT_FALSE(w.WaitsForClick(moDesignBySide));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_FALSE(M->Action("ACT_UTILS_PLANNING_BY_PAR")->isChecked());
    EXPECT_EQ(ReadRows(workFile).size(), 2u);
    EXPECT_EQ(Cosmetic->FeatureCount(), CosmeticObjects);
    EXPECT_TRUE(M->Errors().isEmpty()) << M->Errors().join(QLatin1Char('|')).toStdString();
}
