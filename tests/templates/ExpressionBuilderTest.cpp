// "Редактор выражений" over real map windows: the test of expressions on the one-square plot, the
// lists and their snippets, the keys, the size kept for the run, the expression field of the parameter
// dialog; and the map-object picker "Карта", which borrows the map view of the table's window and
// gives it back as it was.
#include "WorkSetFixture.h"

#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/gui/ExpressionEditor.h"
#include "core/gui/TFormDialog.h"
#include "engine/Selection.h"
#include "engine/view/MapView.h"
#include "engine/view/ViewTools.h"
#include "platform/RecordingMessageService.h"
#include "templates/builder/TFormEditExpression.h"
#include "templates/builder/TFormEditMap.h"
#include "templates/evaluators/TemplateFieldEvaluators.h"
#include "templates/expressions/FieldEvaluators.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

using platform::MessageKind;
using testsupport::DialogScripts;

namespace {

// The action of the dialog that carries Key.
QAction* actionOfKey(QWidget& W, const QKeySequence& Key)
{
    // The search covers only actions added to the widget itself, so a shortcut held by a child
    // widget is not found. Two actions with the same key give the first one added.
    for (QAction* a : W.actions())
        if (a->shortcut() == Key)
            return a;
    // Callers either check for null first or use the result at once where a missing shortcut would
    // stop the test anyway.
    return nullptr;
}

// Picks a list item the way a user does. Index 0 of these lists is the title and findText gives -1
// for an unknown text, so the check above 0 rejects both. A failed ASSERT leaves only this helper;
// the calling test runs on.
void choose(QComboBox* List, const QString& Item)
{
    const int i = List->findText(Item);
    ASSERT_GT(i, 0) << Item.toStdString();
    List->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user, so
    // the signal is sent by hand.
    emit List->activated(i);
}

// The texts in list order, the title at index 0 included, so that a whole list or its start can be
// compared at once.
QStringList items(const QComboBox* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->itemText(i);
    return texts;
}

} // namespace

// Puts the builder on top of real map windows. A test opens its data with OpenPlot or OpenPoints
// first and makes the form afterwards, because the form is given the host.
class ExpressionBuilder : public WorkSetWindowTest {
protected:
    void TearDown() override
    {
        // The evaluators were built on Host(), so they are released before the base class takes
        // down what it set up.
        Evaluators.reset();
        WorkSetWindowTest::TearDown();
    }
    // The one-square plot of the catalogue in a working set, and the evaluators of the main window.
    void OpenPlot()
    {
        // An ASSERT in this helper returns from the helper only, so after a failure here the test
        // body still runs, without the plot.
        ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka"), QStringLiteral("tohki")}), nullptr);
        // Gives code 02.01 its text; the summary case expects "02.01 Житлова забудова" and has no
        // other source for these words.
        CodeList(QStringLiteral("code_ci.txt"), {QStringLiteral("02.01=Житлова забудова")});
        // The attributes match the square's figures: obj_sq of 100 square metres is what the
        // expressions show as 0.0100 га.
        Add(QStringLiteral("dilanka"), Region(templtest::SquarePlot()),
            {{"obj_id", 1}, {"obj_sq", "100"}, {"obj_perim", "40"}, {"code_ci", "02.01"}});
        UseEvaluators();
    }
    void UseEvaluators()
    {
        // Evaluators must be filled before Scope, which is made from the object it points to.
        Evaluators = std::make_unique<TReportsFieldEvaluators>(&Host());
        Scope = std::make_unique<ScopedFieldEvaluators>(*Evaluators);
    }
    // The table t with field f and Count points, in a map window of its own.
    TFormMainMap* OpenPoints(int Count)
    {
        // The window is returned so that tests can address its map and its second table; callers
        // check it for null before use.
        TFormMainMap* w =
            OpenPlainTable(QStringLiteral("t"), {QStringLiteral("f")}, QStringLiteral("points"));
        // Each point gets its own running number as the value of f and sits one unit further along
        // both axes, so no two points coincide and a row number in a token can be told from the
        // order of creation.
        for (int i = 1; i <= Count; ++i)
            Add(QStringLiteral("t"), Symbol({5313400.0 + i, 5306000.0 + i}), {{"f", QString::number(i)}});
        // A second table u in the same window.
        const QString other = Folder(QStringLiteral("other"));
        // Table u is there to be hidden: the picker is expected to show t alone, and that can be
        // checked only when the window holds another layer.
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("g"), 10, false);
        EXPECT_TRUE(CreateTableSet(nullptr, other, templtest::WorkSetProjection(),
                                   {{QStringLiteral("u"), fields}}, QStringLiteral("test"), {}));
        // Passing w puts the table into the window already open instead of leaving the choice of
        // window to the main form.
        Main->OpenFiles({other + QStringLiteral("/u.tab")}, w, 0, false);
        EXPECT_NE(Layer(QStringLiteral("u"), w), nullptr);
        return w;
    }

    // Records the messages shown and supplies the answers to questions, so a balloon or a question
    // in the picker can be checked without a user.
    platform::RecordingMessageService Messages;
    std::unique_ptr<TReportsFieldEvaluators> Evaluators;
    std::unique_ptr<ScopedFieldEvaluators> Scope;
};

// The expected area follows through the nested case: "[ИНФО Участок - Площадь]" becomes 0.0100,
// 0.0100 is greater than 0.005, so the condition is TRUE and the first branch, "більше", stays in
// the sentence.
TEST_F(ExpressionBuilder, TheTestEvaluatesTheTextAgainstTheOpenMapWindows)
{
    OpenPlot();
    // Fixes the state behind the scale item, which then reads "1:0" whatever zoom an earlier test
    // left.
    LastMapZoom = 0;
    // The catalogue is taken straight from the evaluator, so the case below compares the builder's
    // output with its source instead of with a long literal.
    const QString catalogue =
        EvalInfoItem(Host(), QStringLiteral("Участок - Каталог поворотных точек"), QString());
    // Pins the number of lines, so that the catalogue case cannot pass by comparing two empty
    // texts. The evaluator parts lines with a carriage return, while the result box hands them
    // back with line feeds; hence the split and join in the table.
    ASSERT_EQ(catalogue.split(QLatin1Char('\r')).size(), 16);
    const struct {
        const char* Text;
        QString Result;
    } cases[] = {
        {"[ИНФО Участок - Площадь расширенная]", QStringLiteral("S загальна=0.0100 га.")},
        {"[ИНФО Участок - Сводная]", QStringLiteral("02.01 Житлова забудова - 0.0100 га.")},
        {"Площа [ЕСЛИ [ИНФО Участок - Площадь][>]0.005/більше/менше] 0.005 га",
         QStringLiteral("Площа більше 0.005 га")},
        {"[ИНФО Масштаб]", QStringLiteral("1:0")},
        {"[ИНФО Участок - Каталог поворотных точек]",
         catalogue.split(QLatin1Char('\r')).join(QLatin1Char('\n'))},
    };
    // Each case gets a new form, so a result left from the previous expression cannot satisfy the
    // check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TFormEditExpression form(&Host(), nullptr);
        form.SetLines({QString::fromUtf8(c.Text)});
        // The test is started by its shortcut here and by its button further down, which covers
        // both ways in.
        QAction* test = actionOfKey(form, QKeySequence(Qt::CTRL | Qt::Key_T));
        ASSERT_NE(test, nullptr);
        test->trigger();
        EXPECT_EQ(form.EResult->toPlainText(), c.Result);
    }
    // Lines of the text are evaluated as one expression and the result shown line by line.
    TFormEditExpression form(&Host(), nullptr);
    form.SetLines({QStringLiteral("[ИНФО Участок - Площадь]"), QStringLiteral("га")});
    form.BTest->click();
    EXPECT_EQ(form.EResult->toPlainText(), QStringLiteral("0.0100\nга"));
}

// Besides the text, each case checks the caret: a snippet with something left to fill in, such as
// "[ЕСЛИ //]", leaves it at the first gap, and a complete one such as "[СТР_ВСЕГО]" leaves it
// behind the snippet.
TEST_F(ExpressionBuilder, TheListsInsertTheirSnippetsAtTheCaret)
{
    OpenPlot();
    // The codes are written with trailing dots and, in the first, a second level; the tokens
    // expected below keep only "01" and "02".
    CodeList(QStringLiteral("code_6zem.txt"), {QStringLiteral("01.01.=Рілля"), QStringLiteral("02.=Сади")});
    TFormEditExpression form(&Host(), nullptr);
    EXPECT_EQ(items(form.CBOPER).mid(0, 3), (QStringList{"Операция", "*", "/"}));
    // The count includes the title at index 0.
    EXPECT_EQ(form.CBEXPR->count(), 19);
    // The last format of the list is also the one the current date snippet is filled with, as its
    // case below shows.
    EXPECT_EQ(form.CBFDATE->itemText(form.CBFDATE->count() - 1), QStringLiteral("«dd» mmmm yyyy р."));
    EXPECT_EQ(form.CB6ZEM->itemText(0), QStringLiteral("Площадь угодий по коду 6-зем"));
    // A snippet goes where the caret is, replacing the selection; the caret after it or inside it.
    const struct {
        QComboBox* List;
        const char* Item;
        const char* Text;  // the text after the insertion into "AB" with the caret between
        const char* Caret; // the text before the caret
    } cases[] = {
        {form.CB6ZEM, "01.01.=Рілля", "A[6ЗЕМ 01]B", "A[6ЗЕМ 01]"},
        {form.CB6ZEM, "02.=Сади", "A[6ЗЕМ 02]B", "A[6ЗЕМ 02]"},
        {form.CBINFO, "---", "AxB", "Ax"}, // nothing, not even the selection goes
        {form.CBINFO, "Масштаб", "A[ИНФО Масштаб]B", "A[ИНФО Масштаб]"},
        {form.CBOPER, ">=", "A[>=] B", "A[>=] "},
        {form.CBFNUM, "###0.00", "AФОРМАТ_ЧИСЛА=###0.00 B", "AФОРМАТ_ЧИСЛА=###0.00 "},
        {form.CBFDATE, "dd.mm.yy", "AФОРМАТ_ДАТЫ=\"dd.mm.yy\" B", "AФОРМАТ_ДАТЫ=\"dd.mm.yy\" "},
        {form.CBEXPR, "ЕСЛИ Выражение / Если_Правда / Если_Ложь", "A[ЕСЛИ //]B", "A[ЕСЛИ "},
        {form.CBEXPR, "ТЕКУЩАЯ_ДАТА", "A[ТЕКУЩАЯ_ДАТА ФОРМАТ_ДАТЫ=\"«dd» mmmm yyyy р.\"]B",
         "A[ТЕКУЩАЯ_ДАТА ФОРМАТ_ДАТЫ=\"«dd» mmmm yyyy р."},
        {form.CBEXPR, "СТР_ВСЕГО", "A[СТР_ВСЕГО]B", "A[СТР_ВСЕГО]"},
        {form.CBEXPR, "ВЕРХНИЙ_РЕГИСТР Строка", "A[ВЕРХНИЙ_РЕГИСТР ]B", "A[ВЕРХНИЙ_РЕГИСТР "},
        {form.CBEXPR, "ОТСТУП - добавляет отступ", "A<ОТСТУП>B", "A<ОТСТУП>"},
        {form.CBEXPR, "РАЗДЕЛИТЕЛЬ=| - использует другой разделитель в ЕСЛИ", "AРАЗДЕЛИТЕЛЬ=| B",
         "AРАЗДЕЛИТЕЛЬ=| "},
        {form.CBEXPR, "И_ЕСЛИ Выражение | Правда | Ложь  - Внутреннее условие", "A[И_ЕСЛИ ||]B", "A[И_ЕСЛИ "},
    };
    // The form is shared by all cases, so text and selection are set anew at the start of each
    // pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        form.SetLines({QStringLiteral("AxB")});
        QTextCursor cursor = form.EBody->textCursor();
        // Sets the anchor before "x" and the caret after it. That is why the "---" case, which
        // changes nothing, reports "Ax" as the text before the caret.
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        form.EBody->setTextCursor(cursor);
        choose(c.List, QString::fromUtf8(c.Item));
        EXPECT_EQ(form.EBody->toPlainText(), QString::fromUtf8(c.Text));
        // Comparing the text to the left of the caret shows a misplaced caret in readable form,
        // where a bare position would not.
        EXPECT_EQ(form.EBody->toPlainText().left(form.EBody->textCursor().position()),
                  QString::fromUtf8(c.Caret));
        // Going back to the title matters for use: the same item can be chosen again right away
        // and the list never looks like a stored setting.
        EXPECT_EQ(c.List->currentIndex(), 0) << "the list shows its title again";
    }
    // The symbol buttons.
    form.SetLines({QString()});
    // The buttons are pressed in turn without moving the caret, so the result also shows that the
    // caret lands behind the closing quote: from between the quotes the next sign would give
    // "«–»".
    for (QToolButton* b : {form.bSymbol_RusQuotes, form.bSymbol_MiddleLine, form.bSymbol_Apostroff})
        b->click();
    EXPECT_EQ(form.EBody->toPlainText(), QStringLiteral("«»–'"));
}

TEST_F(ExpressionBuilder, KeysSizeAndPlaceAndTheListOfFieldsWithoutMapWindows)
{
    // A main form of its own without map windows, in place of the fixture's, is what leaves the
    // field list with its title only.
    TFormMain main;
    TMainWindowReportsHost host(&main);
    {
        TFormEditExpression form(&host, nullptr);
        EXPECT_EQ(items(form.CBDB), QStringList{QStringLiteral("Поле базы данных")});
    }
    // Ctrl+S confirms, Esc in the editor cancels; the lines go back to the caller.
    SetExpressionEditor(&EditExpressionInBuilder);
    QStringList lines{QStringLiteral("перша"), QStringLiteral("друга")};
    DialogScripts dialogs;
    // A script has to be queued before the call that opens its dialog, because that call returns
    // only after the dialog has closed.
    dialogs.Then([](QDialog& D) {
        auto& form = dynamic_cast<TFormEditExpression&>(D);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактор выражений"));
        EXPECT_EQ(form.EBody->toPlainText(), QStringLiteral("перша\nдруга"));
        EXPECT_EQ(D.focusWidget(), form.EBody);
        // Typing goes in at the caret, so it is moved behind "друга" first; the new token then
        // belongs to the second line.
        form.EBody->moveCursor(QTextCursor::End);
        testsupport::TypeText(form.EBody, QStringLiteral(" [СТР]"));
        // Sets an unusual place and size just before closing, for the second opening to find.
        form.setGeometry(120, 90, 610, 480);
        actionOfKey(D, QKeySequence(Qt::CTRL | Qt::Key_S))->trigger();
    });
    EXPECT_TRUE(EditExpressionLines(lines, nullptr));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("перша"), QStringLiteral("друга [СТР]")}));
    dialogs.Then([](QDialog& D) {
        auto& form = dynamic_cast<TFormEditExpression&>(D);
        EXPECT_EQ(form.geometry(), QRect(120, 90, 610, 480)) << "the size and place of the last close";
        // The typed letter makes the cancelled text differ from the caller's, otherwise unchanged
        // lines would prove nothing.
        testsupport::TypeText(form.EBody, QStringLiteral("x"));
        testsupport::KeyClick(form.EBody, Qt::Key_Escape);
    });
    // On cancel the function returns false and leaves the caller's list untouched.
    EXPECT_FALSE(EditExpressionLines(lines, nullptr));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("перша"), QStringLiteral("друга [СТР]")}));
    // The expression field of the parameter dialog opens the builder through its button.
    TFormDialog dialog;
    dialog.Clear();
    dialog.AddField(dfExpression, QStringLiteral("Выражение"), QStringLiteral("B0"), QStringLiteral("[СТР]"),
                    false, true, 200);
    dialogs.Then([](QDialog& D) {
        auto& form = dynamic_cast<TFormEditExpression&>(D);
        EXPECT_EQ(form.EBody->toPlainText(), QStringLiteral("[СТР]"));
        form.SetLines({QStringLiteral("[СТР_ВСЕГО]"), QStringLiteral("рядок")});
        form.BOk->click();
    });
    // The button is found by its object name, "BUTTON_" followed by the name given to the field,
    // here B0.
    dialog.findChild<QToolButton*>(QStringLiteral("BUTTON_B0"))->click();
    QString text;
    dialog.GetFieldText(QStringLiteral("B0"), text);
    // The field keeps its lines in one string joined by a carriage return, unlike the line feed of
    // the editor.
    EXPECT_EQ(text, QStringLiteral("[СТР_ВСЕГО]\rрядок"));
    // Checks inside a script that never ran would be missed silently, so the queue must be empty
    // at the end.
    EXPECT_EQ(dialogs.Pending(), 0);
    SetExpressionEditor({});
    // The help text's three sections.
    const QString help = TFormEditExpression::HelpText();
    for (const char* section : {"Примеры выражений:", "ВНИМАНИЕ!", "Порядок выполнения:"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(section))) << section;
}

// Zoom, centre, tool, parent, size and selection are given known values or noted before the picker
// opens, then changed inside it, so that each of them can be seen to come back.
TEST_F(ExpressionBuilder, ThePickerGivesThePositionsOfTheObjectsSelectedOnTheBorrowedMap)
{
    TFormMainMap* w = OpenPoints(6);
    ASSERT_NE(w, nullptr);
    TMapXLayer* t = Layer(QStringLiteral("t"));
    engine::Map& map = w->Map();
    map.ZoomTo(30, 5313403, 5306003);
    // Pan differs from the Select tool the picker sets and from the ZoomIn chosen in it, so
    // finding Pan later means it was restored.
    w->Map1->SetCurrentTool(engine::tool::Pan);
    const engine::Features all = t->Layer->AllFeatures();
    // One object is selected beforehand; the picker has to clear this selection for its own use
    // and put it back on closing.
    t->Layer->Selection().Add(all.Item(1));
    QWidget* home = w->Map1->parentWidget();
    const QSize size = w->Map1->size();

    TFormEditExpression form(&Host(), nullptr);
    // Entries of the field list are the table name and the field name joined by "!".
    ASSERT_TRUE(items(form.CBDB).contains(QStringLiteral("t!f")));
    form.SetLines({QStringLiteral("Поле: ")});
    form.EBody->moveCursor(QTextCursor::End);
    DialogScripts dialogs;
    // Capturing by reference holds because the script runs inside choose below, while these locals
    // still exist.
    dialogs.Then([&](QDialog& D) {
        auto& picker = dynamic_cast<TFormEditMap&>(D);
        EXPECT_EQ(w->Map1->parentWidget(), picker.PanelBody) << "the window's map view is lent to the picker";
        EXPECT_EQ(w->Map1->CurrentTool(), engine::tool::Select);
        EXPECT_EQ(t->Layer->Selection().Count(), 0) << "the picker starts with nothing selected";
        EXPECT_TRUE(picker.LabelInfo->isVisible());
        EXPECT_FALSE(Layer(QStringLiteral("u"), w)->Layer->Visible()) << "the picker shows the table alone";
        EXPECT_TRUE(t->Layer->Visible());
        // Ok without a selection: the balloon, and the picker stays.
        picker.BOk->click();
        EXPECT_TRUE(D.isVisible());
        // last() needs a list with at least one entry, hence the ASSERT before it.
        ASSERT_FALSE(Messages.Shown.isEmpty());
        EXPECT_EQ(Messages.Shown.last().Balloon.Text, QStringLiteral("Выделите объект."));
        EXPECT_EQ(Messages.Shown.last().Caption, QStringLiteral("Предупреждение"));
        picker.TOOL_ZOOMIN->click();
        EXPECT_EQ(w->Map1->CurrentTool(), engine::tool::ZoomIn);
        map.ZoomTo(100, 5313410, 5306010); // the user zooms about in the picker
        // Item 5 is added before item 2, yet the token reads "№=2,5": the positions come in
        // ascending order, not in the order of picking.
        t->Layer->Selection().Add(all.Item(5));
        t->Layer->Selection().Add(all.Item(2));
        picker.BOk->click();
    });
    // Choosing a field opens the picker and returns only after it has closed, so the token can be
    // checked on the next lines.
    choose(form.CBDB, QStringLiteral("t!f"));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(form.EBody->toPlainText(), QStringLiteral("Поле: [БД №=2,5 t!f]"));
    // The window has its view back as it was.
    EXPECT_EQ(w->Map1->parentWidget(), home);
    EXPECT_EQ(w->Map1->size(), size);
    EXPECT_DOUBLE_EQ(map.Zoom(), 30);
    EXPECT_DOUBLE_EQ(map.CenterX(), 5313403);
    EXPECT_EQ(w->Map1->CurrentTool(), engine::tool::Pan);
    ASSERT_EQ(t->Layer->Selection().Count(), 1);
    // The count alone would also hold if one of the picked objects had stayed, so the key is
    // compared with that of the first object.
    EXPECT_EQ(t->Layer->Selection().Item(1).FeatureKey(), all.Item(1).FeatureKey());
    EXPECT_TRUE(Layer(QStringLiteral("u"), w)->Layer->Visible());
    for (const auto& layer : map.Layers())
        EXPECT_TRUE(layer->Visible()) << layer->Name().toStdString();

    // Cancel: the token without rows, the selection of the main map as it was.
    form.SetLines({QString()});
    // Selects an object before cancelling, to show that a cancelled choice reaches neither the
    // token nor the window's selection.
    dialogs.Then([&](QDialog& D) {
        t->Layer->Selection().Add(all.Item(3));
        dynamic_cast<TFormEditMap&>(D).BCancel->click();
    });
    choose(form.CBDB, QStringLiteral("t!f"));
    // Two blanks remain where the row option would stand between the prefix and the field name.
    EXPECT_EQ(form.EBody->toPlainText(), QStringLiteral("[БД  t!f]"));
    ASSERT_EQ(t->Layer->Selection().Count(), 1);
    EXPECT_EQ(t->Layer->Selection().Item(1).FeatureKey(), all.Item(1).FeatureKey());
}

// Twenty-one is the smallest number above the limit of 20 named in the question, so the test sits
// right at the edge.
TEST_F(ExpressionBuilder, MoreThanTwentyObjectsAreAskedAbout)
{
    TFormMainMap* w = OpenPoints(21);
    ASSERT_NE(w, nullptr);
    TMapXLayer* t = Layer(QStringLiteral("t"));
    TFormEditExpression form(&Host(), nullptr);
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        auto& picker = dynamic_cast<TFormEditMap&>(D);
        t->Layer->Selection().SelectAll();
        // The answer must be set before the click, since the question is asked and answered while
        // the click is being handled.
        Messages.Answer(platform::MessageButton::Cancel);
        picker.BOk->click();
        EXPECT_TRUE(D.isVisible()) << "Cancel keeps the picker open";
        // Exactly one question is recorded so far; comparing the whole list would also show a
        // second one.
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
                  QStringList{QStringLiteral(
                      "Выделено много объектов (>20).\rИзвлечение данных может занять продолжительное время, "
                      "особенно при больших объемах базы данных.\rПродолжить?")});
        // The selection is still in place after Cancel, so the same button now goes through with
        // all 21 objects.
        Messages.Answer(platform::MessageButton::Ok);
        picker.BOk->click();
    });
    choose(form.CBDB, QStringLiteral("t!f"));
    QStringList rows;
    for (int i = 1; i <= 21; ++i)
        rows << QString::number(i);
    // Even a complete selection is written out row by row, "1,2,...,21", and not shortened to a
    // token without rows.
    EXPECT_EQ(form.EBody->toPlainText(), QStringLiteral("[БД №=%1 t!f]").arg(rows.join(QLatin1Char(','))));
}
