// The plot chooser (find, tick by search, sorting, the run's memory, the map and the catalogue
// layers), the kind of a new catalogue object and the choice of what to delete of a plot; and
// "Показать\Скрыть каталог" of the real main window.
#include "EditorTestSupport.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueLayerVisibility.h"
#include "cadastre/TFormCadDeleteDilInfo.h"
#include "cadastre/TFormCadEditGetType.h"
#include "cadastre/TFormCadSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>

using namespace editortest;
using testsupport::Click;
using testsupport::KeyClick;

namespace {

// The choosers' memory of the run emptied for a test (a fresh run) and put back afterwards.
class ChoiceMemoryScope {
public:
    // The member initialisers copy the current values before the body overwrites them, so the
    // destructor has the real earlier state to put back. A static newly remembered by either
    // chooser needs a copy here, a reset below and a line in the destructor, or it leaks from one
    // test into the next.
    ChoiceMemoryScope()
        : Text_(TFormCadSelect::RememberedFindText), Column_(TFormCadSelect::RememberedFindColumn),
          Width_(TFormCadSelect::RememberedWidth), Height_(TFormCadSelect::RememberedHeight),
          Sort_(TFormCadSelect::RememberedSortColumn), Kind_(TFormCadEditGetType::RememberedIndex)
    {
        TFormCadSelect::RememberedFindText.clear();
        // Index 1 of the search box is "Фио", which the first test expects to find selected when
        // the dialog opens.
        TFormCadSelect::RememberedFindColumn = 1;
        // The first test checks for exactly 700 x 350 on opening, so these two values and that
        // expectation must change together.
        TFormCadSelect::RememberedWidth = 700;
        TFormCadSelect::RememberedHeight = 350;
        TFormCadSelect::RememberedSortColumn = 0;
        TFormCadEditGetType::RememberedIndex = 0;
    }
    // Runs when the fixture is destroyed, also after a failed ASSERT has left the test body early,
    // so later tests do not depend on how this one ended.
    ~ChoiceMemoryScope()
    {
        TFormCadSelect::RememberedFindText = Text_;
        TFormCadSelect::RememberedFindColumn = Column_;
        TFormCadSelect::RememberedWidth = Width_;
        TFormCadSelect::RememberedHeight = Height_;
        TFormCadSelect::RememberedSortColumn = Sort_;
        TFormCadEditGetType::RememberedIndex = Kind_;
    }
    // A copy would write the saved values back a second time, at the end of its own life, over
    // whatever had been set since.
    ChoiceMemoryScope(const ChoiceMemoryScope&) = delete;
    ChoiceMemoryScope& operator=(const ChoiceMemoryScope&) = delete;

private:
    QString Text_;
    int Column_, Width_, Height_, Sort_, Kind_;
};

// The texts are UTF-8 literals. Id is kept as text because the list shows and sorts it as text;
// Chooser turns it into a number for the table's row.
struct PlotRow {
    const char* Id;
    const char* Fio;
    const char* Address;
};
// The order matters, since the tests name rows by index. "иван" is in the names of rows 1 and 3
// but in the address of row 4 only, and the Ids are neither in numeric nor in text order, so a
// sort is visible.
const PlotRow Plots[] = {
    {"9", "Петров", "Садова 1"},    {"10", "Иванов", "Лесная 2"},    {"2", "Сидоров", "Полевая 3"},
    {"15", "Иваненко", "Речная 4"}, {"7", "Котляр", "Ивановская 5"},
};

// Reads the cells from the top row down, so the result shows the present order of the list. It
// works for hidden columns too, as the sorting test needs for colId.
QStringList Column(const QTreeWidget& List, int Column)
{
    QStringList texts;
    for (int i = 0; i < List.topLevelItemCount(); ++i)
        texts << List.topLevelItem(i)->text(Column);
    return texts;
}

} // namespace

// Googletest builds a new fixture object for each test, so the members start afresh every time:
// the remembered choices are reset before the body runs and no plot keys are carried over.
class CatalogueChoiceTest : public EditorTest {
protected:
    // A chooser of the window's plots, stored in dilanka_cdb 100 m apart, ticked as given.
    std::unique_ptr<TFormCadSelect> Chooser(const QList<bool>& Ticked = {})
    {
        auto chooser = std::make_unique<TFormCadSelect>();
        chooser->FMap = &Window.Map();
        chooser->FLayer = Dilanka;
        chooser->FMapWindow = &Window;
        int i = 0;
        for (const PlotRow& p : Plots) {
            // Only the first call in a test stores the plots. A second chooser finds Keys filled
            // and reuses them, so both list the same features and the layer gets no duplicates.
            if (Keys.size() <= i) {
                // Plot i covers x from 100 * i to 100 * i + 10 and y from 0 to 10. The tests
                // recognise the plot shown by the map's centre: row 3 gives (300 + 310) / 2 = 305.
                const engine::Feature f = Add(Dilanka, {ClockwiseRect(100.0 * i, 0, 100.0 * i + 10, 10)},
                                              {0, QString::fromLatin1(p.Id).toInt(), 3, 0,
                                               QString::fromUtf8(p.Fio), QString::fromUtf8(p.Address)});
                Keys << f.FeatureKeyText();
            }
            // Ticked may be shorter than the list: value(i, false) leaves the rows past its end
            // unticked, so {true, true} ticks rows 0 and 1 of the five.
            chooser->AddRow(Keys[i],
                            {QString::fromLatin1(p.Id), QString::fromUtf8(p.Fio),
                             QString::fromUtf8(p.Address), QStringLiteral("шифр"), QStringLiteral("ci"),
                             QStringLiteral("cad"), QStringLiteral("3")},
                            Ticked.value(i, false));
            ++i;
        }
        return chooser;
    }
    // Gives each balloon as "caption|text" in the order shown and skips the other kinds of
    // message, so one comparison checks the count, the captions and the texts together.
    QStringList Balloons() const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.Shown)
            if (m.Kind == platform::MessageKind::Balloon)
                texts << m.Caption + QLatin1Char('|') + m.Text;
        return texts;
    }
    ChoiceMemoryScope Memory;
    // Feature keys by index in Plots, filled by the first call of Chooser.
    QStringList Keys;
};

// Two choosers are opened one after the other. The first is destroyed at the end of its block, so
// what the second shows can only have come through the static members.
TEST_F(CatalogueChoiceTest, TheChooserKeepsItsSizeSearchTextAndColumnForTheRun)
{
    {
        auto chooser = Chooser();
        // The script has to be queued before ShowModal, which does not return until the dialog is
        // closed; it therefore ends by pressing a button that closes it.
        Dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбрать участки"));
            EXPECT_EQ(d.size(), QSize(700, 350));
            EXPECT_EQ(chooser->CBFindColumn->currentText(), QStringLiteral("Фио"));
            EXPECT_EQ(chooser->EFindWhat->text(), QString());
            EXPECT_EQ(chooser->ListView1->headerItem()->text(0), QStringLiteral("FKey"));
            EXPECT_EQ(chooser->ListView1->columnWidth(0), 55);
            EXPECT_TRUE(chooser->ListView1->isColumnHidden(TFormCadSelect::colId));
            EXPECT_TRUE(chooser->ListView1->isColumnHidden(TFormCadSelect::colParentId));
            EXPECT_EQ(chooser->ListView1->columnWidth(TFormCadSelect::colCadnum), 140);
            chooser->EFindWhat->setText(QStringLiteral("иван"));
            chooser->CBFindColumn->setCurrentIndex(2);
            d.resize(900, 500);
            // Leaving by Cancel is deliberate: the size, text and column must be remembered even
            // when no plot is chosen.
            chooser->BCancel->click();
        });
        EXPECT_EQ(chooser->ShowModal(), mrCancel);
    }
    auto next = Chooser();
    Dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.size(), QSize(900, 500));
        EXPECT_EQ(next->EFindWhat->text(), QStringLiteral("иван"));
        EXPECT_EQ(next->CBFindColumn->currentText(), QStringLiteral("Адрес"));
        next->BCancel->click();
    });
    EXPECT_EQ(next->ShowModal(), mrCancel);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(CatalogueChoiceTest, FindWalksDownTheChosenColumnAndOffersToStartAgain)
{
    auto chooser = Chooser();
    TFormCadSelect& c = *chooser;
    QTreeWidget& list = *c.ListView1;
    c.EFindWhat->setText(QStringLiteral("иван"));
    c.CBFindColumn->setCurrentIndex(1); // "Фио": the address "Ивановская" of the last row is not searched
    // Index of the current row, or -1 when there is none, so a search that selects nothing cannot
    // be mistaken for a hit on row 0.
    auto current = [&] { return list.currentItem() ? list.indexOfTopLevelItem(list.currentItem()) : -1; };
    const QString question = QStringLiteral("Поиск \"иван\" завершен.\rНачать сначала?");

    // No row has been selected by the test yet, and the search takes the first match from the top:
    // "Иванов" in row 1. The lower-case text also shows that case is ignored.
    c.BFind->click();
    EXPECT_EQ(current(), 1);
    // The selected row is tested first: it stays.
    c.BFind->click();
    EXPECT_EQ(current(), 1);
    // From "Сидоров" in row 2, which does not match, the search goes down to "Иваненко" in row 3.
    // Enter in the text box does the same as the button.
    list.setCurrentItem(list.topLevelItem(2));
    KeyClick(c.EFindWhat, Qt::Key_Return);
    EXPECT_EQ(current(), 3);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // After the last match: the question; Cancel stops, Yes starts at the top.
    list.setCurrentItem(list.topLevelItem(4));
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    Messages.Answer(platform::MessageButton::Cancel);
    c.BFind->click();
    EXPECT_EQ(current(), 4);
    Messages.Answer(platform::MessageButton::Yes);
    // Row 4 is "Котляр", so there is no match left below. After Yes the search goes on from the
    // top and stops at row 1.
    c.BFind->click();
    EXPECT_EQ(current(), 1);
    const QList<platform::ShownMessage> asked = Messages.OfKind(platform::MessageKind::Question);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].Text, question);
    EXPECT_EQ(asked[0].Buttons, platform::MessageButton::Yes | platform::MessageButton::Cancel);

    // The address column finds the street.
    c.CBFindColumn->setCurrentIndex(2);
    // Going down from row 2, "Полевая 3" and "Речная 4" do not match and "Ивановская 5" in row 4
    // does.
    list.setCurrentItem(list.topLevelItem(2));
    c.BFind->click();
    EXPECT_EQ(current(), 4);
    // An empty text finds nothing and goes straight to the question.
    Messages.Clear();
    c.EFindWhat->clear();
    c.BFind->click();
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Поиск \"\" завершен.\rНачать сначала?"));
    // No answer was queued for this question, and the message recorder counts it as unanswered.
    EXPECT_EQ(Messages.Unanswered, 1);
}

TEST_F(CatalogueChoiceTest, TickingBySearchTicksExactlyTheMatchesInBold)
{
    // Rows 0, 2 and 4 start ticked although their names do not contain "иван". The first case
    // expects them unticked, so the search replaces the earlier ticks and does not add to them.
    auto chooser = Chooser({true, false, true, false, true});
    TFormCadSelect& c = *chooser;
    // Each case starts from the ticks left by the one before. "ИВАН" in column 2 finds only
    // "Ивановская"; "ов" in column 1 finds Петров, Иванов and Сидоров, but not Иваненко; an empty
    // text matches no row and clears all the ticks.
    const struct {
        const char* Text;
        int Column;
        QList<bool> Ticked;
    } cases[] = {
        {"иван", 1, {false, true, false, true, false}},
        {"ИВАН", 2, {false, false, false, false, true}},
        {"ов", 1, {true, true, true, false, false}},
        {"", 1, {false, false, false, false, false}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Text);
        // Without this the messages of the earlier cases would still be there and the count of
        // exactly one below would fail.
        Messages.Clear();
        c.EFindWhat->setText(QString::fromUtf8(t.Text));
        c.CBFindColumn->setCurrentIndex(t.Column);
        c.BSelect->click();
        QList<bool> ticked;
        for (int i = 0; i < c.ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = c.ListView1->topLevelItem(i);
            ticked << c.IsChecked(item);
            // Bold must follow the tick in every column, the hidden ones included, and must go
            // again when a row loses its tick.
            for (int col = 0; col < TFormCadSelect::colCount; ++col)
                EXPECT_EQ(item->font(col).bold(), c.IsChecked(item));
        }
        EXPECT_EQ(ticked, t.Ticked);
        ASSERT_EQ(Messages.Shown.size(), 1);
        EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Information);
        // The number reported is compared with the ticks counted in the list itself; for "ов" that
        // is 3.
        EXPECT_EQ(Messages.Shown[0].Text,
                  QStringLiteral("Найдено участков: ") +
                      QString::number(int(std::count(ticked.begin(), ticked.end(), true))));
    }
    c.BCheckAll->click();
    EXPECT_EQ(c.CheckedRows().size(), 5);
    EXPECT_TRUE(c.ListView1->topLevelItem(2)->font(3).bold());
    c.BCheckNone->click();
    EXPECT_TRUE(c.CheckedRows().isEmpty());
    EXPECT_FALSE(c.ListView1->topLevelItem(2)->font(3).bold());
}

TEST_F(CatalogueChoiceTest, SortingComparesTextsAndTheSortColumnIsRemembered)
{
    {
        auto chooser = Chooser({false, true});
        TFormCadSelect& c = *chooser;
        // The handler is called directly, without showing the dialog. As texts, "10" and "15" come
        // before "2"; a numeric sort would give 2, 7, 9, 10, 15.
        c.ListView1ColumnClick(TFormCadSelect::colId);
        EXPECT_EQ(Column(*c.ListView1, TFormCadSelect::colId),
                  (QStringList{QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("2"),
                               QStringLiteral("7"), QStringLiteral("9")}));
        // Ticks travel with their rows.
        EXPECT_EQ(c.CheckedRows().size(), 1);
        EXPECT_EQ(c.CheckedRows().first()->text(TFormCadSelect::colFio), QStringLiteral("Иванов"));
        // A click on the header of "Фио".
        QHeaderView* header = c.ListView1->header();
        // This time a real mouse click is sent, so the dialog has to be open with its header laid
        // out.
        Dialogs.Then([&](QDialog&) {
            // Five pixels in from the left edge of the section, at half the header's height, so
            // the click lands inside "Фио" and not on the border between two columns.
            const int x = header->sectionViewportPosition(TFormCadSelect::colFio) + 5;
            Click(header->viewport(), QPoint(x, header->height() / 2));
            c.BCancel->click();
        });
        c.ShowModal();
        EXPECT_EQ(Column(*c.ListView1, TFormCadSelect::colFio),
                  (QStringList{QStringLiteral("Иваненко"), QStringLiteral("Иванов"), QStringLiteral("Котляр"),
                               QStringLiteral("Петров"), QStringLiteral("Сидоров")}));
    }
    EXPECT_EQ(TFormCadSelect::RememberedSortColumn, int(TFormCadSelect::colFio));
    // The next chooser of the run opens sorted by it.
    auto next = Chooser();
    // Chooser adds the rows in the order of Plots, where "Иваненко" is row 3. Finding it on top
    // shows that the remembered sort was applied on opening, without a click.
    Dialogs.Then([&](QDialog&) {
        EXPECT_EQ(next->ListView1->topLevelItem(0)->text(TFormCadSelect::colFio), QStringLiteral("Иваненко"));
        next->BCancel->click();
    });
    next->ShowModal();
}

TEST_F(CatalogueChoiceTest, ChoosingNeedsATickedRowAndShowsItsPlot)
{
    auto chooser = Chooser();
    TFormCadSelect& c = *chooser;
    Dialogs.Then([&](QDialog& d) {
        // With nothing ticked OK only shows the balloon, attached to the list, and the dialog
        // stays open for the second try.
        c.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Balloons(), QStringList{QStringLiteral("Предупреждение|Нет выбранных участков.")});
        EXPECT_EQ(Messages.Shown.last().Balloon.Control, c.ListView1);
        // The row is ticked but not selected. OK goes by the tick and then makes that row the
        // current one, as checked after ShowModal.
        c.ListView1->topLevelItem(3)->setCheckState(0, Qt::Checked);
        c.BOk->click();
    });
    EXPECT_EQ(c.ShowModal(), mrYes);
    EXPECT_EQ(c.ListView1->currentItem(), c.ListView1->topLevelItem(3));
    // The map shows plot 15 (x 300..310).
    EXPECT_NEAR(Window.Map().CenterX(), 305, 1e-6);
    EXPECT_NEAR(Window.Map().CenterY(), 5, 1e-6);

    // BOk2 also ends with mrYes but clears the ticks. A caller has to look at CheckedRows to tell
    // "none" from a choice, since the result is the same.
    auto clear = Chooser({true, true});
    Dialogs.Then([&](QDialog&) { clear->BOk2->click(); });
    EXPECT_EQ(clear->ShowModal(), mrYes);
    EXPECT_TRUE(clear->CheckedRows().isEmpty());
}

TEST_F(CatalogueChoiceTest, ShowingAPlotShowsTheCatalogueLayersAndAnswersNo)
{
    // The arguments 0, 1 hide the catalogue layers. The loop below makes sure of it, so that their
    // being visible at the end is due to BOk3.
    ShowCatalogueLayers(Window, 0, 1);
    for (const TMapXLayer* rec : Window.FLayers)
        ASSERT_FALSE(rec->IsCatalogue && rec->Layer->Visible());
    auto chooser = Chooser();
    TFormCadSelect& c = *chooser;
    Dialogs.Then([&](QDialog& d) {
        // Nothing selected or ticked: a balloon, and the dialog stays.
        c.BOk3->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Balloons(), QStringList{QStringLiteral("Предупреждение|Выделите строку с участком.")});
        // A refused click must not have switched the layers on already.
        EXPECT_FALSE(Window.FindRecord(QStringLiteral("cadastre"))->Layer->Visible());
        // "Показать\Скрыть базу" toggles and leaves the dialog open.
        c.BCadastreVis->click();
        EXPECT_TRUE(Window.FindRecord(QStringLiteral("kvartal_cdb"))->Layer->Visible());
        c.BCadastreVis->click();
        EXPECT_FALSE(Window.FindRecord(QStringLiteral("kvartal_cdb"))->Layer->Visible());
        EXPECT_TRUE(d.isVisible());
        // Selecting the row is enough here: no row is ticked, before or after, and the map still
        // moves to plot 0, whose centre is at x = 5.
        c.ListView1->setCurrentItem(c.ListView1->topLevelItem(0));
        c.BOk3->click();
    });
    // mrNo tells the caller that a plot was only shown and none was chosen, unlike the mrYes of
    // BOk and BOk2.
    EXPECT_EQ(c.ShowModal(), mrNo);
    for (const TMapXLayer* rec : Window.FLayers)
        if (rec->IsCatalogue) {
            SCOPED_TRACE(rec->Name.toStdString());
            EXPECT_TRUE(rec->Layer->Visible());
        }
    EXPECT_NEAR(Window.Map().CenterX(), 5, 1e-6);
    EXPECT_TRUE(c.CheckedRows().isEmpty());

    // An empty list: "Нет участков в списке.".
    Messages.Clear();
    // This chooser gets no map, layer or rows and is not shown; the click on its button is
    // answered by the balloon alone.
    TFormCadSelect empty;
    empty.BSelectDil->click();
    EXPECT_EQ(Balloons(), QStringList{QStringLiteral("Предупреждение|Нет участков в списке.")});
}

TEST_F(CatalogueChoiceTest, TheKindChoiceOpensOnTheKindShownLastEvenWhenCancelled)
{
    // Each step picks a kind and then confirms or cancels. Expected equals Choose in both cases,
    // because the last kind picked is remembered whichever button closes the dialog.
    const struct {
        int Choose;
        bool Confirm;
        int Expected; // shown when the next dialog opens
    } steps[] = {{4, false, 4}, {1, true, 1}, {3, false, 3}};
    // Kind 0 is what the fixture's reset leaves. The dialogs of the loop then open on 0, 4 and 1,
    // and the one after it on 3.
    int shownFirst = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Choose);
        // A new dialog for every step, so the kind it opens on can only come from RememberedIndex.
        TFormCadEditGetType dialog;
        Dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбрать тип объекта"));
            EXPECT_EQ(dialog.ItemIndex(), shownFirst);
            const QList<QRadioButton*> items = dialog.RadioGroup1->findChildren<QRadioButton*>();
            ASSERT_EQ(items.size(), 5);
            EXPECT_EQ(items[3]->text(), QStringLiteral("ограничение/серветут"));
            EXPECT_EQ(items[4]->text(), QStringLiteral("условный участок"));
            items[s.Choose]->click();
            (s.Confirm ? dialog.BOk : dialog.BCancel)->click();
        });
        EXPECT_EQ(dialog.ShowModal(), s.Confirm ? mrYes : mrCancel);
        EXPECT_EQ(dialog.ItemIndex(), s.Choose);
        shownFirst = s.Expected;
    }
    // The close box saves it too.
    TFormCadEditGetType dialog;
    Dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(dialog.ItemIndex(), 3);
        // The kind is set from code this time, with no click on a radio button, and is still saved
        // when the window closes.
        dialog.SetItemIndex(2);
        d.close();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(TFormCadEditGetType::RememberedIndex, 2);
}

TEST_F(CatalogueChoiceTest, TheDeletionChoiceEnablesTheBoxesOfItsModeAndNeedsSomethingToDelete)
{
    TFormCadDeleteDilInfo dialog;
    Dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Удаление информации об участке"));
        EXPECT_TRUE(dialog.RBDeleteCustom->isChecked());
        // The box for full deletion starts checked but disabled: it belongs to the other mode, and
        // its check must not count as something to delete here.
        EXPECT_FALSE(dialog.CBDeleteFullKv->isEnabled());
        EXPECT_TRUE(dialog.CBDeleteFullKv->isChecked());
        for (QCheckBox* box : dialog.CustomBoxes()) {
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());
        }
        dialog.BOk->click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(Balloons(), QStringList{QStringLiteral("Предупреждение|Ничего не выбрано для удаления.")});
        EXPECT_EQ(Messages.Shown.last().Balloon.Control, dialog.CBDeleteNum);
        // Besides the balloon, the refusal moves the focus to the first box the user could check.
        EXPECT_EQ(d.focusWidget(), dialog.CBDeleteNum);

        // Checked before the mode is switched to full and back. Switching only enables and
        // disables the boxes, so this check survives and lets the second OK through.
        dialog.CBDeleteOgr->click();
        dialog.RBDeleteFull->click();
        EXPECT_TRUE(dialog.CBDeleteFullKv->isEnabled());
        for (QCheckBox* box : dialog.CustomBoxes())
            EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(dialog.CBDeleteOgr->isChecked());
        dialog.RBDeleteCustom->click();
        EXPECT_FALSE(dialog.CBDeleteFullKv->isEnabled());
        EXPECT_TRUE(dialog.CBDeleteKv->isEnabled());
        dialog.BOk->click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrYes);
    EXPECT_TRUE(dialog.CBDeleteOgr->isChecked());
    // Still the one balloon from the first OK; the second gave no warning.
    EXPECT_EQ(Balloons().size(), 1);

    // Full deletion needs nothing checked.
    TFormCadDeleteDilInfo full;
    Dialogs.Then([&](QDialog&) {
        full.RBDeleteFull->click();
        // This clears the box that starts checked. OK is accepted all the same, because in this
        // mode the radio button alone is enough.
        full.CBDeleteFullKv->click();
        full.BOk->click();
    });
    EXPECT_EQ(full.ShowModal(), mrYes);
    EXPECT_TRUE(full.RBDeleteFull->isChecked());
    EXPECT_FALSE(full.CBDeleteFullKv->isChecked());
}

TEST_F(CatalogueWindowTest, ShowHideCatalogueTogglesEveryCatalogueLayerOfTheActiveWindow)
{
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    TFormMain form;
    form.OpenFiles({plots}, nullptr, 1, false);
    auto* map = dynamic_cast<TFormMainMap*>(form.ActiveMapWindow());
    ASSERT_NE(map, nullptr);
    QAction* action = form.Action(QStringLiteral("ACT_CAD_CATALOG_VISIBLE"));

    // Without a catalogue the command is off; the routine itself warns and changes nothing.
    EXPECT_FALSE(action->isEnabled());
    // The first number is the direction: -1 flips, 0 hides, 1 shows. The second picks the layers:
    // 1 the catalogue, 0 the working set. A flip needs the layer "cadastre" to read the present
    // state from, hence the warning.
    ShowCatalogueLayers(*map, -1, 1);
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Warning);
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Слой: \"cadastre\" не загружен."));
    EXPECT_TRUE(map->FindRecord(QStringLiteral("plots"))->Layer->Visible());

    testsupport::DialogScripts dialogs;
    cadastretest::TriggerCreateCatalogue(
        form, dialogs, Folder(QStringLiteral("catalogue")) + QStringLiteral("/cadastre.tab"));
    ASSERT_TRUE(map->FindRecord(QStringLiteral("cadastre")));
    Messages.Clear();
    // Checks that all catalogue layers share one state and that the ordinary layer "plots" is left
    // visible. The count of nine keeps the loop from passing when no layer is marked as catalogue.
    auto catalogue = [&](bool Visible) {
        int count = 0;
        for (const TMapXLayer* rec : map->FLayers)
            if (rec->IsCatalogue) {
                SCOPED_TRACE(rec->Name.toStdString());
                EXPECT_EQ(rec->Layer->Visible(), Visible);
                ++count;
            }
        EXPECT_EQ(count, 9);
        EXPECT_TRUE(map->FindRecord(QStringLiteral("plots"))->Layer->Visible());
    };
    catalogue(true);
    action->trigger();
    catalogue(false);
    action->trigger();
    catalogue(true);
    // The layer "cadastre" alone decides the direction.
    map->SetLayerVisible(map->FindRecord(QStringLiteral("kvartal_cdb")), false);
    action->trigger();
    catalogue(false);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // Base 0 acts on the working-set layers only.
    map->FindRecord(QStringLiteral("plots"))->IsWorkSet = true;
    ShowCatalogueLayers(*map, 0, 0);
    EXPECT_FALSE(map->FindRecord(QStringLiteral("plots"))->Layer->Visible());
    EXPECT_FALSE(map->FindRecord(QStringLiteral("cadastre"))->Layer->Visible());
    ShowCatalogueLayers(*map, 1, 0);
    EXPECT_TRUE(map->FindRecord(QStringLiteral("plots"))->Layer->Visible());
    EXPECT_FALSE(map->FindRecord(QStringLiteral("dilanka_cdb"))->Layer->Visible());
    map->FindRecord(QStringLiteral("plots"))->IsWorkSet = false;
}
