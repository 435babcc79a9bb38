// The navigator in the real program: "Административное управление" made once, a region opened in
// a new map window with its styles and its tree, searching, copying, a unit's fields and zoom, and
// the tree emptied when the map window closes.
#include "DivisionFixture.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/ProgramMain.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/ValueScope.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "platform/RecordingMessageService.h"
#include "webmaps/InstallWebMaps.h"
#include "webmaps/division/TFormAdminDivision.h"
#include "webmaps/division/TFormAdminDivisionEdit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Flattens the tree into text in the order the rows are shown, one line per node and two spaces of
// indent per ancestor, so a single string comparison covers order, nesting and captions together.
QString render(const QTreeWidget& Tree)
{
    QString text;
    // The iterator takes a non-const widget only; the const_cast is harmless as long as this loop
    // just reads the items.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&Tree)); *it; ++it) {
        // Depth is the number of parents: 0 for the oblast, 3 for a settlement below oblast, raion
        // and council, which gives it six spaces.
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        text += QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0) + QLatin1Char('\n');
    }
    return text;
}

// Starts the whole program over freshly written tables for each test. The order of the members
// matters: they are destroyed in reverse, so Program goes first, while the hooks, the recorded
// messages, the dialog scripts and the folders it may use still exist.
class AdminDivision : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set = divisiontest::WriteDivisionTables(Tables);
        // The leading 0 is the visibility flag, so the raion layer opens hidden. The first test
        // relies on this to see that selecting a raion turns its layer on.
        Set.Level(TDivisionLevel::Raion).LayerStyle = QStringLiteral("0*1*0*0*0*0*0*?");
        TDivisionItem other;
        other.Caption = QStringLiteral("Регион-2");
        // The order fixes the combo box indexes used by the tests: 0 is "Регион-2", which names no
        // tables, and 1 is "Регион-1" with the four written ones. The file has to exist before a
        // navigator reads it.
        ASSERT_TRUE(WriteDivisionSets(Scratch.file("division.ini"), {other, Set}));
        // Registered ahead of Start so that the web maps part is installed as the program comes
        // up.
        ProgramMain::AddStartRoutine(&InstallWebMaps);
        ASSERT_TRUE(Program.Start(Scratch.file("veldmark"), {}));
        // Borrowed from Program, and null until Start has succeeded. A failed ASSERT above ends
        // SetUp and the test body is then not run, so tests use Main without checking it.
        Main = Program.MainWindow();
        Main->resize(1000, 700);
        Main->show();
    }

    // "Административное управление" triggered in the main window; the navigator it shows.
    TFormAdminDivision* Trigger()
    {
        // Goes through the action, as a user does, and then looks for navigators anywhere below
        // the main window. Exactly one must exist: if a second trigger made another, the result
        // would be null and the comparison with the first pointer would fail.
        Main->Action("ACT_ADM_CONTROL")->trigger();
        const auto found = Main->findChildren<TFormAdminDivision*>();
        return found.size() == 1 ? found.first() : nullptr;
    }

    // The region chosen as the user chooses it, and the tree built.
    void Choose(TFormAdminDivision& N, int Index)
    {
        // A combo box signals a change only when the index differs, so choosing the region already
        // current would start nothing.
        N.ComboBoxRegion->setCurrentIndex(Index);
        // The tree is built later, from the event loop, so the wait needs both signs: the timer
        // stopped and nodes present. It would time out for a region without tables. A failing
        // ASSERT leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return !N.Timer1->isActive() && N.TreeView1->topLevelItemCount() > 0; }));
    }

    // Finds a unit by the code its row begins with, or returns null. The first match from the top
    // wins, so pass the full ten digits: "2310" would also match the raion and the council. The
    // pointer is good only until the tree is emptied or rebuilt.
    QTreeWidgetItem* Node(TFormAdminDivision& N, const QString& Code)
    {
        for (QTreeWidgetItemIterator it(N.TreeView1); *it; ++it)
            if ((*it)->text(0).startsWith(Code))
                return *it;
        return nullptr;
    }

    // Holds "division.ini" and the path given to the program at start; the tables live in a folder
    // of their own.
    testsupport::ScratchDir Scratch;
    testsupport::ScratchDir Tables;
    // The set as written to the file, kept so that tests can look up layers by the file of a
    // level.
    TDivisionItem Set;
    TMainWindowHooksScope Hooks;
    TMapWindowHooksScope MapHooks;
    // Records the messages shown and supplies the answers to questions, so no test waits for a
    // user.
    platform::RecordingMessageService Messages;
    testsupport::DialogScripts Dialogs;
    // The start's proposal to open something is declined.
    ValueScope<std::function<int(TFormProposeOpen&)>> NoProposal{TFormMain::ProposeOpenExec,
                                                                 [](TFormProposeOpen&) { return 0; }};
    ProgramMain Program;
    TFormMain* Main = nullptr;
};

} // namespace

TEST_F(AdminDivision, ARegionOpensItsTablesInANewMapWindowAndBuildsTheTree)
{
    TFormAdminDivision* navigator = Trigger();
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_EQ(navigator->windowTitle(), QStringLiteral("Админстративное управление"));
    EXPECT_EQ(navigator->size(), QSize(300, 500));
    // Both sets are listed but none is chosen, so there is nothing to edit yet.
    ASSERT_EQ(navigator->ComboBoxRegion->count(), 2);
    EXPECT_EQ(navigator->ComboBoxRegion->currentIndex(), -1);
    EXPECT_FALSE(navigator->BEdit->isEnabled());
    // A second use shows the same window; the sets are not read twice.
    navigator->hide();
    // Hiding does not destroy the navigator: the same object has to come back, with its list still
    // two entries long.
    EXPECT_EQ(Trigger(), navigator);
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_EQ(navigator->ComboBoxRegion->count(), 2);

    ASSERT_NO_FATAL_FAILURE(Choose(*navigator, 1));
    EXPECT_TRUE(navigator->BEdit->isEnabled());
    // The second raion, 9910100000, is absent because no oblast carries its code. The type "м" is
    // written out as "місто" while "смт" stays as it is, and units with an empty type get no
    // comma.
    EXPECT_EQ(render(*navigator->TreeView1), QStringLiteral("2300000000 - Область-1\n"
                                                            "  2310100000 - Район-1\n"
                                                            "    2310136300 - Рада-1\n"
                                                            "      2310136301 - Пункт-1, місто\n"
                                                            "      2310136302 - Пункт-2, смт\n"));
    ASSERT_EQ(Main->MapWindows().size(), 1);
    auto* window = dynamic_cast<TFormMainMap*>(Main->MapWindows().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(navigator->FMapWindow.data(), window);
    // Each of the four levels must have become a layer of the new window, found by its file and
    // open for editing.
    for (const TDivisionLevelSet& level : Set.Levels) {
        TMapXLayer* record = FindLayerByFile(window->FLayers, level.File);
        ASSERT_NE(record, nullptr) << level.File.toStdString();
        EXPECT_FALSE(record->ReadOnly);
    }
    // The raion level's style made its layer invisible.
    EXPECT_FALSE(FindLayerByFile(window->FLayers, Set.Level(TDivisionLevel::Raion).File)->Layer->Visible());

    // A unit shows its fields, makes its layer visible and fills the window with its square grown
    // by a tenth of its width on every side.
    QTreeWidgetItem* raion = Node(*navigator, "2310100000");
    // Selecting the node is enough to reveal the layer that the style had hidden.
    navigator->TreeView1->setCurrentItem(raion);
    EXPECT_TRUE(FindLayerByFile(window->FLayers, Set.Level(TDivisionLevel::Raion).File)->Layer->Visible());
    navigator->TreeView1->setCurrentItem(Node(*navigator, "2310136302"));
    QTableWidget* values = navigator->ValueListEditor1;
    // One row per field of the table, in the order of its columns: KOATUU, NAME, TYPE. The type is
    // shown as stored, not written out as in the tree.
    ASSERT_EQ(values->rowCount(), 3);
    EXPECT_EQ(values->horizontalHeaderItem(0)->text(), QStringLiteral("Поле"));
    EXPECT_EQ(values->horizontalHeaderItem(1)->text(), QStringLiteral("Значение"));
    EXPECT_EQ(values->item(0, 0)->text(), "KOATUU");
    EXPECT_EQ(values->item(0, 1)->text(), "2310136302");
    EXPECT_EQ(values->item(1, 1)->text(), QStringLiteral("Пункт-2"));
    EXPECT_EQ(values->item(2, 0)->text(), "TYPE");
    EXPECT_EQ(values->item(2, 1)->text(), QStringLiteral("смт"));
    const engine::Rectangle view = window->Map().Bounds();
    // The settlement's square runs from 3000 to 3500 both ways, so its middle is 3250.
    EXPECT_NEAR(window->Map().CenterX(), 3250, 1e-6);
    EXPECT_NEAR(window->Map().CenterY(), 3250, 1e-6);
    // The side of 500 grows by 50 at either end to 600. The view follows the proportions of the
    // window, so only its shorter side fits the square exactly; the longer one shows more.
    EXPECT_NEAR(std::min(view.Width(), view.Height()), 600, 1e-6);
}

TEST_F(AdminDivision, SearchWrapsCopiesTakeTheNodesPartsAndClosingTheMapEmptiesTheTree)
{
    TFormAdminDivision* navigator = Trigger();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(*navigator, 1));
    // The lowest node of the tree, so any further search from it has to wrap. The pointer must not
    // be used once the tree has been emptied below.
    QTreeWidgetItem* last = Node(*navigator, "2310136302");

    // An empty text, then a text nowhere in the tree: two balloons.
    navigator->BSearch->click();
    navigator->ESearch->setText("xyz");
    navigator->BSearch->click();
    // A copy taken now, holding the two refusals; the searches that follow are judged by the
    // current node instead.
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 2);
    EXPECT_EQ(balloons[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Введите текст для поиска"));
    EXPECT_EQ(balloons[1].Caption, QStringLiteral("Поиск"));
    EXPECT_EQ(balloons[1].Text, QStringLiteral("\"xyz\" не найдено"));

    // A name in other case is found, and found again after wrapping past the last node; "пункт"
    // finds the first settlement, then the second, then the first again.
    navigator->ESearch->setText(QStringLiteral("пункт-2"));
    navigator->BSearch->click();
    EXPECT_EQ(navigator->TreeView1->currentItem(), last);
    // The only match is already current, so the search has to go round the whole tree and come
    // back to it.
    navigator->BSearch->click();
    EXPECT_EQ(navigator->TreeView1->currentItem(), last);
    navigator->ESearch->setText(QStringLiteral("ПУНКТ"));
    const QTreeWidgetItem* first = Node(*navigator, "2310136301");
    QList<const QTreeWidgetItem*> found;
    // The last settlement is current when the text changes, and it matches the new text too, so
    // the first click stays on it. The second wraps to the first settlement and the third returns
    // to the last, which the copying below needs as the current node.
    for (int i = 0; i < 3; ++i) {
        navigator->BSearch->click();
        found << navigator->TreeView1->currentItem();
    }
    EXPECT_EQ(found, (QList<const QTreeWidgetItem*>{last, first, last}));

    // Called directly in place of opening the menu; it sets the copy commands' enabled state from
    // the current node.
    navigator->PopupMenu1Popup();
    EXPECT_TRUE(navigator->POPUP_COPY_CAPTION->isEnabled());
    navigator->POPUP_COPY_CAPTION->trigger();
    // The caption is what follows "code - " in the node's text, including the type; the other
    // command takes just the code.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Пункт-2, смт"));
    navigator->POPUP_COPY_COATUU->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2310136302");

    // The map window closed through the main window: no region, an empty tree, and the next
    // choice opens a new window.
    QPointer<TFormMainMap> window = navigator->FMapWindow;
    ASSERT_NE(window, nullptr);
    window->CloseForm();
    // The navigator reacts through the event loop, so the test waits for the tree to empty and for
    // the timer to stop before looking at the rest.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return navigator->TreeView1->topLevelItemCount() == 0 && !navigator->Timer1->isActive(); }));
    EXPECT_EQ(navigator->ComboBoxRegion->currentIndex(), -1);
    EXPECT_EQ(navigator->FMapWindow, nullptr);
    EXPECT_FALSE(navigator->BDel->isEnabled());
    navigator->PopupMenu1Popup();
    EXPECT_FALSE(navigator->POPUP_COPY_CAPTION->isEnabled());
    // Waited for separately, so that the single window counted after the next choice can only be
    // the new one.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Main->MapWindows().isEmpty(); }));
    // The same index works again because closing the map set the combo box back to -1.
    ASSERT_NO_FATAL_FAILURE(Choose(*navigator, 1));
    EXPECT_EQ(Main->MapWindows().size(), 1);
    EXPECT_NE(navigator->FMapWindow, nullptr);

    // Another region closes the earlier window without a question.
    QPointer<TFormMainMap> earlier = navigator->FMapWindow;
    // "Регион-2" has no tables and its tree stays empty, so Choose, which waits for nodes, cannot
    // be used here.
    navigator->ComboBoxRegion->setCurrentIndex(0);
    // Either outcome counts as closed: the window deleted, or merely hidden and awaiting deletion.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return earlier.isNull() || !earlier->isVisible(); }));
    EXPECT_EQ(navigator->TreeView1->topLevelItemCount(), 0);
    // Counted over the whole test, so neither way of closing a map window may have asked anything.
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 0);
}

TEST_F(AdminDivision, AUnitWhoseMapIsGoneSaysSo)
{
    TFormAdminDivision* navigator = Trigger();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(*navigator, 1));
    // The layer of the settlements is closed behind the navigator's back.
    navigator->FMapWindow->CloseTablesByFile({Set.Level(TDivisionLevel::NP).File}, true);
    Messages.Clear();
    navigator->TreeView1->setCurrentItem(Node(*navigator, "2310136301"));
    // Comparing the whole list also proves that the message is shown just once.
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{QStringLiteral("Карта потеряна. Выберите регион еще раз.")});
    // A unit of a layer still open shows as before.
    Messages.Clear();
    navigator->TreeView1->setCurrentItem(Node(*navigator, "2310136300"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(navigator->ValueListEditor1->rowCount(), 3);
}

TEST_F(AdminDivision, DeletingASetAsksAndSavesTheRest)
{
    TFormAdminDivision* navigator = Trigger();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(*navigator, 1));
    // The answer is set before the click because the question is asked, and answered, inside it.
    Messages.Answer(platform::MessageButton::Cancel);
    navigator->BDel->click();
    EXPECT_EQ(navigator->ComboBoxRegion->count(), 2);
    Messages.Answer(platform::MessageButton::Yes);
    navigator->BDel->click();
    // The refused deletion may have recorded a question too, so the latest one is read.
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question).last(),
              QStringLiteral("Удалить \"Регион-1\"?"));
    EXPECT_EQ(navigator->ComboBoxRegion->count(), 1);
    EXPECT_EQ(navigator->TreeView1->topLevelItemCount(), 0);
    // Read back from the disk, to show that the deletion reached the file and not just the combo
    // box.
    const QList<TDivisionItem> saved = ReadDivisionSets(Scratch.file("division.ini"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].Caption, QStringLiteral("Регион-2"));
}

TEST_F(AdminDivision, ANewSetIsSavedAndOpenedAndAnEditedOneRenamed)
{
    TFormAdminDivision* navigator = Trigger();
    ASSERT_NE(navigator, nullptr);
    // The script is queued first because the dialog runs inside click() and would otherwise wait
    // for input.
    Dialogs.Then([&](QDialog& D) {
        // A cast to a reference throws if some other dialog turns up, so the script cannot work
        // the wrong one.
        auto& d = dynamic_cast<TFormAdminDivisionEdit&>(D);
        EXPECT_TRUE(d.FIsNew);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка"));
        d.ECaption->setText(QStringLiteral("Регион-3"));
        for (int i = 0; i < DivisionLevelCount; ++i) {
            const auto c = d.Level(TDivisionLevel(i));
            c.File->setText(Set.Levels[i].File);
            c.FieldCaption->setEditText("NAME");
            c.FieldCoatuu->setEditText("KOATUU");
            // The oblast gets no type field, the same as in the fixture's set; otherwise the
            // comparison with the expected set below would fail.
            c.FieldTip->setEditText(i == 0 ? "" : "TYPE");
        }
        d.BOk->click();
    });
    navigator->BAdd->click();
    ASSERT_EQ(navigator->ComboBoxRegion->count(), 3);
    // The new set goes to the end of the list and becomes current at once, which opens its map
    // without a further choice.
    EXPECT_EQ(navigator->ComboBoxRegion->currentIndex(), 2);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return navigator->TreeView1->topLevelItemCount() == 1; }));
    EXPECT_EQ(Main->MapWindows().size(), 1);
    QList<TDivisionItem> saved = ReadDivisionSets(Scratch.file("division.ini"));
    ASSERT_EQ(saved.size(), 3);
    // The fixture's set under the new name. The raion's style is cleared because the script never
    // entered one in the dialog.
    TDivisionItem expected = Set;
    expected.Caption = QStringLiteral("Регион-3");
    expected.Level(TDivisionLevel::Raion).LayerStyle.clear();
    EXPECT_EQ(saved[2], expected);

    // Edited: the dialog shows the set, and the new name replaces the entry's text.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormAdminDivisionEdit&>(D);
        EXPECT_FALSE(d.FIsNew);
        EXPECT_EQ(d.ECaption->text(), QStringLiteral("Регион-3"));
        EXPECT_EQ(d.ENPFile->text(), Set.Level(TDivisionLevel::NP).File);
        EXPECT_EQ(d.CBNPFieldTip->currentText(), "TYPE");
        // "Регион-2" is also the name of entry 0: an edited set may take a name already listed,
        // unlike the new one tried last.
        d.ECaption->setText(QStringLiteral("Регион-2"));
        d.BOk->click();
    });
    navigator->BEdit->click();
    EXPECT_EQ(navigator->ComboBoxRegion->itemText(2), QStringLiteral("Регион-2"));
    saved = ReadDivisionSets(Scratch.file("division.ini"));
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[2].Caption, QStringLiteral("Регион-2"));

    // A new set may not take a listed name in any case: the dialog stays until cancelled.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormAdminDivisionEdit&>(D);
        d.ECaption->setText(QStringLiteral("РЕГИОН-1"));
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        // The refused dialog is still running, so without the cancel the click on BAdd would never
        // return.
        d.BCancel->click();
    });
    navigator->BAdd->click();
    EXPECT_EQ(navigator->ComboBoxRegion->count(), 3);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Balloon).last().Text,
              QStringLiteral("Такое значение уже в списке."));
}
