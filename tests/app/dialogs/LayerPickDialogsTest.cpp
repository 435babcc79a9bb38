// The layer pick lists: captions, when OK may be pressed, which double click confirms, PickLayers;
// and the folder chooser with its memory of the last chosen folder.
#include "app/dialogs/LayerPickDialogs.h"
#include "app/open/TFormOpenDir.h"
#include "core/base/Messages.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Rule = TFormLayerPick::TOkRule;
using DblOn = TFormLayerPick::TDblClickOn;

// Checks six dialogs built on TFormLayerPick against one table of expectations, then the functions
// PickLayers and SelectFolder. Cases() hands each dialog's factory, texts and confirm rules to the
// parameterized tests, which build it through ShownWith and send it mouse events. For the two
// functions, ExecScope and FolderExecScope replace the global exec hook with a lambda that plays
// the user and returns the dialog's result. The scopes put the old hook back when they end, and
// the folder one also restores LastChosenFolder, which otherwise carries over from one call to the
// next.
struct PickCase {
    const char* Name;
    // A factory and not a dialog: the test framework copies the cases, which a unique_ptr member
    // would forbid, and every test gets a fresh dialog.
    std::function<std::unique_ptr<TFormLayerPick>()> Make;
    QString Caption;
    QString OkCaption;
    // The expected state of BOk while the list has no selection; it also decides whether a double
    // click on empty space may confirm.
    bool OkWithNothingSelected;
    bool ListDblClickConfirms;
    // True for the dialog that is confirmed by a double click beside its controls and not by one
    // on a list item.
    bool FormDblClickConfirms;
};

// GoogleTest finds this function by its name and parameter type and uses it to print a case in
// failure messages; without it the struct would appear as raw bytes.
void PrintTo(const PickCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

// T has to derive from TFormLayerPick and have a default constructor, since the new object is
// handed over as a pointer to the base.
template <class T> std::function<std::unique_ptr<TFormLayerPick>()> Maker()
{
    return [] { return std::unique_ptr<TFormLayerPick>(new T); };
}

const std::vector<PickCase>& Cases()
{
    // Built on the first call and kept, so the returned reference stays valid. SelectMap is the
    // row that allows OK with nothing selected; SaveTable is the row that reacts to a double click
    // on the form and not on the list.
    static const std::vector<PickCase> cases = {
        {"SelectMap", Maker<TFormSelectMap>(), "Показать картой", "В карту", true, true, false},
        {"SelectTable", Maker<TFormSelectTable>(), "Показать списком", "В список", false, true, false},
        {"AddToMap", Maker<TFormAddToMap>(), "Добавить к карте", "К карту", false, true, false},
        {"SaveTable", Maker<TFormSaveTable>(), "Сохранить таблицу", "Сохранить", false, false, true},
        {"RevertTable", Maker<TFormRevertTable>(), "Восстановить таблицу", "Восстановить", false, true,
         false},
        {"CloseTable", Maker<TFormCloseTable>(), "Закрыть таблицу", "Закрыть", false, true, false},
    };
    return cases;
}

void SendMouse(QWidget* Target, QEvent::Type Type, QPoint At)
{
    // Qt reports the buttons still held after the event, so a release carries none, while the
    // button that caused the event is the left one in every case.
    const Qt::MouseButtons buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(Type, QPointF(At), Target->mapToGlobal(QPointF(At)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // The event is handled before sendEvent returns, so a local object is enough and the caller
    // can check the effect at once.
    QApplication::sendEvent(Target, &event);
}

// What a real double click delivers: press, release, double click, release.
void DoubleClick(QWidget* Target, QPoint At)
{
    SendMouse(Target, QEvent::MouseButtonPress, At);
    SendMouse(Target, QEvent::MouseButtonRelease, At);
    SendMouse(Target, QEvent::MouseButtonDblClick, At);
    SendMouse(Target, QEvent::MouseButtonRelease, At);
}

void Click(QWidget* Target, QPoint At)
{
    SendMouse(Target, QEvent::MouseButtonPress, At);
    SendMouse(Target, QEvent::MouseButtonRelease, At);
}

QPoint ItemCentre(TFormLayerPick& Dialog, int Row)
{
    // The rectangle is in viewport coordinates, so the point has to be sent to the list's viewport
    // and not to the list widget itself.
    return Dialog.ListBoxFiles->visualItemRect(Dialog.ListBoxFiles->item(Row)).center();
}

// A point of the list below its last item.
QPoint ListEmptyArea(TFormLayerPick& Dialog)
{
    const QWidget* viewport = Dialog.ListBoxFiles->viewport();
    // Three pixels above the lower edge. This works while the items do not fill the list; the
    // callers add at most three.
    return QPoint(viewport->width() / 2, viewport->height() - 3);
}

// A point of the dialog not covered by any control (inside the layout's margin).
QPoint FormFreeArea(TFormLayerPick& Dialog)
{
    return QPoint(2, Dialog.height() / 2);
}

std::unique_ptr<TFormLayerPick> ShownWith(const PickCase& c, const QStringList& Names)
{
    auto dialog = c.Make();
    dialog->ListBoxFiles->addItems(Names);
    dialog->show();
    return dialog;
}

class PickDialogRules : public ::testing::TestWithParam<PickCase> {};

// Follows BOk through no selection, one clicked item and a cleared selection, so the button has to
// react in both directions and not just start out right.
TEST_P(PickDialogRules, BuildAndOkState)
{
    const PickCase& c = GetParam();
    auto dialog = ShownWith(c, {"Участки", "Дороги", "Реки"});
    EXPECT_EQ(dialog->windowTitle(), c.Caption);
    EXPECT_EQ(dialog->BOk->text(), c.OkCaption);
    EXPECT_TRUE(dialog->BOk->isDefault());
    EXPECT_EQ(dialog->BCancel->text(), "Отменить");
    EXPECT_EQ(dialog->Label1->text(), "Слои");
    EXPECT_EQ(dialog->ListBoxFiles->selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_EQ(dialog->BOk->isEnabled(), c.OkWithNothingSelected) << "nothing selected when shown";
    Click(dialog->ListBoxFiles->viewport(), ItemCentre(*dialog, 1));
    ASSERT_EQ(dialog->ListBoxFiles->selectedItems().size(), 1);
    EXPECT_TRUE(dialog->BOk->isEnabled()) << "one item clicked";
    Click(dialog->ListBoxFiles->viewport(), ListEmptyArea(*dialog));
    ASSERT_TRUE(dialog->ListBoxFiles->selectedItems().isEmpty());
    EXPECT_EQ(dialog->BOk->isEnabled(), c.OkWithNothingSelected) << "selection cleared by a click";

    // Single selection: an item being current is what counts.
    dialog->ListBoxFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row -1 leaves no current item. UpdateOkState is called directly here, so the check does not
    // depend on which signals the mode change and this call emit.
    dialog->ListBoxFiles->setCurrentRow(-1);
    dialog->UpdateOkState();
    EXPECT_EQ(dialog->BOk->isEnabled(), c.OkWithNothingSelected);
    // No UpdateOkState call this time: the change of the current row has to enable the button by
    // itself.
    dialog->ListBoxFiles->setCurrentRow(2);
    EXPECT_TRUE(dialog->BOk->isEnabled());
}

TEST_P(PickDialogRules, DoubleClickOnListItem)
{
    const PickCase& c = GetParam();
    auto dialog = ShownWith(c, {"Участки", "Дороги"});
    DoubleClick(dialog->ListBoxFiles->viewport(), ItemCentre(*dialog, 0));
    // The press that starts the double click selects the item, so BOk is enabled by then and the
    // outcome depends on the dialog's own rule.
    EXPECT_TRUE(dialog->ListBoxFiles->item(0)->isSelected());
    if (c.ListDblClickConfirms) {
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), mrYes);
    } else {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), mrNone);
    }
}

TEST_P(PickDialogRules, DoubleClickOnFreeAreaOfDialog)
{
    const PickCase& c = GetParam();
    auto dialog = ShownWith(c, {"Участки", "Дороги"});
    // With an item selected BOk is enabled, so a dialog that stays open does so by its rule and
    // not because nothing was selected.
    dialog->ListBoxFiles->item(1)->setSelected(true);
    // The label passes its clicks on to the dialog, yet it is no free area.
    DoubleClick(dialog->Label1, dialog->Label1->rect().center());
    // Has to hold for SaveTable too, although that dialog is confirmed by a double click on its
    // free area.
    ASSERT_TRUE(dialog->isVisible());
    const QPoint free = FormFreeArea(*dialog);
    // Makes sure the point really hits the dialog itself, otherwise the double click would test
    // some control.
    ASSERT_EQ(dialog->childAt(free), nullptr);
    DoubleClick(dialog.get(), free);
    EXPECT_EQ(!dialog->isVisible(), c.FormDblClickConfirms);
    EXPECT_EQ(dialog->result(), c.FormDblClickConfirms ? mrYes : mrNone);
}

TEST_P(PickDialogRules, DoubleClickConfirmsOnlyWhileOkEnabled)
{
    const PickCase& c = GetParam();
    auto dialog = ShownWith(c, {"Участки"});
    ASSERT_EQ(dialog->BOk->isEnabled(), c.OkWithNothingSelected);
    // Nothing selected: on the empty part of the list and on the dialog's free area.
    DoubleClick(dialog->ListBoxFiles->viewport(), ListEmptyArea(*dialog));
    // SelectMap has already closed on the list double click, and its result must survive this one.
    // For SaveTable this would be the confirming gesture, but the disabled BOk holds it back.
    DoubleClick(dialog.get(), FormFreeArea(*dialog));
    const bool confirmed = c.OkWithNothingSelected;
    EXPECT_EQ(!dialog->isVisible(), confirmed);
    EXPECT_EQ(dialog->result(), confirmed ? mrYes : mrNone);
}

TEST_P(PickDialogRules, ButtonsAndEscapeGiveTheirResults)
{
    const PickCase& c = GetParam();
    auto dialog = ShownWith(c, {"Участки"});
    dialog->BCancel->click();
    EXPECT_EQ(dialog->result(), mrCancel);
    dialog->show();
    dialog->reject(); // Escape and the close box
    EXPECT_EQ(dialog->result(), mrCancel);
    dialog->show();
    // Most of the dialogs disable BOk without a selection, and click() on a disabled button does
    // nothing.
    dialog->ListBoxFiles->item(0)->setSelected(true);
    dialog->BOk->click();
    EXPECT_EQ(dialog->result(), mrYes);
}

// The lambda turns the case name into the test's suffix, as in BuildAndOkState/SaveTable. Names
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(LayerPickDialogs, PickDialogRules, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Replaces PickLayersExec for one test.
class ExecScope {
public:
    // The old hook is saved in the initializer list, before the body overwrites it. The destructor
    // restores it even when a failed ASSERT leaves the test early.
    explicit ExecScope(std::function<int(TFormLayerPick&)> Exec) : Saved_(PickLayersExec)
    {
        PickLayersExec = std::move(Exec);
    }
    ~ExecScope() { PickLayersExec = Saved_; }

private:
    std::function<int(TFormLayerPick&)> Saved_;
};

TEST(PickLayers, ReturnsSelectedIndicesInListOrder)
{
    TFormAddToMap dialog;
    // An item from earlier use; it must be gone when the dialog is shown, because PickLayers
    // replaces the list and does not append to it.
    dialog.ListBoxFiles->addItems({"старый"});
    QStringList seen;
    // Starts as the opposite of the expected value, so the check fails if the hook is not run.
    bool okWhenShown = true;
    ExecScope scope([&](TFormLayerPick& d) {
        d.show();
        okWhenShown = d.BOk->isEnabled();
        for (int i = 0; i < d.ListBoxFiles->count(); ++i)
            seen << d.ListBoxFiles->item(i)->text();
        // Selected in the order 3, 0, 2, while the result has to be 0, 2, 3. The 99 already in
        // picked must disappear as well.
        d.ListBoxFiles->item(3)->setSelected(true);
        d.ListBoxFiles->item(0)->setSelected(true);
        d.ListBoxFiles->item(2)->setSelected(true);
        d.BOk->click();
        return d.result();
    });
    QList<int> picked{99};
    ASSERT_TRUE(PickLayers(dialog, {"Участки", "Дороги", "Реки", "Здания"}, false, picked));
    EXPECT_EQ(seen, QStringList({"Участки", "Дороги", "Реки", "Здания"}));
    EXPECT_FALSE(okWhenShown) << "nothing preselected";
    EXPECT_EQ(picked, QList<int>({0, 2, 3}));
}

TEST(PickLayers, PreselectsAllWhenAsked)
{
    TFormSaveTable dialog;
    bool okWhenShown = false;
    ExecScope scope([&](TFormLayerPick& d) {
        d.show();
        // This dialog needs a selection for OK, so an enabled button shows that the items were
        // selected before the dialog appeared.
        okWhenShown = d.BOk->isEnabled();
        d.BOk->click();
        return d.result();
    });
    QList<int> picked;
    ASSERT_TRUE(PickLayers(dialog, {"Участки", "Дороги", "Реки"}, true, picked));
    EXPECT_TRUE(okWhenShown);
    EXPECT_EQ(picked, QList<int>({0, 1, 2}));
}

TEST(PickLayers, FalseOnCancelAndWithoutAnswer)
{
    TFormCloseTable dialog;
    QList<int> picked{1, 2};
    {
        ExecScope scope([](TFormLayerPick& d) {
            d.show();
            d.BCancel->click();
            return d.result();
        });
        EXPECT_FALSE(PickLayers(dialog, {"Участки", "Дороги"}, true, picked));
        // Everything was preselected and picked held two old values, yet a cancelled run leaves it
        // empty.
        EXPECT_TRUE(picked.isEmpty());
    }
    {
        // The dialog closes without an answer: mrNone counts as not confirmed, just like cancel.
        ExecScope scope([](TFormLayerPick&) { return int(mrNone); });
        EXPECT_FALSE(PickLayers(dialog, {"Участки"}, true, picked));
    }
}

TEST(PickLayers, MapPickConfirmedWithNothingSelected)
{
    TFormSelectMap dialog;
    ExecScope scope([](TFormLayerPick& d) {
        d.show();
        d.BOk->click();
        return d.result();
    });
    QList<int> picked{5};
    // True with an empty list is a valid answer here, so a caller must go by the return value and
    // not by whether picked is empty.
    EXPECT_TRUE(PickLayers(dialog, {"Участки", "Дороги"}, false, picked));
    EXPECT_TRUE(picked.isEmpty());
}

// Replaces SelectFolderExec for one test; the folder chosen last is forgotten for it.
class FolderExecScope {
public:
    explicit FolderExecScope(std::function<int(TFormOpenDir&)> Exec)
        : Saved_(SelectFolderExec), SavedLast_(LastChosenFolder)
    {
        SelectFolderExec = std::move(Exec);
        // Without this, a folder chosen in an earlier test could decide where the chooser starts.
        LastChosenFolder.clear();
    }
    ~FolderExecScope()
    {
        SelectFolderExec = Saved_;
        LastChosenFolder = SavedLast_;
    }

private:
    std::function<int(TFormOpenDir&)> Saved_;
    QString SavedLast_;
};

TEST(SelectFolder, StartsAtFolderThenAtTheLastChosen)
{
    testsupport::ScratchDir scratch;
    // Both paths are normalised so that they can be compared as plain strings with what Folder()
    // returns.
    const QString start = QDir::cleanPath(scratch.path());
    const QString target = QDir::cleanPath(scratch.file("Планшеты"));
    ASSERT_TRUE(QDir().mkpath(target));

    QString startedAt;
    QString caption;
    bool infoShown = false;
    QString infoText;
    // Steers the hook, which serves all three runs: an empty answer presses Cancel, a path is
    // chosen and confirmed. It is declared before the scope because the lambda refers to it.
    QString answer;
    FolderExecScope scope([&](TFormOpenDir& d) {
        d.show();
        startedAt = d.Folder();
        caption = d.windowTitle();
        infoShown = d.LabelInfo->isVisible();
        infoText = d.LabelInfo->text();
        if (answer.isEmpty()) {
            d.BCancel->click();
        } else {
            EXPECT_TRUE(d.SetFolder(answer));
            d.BOk->click();
        }
        return d.result();
    });

    QString folder = start;
    answer = target;
    // The first argument goes both ways: the start folder goes in and the confirmed choice comes
    // back in the same variable.
    ASSERT_TRUE(SelectFolder(folder, "Выберите каталог c планшетами"));
    EXPECT_EQ(startedAt, start);
    EXPECT_EQ(caption, "Выбрать директорию");
    EXPECT_TRUE(infoShown);
    EXPECT_EQ(infoText, "Выберите каталог c планшетами");
    EXPECT_EQ(folder, target);

    // No folder given: the chooser starts where the last choice was; no info text, no label.
    QString empty;
    answer.clear();
    EXPECT_FALSE(SelectFolder(empty, QString()));
    EXPECT_EQ(startedAt, target);
    EXPECT_FALSE(infoShown);
    EXPECT_TRUE(empty.isEmpty()) << "cancel leaves the folder as it was";

    // A cancelled run does not change what is remembered.
    EXPECT_FALSE(SelectFolder(empty, QString()));
    EXPECT_EQ(startedAt, target);
}

TEST(SelectFolder, MissingStartFolderAndNoEarlierChoiceStartAtTheFirstNode)
{
    testsupport::ScratchDir scratch;
    QString startedAt;
    FolderExecScope scope([&](TFormOpenDir& d) {
        startedAt = d.Folder();
        EXPECT_TRUE(d.BOk->isEnabled());
        d.BCancel->click();
        return d.result();
    });
    // Neither the folder nor its parent was created, and the scope has cleared the remembered
    // choice, so the chooser falls back to the home folder. Cancelling then leaves this text
    // unchanged.
    QString folder = scratch.file("нет/и не было");
    EXPECT_FALSE(SelectFolder(folder, "x"));
    EXPECT_EQ(startedAt, QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(folder, scratch.file("нет/и не было"));
}

TEST(SelectFolder, OkNeedsACurrentFolder)
{
    TFormOpenDir dialog;
    // A new dialog has no current folder and therefore no OK. An empty path is refused with false,
    // and an existing folder enables the button.
    EXPECT_TRUE(dialog.Folder().isEmpty());
    EXPECT_FALSE(dialog.BOk->isEnabled());
    EXPECT_FALSE(dialog.SetFolder(QString()));
    ASSERT_TRUE(dialog.SetFolder(QDir::tempPath()));
    EXPECT_TRUE(dialog.BOk->isEnabled());
    EXPECT_EQ(dialog.Folder(), QDir::cleanPath(QDir::tempPath()));
}

} // namespace
