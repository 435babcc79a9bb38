// "Начать нумерацию" and "Продолжить нумерацию" in the main window on a real catalogue: the rows,
// texts and hidden points written into tohki_cdb (read back through GDAL), the numbering list's
// match at the catalogue precision, the dialog's choices, conditional plots, cancelling, the
// warnings, and the continued numbering that never reissues a name in use.
#include "cadastre/PointNumbering.h"
#include "CatalogueTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/WindowLayers.h"
#include "cadastre/NumberedPoints.h"
#include "cadastre/TFormNumBegin.h"
#include "common/ValueScope.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layers.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Corners = QList<QPointF>;
using Values = QMap<QString, QVariant>;

// One numbered-point row as GDAL reads it.
struct PointRow {
    // Numbers stay as the text GDAL returns, so a comparison also covers the written form: "10.00"
    // and "10.0" would differ.
    QString ParentId, Node, Vis, Name, X, Y;
    bool IsText = false;
    QString Caption;
    QPointF At;
    // Joins parent, node, visibility, name, x and y with commas. The first corner of plot 2 reads
    // "2,1_1,1,1,10.00,10.00". Caption and position are left out and have to be checked on the row
    // itself.
    QString Key() const { return QStringList{ParentId, Node, Vis, Name, X, Y}.join(QLatin1Char(',')); }
};

// Opens the table through a GDAL dataset of its own, apart from the map window, and returns the
// rows in the order the layer yields them. A file that cannot be opened is recorded as a test
// failure and gives an empty list, so the caller still runs on.
QList<PointRow> ReadPoints(const QString& Path)
{
    QList<PointRow> rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        ADD_FAILURE() << "cannot open " << Path.toStdString();
        return rows;
    }
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        PointRow r;
        r.ParentId = QString::fromUtf8(f->GetFieldAsString("parent_id"));
        r.Node = QString::fromUtf8(f->GetFieldAsString("parent_node"));
        // GDAL reads a MapInfo logical as "T"/"F".
        const QString vis = QString::fromUtf8(f->GetFieldAsString("pt_vis"));
        // Reduced to "1" or "0", so the expected strings do not depend on how the driver spells a
        // logical.
        r.Vis = vis == QStringLiteral("T") || vis == QStringLiteral("1") ? QStringLiteral("1")
                                                                         : QStringLiteral("0");
        r.Name = QString::fromUtf8(f->GetFieldAsString("pt_name"));
        r.X = QString::fromUtf8(f->GetFieldAsString("pt_x"));
        r.Y = QString::fromUtf8(f->GetFieldAsString("pt_y"));
        const QString style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        // A text object carries its caption in a LABEL style, and a symbol has no such part.
        // Without a match captured(1) is empty, so a hidden point ends with IsText false and no
        // caption. The capture stops at the first quote mark.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("LABEL\\(t:\"([^\"]*)\"")).match(style);
        r.IsText = m.hasMatch();
        r.Caption = m.captured(1);
        // wkbFlatten drops the Z and M flags, so points of those kinds are accepted too. For a
        // missing geometry or one of another type At stays at (0, 0).
        if (const OGRGeometry* g = f->GetGeometryRef(); g && wkbFlatten(g->getGeometryType()) == wkbPoint)
            r.At = QPointF(g->toPoint()->getX(), g->toPoint()->getY());
        rows << r;
        // GetNextFeature hands ownership to the caller, so the feature is destroyed here, after
        // its strings have been copied into the row.
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// Keeps the table order, so comparing two of these lists also checks the order in which the rows
// were written.
QStringList Keys(const QList<PointRow>& Rows)
{
    QStringList keys;
    for (const PointRow& r : Rows)
        keys << r.Key();
    return keys;
}

// What a dialog "Нумерация" is expected to propose and what the user does in it.
struct Answer {
    // The defaults let a test write {"1"} for a dialog that is accepted as proposed. The arguments
    // are positional: to untick the dependants, From, Cancel and NoShowAgain have to be given
    // first.
    Answer(QString Proposed_, QString From_ = {}, bool Cancel_ = false, bool NoShowAgain_ = false,
           bool NumberChildren_ = true)
        : Proposed(std::move(Proposed_)), From(std::move(From_)), Cancel(Cancel_), NoShowAgain(NoShowAgain_),
          NumberChildren(NumberChildren_)
    {
    }
    QString Proposed; // expected EditFrom
    QString From;     // typed over it (empty: keep the proposal)
    bool Cancel;
    bool NoShowAgain;
    bool NumberChildren;
};

} // namespace

// Fixture with an empty catalogue open in a new main window. A test adds its objects, queues one
// Expect for each dialog in the order they will appear, calls Run, and then reads the result with
// Points and Messages. The queue must be filled before Run, because the dialogs are answered while
// the command is executing.
class PointNumberingTest : public CatalogueWindowTest {
protected:
    // The test window's layers as the numbering routines take them.
    MapLayersHost& WindowLayers()
    {
        // Made anew each time: a test may replace its window.
        Layers_ = std::make_unique<TWindowLayers>(*Window);
        return *Layers_;
    }
    // Owns what WindowLayers returns. The next call replaces it, so a reference from an earlier
    // call must not be kept.
    std::unique_ptr<TWindowLayers> Layers_;

public:
    // Called by gtest before a test and also by the tests themselves, after TearDown, when they
    // need another empty catalogue. ASSERT_NO_FATAL_FAILURE is needed because a fatal failure
    // inside a helper ends that helper and not its caller.
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, Window));
        ASSERT_NE(Layer(QStringLiteral("tohki_cdb")), nullptr);
    }
    // The form is destroyed before the base class cleans up. Features obtained before this call
    // belong to the closed catalogue, so a test that goes on with SetUp adds its plots again.
    void TearDown() override
    {
        Form.reset();
        CatalogueWindowTest::TearDown();
    }

    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }
    // Reads the table's file and not the window's state, so a row counts once it has reached the
    // disk. The layer must be loaded, since the record is dereferenced unchecked.
    QList<PointRow> Points() const
    {
        return ReadPoints(Layer(QStringLiteral("tohki_cdb"))->Layer->FileSpec());
    }
    engine::FeatureFactory& Factory() const { return Window->Map().FeatureFactory(); }
    // The first corner is added again to close the ring, so four corners give five ring points.
    // The expected rows still have four nodes, because the closing point gets no number. C must
    // not be empty.
    engine::Feature Region(const Corners& C) const
    {
        engine::Points ring;
        for (const QPointF& p : C)
            ring.AddXY(p.x(), p.y());
        ring.AddXY(C.first().x(), C.first().y());
        engine::Parts parts;
        parts.Add(ring);
        return Factory().CreateRegion(parts);
    }
    // Starts from the row values the dataset gives for an empty feature and overwrites the columns
    // named in Given. The feature returned is the one the layer stored, and that is the one to
    // select or pass on, not Object.
    engine::Feature Add(const QString& Table, const engine::Feature& Object, const Values& Given)
    {
        TMapXLayer* record = Layer(Table);
        engine::RowValues values = record->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        Window->BeginUpdate();
        const engine::Feature stored = record->Layer->AddFeature(Object, values);
        Window->EndUpdate();
        return stored;
    }
    // EraseId is the obj_id of the plot this one is conditional to, and 0 makes an ordinary plot.
    // Quarter 0 means there is no quarter, so such a case expects no quarter rows.
    engine::Feature AddPlot(int Id, int Quarter, const Corners& C, int EraseId = 0)
    {
        return Add(QStringLiteral("dilanka_cdb"), Region(C),
                   {{"obj_id", Id}, {"parent_id", Quarter}, {"erase_id", EraseId}});
    }
    // A numbered point as an earlier run wrote it: a hidden point at P.
    void NumberPoint(int ParentId, int Vertex, const QPointF& P, const QString& Name)
    {
        // Vertex counts from 1, so vertex 3 gives the node "1_3". The coordinates are written with
        // two decimals to agree with the Precision set for the fixture.
        Add(QStringLiteral("tohki_cdb"), Factory().CreateSymbol(engine::Point(P.x(), P.y())),
            {{"parent_id", ParentId},
             {"parent_node", QStringLiteral("1_%1").arg(Vertex)},
             {"pt_vis", "0"},
             {"pt_name", Name},
             {"pt_x", QString::number(P.x(), 'f', 2)},
             {"pt_y", QString::number(P.y(), 'f', 2)}});
    }
    // The selection is replaced, not extended. The action states are refreshed last because a
    // disabled QAction ignores trigger(), and the command would then silently not run.
    void Select(const QList<engine::Feature>& Plots)
    {
        Window->BeginUpdate();
        Window->Map().Layers().ClearSelection();
        for (const engine::Feature& p : Plots)
            Layer(QStringLiteral("dilanka_cdb"))->Layer->Selection().Add(p);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    void Expect(const Answer& A)
    {
        // A is captured by value because the script runs later, when the dialog opens, and by then
        // the caller's Answer may be gone. The cast to a reference throws if some other dialog
        // appears.
        Dialogs.Then([A](QDialog& d) {
            auto& dialog = dynamic_cast<TFormNumBegin&>(d);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Нумерация"));
            // Checked before anything is typed, since this is the number the program worked out
            // itself.
            EXPECT_EQ(dialog.EditFrom->text(), A.Proposed);
            EXPECT_TRUE(dialog.CheckBoxNumObj->isChecked());
            if (A.Cancel) {
                // The remaining fields of the answer are not applied on this path.
                dialog.BCancel->click();
                return;
            }
            if (!A.From.isEmpty())
                dialog.EditFrom->setText(A.From);
            dialog.CheckBoxNumChild->setChecked(A.NumberChildren);
            dialog.CheckBoxNoShowAgain->setChecked(A.NoShowAgain);
            // Clicked last, because accepting the dialog reads the fields set above.
            dialog.BOk->click();
        });
    }
    // The command through its action on the plots selected.
    void Run(const char* Action, const QList<engine::Feature>& Plots)
    {
        Select(Plots);
        QAction* action = Form->Action(QString::fromLatin1(Action));
        ASSERT_NE(action, nullptr);
        action->trigger();
        // A script left over means the command showed fewer dialogs than the test expected.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    QStringList Texts(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }
    QStringList Errors() const { return Texts(MessageKind::Error); }

    // Quarter 1, plot 2 clockwise and its land use 3.
    void WorkedCase()
    {
        Add(QStringLiteral("kvartal_cdb"), Region({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {{"obj_id", 1}});
        Plot = AddPlot(2, 1, PlotCorners);
        // Runs the opposite way round to the plot. Its vertices 1 and 4 fall on the plot's corners
        // 1 and 2, while (25,10) and (25,30) are new, so its names come out as 1, new, new, 2.
        Add(QStringLiteral("ugodie_cdb"), Region({{10, 10}, {25, 10}, {25, 30}, {10, 30}}),
            {{"obj_id", 3}, {"parent_id", 2}});
    }

    // Two digits decide both the written text and the match: 40.004 counts as 40.00, and 40.006 as
    // 40.01.
    ValueScope<int> Precision{CoordPrecision, 2};
    ValueScope<QString> Suffix{CatalogueSuffix, CatalogueSuffix};
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    // A rectangle of 30 by 20 with its centre at (25, 20), listed clockwise from the lower left
    // corner.
    const Corners PlotCorners = {{10, 10}, {10, 30}, {40, 30}, {40, 10}};
    // Empty until WorkedCase or the test itself fills it, and it has to be filled again after each
    // new SetUp.
    engine::Feature Plot;
};

// Plot 2 takes 1 to 4, the quarter 5 to 8, and the land use reuses 1 and 2 and adds 9 and 10. The
// second dialog therefore proposes 11. Plot 4 takes 11 to 14 even on the two corners it shares
// with plot 2, which makes 16 rows.
TEST_F(PointNumberingTest, WorkedCaseNumbersPlotQuarterAndLandUseInVertexOrder)
{
    WorkedCase();
    const engine::Feature second = AddPlot(4, 1, {{40, 10}, {40, 30}, {60, 30}, {60, 10}});
    // Hidden beforehand, so that the last check shows the run itself made the layer visible.
    Layer(QStringLiteral("tohki_cdb"))->Layer->SetVisible(false);
    Expect(Answer(QStringLiteral("1")));
    Expect(Answer(QStringLiteral("11")));
    Run("ACT_NUM_BEGIN", {Plot, second});
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty());

    const QList<PointRow> rows = Points();
    ASSERT_EQ(rows.size(), 16);
    const QStringList expected = {
        "2,1_1,1,1,10.00,10.00", "2,1_2,1,2,10.00,30.00", "2,1_3,1,3,40.00,30.00", "2,1_4,1,4,40.00,10.00",
        "1,1_1,0,5,0.00,0.00", "1,1_2,0,6,0.00,100.00", "1,1_3,0,7,100.00,100.00", "1,1_4,0,8,100.00,0.00",
        "3,1_1,0,1,10.00,10.00", "3,1_2,0,9,25.00,10.00", "3,1_3,0,10,25.00,30.00", "3,1_4,0,2,10.00,30.00",
        // The second plot has a list of its own and the quarter is numbered already.
        "4,1_1,1,11,40.00,10.00", "4,1_2,1,12,40.00,30.00", "4,1_3,1,13,60.00,30.00",
        "4,1_4,1,14,60.00,10.00"};
    EXPECT_EQ(Keys(rows), expected);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const PointRow& r = rows[i];
        // Taken from the written pt_x and pt_y, so the object's position is checked against its
        // own row.
        const QPointF vertex(r.X.toDouble(), r.Y.toDouble());
        if (r.Vis == QStringLiteral("1")) {
            ASSERT_TRUE(r.IsText);
            EXPECT_EQ(r.Caption, r.Name);
            // Beside the corner on the outer side of its angle: away from the plot's centre in
            // both axes (the distance follows the text's size at the map's scale).
            const QPointF centre = r.ParentId == QStringLiteral("2") ? QPointF(25, 20) : QPointF(50, 20);
            // A positive product means both offsets have the same sign. For corner (10,10) of plot
            // 2 out is (-15,-10), so the text must lie to the left and below. No corner shares an
            // axis with its centre, so neither product is zero by construction.
            const QPointF out = vertex - centre, d = r.At - vertex;
            EXPECT_GT(d.x() * out.x(), 0);
            EXPECT_GT(d.y() * out.y(), 0);
        } else {
            EXPECT_FALSE(r.IsText);
            // A hidden point marks the vertex itself and has no offset.
            EXPECT_EQ(r.At, vertex);
        }
    }
    EXPECT_TRUE(Layer(QStringLiteral("tohki_cdb"))->Layer->Visible());
}

TEST_F(PointNumberingTest, MatchAtCatalogueDigitsExistingRowsAndConditionalPlots)
{
    struct Case {
        const char* Name;
        // Receives the fixture because the lambdas capture nothing. It must set Plot, which is
        // what the command is run on afterwards.
        std::function<void(PointNumberingTest&)> Arrange;
        QList<Answer> Answers;
        QStringList Expected; // rows after the run, in table order
    };
    const QList<Case> cases = {
        {"land-use vertex at the catalogue digits",
         [](PointNumberingTest& t) {
             t.Plot = t.AddPlot(2, 0, t.PlotCorners);
             // At two digits (40.004, 30.0049) becomes (40.00, 30.00) and finds the plot's name 3,
             // while (40.006, 30.0) becomes (40.01, 30.00) and gets the new name 7. Names 5 and 6
             // go to the two corners at x = 25.
             t.Add(QStringLiteral("ugodie_cdb"),
                   t.Region({{25, 10}, {25, 30}, {40.004, 30.0049}, {40.006, 30.0}, {40, 10}}),
                   {{"obj_id", 3}, {"parent_id", 2}});
         },
         {{QStringLiteral("1")}},
         {"2,1_1,1,1,10.00,10.00", "2,1_2,1,2,10.00,30.00", "2,1_3,1,3,40.00,30.00", "2,1_4,1,4,40.00,10.00",
          "3,1_1,0,5,25.00,10.00", "3,1_2,0,6,25.00,30.00", "3,1_3,0,3,40.00,30.00", "3,1_4,0,7,40.01,30.00",
          "3,1_5,0,4,40.00,10.00"}},
        {"a numbered plot keeps its rows and lends its names",
         [](PointNumberingTest& t) {
             t.Plot = t.AddPlot(2, 0, t.PlotCorners);
             // The corners already carry 21 to 24. The dialog still proposes 1, the plot gets no
             // second set of rows, and the land use takes 21 and 22 where it touches the plot and
             // the new names 1 and 2 elsewhere.
             for (int i = 0; i < 4; ++i)
                 t.NumberPoint(2, i + 1, t.PlotCorners[i], QString::number(21 + i));
             t.Add(QStringLiteral("ugodie_cdb"), t.Region({{10, 10}, {25, 10}, {25, 30}, {10, 30}}),
                   {{"obj_id", 3}, {"parent_id", 2}});
         },
         {{QStringLiteral("1")}},
         {"2,1_1,0,21,10.00,10.00", "2,1_2,0,22,10.00,30.00", "2,1_3,0,23,40.00,30.00",
          "2,1_4,0,24,40.00,10.00", "3,1_1,0,21,10.00,10.00", "3,1_2,0,1,25.00,10.00",
          "3,1_3,0,2,25.00,30.00", "3,1_4,0,22,10.00,30.00"}},
        {"two conditional plots share the plot's list",
         [](PointNumberingTest& t) {
             t.Plot = t.AddPlot(2, 0, t.PlotCorners);
             // Splits plot 2 at x = 25. Plot 6 finds 1 and 2 and adds 5 and 6, written as visible
             // text, unlike the new corners of a land use.
             t.AddPlot(6, 0, {{10, 10}, {10, 30}, {25, 30}, {25, 10}}, 2);
             // All four corners are already in the list as 6, 5, 3 and 4, so nothing new is named.
             // The dialog is still shown, and it proposes 7.
             t.AddPlot(7, 0, {{25, 10}, {25, 30}, {40, 30}, {40, 10}}, 2);
         },
         {{QStringLiteral("1")}, {QStringLiteral("5")}, {QStringLiteral("7")}},
         {"2,1_1,1,1,10.00,10.00", "2,1_2,1,2,10.00,30.00", "2,1_3,1,3,40.00,30.00", "2,1_4,1,4,40.00,10.00",
          "6,1_1,0,1,10.00,10.00", "6,1_2,0,2,10.00,30.00", "6,1_3,1,5,25.00,30.00", "6,1_4,1,6,25.00,10.00",
          "7,1_1,0,6,25.00,10.00", "7,1_2,0,5,25.00,30.00", "7,1_3,0,3,40.00,30.00",
          "7,1_4,0,4,40.00,10.00"}},
        {"restrictions after land uses, sharing their names",
         [](PointNumberingTest& t) {
             t.Plot = t.AddPlot(2, 0, t.PlotCorners);
             t.Add(QStringLiteral("ugodie_cdb"), t.Region({{10, 10}, {25, 10}, {25, 30}, {10, 30}}),
                   {{"obj_id", 3}, {"parent_id", 2}});
             // Meets the land use along x = 25. Because land uses come first, 5 and 6 already
             // exist and the restriction needs no new name.
             t.Add(QStringLiteral("ogranichenie_cdb"), t.Region({{25, 10}, {25, 30}, {40, 30}, {40, 10}}),
                   {{"obj_id", 4}, {"parent_id", 2}});
         },
         {{QStringLiteral("1")}},
         {"2,1_1,1,1,10.00,10.00", "2,1_2,1,2,10.00,30.00", "2,1_3,1,3,40.00,30.00", "2,1_4,1,4,40.00,10.00",
          "3,1_1,0,1,10.00,10.00", "3,1_2,0,5,25.00,10.00", "3,1_3,0,6,25.00,30.00", "3,1_4,0,2,10.00,30.00",
          "4,1_1,0,5,25.00,10.00", "4,1_2,0,6,25.00,30.00", "4,1_3,0,3,40.00,30.00",
          "4,1_4,0,4,40.00,10.00"}},
        {"dependants left out when unticked",
         [](PointNumberingTest& t) { t.WorkedCase(); },
         {{QStringLiteral("1"), QStringLiteral("3"), false, false, false}},
         {"2,1_1,1,3,10.00,10.00", "2,1_2,1,4,10.00,30.00", "2,1_3,1,5,40.00,30.00",
          "2,1_4,1,6,40.00,10.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Gtest has already run SetUp once. Closing and reopening here gives the first case the
        // same fresh start as the later ones, and gtest's own TearDown closes the last catalogue.
        TearDown();
        SetUp();
        c.Arrange(*this);
        for (const Answer& a : c.Answers)
            Expect(a);
        Run("ACT_NUM_BEGIN", {Plot});
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
        EXPECT_EQ(Keys(Points()), c.Expected);
        EXPECT_EQ(Dialogs.Shown.size(), c.Answers.size());
        // Dialogs belongs to the fixture object and outlives the reopened catalogue, so the count
        // is reset for the next case.
        Dialogs.Shown.clear();
    }
}

TEST_F(PointNumberingTest, NoShowAgainCancelAndRefusedStartNumber)
{
    const engine::Feature a = AddPlot(2, 0, PlotCorners);
    const engine::Feature b = AddPlot(4, 0, {{40, 10}, {40, 30}, {60, 30}, {60, 10}});
    const engine::Feature c = AddPlot(8, 0, {{60, 10}, {60, 30}, {80, 30}, {80, 10}});

    // "Дальше не показывать и начинать с 1": one dialog, the later plots from 1.
    Expect(Answer(QStringLiteral("1"), QStringLiteral("5"), false, true));
    // The first plot takes 5 to 8 from the typed number. The other two show no dialog and start
    // from 1, not from 9.
    Run("ACT_NUM_BEGIN", {a, b, c});
    EXPECT_EQ(Dialogs.Shown.size(), 1);
    QStringList names;
    for (const PointRow& r : Points())
        names << r.ParentId + QLatin1Char(':') + r.Name;
    EXPECT_EQ(names, QStringList({"2:5", "2:6", "2:7", "2:8", "4:1", "4:2", "4:3", "4:4", "8:1", "8:2", "8:3",
                                  "8:4"}));

    // A fresh catalogue: the second of three plots cancelled.
    TearDown();
    SetUp();
    const engine::Feature a2 = AddPlot(2, 0, PlotCorners);
    const engine::Feature b2 = AddPlot(4, 0, {{40, 10}, {40, 30}, {60, 30}, {60, 10}});
    const engine::Feature c2 = AddPlot(8, 0, {{60, 10}, {60, 30}, {80, 30}, {80, 10}});
    // Hidden so that the check after the run can tell that a cancelled run leaves the layer's
    // visibility as it was.
    Layer(QStringLiteral("tohki_cdb"))->Layer->SetVisible(false);
    Expect(Answer(QStringLiteral("1")));
    // Cancelling ends the whole command: plot 8 is not asked about or numbered, but the four rows
    // already written for plot 2 stay.
    Expect(Answer(QStringLiteral("5"), QString(), true));
    Run("ACT_NUM_BEGIN", {a2, b2, c2});
    QStringList parents;
    for (const PointRow& r : Points())
        parents << r.ParentId;
    EXPECT_EQ(parents, QStringList({"2", "2", "2", "2"}));
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty());
    EXPECT_FALSE(Layer(QStringLiteral("tohki_cdb"))->Layer->Visible());

    // A start number that is no integer keeps the dialog open with the balloon.
    Dialogs.Then([this](QDialog& d) {
        auto& dialog = dynamic_cast<TFormNumBegin&>(d);
        EXPECT_EQ(dialog.EditObjID->text(), QStringLiteral("4"));
        EXPECT_TRUE(dialog.EditObjID->isReadOnly());
        dialog.BShowParentInfo->click();
        const QList<platform::ShownMessage> info = Messages.OfKind(MessageKind::Balloon);
        ASSERT_EQ(info.size(), 1);
        EXPECT_EQ(info[0].Caption, QStringLiteral("Информация"));
        EXPECT_FALSE(info[0].Text.isEmpty());
        // Removes the information balloon, so the later check sees just the one caused by the
        // refused number.
        Messages.Clear();
        dialog.EditFrom->setText(QStringLiteral("12ab"));
        EXPECT_EQ(dialog.EditFrom->text(), QStringLiteral("12"));
        // Made of digits alone but beyond 2147483647, the largest 32-bit integer, so the refusal
        // comes when OK is clicked.
        dialog.EditFrom->setText(QStringLiteral("99999999999"));
        dialog.BOk->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Texts(MessageKind::Balloon), QStringList{QStringLiteral("Введите число.")});
        // Needed to leave the dialog, which is still open. No rows are added, so the table keeps
        // the four of plot 2.
        dialog.BCancel->click();
    });
    Run("ACT_NUM_BEGIN", {b2});
    EXPECT_EQ(Points().size(), 4);
}

TEST_F(PointNumberingTest, WarningsOfTheCommands)
{
    Plot = AddPlot(2, 0, PlotCorners);
    // An obj_id of 0 marks an object that is not cadastral. It is skipped with a warning while
    // plot 2 in the same selection is still numbered, which is why one dialog is queued.
    const engine::Feature unnumbered = AddPlot(0, 0, {{40, 10}, {40, 30}, {60, 30}, {60, 10}});
    Expect(Answer(QStringLiteral("1")));
    Run("ACT_NUM_BEGIN", {unnumbered, Plot});
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Слой: \"dilanka_cdb\"\rНекоторые объекты из выделенных не являются "
                                         "кадастровыми и не будут пронумерованы.")});
    EXPECT_EQ(Points().size(), 4);

    Messages.Clear();
    Run("ACT_NUM_BEGIN", {unnumbered});
    // With nothing left to number a second warning follows the first. value(1) gives an empty
    // string if it is absent, so the test fails on the comparison and does not index past the end.
    EXPECT_EQ(Texts(MessageKind::Warning).value(1),
              QStringLiteral("Слой: \"dilanka_cdb\"\rОбъекты для нумерации не найдены."));

    Messages.Clear();
    // No answer is queued here: the command has to stop with its warning before any dialog opens.
    Layer(QStringLiteral("tohki_cdb"))->ReadOnly = true;
    Run("ACT_NUM_BEGIN", {Plot});
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Слой \"tohki_cdb\" открыт для чтения.")});
    EXPECT_EQ(Points().size(), 4);
    Layer(QStringLiteral("tohki_cdb"))->ReadOnly = false;

    Messages.Clear();
    // After this Points() can no longer be called, since the layer's record is gone. The continue
    // command is used here, so its own check for the layer is covered as well.
    ASSERT_TRUE(Window->RemoveLayer(QStringLiteral("tohki_cdb")));
    Run("ACT_NUM_CONT", {Plot});
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Слой: \"tohki_cdb\" не загружен.")});
}

TEST_F(PointNumberingTest, ContinueProposesAfterTheLargestNameAndSkipsNamesInUse)
{
    // Plot 2 of 13 corners named 1 to 12 and 12a; plot 4 beside it shares (40,30) "6" and (40,10) "10".
    const Corners big = {{10, 10}, {10, 20}, {10, 30}, {20, 30}, {30, 30}, {40, 30}, {40, 25},
                         {40, 20}, {40, 15}, {40, 10}, {32, 10}, {25, 10}, {18, 10}};
    // Besides the two shared corners there are three new ones: (50,35), (60,30) and (60,10).
    // Unlike a numbering begun anew, the continued one takes the neighbour's names 10 and 6 and
    // writes those rows hidden.
    const Corners beside = {{40, 10}, {40, 30}, {50, 35}, {60, 30}, {60, 10}};
    struct Case {
        const char* Name;
        bool QuarterNames; // the quarter's rows carry 14 and 15
        QList<Answer> Answers;
        QStringList NewRows;
    };
    // With names up to 12 and 12a the proposal is 14. When the quarter holds 14 and 15 it moves to
    // 16. Typing 13 in the second dialog uses that free name first, then steps over 14 and 15 to
    // 16 and 17. The first dialog adds no rows, so the second repeats its proposal.
    const QList<Case> cases = {
        {"the numbering continued",
         false,
         {{QStringLiteral("14")}, {QStringLiteral("14")}},
         {"4,1_1,0,10,40.00,10.00", "4,1_2,0,6,40.00,30.00", "4,1_3,1,14,50.00,35.00",
          "4,1_4,1,15,60.00,30.00", "4,1_5,1,16,60.00,10.00"}},
        {"names of the quarter stepped over",
         true,
         {{QStringLiteral("16")}, {QStringLiteral("16"), QStringLiteral("13")}},
         {"4,1_1,0,10,40.00,10.00", "4,1_2,0,6,40.00,30.00", "4,1_3,1,13,50.00,35.00",
          "4,1_4,1,16,60.00,30.00", "4,1_5,1,17,60.00,10.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Add(QStringLiteral("kvartal_cdb"), Region({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {{"obj_id", 1}});
        Plot = AddPlot(2, 1, big);
        const engine::Feature second = AddPlot(4, 1, beside);
        // Corner i gets vertex i + 1 and the same number as its name, except the last, i = 12,
        // which is "12a". It checks that a name with a letter does not upset the search for the
        // largest number.
        for (int i = 0; i < 13; ++i)
            NumberPoint(2, i + 1, big[i], i == 12 ? QStringLiteral("12a") : QString::number(i + 1));
        // In the plain case the quarter's 3 and 4 repeat names the plot has already, so they do
        // not affect the proposal.
        NumberPoint(1, 1, {0, 0}, c.QuarterNames ? QStringLiteral("14") : QStringLiteral("3"));
        NumberPoint(1, 2, {0, 100}, c.QuarterNames ? QStringLiteral("15") : QStringLiteral("4"));
        const QStringList before = Keys(Points());
        for (const Answer& a : c.Answers)
            Expect(a);
        Run("ACT_NUM_CONT", {Plot, second});
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
        const QStringList after = Keys(Points());
        // Rows that existed before the run must be unchanged and still come first, with the new
        // ones appended after them.
        EXPECT_EQ(after.mid(0, before.size()), before);
        EXPECT_EQ(after.mid(before.size()), c.NewRows);
    }

    // The worked case numbered: the Part's proposal 6 is a quarter's name, so 11; nothing new.
    TearDown();
    SetUp();
    WorkedCase();
    Expect(Answer(QStringLiteral("1")));
    Run("ACT_NUM_BEGIN", {Plot});
    const QStringList numbered = Keys(Points());
    // Four rows each for the plot, the quarter and the land use.
    ASSERT_EQ(numbered.size(), 12);
    // The names 5 to 8 belong to the quarter and 9 and 10 to the land use, so the first free one
    // from 6 on is 11.
    Expect(Answer(QStringLiteral("11")));
    Run("ACT_NUM_CONT", {Plot});
    EXPECT_EQ(Keys(Points()), numbered);
}

TEST_F(PointNumberingTest, AutomaticRunNeedsNoDialogAndPutsTheNumericSystemBack)
{
    WorkedCase();
    const engine::Feature second = AddPlot(4, 1, {{40, 10}, {40, 30}, {60, 30}, {60, 10}});
    // Copied before the run, so the comparison afterwards shows that the map's numeric system is
    // the same as before.
    const engine::CoordSys numeric = Window->Map().NumericCoordSys();
    // Called directly and not through the action, with the plots' ids as text in the same order as
    // their features. The final true suppresses the dialogs. Plot 4 then starts from 1 again,
    // whereas in the dialog run it was offered 11.
    ASSERT_TRUE(BeginPointNumbering(WindowLayers(), {QStringLiteral("2"), QStringLiteral("4")},
                                    {Plot, second}, true));
    EXPECT_TRUE(Dialogs.Shown.isEmpty());
    EXPECT_TRUE(Window->Map().NumericCoordSys() == numeric);
    QStringList names;
    for (const PointRow& r : Points())
        names << r.ParentId + QLatin1Char(':') + r.Name + QLatin1Char(':') + r.Vis;
    EXPECT_EQ(names, QStringList({"2:1:1", "2:2:1", "2:3:1", "2:4:1", "1:5:0", "1:6:0", "1:7:0", "1:8:0",
                                  "3:1:0", "3:9:0", "3:10:0", "3:2:0", "4:1:1", "4:2:1", "4:3:1", "4:4:1"}));

    // Without the batch access of CanBlock every row is written singly: the same table.
    const QStringList batched = Keys(Points());
    TearDown();
    SetUp();
    // Set after the new catalogue is open and in force until the test ends, so the objects added
    // by WorkedCase are also stored with it off.
    ValueScope<bool> noBlock(CanBlock, false);
    WorkedCase();
    const engine::Feature again = AddPlot(4, 1, {{40, 10}, {40, 30}, {60, 30}, {60, 10}});
    ASSERT_TRUE(
        BeginPointNumbering(WindowLayers(), {QStringLiteral("2"), QStringLiteral("4")}, {Plot, again}, true));
    // Compares complete rows in table order, so both ways of writing must agree in names,
    // visibility, coordinates and sequence.
    EXPECT_EQ(Keys(Points()), batched);
}
