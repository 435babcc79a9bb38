// The field evaluators of template texts on real map windows: working-set items, land-use sums,
// selected objects and database fields, through the functions and through the expression language.
#include "WorkSetFixture.h"
#include "cadastre/CatalogueCreation.h"
#include "engine/Selection.h"
#include "templates/InstallTemplates.h"
#include "templates/evaluators/Explications.h"
#include "templates/evaluators/TemplateFieldEvaluators.h"
#include "templates/expressions/ExpressionEvaluator.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"
#include "templates/objects/TTemplText.h"

#include <QComboBox>

namespace {

// Puts back the evaluators in force when it goes.
struct EvaluatorsRestore {
    // Read when the object is constructed, so a test must declare it before calling
    // InstallTemplates; declared later, it would save the evaluators just installed and put those
    // back.
    TFieldEvaluators* Saved = InstalledFieldEvaluators();
    ~EvaluatorsRestore() { SetFieldEvaluators(Saved); }
};

// The plots table is the parent: rows of the other three tables name their plot through parent_id,
// which holds the plot's obj_id.
const QString Plots = QStringLiteral("dilanka");
const QString Uses = QStringLiteral("ugodie");
const QString Limits = QStringLiteral("ogranichenie");
const QString Owners = QStringLiteral("smezhiniki");

} // namespace

class FieldEvaluatorsTest : public WorkSetWindowTest {
protected:
    // A failed ASSERT_NE leaves only this function, not the test that called it. A caller that
    // must stop there wraps the call in ASSERT_NO_FATAL_FAILURE, as ExplicationsTest::SetUp does.
    void OpenFull(bool WithCatalogue = false)
    {
        ASSERT_NE(OpenWorkSet({Plots, QStringLiteral("tohki"), Uses, Limits, Owners},
                              QStringLiteral("workset"), WithCatalogue),
                  nullptr);
    }
    QString Info(const QString& Name) { return EvalInfoItem(Host(), Name, QString()); }
    // A second plot beside the first, obj_id Id, area SquareMetres.
    engine::Feature AddPlot(int Id, const QString& SquareMetres)
    {
        // The step of 20 against a width of 10 keeps plots with different Ids apart: Id 2 spans
        // 5313440 to 5313450. The drawn square measures 100 whatever SquareMetres says, so an
        // expected value such as 0.2500 can come only from obj_sq.
        const double x = 5313400 + 20 * Id;
        return Add(Plots, Region(Ring{{x, 5306000}, {x, 5306010}, {x + 10, 5306010}, {x + 10, 5306000}}),
                   {{"obj_id", Id}, {"obj_sq", SquareMetres}, {"code_ci", "02.01"}});
    }
    engine::Feature AddChild(const QString& Table, int Parent, const Values& Given)
    {
        // Given is const, so the link to the plot is added to a copy. Children share one square
        // shape, which leaves obj_sq as the source of their differing areas.
        Values v = Given;
        v.insert(QStringLiteral("parent_id"), Parent);
        return Add(Table, Region(templtest::SquarePlot()), v);
    }
};

TEST_F(FieldEvaluatorsTest, PlotItemsOneLinePerPlot)
{
    OpenFull();
    CodeList(QStringLiteral("code_ci.txt"), {QStringLiteral("02.01=Житлова забудова")});
    Add(Plots, Region(templtest::SquarePlot()),
        {{"obj_id", 1},
         {"obj_sq", "100"},
         {"obj_perim", "40"},
         {"code_ci", "02.01"},
         {"code_shifr", "01.07"}});
    // Square metres are shown as hectares with four decimals: 100 / 10000 = 0.0100. A single plot
    // gets the total label; the second plot added below switches the lines to S1= and S2=.
    EXPECT_EQ(Info(QStringLiteral("Участок - Площадь расширенная")), QStringLiteral("S загальна=0.0100 га."));
    EXPECT_EQ(Info(QStringLiteral("Участок - Сводная")),
              QStringLiteral("02.01 Житлова забудова - 0.0100 га."));
    EXPECT_EQ(Info(QStringLiteral("Участок - Сводная (краткая)")), QStringLiteral("02.01 Житлова забудова"));
    EXPECT_EQ(Info(QStringLiteral("Участок - Код 6-зем")), QStringLiteral("01.07"));
    // Two item names lead to the same field, so both must keep giving code_shifr.
    EXPECT_EQ(Info(QStringLiteral("Участок - Код 6-зем")), Info(QStringLiteral("Участок - Шифр рядка")));
    EXPECT_EQ(Info(QStringLiteral("Участок - Периметр")), QStringLiteral("40.00"));
    EXPECT_EQ(Info(QStringLiteral("Участок - Кол-во точек")), QStringLiteral("4"));
    // The split counts one more than the separators, so 16 means 15 carriage returns; an empty
    // last line would count too.
    EXPECT_EQ(Info(QStringLiteral("Участок - Каталог поворотных точек")).split(QLatin1Char('\r')).size(), 16);

    AddPlot(2, QStringLiteral("2500"));
    EXPECT_EQ(Info(QStringLiteral("Участок - Площадь расширенная")),
              QStringLiteral("S1=0.0100 га.\rS2=0.2500 га."));
    EXPECT_EQ(Info(QStringLiteral("Участок - Площадь")), QStringLiteral("0.0100\r0.2500"));
    // Sums run over the plots and give one figure instead of a line per plot: 0.0100 + 0.2500 =
    // 0.2600.
    EXPECT_EQ(Info(QStringLiteral("Участок - Сумма площадей")), QStringLiteral("0.2600"));
    // Items this evaluator does not compute, unknown names and numbers above 84 give nothing.
    for (const char* name :
         {"Участок - Каталог XY", "Обмеження - Сумма ЛЭП", "Нет такого", "Участок - Координаты пунктов ДГМ"})
        EXPECT_EQ(Info(QString::fromUtf8(name)), QString()) << name;
}

TEST_F(FieldEvaluatorsTest, ChildItemsOneBlockPerPlotAndEmptyBlocksKeepTheirLine)
{
    OpenFull();
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}, {"obj_sq", "100"}});
    // With one plot and no restrictions the whole answer is the word for "none". With two plots,
    // as checked next, the word is gone and two empty blocks remain, joined by one carriage
    // return.
    EXPECT_EQ(Info(QStringLiteral("Обмеження - Сводная")), QStringLiteral("Відсутні"));
    EXPECT_EQ(Info(QStringLiteral("Обмеження - Сводная (краткая)")), QStringLiteral("Відсутні"));
    AddPlot(2, QStringLiteral("400"));
    EXPECT_EQ(Info(QStringLiteral("Обмеження - Сводная")), QStringLiteral("\r"));
    // A sum over no rows is still a formatted zero, unlike the list items, which come out empty.
    EXPECT_EQ(Info(QStringLiteral("Угодья - Сумма площадей")), QStringLiteral("0.0000"));

    AddChild(Uses, 1, {{"obj_id", 11}, {"obj_sq", "1000"}, {"code_6zem", "01.01"}});
    AddChild(Uses, 1, {{"obj_id", 12}, {"obj_sq", "2000"}, {"code_6zem", "01.02"}});
    // No plot has obj_id 3, so this row must appear in no block and its 9000 must stay out of the
    // sum, which is 0.1000 + 0.2000 = 0.3000.
    AddChild(Uses, 3, {{"obj_id", 13}, {"obj_sq", "9000"}, {"code_6zem", "01.02"}});
    // The carriage return at the end separates plot 1's two lines from the empty block of plot 2.
    // Dropping it would shift the blocks against the plots.
    EXPECT_EQ(Info(QStringLiteral("Угодья - Площадь")), QStringLiteral("0.1000\r0.2000\r"));
    EXPECT_EQ(Info(QStringLiteral("Угодья - Код")), QStringLiteral("01.01\r01.02\r"));
    EXPECT_EQ(Info(QStringLiteral("Угодья - Сумма площадей")), QStringLiteral("0.3000"));

    // These rows belong to the second plot, so now the first block is the empty one and the
    // separator moves to the front of the text.
    AddChild(Limits, 2,
             {{"obj_id", 21}, {"obj_sq", "50"}, {"code_ogr", "01.01"}, {"text_ogr", "Охоронна зона"}});
    AddChild(Limits, 2, {{"obj_id", 22}, {"obj_sq", "70"}, {"code_ogr", "01.02"}, {"text_ogr", "Інша"}});
    EXPECT_EQ(Info(QStringLiteral("Обмеження - Сводная")),
              QStringLiteral("\r01.01 Охоронна зона - 0.0050 га.\r01.02 Інша - 0.0070 га."));
    // The short form joins both rows and blocks with "; " instead of a carriage return, so plot
    // 1's empty block shows as a leading "; ".
    EXPECT_EQ(Info(QStringLiteral("Обмеження - Сводная (краткая)")), QStringLiteral("; 01.01; 01.02"));
    // The restriction's catalogue without the plot's titles.
    const QStringList catalogue =
        Info(QStringLiteral("Обмеження - Каталог координат")).split(QLatin1Char('\r'));
    // The size must be checked fatally, since at(1) and at(2) below may not be called past the end
    // of the list.
    ASSERT_GE(catalogue.size(), 3);
    EXPECT_EQ(catalogue.at(1).trimmed(), QString()) << catalogue.at(1).toStdString();
    EXPECT_EQ(catalogue.at(2).trimmed(), QString());
}

TEST_F(FieldEvaluatorsTest, BoundaryDescriptionListsASharedAdjoinerPartOnce)
{
    OpenFull();
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}});
    AddPlot(2, QStringLiteral("100"));
    // The three rows lie on the same line, so geometry alone does not make a repeat. The first two
    // agree in obj_id, letters and name and differ in parent_id, and they give one line; the third
    // has its own obj_id, letters and name and is kept.
    const engine::Feature side = Line({{5313410, 5306000}, {5313410, 5306010}});
    Add(Owners, side, {{"obj_id", 10}, {"parent_id", 1}, {"L_1", "А"}, {"L_2", "Б"}, {"name", "Петренко"}});
    Add(Owners, side, {{"obj_id", 10}, {"parent_id", 2}, {"L_1", "А"}, {"L_2", "Б"}, {"name", "Петренко"}});
    Add(Owners, side, {{"obj_id", 11}, {"parent_id", 2}, {"L_1", "В"}, {"L_2", "Г"}, {"name", "ТОВ 'Нива'"}});
    // Single quotes in a name come out as double quotes. The variant without letters drops the "А
    // - Б" part and keeps the same order.
    EXPECT_EQ(Info(QStringLiteral("Опис меж")), QStringLiteral("А - Б Петренко\rВ - Г ТОВ \"Нива\""));
    EXPECT_EQ(Info(QStringLiteral("Опис меж (без букв)")), QStringLiteral("Петренко\rТОВ \"Нива\""));
}

TEST_F(FieldEvaluatorsTest, LandUseCodeAreaSumsTheCodesBeginningWithIt)
{
    // The catalogue is required here: without it the sum is 0.0000 whatever the rows hold, as the
    // next test shows.
    OpenFull(true);
    ASSERT_TRUE(Window->HasCatalogue());
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}});
    AddChild(Uses, 1, {{"obj_sq", "5000"}, {"code_6zem", "01.01"}});
    AddChild(Uses, 1, {{"obj_sq", "2500"}, {"code_6zem", "01.02"}});
    AddChild(Uses, 1, {{"obj_sq", "10000"}, {"code_6zem", "02.01"}});
    // An area that is not a number adds nothing and does not spoil the sum: "01" gives 5000 + 2500
    // = 7500, shown as 0.7500.
    AddChild(Uses, 1, {{"obj_sq", "abc"}, {"code_6zem", "01.03"}});
    EXPECT_EQ(EvalLandUseCodeArea(Host(), QStringLiteral("01")), QStringLiteral("0.7500"));
    EXPECT_EQ(EvalLandUseCodeArea(Host(), QStringLiteral("02.01")), QStringLiteral("1.0000"));
    EXPECT_EQ(EvalLandUseCodeArea(Host(), QStringLiteral("03")), QStringLiteral("0.0000"));
    // The stored code must begin with the code asked for, not the other way round: the row "01.01"
    // does not count towards "01.01.7".
    EXPECT_EQ(EvalLandUseCodeArea(Host(), QStringLiteral("01.01.7")), QStringLiteral("0.0000"));
}

TEST_F(FieldEvaluatorsTest, WithoutTheCatalogueOrAnActiveMapWindowNothingIsFound)
{
    OpenFull();
    ASSERT_FALSE(Window->HasCatalogue());
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}, {"obj_sq", "100"}});
    AddChild(Uses, 1, {{"obj_sq", "5000"}, {"code_6zem", "01.01"}});
    EXPECT_EQ(EvalLandUseCodeArea(Host(), QStringLiteral("01")), QStringLiteral("0.0000"));
    // The missing catalogue affects the land-use sum but not the plot items, which still read the
    // working set.
    EXPECT_EQ(Info(QStringLiteral("Участок - Площадь")), QStringLiteral("0.0100"));

    // A main window with no map window open. Text items and database fields then give an empty
    // string, while the area sum keeps its formatted zero.
    TFormMain empty;
    ASSERT_EQ(empty.ActiveMapForm(), nullptr);
    TMainWindowReportsHost emptyHost(&empty);
    EXPECT_EQ(EvalInfoItem(emptyHost, QStringLiteral("Участок - Площадь"), QString()), QString());
    EXPECT_EQ(EvalInfoItem(emptyHost, QStringLiteral("Масштаб"), QString()), QString());
    EXPECT_EQ(EvalObjectItem(emptyHost, QStringLiteral("Площадь"), QString()), QString());
    EXPECT_EQ(EvalLandUseCodeArea(emptyHost, QStringLiteral("01")), QStringLiteral("0.0000"));
    EXPECT_EQ(EvalDbField(emptyHost, QStringLiteral("dilanka!obj_id"), QString()), QString());
}

TEST_F(FieldEvaluatorsTest, SelectedObjectItems)
{
    OpenFull();
    // These plots have no obj_sq, so the expected values come from the shapes: 50 by 50 gives 2500
    // and a perimeter of 200, 100 by 75 gives 7500 and 350. Together that is 10000 square metres,
    // or 1.0000.
    const engine::Feature a = Add(
        Plots, Region(Ring{{5313400, 5306000}, {5313400, 5306050}, {5313450, 5306050}, {5313450, 5306000}}),
        {{"obj_id", 1}});
    const engine::Feature b = Add(
        Plots, Region(Ring{{5313500, 5306000}, {5313500, 5306075}, {5313600, 5306075}, {5313600, 5306000}}),
        {{"obj_id", 2}});
    // Held by reference, so the additions reach the layer's own selection, which the evaluator
    // reads.
    engine::Selection& selection = Layer(Plots)->Layer->Selection();
    selection.Add(a);
    selection.Add(b);
    auto item = [&](const char* Name) { return EvalObjectItem(Host(), QString::fromUtf8(Name), QString()); };
    EXPECT_EQ(item("Сумма площадей"), QStringLiteral("1.0000"));
    EXPECT_EQ(item("Площадь"), QStringLiteral("0.2500\r0.7500"));
    EXPECT_EQ(item("Периметр"), QStringLiteral("200.00\r350.00"));
    EXPECT_EQ(item("Сводная"), QString());
    EXPECT_EQ(item("Нет такого"), QString());
    // Each of the two rectangles takes 16 lines, the same count as the plot catalogue item gives
    // for one square plot.
    EXPECT_EQ(item("Каталог длин линий").split(QLatin1Char('\r')).size(), 2 * (2 + 5 + 8 + 1));

    // A second layer with a selection: its texts follow after a carriage return.
    const engine::Feature line = Add(Owners, Line({{5313400, 5306000}, {5313403, 5306004}}), {{"obj_id", 3}});
    Layer(Owners)->Layer->Selection().Add(line);
    // The two plots and the line give three entries, hence two carriage returns. A line has no
    // area and shows 0.0000, which leaves the sum at 1.0000. The checks do not depend on which
    // layer is read first.
    const QString areas = item("Площадь");
    EXPECT_EQ(areas.count(QLatin1Char('\r')), 2) << areas.toStdString();
    EXPECT_TRUE(areas.contains(QStringLiteral("0.0000")));
    EXPECT_EQ(item("Сумма площадей"), QStringLiteral("1.0000"));
}

TEST_F(FieldEvaluatorsTest, DatabaseFieldsOfSelectedOrNumberedRowsInTheFirstWindowThatHasThem)
{
    // Both windows have a table t, but the first lacks the field F. This separates a search by
    // table and field from a search by table alone.
    TFormMainMap* first = OpenPlainTable(QStringLiteral("t"), {QStringLiteral("g")}, QStringLiteral("first"));
    ASSERT_NE(first, nullptr);
    TFormMainMap* second = OpenPlainTable(QStringLiteral("t"), {QStringLiteral("F"), QStringLiteral("g")},
                                          QStringLiteral("second"));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    Add(QStringLiteral("t"), Symbol({5313400, 5306000}), {{"g", "x"}}, first);
    QList<engine::Feature> rows;
    for (const char* v : {"a", "b", "c"})
        rows << Add(QStringLiteral("t"), Symbol({5313400, 5306000}), {{"F", v}}, second);
    engine::Selection& selection = Layer(QStringLiteral("t"), second)->Layer->Selection();
    selection.Add(rows.at(0));
    selection.Add(rows.at(1));
    // Body is "table!field"; Rows is a comma-separated list of row numbers, and when it is empty
    // the selected rows are used.
    auto db = [&](const char* Body, const char* Rows) {
        return EvalDbField(Host(), QString::fromUtf8(Body), QString::fromUtf8(Rows));
    };
    // Names match regardless of case, so "f" finds F in the second window after the first window's
    // t is passed over. Row c is not selected and stays out.
    EXPECT_EQ(db("t!f", ""), QStringLiteral("a\rb"));
    // Whatever follows a second "!" is ignored.
    EXPECT_EQ(db("T!F!ignored", ""), QStringLiteral("a\rb"));
    // Row numbers start at 1 and the answer keeps the order of the list, not that of the table.
    // They do not depend on the selection either: number 3 below reads the unselected row c.
    EXPECT_EQ(db("t!f", "2,1"), QStringLiteral("b\ra"));
    // Five parts give four lines: after "c", three unusable parts leave an empty line each and one
    // leaves no line at all.
    EXPECT_EQ(db("t!f", "3,,x,0,4"), QStringLiteral("c\r\r\r"));
    EXPECT_EQ(db("t!f", "5"), QString());
    // Both windows have t with a field g, and the first one wins: its row holds "x", while g was
    // not filled in the second.
    EXPECT_EQ(db("t!g", "1"), QStringLiteral("x"));
    EXPECT_EQ(db("t", ""), QString());
    EXPECT_EQ(db("!f", ""), QString());
    EXPECT_EQ(db("u!f", ""), QString());

    // The list is gathered from more than one window: F exists only in the second.
    QComboBox combo;
    FillDbFieldCombo(Host(), &combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_TRUE(items.contains(QStringLiteral("t!g")));
    EXPECT_TRUE(items.contains(QStringLiteral("t!F")));

    ReportsMapWindow* form = nullptr;
    TMapXLayer* layer = nullptr;
    engine::MapView* view = nullptr;
    // The lookup goes by the table name alone. The answer is the first window although its t has
    // no F, whereas EvalDbField moves on to the window that has the field.
    ASSERT_TRUE(FindDbLayer(Host(), QStringLiteral("T!F"), form, layer, view));
    EXPECT_EQ(form->Window(), first);
    EXPECT_EQ(view, first->Map1);
    EXPECT_EQ(layer, Layer(QStringLiteral("t"), first));
    EXPECT_FALSE(FindDbLayer(Host(), QStringLiteral("u!f"), form, layer, view));
    EXPECT_FALSE(FindDbLayer(Host(), QStringLiteral("!f"), form, layer, view));
}

TEST_F(FieldEvaluatorsTest, TheExpressionLanguageReachesTheMainWindowThroughTheInstalledEvaluators)
{
    OpenFull();
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}, {"obj_sq", "100"}});
    // Must come before InstallTemplates, so that what it puts back is the state from before this
    // test.
    EvaluatorsRestore restore;
    InstallTemplates();
    EXPECT_NE(InstalledFieldEvaluators(), nullptr);
    {
        // Bound to this test's main window and put in force just for the block. The evaluators are
        // declared before the scope, so they outlive it, and both are gone before restore acts.
        TReportsFieldEvaluators evaluators(&Host());
        ScopedFieldEvaluators scope(evaluators);
        // Text outside the brackets is kept as it stands. The land-use part is 0.0000 because
        // OpenFull opens no catalogue here.
        EXPECT_EQ(EvaluateExpression(QStringLiteral("Площа [ИНФО Участок - Площадь] га, [6ЗЕМ 01]")),
                  QStringLiteral("Площа 0.0100 га, 0.0000"));
        // The row is named by its number, so nothing has to be selected first.
        EXPECT_EQ(EvaluateExpression(QStringLiteral("[БД №=1 dilanka!obj_id]")), QStringLiteral("1"));
    }
}

TEST_F(FieldEvaluatorsTest, ScaleOfTheMapObjectDrawnLast)
{
    OpenFull();
    // LastMapZoom is a global shared with the drawing code, hence the scope. The scale is the zoom
    // times 100: 5 gives 1:500, 12.5 gives 1:1250, and 0 gives 1:0 instead of an empty text.
    ValueScope<double> zoom(LastMapZoom, 0);
    EXPECT_EQ(Info(QStringLiteral("Масштаб")), QStringLiteral("1:0"));
    LastMapZoom = 5;
    EXPECT_EQ(Info(QStringLiteral("Масштаб")), QStringLiteral("1:500"));
    LastMapZoom = 12.5;
    EXPECT_EQ(Info(QStringLiteral("Масштаб")), QStringLiteral("1:1250"));
}

// ---- explications ----

class ExplicationsTest : public FieldEvaluatorsTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up before a working set can be opened. If OpenFull fails,
        // the fatal failure raised here keeps the test body from running.
        FieldEvaluatorsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenFull());
    }
};

TEST_F(ExplicationsTest, LandUsesByTheLinesOfTheCodeList)
{
    // The star in front of a code is not shown. Lines with no area are left out: "01.02." has one
    // row of 0, and "2" has none.
    CodeList(QStringLiteral("code_6zem.txt"),
             {QStringLiteral("*1=Сільськогосподарські угіддя"), QStringLiteral("01.01.=Рілля"),
              QStringLiteral("01.02.=Перелоги"), QStringLiteral("10=Ліси"), QStringLiteral("2=Забудовані")});
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}, {"obj_sq", "15000"}});
    AddChild(Uses, 1, {{"obj_sq", "12000"}, {"code_6zem", "01.01"}});
    AddChild(Uses, 1, {{"obj_sq", "3000"}, {"code_6zem", "01.01"}});
    AddChild(Uses, 1, {{"obj_sq", "0"}, {"code_6zem", "01.02"}});
    // The text form numbers the leaf lines and leaves the heading unnumbered. 12000 + 3000 = 15000
    // square metres gives 1.5000.
    EXPECT_EQ(Info(QStringLiteral("Угодья - Экспликация")),
              QStringLiteral("1  Сільськогосподарські угіддя:\r1.  01.01.  Рілля - 1.5000 га"));
    // In the table form a heading carries its total in the third column and a leaf its area in the
    // second; -1 fills the column that is not used.
    EXPECT_EQ(Info(QStringLiteral("Экспликация - Угодья")),
              QStringLiteral("1  Сільськогосподарські угіддя\t-1\t1.5000\r01.01.  Рілля\t1.5000\t-1\r"
                             "Усього:\t1.5000"));

    // "010" is compared as "10", so it meets the list line "10=" and becomes the second numbered
    // line.
    AddChild(Uses, 1, {{"obj_sq", "2000"}, {"code_6zem", "010"}});
    EXPECT_EQ(Info(QStringLiteral("Угодья - Экспликация")),
              QStringLiteral("1  Сільськогосподарські угіддя:\r1.  01.01.  Рілля - 1.5000 га\r"
                             "2.  10  Ліси - 0.2000 га"));

    // Without a second list item 84 gives nothing; with one, leaf rows and the plots' total.
    EXPECT_EQ(Info(QStringLiteral("Экспликация - Угодья2")), QString());
    CodeList(QStringLiteral("code_6zem2.txt"), {QStringLiteral("01.01.=Рілля*"), QStringLiteral("11=Інше")});
    // The last row is the plot's own obj_sq, 15000. The land uses add up to 17000 by now, so a
    // total taken from them would read 1.7000. The star at the end of the name is dropped, and
    // "11" has no rows and no line.
    EXPECT_EQ(Info(QStringLiteral("Экспликация - Угодья2")),
              QStringLiteral("01.01.\tРілля\t1.5000\r\tУсього:\t1.5000"));

    // A list read afresh: an unreadable one gives nothing.
    QFile::remove(GlobalVar.Settings.AppDir + QStringLiteral("/code_6zem.txt"));
    EXPECT_EQ(Info(QStringLiteral("Экспликация - Угодья")), QString());
}

TEST_F(ExplicationsTest, BuildingsByLetterAndKind)
{
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}, {"obj_sq", "1000"}});
    // The info field is split at "|" into the letter and the name. With the name empty, the row is
    // called by its kind, Тимчасова for 35.2. and Капітальна for 35.1.
    AddChild(Uses, 1, {{"obj_sq", "300"}, {"code_6zem", "35.2."}, {"info", "А||"}});
    AddChild(Uses, 1, {{"obj_sq", "200"}, {"code_6zem", "35.1."}, {"info", ""}});
    // Neither a building code nor any info, so this row is left out: the total is 300 + 200 + 0 =
    // 500, shown as 0.0500.
    AddChild(Uses, 1, {{"obj_sq", "100"}, {"code_6zem", "01.01"}, {"info", ""}});
    // Its info makes it a building despite the land code, and it is listed even with an area of 0,
    // unlike in the other explications.
    AddChild(Uses, 1, {{"obj_sq", "0"}, {"code_6zem", "01.01"}, {"info", "Б|Гараж|01.01"}});
    EXPECT_EQ(
        Info(QStringLiteral("Экспликация - Недвижимость")),
        QStringLiteral("А\tТимчасова\t0.0300\r\tКапітальна\t0.0200\rБ\tГараж\t0.0000\r-1\tУсього:\t0.0500"));
}

TEST_F(ExplicationsTest, RestrictionsSummedByKindAndCode)
{
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}});
    AddPlot(2, QStringLiteral("100"));
    // Rows that agree in info and code are summed across plots: 1000 + 500 = 1500, shown as
    // 0.1500. The row with empty info and the row with area 0 give no line, and code 01.08 stays
    // apart although its info is the same.
    AddChild(Limits, 1,
             {{"obj_sq", "1000"}, {"code_ogr", "01.05"}, {"text_ogr", "Охоронна зона"}, {"info", "ЛЕП"}});
    AddChild(Limits, 2,
             {{"obj_sq", "500"}, {"code_ogr", "01.05"}, {"text_ogr", "Охоронна зона"}, {"info", "ЛЕП"}});
    AddChild(Limits, 2,
             {{"obj_sq", "700"}, {"code_ogr", "01.05"}, {"text_ogr", "Охоронна зона"}, {"info", ""}});
    AddChild(Limits, 2, {{"obj_sq", "0"}, {"code_ogr", "01.07"}, {"text_ogr", "Інша"}, {"info", "Газ"}});
    AddChild(Limits, 2, {{"obj_sq", "200"}, {"code_ogr", "01.08"}, {"text_ogr", "Водна"}, {"info", "ЛЕП"}});
    EXPECT_EQ(Info(QStringLiteral("Экспликация - Ограничения")),
              QStringLiteral("ЛЕП\t01.05\tОхоронна зона\t0.1500\rЛЕП\t01.08\tВодна\t0.0200"));
}

TEST(ExplicationCodes, LandUseCodesAreMadeComparableWithTheListLines)
{
    struct Case {
        const char* Code;
        const char* Match;
    };
    // A code without a dot loses its leading zero, so "0" becomes empty. With a dot the zeros
    // stay, and "01.01" gains the closing dot its list line has, while "012.03" is left as it is.
    for (const Case& c :
         {Case{"01.01", "01.01."}, Case{"01.01.", "01.01."}, Case{"010", "10"}, Case{"01", "1"},
          Case{"1", "1"}, Case{"012.03", "012.03"}, Case{"", ""}, Case{"0", ""}, Case{"35.2.", "35.2."}}) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(ExplicationMatchCode(QString::fromUtf8(c.Code)), QString::fromUtf8(c.Match));
    }
    EXPECT_TRUE(CodeLineBelongsTo(QStringLiteral("10=Ліси"), QStringLiteral("10")));
    // The code must be followed at once by "=", otherwise "10" would also claim the lines of
    // "100". For the same reason an empty code matches only a line that begins with "=".
    EXPECT_FALSE(CodeLineBelongsTo(QStringLiteral("100=Інше"), QStringLiteral("10")));
    EXPECT_FALSE(CodeLineBelongsTo(QStringLiteral("10"), QStringLiteral("10")));
    EXPECT_TRUE(CodeLineBelongsTo(QStringLiteral("=Порожній"), QString()));
    EXPECT_FALSE(CodeLineBelongsTo(QStringLiteral("1=x"), QString()));
}

TEST_F(ExplicationsTest, TextObjectsShowTheWorkingSetThroughTheProgramsEvaluators)
{
    CodeList(QStringLiteral("code_6zem.txt"),
             {QStringLiteral("1=Сільськогосподарські угіддя"), QStringLiteral("01.01.=Рілля")});
    Add(Plots, Region(templtest::SquarePlot()), {{"obj_id", 1}, {"obj_sq", "15000"}});
    AddChild(Uses, 1, {{"obj_sq", "15000"}, {"code_6zem", "01.01"}});
    EvaluatorsRestore restore;
    InstallTemplates(); // the program's evaluators find the main window of the template engine
    TTemplate engine;
    engine.Clear();
    engine.SetHost(&Host(), nullptr, nullptr);
    // Points the global engine at the local one, whose host is this test's window. It is declared
    // after engine and so is destroyed before it.
    ValueScope<TTemplate*> programEngine(Template, &engine);
    TTemplText text(&engine);
    QImage image(400, 200, QImage::Format_RGB32);
    // The text is read back after Render, so the checks see what was drawn. The painter is local
    // to each call because an image can have only one active painter at a time; it ends before the
    // next call fills the image.
    auto shown = [&](const QString& Text) {
        text.SetText(Text);
        text.UpdateDeviceSize();
        image.fill(Qt::white);
        QPainter painter(&image);
        text.Render(painter);
        return text.GetShownText();
    };
    EXPECT_EQ(shown(QStringLiteral("Площа: [ИНФО Участок - Площадь расширенная]")),
              QStringLiteral("Площа: S загальна=1.5000 га."));
    // The built-in block of the land-use explication draws the item's rows.
    EXPECT_EQ(shown(QStringLiteral("[ИНФО Экспликация - Угодья]")),
              QStringLiteral(
                  "1  Сільськогосподарські угіддя\t-1\t1.5000\r01.01.  Рілля\t1.5000\t-1\rУсього:\t1.5000"));
}
