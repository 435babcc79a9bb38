// "Создать точки в узлах участка", "Проставить расстояния участка" and "Проставить площади участка"
// in the main window with a real catalogue: what each writes to uzly_cdb and dliny_cdb as GDAL
// reads it back, where the labels stand, a second run that changes captions and never doubles a
// set, plots of several contours, the settings, the refusals and the working set's own tables.
#include "cadastre/PlotAnnotations.h"

#include "CatalogueTestSupport.h"
#include "GdalRows.h"
#include "app/mainwindow/TFormMain.h"
#include "cadastre/CadastreSettings.h"
#include "common/ValueScope.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/coords/Units.h"

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Corners = QList<QPointF>;
using Values = QMap<QString, QVariant>;

// Corner lists name a contour's corners once; the engine's rings must end where they began, so the
// first corner is repeated here: 4 corners give 5 points. The list must not be empty, because
// first() needs an element.
QList<QPointF> Closed(const Corners& C)
{
    return C + Corners{C.first()};
}

// The rows of Rows whose parent_rel is Relation.
QList<GRow> OfRelation(const QList<GRow>& Rows, const QString& Relation)
{
    // The order of Rows is kept. The tests rely on it when they compare label i before a second
    // run with label i after it.
    QList<GRow> found;
    for (const GRow& r : Rows)
        if (r["parent_rel"] == Relation)
            found << r;
    return found;
}

QStringList Captions(const QList<GRow>& Rows)
{
    QStringList captions;
    for (const GRow& r : Rows)
        captions << r.Caption();
    return captions;
}

// A point read back through the files, at a millimetre: a text written again may move by a few
// micrometres (one step of the file's integer coordinates), which is no move of the label.
QPointF Mm(const QPointF& P)
{
    // 25.0004 becomes 25000.4, then 25000, then 25.0. Adding 0.0 turns the negative zero that
    // std::round gives for a small negative value into plain zero.
    return QPointF(std::round(P.x() * 1e3) / 1e3 + 0.0, std::round(P.y() * 1e3) / 1e3 + 0.0);
}

// A style string with its numbers at a millimetre (the text height moves by the same steps).
QString StyleMm(const QString& Style)
{
    // Matches numbers with a decimal point and nothing else, so whole numbers and colour codes
    // pass through as they stand. A caption inside the style matches too: "0.2500" would come out
    // as "0.250", so a caption has to be taken out before the call.
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
    QString out;
    // End of the part already copied. The text between two matches is taken over verbatim, and a
    // style without a match is returned whole by the last mid().
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = number.globalMatch(Style); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += Style.mid(last, m.capturedStart() - last);
        // Three fixed decimals make the text itself comparable: "12.5" and "12.5000" both come out
        // as "12.500".
        out += QString::number(std::round(m.captured().toDouble() * 1e3) / 1e3 + 0.0, 'f', 3);
        last = m.capturedEnd();
    }
    return out + Style.mid(last);
}

// Where a label's box must lie: beyond Point, on the side away from the labelled side.
enum class Beyond { West, North, East, South };

} // namespace

// Gives a test its own empty catalogue, opened in a real main window. The usual path is: add plots
// to a table, select them, trigger the action, then read the result either from the table's file
// (Rows) or from the engine's objects (Labels). Window points at the map window inside Form and is
// of no use once Form is gone.
class PlotAnnotationsTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        // A failed ASSERT inside a helper returns from that helper alone. The wrapper ends SetUp
        // as well, which would otherwise go on with a null Window.
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, Window));
        // The helpers below dereference what Layer() returns without a check, so a missing table
        // has to stop the test here.
        ASSERT_NE(Layer(QStringLiteral("dliny_cdb")), nullptr);
        ASSERT_NE(Layer(QStringLiteral("uzly_cdb")), nullptr);
    }
    void TearDown() override
    {
        // Left to the destructor, the main window would outlive the base class's TearDown and
        // still have the catalogue open while that runs.
        Form.reset();
        CatalogueWindowTest::TearDown();
    }

    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }
    // Goes to the file behind the layer rather than to the engine's objects, so it serves tables
    // on disk. Tests of in-memory tables ask the layer itself. The table must be loaded, as the
    // record is not checked for null.
    QList<GRow> Rows(const QString& Table) const { return ReadRows(Layer(Table)->Layer->FileSpec()); }
    engine::FeatureFactory& Factory() const { return Window->Map().FeatureFactory(); }

    // Makes one region with one part per contour, in the order given. The expected marks and
    // labels follow the same order.
    engine::Feature Region(const QList<Corners>& Contours) const
    {
        engine::Parts parts;
        for (const Corners& c : Contours) {
            engine::Points ring;
            for (const QPointF& p : Closed(c))
                ring.AddXY(p.x(), p.y());
            parts.Add(ring);
        }
        return Factory().CreateRegion(parts);
    }
    // A row of Table with Object and the values given (the others blank).
    engine::Feature Add(const QString& Table, const engine::Feature& Object, const Values& Given)
    {
        TMapXLayer* record = Layer(Table);
        // An empty feature stands for no row, so the values start blank instead of repeating a
        // stored one.
        engine::RowValues values = record->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        Window->BeginUpdate();
        const engine::Feature stored = record->Layer->AddFeature(Object, values);
        Window->EndUpdate();
        // The stored feature, not the Object passed in, is what callers select and reshape later.
        return stored;
    }
    // Id goes into obj_id. Marks and labels made for the plot carry that number in their
    // parent_id, which is how the tests find them again; the plot's own parent_id is fixed at 1.
    engine::Feature AddPlot(int Id, const QList<Corners>& Contours, const QString& Table = "dilanka_cdb")
    {
        return Add(Table, Region(Contours), {{"obj_id", Id}, {"parent_id", 1}});
    }
    // The plot's outline corrected in its table (as an editing tool would).
    void Reshape(engine::Feature& Plot, const QList<Corners>& Contours)
    {
        Window->BeginUpdate();
        // UpdateFeature wants a pointer, and the address of a temporary cannot be taken directly.
        // The cast to a const reference allows it; the region lives until the end of this
        // statement, so the pointer is good for this call and no longer.
        Plot.Layer()->UpdateFeature(Plot, &static_cast<const engine::Feature&>(Region(Contours)));
        Window->EndUpdate();
    }
    void Select(TMapXLayer* Record, const QList<engine::Feature>& Objects)
    {
        Window->BeginUpdate();
        Window->Map().Layers().ClearSelection();
        for (const engine::Feature& o : Objects)
            Record->Layer->Selection().Add(o);
        Window->EndUpdate();
        // The two refreshes come after the selection has changed, because Trigger insists on an
        // enabled action and the actions' state depends on what is selected. An empty Objects list
        // just clears the selection, which leaves the annotation actions off.
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    void SelectPlots(const QList<engine::Feature>& Plots)
    {
        Select(Layer(QStringLiteral("dilanka_cdb")), Plots);
    }
    void Trigger(const char* Action)
    {
        QAction* action = Form->Action(QString::fromLatin1(Action));
        ASSERT_NE(action, nullptr) << Action;
        // Triggering a disabled action does nothing, so without this check a test that expects
        // nothing to be written could pass without having run the routine. A failure here ends
        // Trigger but not the calling test.
        ASSERT_TRUE(action->isEnabled()) << Action;
        action->trigger();
    }
    QStringList Texts(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }
    void ExpectQuiet() const
    {
        // Looks at everything shown since the last Messages.Clear(), so a test with several runs
        // may be checking the earlier ones again. Messages of other kinds do not fail it.
        EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty())
            << Texts(MessageKind::Warning).join('|').toStdString();
        EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    }
    // The engine's text objects of dliny_cdb for the plot Id with parent_rel Relation, in stored order.
    QList<engine::Feature> Labels(int Id, const QString& Relation = QStringLiteral("len")) const
    {
        // Uses the engine's objects because the callers need Bounds() and Point(). Values are
        // compared as trimmed text, so padding around a number or a relation does not hide a row.
        TMapXLayer* record = Layer(QStringLiteral("dliny_cdb"));
        QList<engine::Feature> labels;
        for (const engine::Feature& f : record->Layer->AllFeatures())
            if (record->GetDataset()->Value(f, QStringLiteral("parent_id")).trimmed() ==
                    QString::number(Id) &&
                record->GetDataset()->Value(f, QStringLiteral("parent_rel")).trimmed() == Relation)
                labels << f;
        return labels;
    }
    // The label's whole box lies beyond P as seen from its side (a micrometre of the files' steps
    // allowed), and it reaches P along the side.
    static void ExpectBeyond(const engine::Feature& Label, const QPointF& P, Beyond Where)
    {
        const engine::Rectangle box = Label.Bounds();
        constexpr double tol = 1e-3;
        // The edge of the box that faces the plot has to touch P. For the side from (10, 10) to
        // (10, 30) P is (9, 20): a label to the west must have its right edge at x = 9, and one
        // that reached over the side would end further east.
        switch (Where) {
        case Beyond::West:
            EXPECT_NEAR(box.XMax, P.x(), tol);
            break;
        case Beyond::East:
            EXPECT_NEAR(box.XMin, P.x(), tol);
            break;
        case Beyond::North:
            EXPECT_NEAR(box.YMin, P.y(), tol);
            break;
        case Beyond::South:
            EXPECT_NEAR(box.YMax, P.y(), tol);
            break;
        }
        // A box without width or height could meet the edge checks although no text is there.
        EXPECT_GT(box.XMax - box.XMin, 0.0);
        EXPECT_GT(box.YMax - box.YMin, 0.0);
        // Along the side the box starts or ends at P.
        if (Where == Beyond::West || Where == Beyond::East)
            EXPECT_TRUE(std::abs(box.YMin - P.y()) < tol || std::abs(box.YMax - P.y()) < tol)
                << box.YMin << " " << box.YMax;
        else
            EXPECT_TRUE(std::abs(box.XMin - P.x()) < tol || std::abs(box.XMax - P.x()) < tol)
                << box.XMin << " " << box.XMax;
    }

    // Actions and tests change these globals. The scopes that are given a variable's own value are
    // there to put it back, so that an assignment such as GetLenDigital = 3 does not reach the
    // next test. Precision is the one set to a definite value, two decimals.
    ValueScope<int> Precision{CoordPrecision, 2};
    ValueScope<QString> Suffix{CatalogueSuffix, CatalogueSuffix};
    ValueScope<int> Relative{CadastreSettings.GetLenRelative, CadastreSettings.GetLenRelative};
    ValueScope<int> LengthDigits{CadastreSettings.GetLenDigital, CadastreSettings.GetLenDigital};
    ValueScope<QString> LengthAfter{CadastreSettings.GetLenStrAfter, CadastreSettings.GetLenStrAfter};
    ValueScope<bool> Block{CanBlock, CanBlock};
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    // Sides of 20, 30, 20 and 30 m starting with the western one, and an area of 30 x 20 = 600
    // square metres, which is 0.0600 ha.
    const Corners PlotCorners = {{10, 10}, {10, 30}, {40, 30}, {40, 10}}; // clockwise
};

TEST_F(PlotAnnotationsTest, NodeMarksStandOnEveryCornerAndAreNeverDoubled)
{
    const engine::Feature plot = AddPlot(2, {PlotCorners});
    // Two contours of 4 and 5 corners.
    const Corners first = {{100, 100}, {100, 110}, {110, 110}, {110, 100}};
    const Corners second = {{120, 100}, {120, 110}, {125, 115}, {130, 110}, {130, 100}};
    const engine::Feature twoContours = AddPlot(5, {first, second});
    // A plot whose marks an older run made twice.
    const Corners third = {{200, 200}, {200, 210}, {210, 210}, {210, 200}};
    const engine::Feature doubled = AddPlot(6, {third});
    // Two rounds over four corners leave eight marks for plot 6. Four are expected after the run,
    // so the surplus has to go.
    for (int round = 0; round < 2; ++round)
        for (const QPointF& p : third)
            Add(QStringLiteral("uzly_cdb"), Factory().CreateSymbol(engine::Point(p.x(), p.y())),
                {{"parent_id", 6}});
    // Hidden first, so that the check after the first run shows that the action itself turned the
    // layer on.
    Layer(QStringLiteral("uzly_cdb"))->Layer->SetVisible(false);

    // The lists are compared in order, and both contours of plot 5 share one: 4 + 5 = 9 marks,
    // with none for the repeated closing point. The same map holds for both runs, since a second
    // one may neither add nor drop a mark.
    const QMap<QString, Corners> expected = {{"2", PlotCorners}, {"5", first + second}, {"6", third}};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Messages.Clear();
        SelectPlots({plot, twoContours, doubled});
        Trigger("ACT_CAD_NODES");
        ExpectQuiet();
        EXPECT_TRUE(Layer(QStringLiteral("uzly_cdb"))->Layer->Visible());
        QMap<QString, Corners> marks;
        for (const GRow& r : Rows(QStringLiteral("uzly_cdb"))) {
            marks[r["parent_id"]] << r.At();
            // NodeStyle: vector symbol 34, size 6, white.
            EXPECT_TRUE(r.Style.contains(QStringLiteral("mapinfo-sym-34"))) << r.Style.toStdString();
            EXPECT_TRUE(r.Style.contains(QStringLiteral("c:#ffffff"))) << r.Style.toStdString();
            EXPECT_TRUE(r.Style.contains(QStringLiteral("s:6pt"))) << r.Style.toStdString();
        }
        EXPECT_EQ(marks, expected);
    }
}

TEST_F(PlotAnnotationsTest, LengthLabelsStandOutsideEverySideAndTakeNewLengthsInPlace)
{
    const engine::Feature plot = AddPlot(2, {PlotCorners});
    // A 10 m square drawn counter-clockwise from its south-west corner.
    engine::Feature square = AddPlot(7, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    Layer(QStringLiteral("dliny_cdb"))->Layer->SetVisible(false);
    SelectPlots({plot, square});
    Trigger("ACT_CAD_GETLEN");
    ExpectQuiet();
    EXPECT_TRUE(Layer(QStringLiteral("dliny_cdb"))->Layer->Visible());

    struct Case {
        int Id;
        QStringList Captions;
        QList<int> Angles; // rotation modulo 360
        QList<QPointF> Points;
        QList<Beyond> Sides;
    };
    // A point is the middle of its side moved 1 m outwards: (10, 10) to (10, 30) has its middle at
    // (10, 20), giving (9, 20). The angle follows the direction of drawing, not the side of the
    // plot: a side drawn upwards has 270, one drawn downwards 90, and level sides 0 either way.
    // That is why the western label has 270 on the clockwise plot and 90 on the counter-clockwise
    // square.
    const QList<Case> cases = {
        {2,
         {"20.00", "30.00", "20.00", "30.00"},
         {270, 0, 90, 0},
         {{9, 20}, {25, 31}, {41, 20}, {25, 9}},
         {Beyond::West, Beyond::North, Beyond::East, Beyond::South}},
        {7,
         {"10.00", "10.00", "10.00", "10.00"},
         {0, 270, 0, 90},
         {{5, -1}, {11, 5}, {5, 11}, {-1, 5}},
         {Beyond::South, Beyond::East, Beyond::North, Beyond::West}},
    };
    const QList<GRow> rows = Rows(QStringLiteral("dliny_cdb"));
    EXPECT_EQ(rows.size(), 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        QList<GRow> own;
        for (const GRow& r : rows)
            if (r["parent_id"] == QString::number(c.Id))
                own << r;
        ASSERT_EQ(own.size(), 4);
        EXPECT_EQ(Captions(own), c.Captions);
        // The file's rows give caption and angle, the engine's objects give the box. Both lists
        // are in stored order, so index i means the same side in each.
        const QList<engine::Feature> labels = Labels(c.Id);
        ASSERT_EQ(labels.size(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(own[i]["parent_rel"], QStringLiteral("len"));
            EXPECT_EQ(own[i].Angle(), c.Angles[i]);
            ExpectBeyond(labels[i], c.Points[i], c.Sides[i]);
        }
    }

    // The square grown to 12 m x 10 m: the same four labels, new captions, old places.
    const QList<GRow> before = Rows(QStringLiteral("dliny_cdb"));
    // The middle of the southern side moves from (5, 0) to (6, 0), so a label placed afresh would
    // stand elsewhere. An unchanged position shows that the old label was kept.
    Reshape(square, {{{0, 0}, {12, 0}, {12, 10}, {0, 10}}});
    Messages.Clear();
    SelectPlots({plot, square});
    Trigger("ACT_CAD_GETLEN");
    ExpectQuiet();
    const QList<GRow> after = Rows(QStringLiteral("dliny_cdb"));
    ASSERT_EQ(after.size(), 8);
    const QStringList captions = {"20.00", "30.00", "20.00", "30.00", "12.00", "10.00", "12.00", "10.00"};
    EXPECT_EQ(Captions(after), captions);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Mm(after[i].At()), Mm(before[i].At()));
        EXPECT_EQ(after[i].Angle(), before[i].Angle());
    }
}

TEST_F(PlotAnnotationsTest, LengthLabelsFollowTheSettingsAndSkipWhatCannotBeLabelled)
{
    // The side from (10, 0.003) to (10.002, 0) has ends that round to one point at two decimals.
    const engine::Feature fivesided = AddPlot(2, {{{0, 0}, {0, 10}, {10, 10}, {10, 0.003}, {10.002, 0}}});
    // A ring of no direction, then a plot still to be done after it.
    const engine::Feature flat = AddPlot(3, {{{50, 0}, {60, 0}, {70, 0}}});
    const engine::Feature last = AddPlot(4, {{{100, 0}, {100, 20}, {130, 20}, {130, 0}}});
    CadastreSettings.GetLenRelative = 0;
    CadastreSettings.GetLenDigital = 3;
    CadastreSettings.GetLenStrAfter = QStringLiteral("м");
    // Lengths are metres whatever the map's distance unit, which is put back after the run.
    Window->Map().SetMapUnit(engine::unit::Kilometer);
    SelectPlots({fivesided, flat, last});
    Trigger("ACT_CAD_GETLEN");
    EXPECT_EQ(Window->Map().MapUnit(), engine::unit::Kilometer);
    // The ring of plot 3 lies on one straight line and encloses nothing, so it has no direction.
    // It costs one error box, and the run goes on: plot 4 comes after it and still gets its
    // labels.
    EXPECT_EQ(
        Texts(MessageKind::Error),
        QStringList{QStringLiteral("Операция: Проверка объекта\rОшибка: Определение направления обхода.")});
    const QList<GRow> rows = Rows(QStringLiteral("dliny_cdb"));
    QMap<QString, QStringList> captions;
    for (const GRow& r : rows) {
        captions[r["parent_id"]] << r.Caption();
        EXPECT_EQ(r.Angle(), 0) << r.Style.toStdString();
    }
    // Lengths are taken between corners rounded to two decimals. The side from (10, 10) to (10,
    // 0.003) measures 9.997 but ends at (10, 0.00), hence 10.000; the one from (10.002, 0) to (0,
    // 0) likewise loses its 2 mm. The tiny side between them shrinks to a point and gets no label,
    // so five sides give four captions.
    const QMap<QString, QStringList> expected = {{"2", {"10.000м", "10.000м", "10.000м", "10.000м"}},
                                                 {"4", {"20.000м", "30.000м", "20.000м", "30.000м"}}};
    EXPECT_EQ(captions, expected);
}

TEST_F(PlotAnnotationsTest, SeveralContoursKeepOneLabelPerSideAndTheAreaLabelIsNeverASide)
{
    const Corners first = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Corners second = {{20, 0}, {20, 10}, {25, 15}, {30, 10}, {30, 0}};
    engine::Feature plot = AddPlot(2, {first, second});
    // An area label written before any length label.
    Add(QStringLiteral("dliny_cdb"), Factory().CreateText(engine::Point(5, 5), QStringLiteral("P=0.0100га.")),
        {{"parent_id", 2}, {"parent_rel", "sq"}});
    SelectPlots({plot});
    Trigger("ACT_CAD_GETLEN");
    ExpectQuiet();
    // Four sides of the first contour, then five of the second. The slanted ones from (20, 10) to
    // (25, 15) and on to (30, 10) are the root of 5² + 5² = 50, or 7.07.
    const QStringList sides = {"10.00", "10.00", "10.00", "10.00", "10.00", "7.07", "7.07", "10.00", "10.00"};
    EXPECT_EQ(Captions(OfRelation(Rows(QStringLiteral("dliny_cdb")), "len")), sides);

    // The second contour's tip moved up: run again, each side keeps its one label.
    const QList<GRow> before = OfRelation(Rows(QStringLiteral("dliny_cdb")), "len");
    // With the tip at (25, 20) the slanted sides become the root of 5² + 10² = 125, or 11.18. The
    // other seven captions must not change.
    Reshape(plot, {first, {{20, 0}, {20, 10}, {25, 20}, {30, 10}, {30, 0}}});
    SelectPlots({plot});
    Trigger("ACT_CAD_GETLEN");
    ExpectQuiet();
    const QList<GRow> rows = Rows(QStringLiteral("dliny_cdb"));
    const QList<GRow> after = OfRelation(rows, "len");
    const QStringList moved = {"10.00", "10.00", "10.00", "10.00", "10.00",
                               "11.18", "11.18", "10.00", "10.00"};
    EXPECT_EQ(Captions(after), moved);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(Mm(after[i].At()), Mm(before[i].At())) << i;
    // The area label is the plot's first row in the table. Counted as a side, it would shift the
    // captions by one. Its text is not the plot's real area (100 + 125 = 225 square metres at
    // first, 0.0225 ha), so a rewritten caption would be noticed.
    const QList<GRow> area = OfRelation(rows, "sq");
    ASSERT_EQ(area.size(), 1);
    EXPECT_EQ(area[0].Caption(), QStringLiteral("P=0.0100га."));
}

TEST_F(PlotAnnotationsTest, AreaLabelAtTheCentreIsReCaptionedInPlace)
{
    // 0.25 ha.
    engine::Feature plot = AddPlot(2, {{{0, 0}, {0, 50}, {50, 50}, {50, 0}}});
    SelectPlots({plot});
    Trigger("ACT_CAD_GETSQ");
    ExpectQuiet();
    QList<GRow> rows = Rows(QStringLiteral("dliny_cdb"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["parent_id"], QStringLiteral("2"));
    EXPECT_EQ(rows[0]["parent_rel"], QStringLiteral("sq"));
    EXPECT_EQ(rows[0].Caption(), QStringLiteral("P=0.2500га."));
    const QList<engine::Feature> labels = Labels(2, QStringLiteral("sq"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(Mm(QPointF(labels[0].Point().X, labels[0].Point().Y)), QPointF(25, 25));

    // 50 x 60 = 3000 square metres, 0.3000 ha. The centre moves from (25, 25) to (25, 30), but the
    // label has to stay where it was.
    Reshape(plot, {{{0, 0}, {0, 60}, {50, 60}, {50, 0}}});
    SelectPlots({plot});
    Trigger("ACT_CAD_GETSQ");
    ExpectQuiet();
    const QList<GRow> again = Rows(QStringLiteral("dliny_cdb"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].Caption(), QStringLiteral("P=0.3000га."));
    EXPECT_EQ(Mm(again[0].At()), Mm(rows[0].At()));
    // The style string holds the caption, which is meant to differ. It is cut out of a copy before
    // rounding, while it still has its four decimals; what remains must be equal.
    EXPECT_EQ(StyleMm(QString(again[0].Style).remove(QStringLiteral("P=0.3000"))).toStdString(),
              StyleMm(QString(rows[0].Style).remove(QStringLiteral("P=0.2500"))).toStdString());
}

TEST_F(PlotAnnotationsTest, RefusalsWarnAndWriteNothing)
{
    const engine::Feature plot = AddPlot(2, {PlotCorners});
    // Without an obj_id the polygon is no cadastral plot. Selected alone it brings two warnings,
    // first that some objects are left out, then that no proper plot remains. Beside a numbered
    // plot it brings the first one alone.
    const engine::Feature unnumbered =
        Add(QStringLiteral("dilanka_cdb"), Region({{{50, 50}, {50, 60}, {60, 60}}}), {});
    const engine::Feature quarter =
        Add(QStringLiteral("kvartal_cdb"), Region({{{0, 0}, {0, 100}, {100, 100}}}), {{"obj_id", 1}});
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        const char* Action;
        QStringList Warnings;
    };
    const QString labels = QStringLiteral("dliny_cdb");
    // The cases share one window and run in this order. The last one removes uzly_cdb for good, so
    // a case that needs the marks table has to stand before it.
    const QList<Case> cases = {
        // The action is off without a selection: the window's routine is called as the action would.
        {"nothing selected",
         [&] { SelectPlots({}); },
         nullptr,
         {"Выделите участок(ки) из кадастрового каталога."}},
        {"a quarter selected",
         [&] { Select(Layer(QStringLiteral("kvartal_cdb")), {quarter}); },
         "ACT_CAD_GETLEN",
         {"Выделите участок на слое \"dilanka_cdb\" или \"dilanka\"."}},
        {"only an unnumbered polygon",
         [&] { SelectPlots({unnumbered}); },
         "ACT_CAD_GETSQ",
         {"Некоторые объекты из выделенных не являются кадастровыми и не будут обработаны.",
          "Среди выделенных нет правильных кадастровых участков."}},
        {"plots read-only",
         [&] {
             SelectPlots({plot});
             Layer(QStringLiteral("dilanka_cdb"))->ReadOnly = true;
         },
         "ACT_CAD_GETLEN",
         {"Слой \"dilanka_cdb\" открыт для чтения."}},
        {"labels read-only",
         [&] {
             SelectPlots({plot});
             Layer(labels)->ReadOnly = true;
         },
         "ACT_CAD_GETSQ",
         {"Слой \"dliny_cdb\" открыт для чтения."}},
        {"marks not loaded",
         [&] {
             SelectPlots({plot});
             Window->RemoveLayer(QStringLiteral("uzly_cdb"));
         },
         "ACT_CAD_NODES",
         {"Слой: \"uzly_cdb\" не загружен."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        // A case may have left a table read-only. Clearing both flags before Prepare keeps that
        // from causing the next case's warning.
        Layer(QStringLiteral("dilanka_cdb"))->ReadOnly = false;
        Layer(labels)->ReadOnly = false;
        c.Prepare();
        if (c.Action)
            Trigger(c.Action);
        else
            MapWindowHooks().CreateNodeMarksForSelection(*Window);
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
        // The table starts empty and no case may add to it, so nothing has to be cleaned up
        // between cases.
        EXPECT_TRUE(Rows(labels).isEmpty());
    }
    // The unnumbered polygon among plots is left out with the warning; the plot is done.
    Messages.Clear();
    Layer(QStringLiteral("dilanka_cdb"))->ReadOnly = false;
    Layer(labels)->ReadOnly = false;
    SelectPlots({unnumbered, plot});
    Trigger("ACT_CAD_GETSQ");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{"Некоторые объекты из выделенных не являются кадастровыми и не будут обработаны."});
    EXPECT_EQ(Rows(labels).size(), 1);
}

namespace {

// A working-set layer of the window held in memory, with the catalogue table's fields (or those
// given) and marked as the working set marks its tables.
TMapXLayer* AddWorkLayer(TFormMainMap& W, const QString& Name, const QStringList& Fields)
{
    engine::Fields fields;
    // parent_rel holds the relation as text, and three characters are enough for "len" and "sq".
    // The other fields are whole numbers.
    for (const QString& f : Fields)
        if (f == QStringLiteral("parent_rel"))
            fields.AddStringField(f, 3);
        else
            fields.AddIntegerField(f);
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("CoordSys"), W.Map().NumericCoordSys());
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    W.Map().Layers().Add(info, 1);
    // The layer was inserted at position 1, so it is fetched from there, before another insertion
    // can push it down.
    TMapXLayer* record = W.AddLayerRecord(W.Map().Layers().ItemPtr(1));
    record->IsWorkSet = true;
    return record;
}

} // namespace

TEST_F(PlotAnnotationsTest, TheWorkingSetWritesToItsOwnTables)
{
    TMapXLayer* plots = AddWorkLayer(*Window, QStringLiteral("dilanka"), {"obj_id", "parent_id"});
    TMapXLayer* marks = AddWorkLayer(*Window, QStringLiteral("uzly"), {"parent_id"});
    TMapXLayer* labels = AddWorkLayer(*Window, QStringLiteral("dliny"), {"parent_id", "parent_rel"});
    ASSERT_NE(plots->GetDataset(), nullptr);
    engine::RowValues values = plots->GetDataset()->RowValues(engine::Feature());
    values.Item(QStringLiteral("obj_id")).SetValue(2);
    const engine::Feature plot = plots->Layer->AddFeature(Region({PlotCorners}), values);
    for (const char* action : {"ACT_CAD_NODES", "ACT_CAD_GETLEN", "ACT_CAD_GETSQ"}) {
        SCOPED_TRACE(action);
        Messages.Clear();
        Select(plots, {plot});
        Trigger(action);
        ExpectQuiet();
        // The working set's tables are called "dilanka", "uzly" and "dliny", without "_cdb", so
        // the suffix has to be empty after the run. The fixture's Suffix scope keeps this from
        // outlasting the test.
        EXPECT_EQ(CatalogueSuffix, QString());
    }
    // Stops the test on a wrong count, since the loop uses i as an index into the four corners.
    // These marks never went through a file, so they are compared without rounding to a
    // millimetre.
    ASSERT_EQ(marks->Layer->FeatureCount(), 4);
    int i = 0;
    for (const engine::Feature& m : marks->Layer->AllFeatures()) {
        EXPECT_EQ(m.Point(), engine::Point(PlotCorners[i].x(), PlotCorners[i].y())) << i;
        EXPECT_EQ(marks->GetDataset()->Value(m, QStringLiteral("parent_id")).trimmed(), QStringLiteral("2"));
        ++i;
    }
    QStringList written;
    for (const engine::Feature& l : labels->Layer->AllFeatures())
        written << labels->GetDataset()->Value(l, QStringLiteral("parent_rel")).trimmed() + QLatin1Char(' ') +
                       l.Caption();
    // The order is that of the actions: four lengths first, then the area in the same table.
    EXPECT_EQ(written, (QStringList{"len 20.00", "len 30.00", "len 20.00", "len 30.00", "sq P=0.0600га."}));
    // The catalogue's own tables are left alone.
    EXPECT_TRUE(Rows(QStringLiteral("uzly_cdb")).isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("dliny_cdb")).isEmpty());
}

TEST_F(PlotAnnotationsTest, AFailingPlotStopsTheRunWithItsErrorBox)
{
    // A working-set label table without parent_rel cannot take a label's row.
    TMapXLayer* plots = AddWorkLayer(*Window, QStringLiteral("dilanka"), {"obj_id", "parent_id"});
    TMapXLayer* labels = AddWorkLayer(*Window, QStringLiteral("dliny"), {"parent_id"});
    engine::RowValues values = plots->GetDataset()->RowValues(engine::Feature());
    values.Item(QStringLiteral("obj_id")).SetValue(2);
    const engine::Feature first = plots->Layer->AddFeature(Region({PlotCorners}), values);
    // The second plot would fail for the same reason as the first, so a run that did not stop
    // would show a second error box.
    values.Item(QStringLiteral("obj_id")).SetValue(3);
    const engine::Feature second = plots->Layer->AddFeature(Region({{{50, 50}, {50, 60}, {60, 60}}}), values);
    // Hidden beforehand, otherwise the last check could not tell a stopped run from one that
    // reached its end and showed the layer.
    labels->Layer->SetVisible(false);
    Select(plots, {first, second});
    Trigger("ACT_CAD_GETSQ");
    const QStringList errors = Texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // Just the beginning is compared: it names the operation and plot 2, the first one selected.
    // What follows the line break is the error's own text.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Операция: Создание площадей для объекта с ID: 2.\r")))
        << errors[0].toStdString();
    EXPECT_EQ(labels->Layer->FeatureCount(), 0);
    // The run stopped: the layer is not shown.
    EXPECT_FALSE(labels->Layer->Visible());
}
