// The table window in the main window: opening with "Новый список", two windows on one table, the
// text search "Поиск" and closing the table from the table window.
#include "TableWindowTestSupport.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "app/layerpanel/TFrameLayers.h"
#include "core/layers/MapXLayer.h"
#include "documents/TFormFindText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using testsupport::KeyClick;

namespace {

// Drives table windows inside a real main window and checks the grid, the map's layers and the
// files on disk against each other. Tests write a small table, open it with OpenMain, get table
// windows from NewTableWindows and then act through clicks, typed keys and main-window actions.
// Those actions go to the active child, so a table window must be in front before its command is
// triggered. Searches share one pattern: Find queues a script for the dialog, triggers the
// command, and the test reads the grid's current row or InfoTexts. Where an effect arrives later,
// the tests poll with WaitUntil instead of checking at once.
class TableWindow : public TableWindowTest {
protected:
    // One search through "Поиск" (the main window's command on the active table window).
    void Find(TFormMain& Form, const QString& What, const QString& Field, bool WholeWord = false,
              bool CaseSensitive = false)
    {
        // The script is queued before the trigger because the dialog opens while the command runs.
        // Arguments are captured by value, so the script does not depend on the caller's strings.
        Dialogs.Then([=](QDialog& D) {
            auto* dialog = dynamic_cast<TFormFindText*>(&D);
            ASSERT_NE(dialog, nullptr);
            dialog->EditWhat->setText(What);
            dialog->ComboBoxFields->setCurrentIndex(dialog->ComboBoxFields->findText(Field));
            dialog->CheckBoxHoleWord->setChecked(WholeWord);
            dialog->CheckBoxCaseSensitive->setChecked(CaseSensitive);
            dialog->findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        });
        // Drops messages of earlier searches, so InfoTexts afterwards tells only what this search
        // reported.
        Messages.Clear();
        Trigger(Form, "ACT_EXCERPTS_FINDREPLACE");
    }
    QStringList InfoTexts() const
    {
        QStringList texts;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Information))
            texts << m.Text;
        return texts;
    }
    testsupport::DialogScripts Dialogs;
};

} // namespace

// Both windows show one table, so an edit in the first must reach the second through the change
// notification, while the first must not reload because of its own write.
TEST_F(TableWindow, AValueEditedInOneWindowShowsInASecondWhileTheEditingGridIsNotReloaded)
{
    const QString file = ParcelsTable(QStringLiteral("shared/parcels.tab"),
                                      {Row(QStringLiteral("Парк"), 1), Row(QStringLiteral("Сад"), 2)});
    auto form = OpenMain({file});
    const auto first = NewTableWindows(*form);
    // NewTableWindows returns just the windows that were not there before the call, so this list
    // holds the second window alone.
    const auto second = NewTableWindows(*form);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(form->TableWindows().size(), 2);
    TMapXDataset& a = *first.first()->MapXDataset1;
    TMapXDataset& b = *second.first()->MapXDataset1;
    EXPECT_EQ(first.first()->windowTitle(), QStringLiteral("Данные :: parcels"));
    EXPECT_EQ(b.GetCellText(cName, 1), QStringLiteral("Парк"));
    // This read also prepares a later check: the same cell must still count as fetched after the
    // edit, which a reload of the grid would undo.
    EXPECT_EQ(a.GetCellText(cSmall, 2), QStringLiteral("2"));

    form->ShowChildWindow(first.first());
    ClickCell(a, cName, 1);
    TypeOnGrid(a, QStringLiteral("Сквер"));
    KeyClick(a.FEditor, Qt::Key_Return);
    EXPECT_EQ(a.GetCellText(cName, 1), QStringLiteral("Сквер"));
    // The second grid is polled because its reload follows the edit by notification, not within
    // the key press.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return b.GetCellText(cName, 1) == QStringLiteral("Сквер"); }))
        << "the second window reloads when the table's data changed";
    EXPECT_FALSE(a.FEditedHere) << "the notification of its own write was taken";
    EXPECT_TRUE(a.IsFetched(cSmall, 2)) << "the editing grid kept its cells: it was not reloaded";
    EXPECT_EQ(GdalValue(EditedFile(*first.first()->LayerRecord()), 1, "name"), QStringLiteral("Сквер"));
}

TEST_F(TableWindow, TheTextSearchFindsByFieldCaseAndWholeWordAndContinuesAfterTheLastHit)
{
    // Rows 1 and 3 have empty names, and "Пар" in row 5 is the beginning of "Парк" in row 2, which
    // separates partial from whole-word matches. The small column equals the row number.
    const QString file = ParcelsTable(QStringLiteral("shared/parcels.tab"),
                                      {Row(QString(), 1), Row(QStringLiteral("Парк"), 2), Row(QString(), 3),
                                       Row(QStringLiteral("Сад"), 4), Row(QStringLiteral("Пар"), 5)});
    auto form = OpenMain({file});
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 1);
    TFormMainTable& window = *windows.first();
    TMapXDataset& grid = *window.MapXDataset1;
    ASSERT_EQ(grid.CurrentRow(), 1);

    // "*": the first record whose field is not empty; again without a click: the next one.
    Find(*form, QStringLiteral("*"), QStringLiteral("name"));
    EXPECT_EQ(grid.CurrentRow(), 2);
    // No click in between, so the search goes on after row 2, passes the empty row 3 and stops at
    // row 4.
    Find(*form, QStringLiteral("*"), QStringLiteral("name"));
    EXPECT_EQ(grid.CurrentRow(), 4);
    EXPECT_EQ(TableSearchSettings().Search.Text, QStringLiteral("*"));
    EXPECT_EQ(TableSearchSettings().Search.FieldName, QStringLiteral("name"));

    const struct {
        const char* What;
        int From; // the row clicked first
        QString Needle;
        bool WholeWord, CaseSensitive;
        int Found; // 0: "Не найдено."
    } cases[] = {
        {"an empty text finds an empty value", 2, "", false, false, 3},
        {"capitals find mixed case", 1, "ПАРК", false, false, 2},
        {"unless the case counts", 1, "ПАРК", false, true, 0},
        {"a part of a value", 1, "Пар", false, false, 2},
        {"a whole word only the whole value", 1, "Пар", true, false, 5},
        {"the clicked row itself is searched", 4, "сад", false, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The click makes the search start at the clicked row itself instead of after the last
        // hit. For example, "сад" from row 4 finds row 4, though the case before it ended on row
        // 5.
        ClickCell(grid, cName, c.From);
        Find(*form, c.Needle, QStringLiteral("name"), c.WholeWord, c.CaseSensitive);
        if (c.Found) {
            EXPECT_EQ(grid.CurrentRow(), c.Found);
            EXPECT_TRUE(InfoTexts().isEmpty());
        } else {
            EXPECT_EQ(InfoTexts(), QStringList{QStringLiteral("Не найдено.")});
        }
    }
    // From the last row without a click nothing more is found; "(все)" searches every field.
    ClickCell(grid, cName, 4);
    // No name contains 5, so the hit comes from the small column of row 5, reached from row 4.
    Find(*form, QStringLiteral("5"), QStringLiteral("(все)"));
    EXPECT_EQ(grid.CurrentRow(), 5);
    // Continues after row 5, the last one. The search does not wrap round to the top, and the
    // current row stays where it was.
    Find(*form, QStringLiteral("5"), QStringLiteral("(все)"));
    EXPECT_EQ(InfoTexts(), QStringList{QStringLiteral("Не найдено.")});
    EXPECT_EQ(grid.CurrentRow(), 5);
    EXPECT_EQ(window.RowPositionText(), QStringLiteral("5 из 5"));
    // No script is left over, so each search really opened its dialog.
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(TableWindow, TheTextSearchPassesOverDeletedRows)
{
    // The first and third rows hold the same name, so a search that still looked at the deleted
    // first row would stop there instead of at row 3.
    const QString file = ParcelsTable(
        QStringLiteral("shared/parcels.tab"),
        {Row(QStringLiteral("Парк"), 1), Row(QStringLiteral("Сад"), 2), Row(QStringLiteral("Парк"), 3)});
    {
        // The first row deleted in the file before the table opens (no reload comes later).
        GDALDatasetUniquePtr ds(
            GDALDataset::Open(file.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        ASSERT_TRUE(ds);
        ASSERT_EQ(ds->GetLayer(0)->DeleteFeature(1), OGRERR_NONE);
    }
    auto form = OpenMain({file});
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 1);
    TMapXDataset& grid = *windows.first()->MapXDataset1;
    // A deleted record keeps its place in the grid, so the rows after it keep their numbers.
    ASSERT_EQ(grid.RecordCount(), 3);
    ASSERT_TRUE(grid.IsDeletedRow(1));
    ClickCell(grid, cName, 1);
    Find(*form, QStringLiteral("парк"), QStringLiteral("name"));
    EXPECT_EQ(grid.CurrentRow(), 3) << "the deleted first row holds no value";
    EXPECT_TRUE(InfoTexts().isEmpty());
    Find(*form, QStringLiteral("парк"), QStringLiteral("name"));
    EXPECT_EQ(InfoTexts(), QStringList{QStringLiteral("Не найдено.")});
}

TEST_F(TableWindow, ClosingTheTableFromItsWindowClosesTheLayerWithTheSaveQuestionAndTheWindow)
{
    const QString file = ParcelsTable(QStringLiteral("shared/parcels.tab"), {Row(QStringLiteral("Парк"), 1)});
    const QString other = Table(QStringLiteral("shared/plots.tab"));
    auto form = OpenMain({file, other});
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 2);
    // The parcels window is picked by its layer's name, so the test does not rely on the order in
    // which the windows were made.
    TFormMainTable* parcels =
        windows.first()->LayerRecord()->Name == QStringLiteral("parcels") ? windows[0] : windows[1];
    form->ShowChildWindow(parcels);
    TMapXDataset& grid = *parcels->MapXDataset1;
    ClickCell(grid, cSmall, 1);
    TypeOnGrid(grid, QStringLiteral("9"));
    KeyClick(grid.FEditor, Qt::Key_Return);
    TFormMainMap* map = MapOf(*form);
    // The edit must be known to the map before the close command, as the save question depends on
    // the layer counting as modified.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return map->GetModifiedLayerName() == QStringLiteral("parcels"); }));

    Messages.Clear();
    // The answer is queued before the trigger, because the question is asked while the command
    // runs.
    Messages.Answer(platform::MessageButton::No); // do not save
    Trigger(*form, "ACT_TABLE_CLOSE");
    const auto questions = Messages.OfKind(platform::MessageKind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().Text.contains(QStringLiteral("parcels")));
    EXPECT_EQ(DataLayerNames(map->Map()), QStringList{QStringLiteral("plots")});
    // The layer is gone as soon as the command returns, but the window may close later, hence the
    // wait.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->TableWindows().size() == 1; }));
    EXPECT_EQ(form->TableWindows().first()->LayerRecord()->Name, QStringLiteral("plots"));
    // Reads the table itself rather than its working copy: the typed 9 must not have reached it.
    EXPECT_EQ(GdalValue(file, 1, "small"), QStringLiteral("1")) << "the change was not saved";
}

TEST_F(TableWindow, TheLayerPanelOpensATableWindowAndTheMainWindowsCommandsReachIt)
{
    const QString file = ParcelsTable(
        QStringLiteral("shared/parcels.tab"),
        {Row(QStringLiteral("Парк"), 1), Row(QStringLiteral("Сад"), 2), Row(QStringLiteral("Луг"), 3)});
    auto form = OpenMain({file});
    TFrameLayers* frame = form->FrameLayers();
    ASSERT_NE(frame, nullptr);
    // Repeated until it succeeds, since the panel may not list the layer yet right after opening.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return frame->SelectNodesByNames({QStringLiteral("parcels")}); }));
    for (const QModelIndex& node : frame->SelectedNodes())
        frame->SetCurrentNode(node); // as the click on it does
    auto* toTable = frame->findChild<QAction*>(QStringLiteral("ACT_LAYER_TOTABLE"));
    ASSERT_NE(toTable, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return toTable->isEnabled(); }));
    toTable->trigger();
    ASSERT_EQ(form->TableWindows().size(), 1);
    auto* window = dynamic_cast<TFormMainTable*>(form->TableWindows().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Данные :: parcels"));
    engine::Layer& layer = *window->LayerRecord()->Layer;

    form->ShowChildWindow(window);
    Trigger(*form, "ACT_SELECT_ALL");
    EXPECT_EQ(layer.Selection().Count(), 3);
    // Column 0 shows the selection mark, "1" for a selected record; the table's fields start at
    // column 1.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return window->MapXDataset1->GetCellText(0, 3) == QStringLiteral("1"); }));
    // Leaves records 1 and 3 selected, so inverting must give exactly record 2.
    layer.Selection().Remove(layer.GetFeatureByID(2));
    Trigger(*form, "ACT_SELECT_INVERT");
    ASSERT_EQ(layer.Selection().Count(), 1);
    EXPECT_EQ(layer.Selection().Item(1).FeatureKey(), 2);
    Trigger(*form, "ACT_SELECT_SHOW");
    EXPECT_EQ(window->MapXDataset1->CurrentRow(), 2) << "the grid goes to the first selected record";

    // The current record's object goes to the map window's object dialog.
    int shownKey = 0;
    // Both flags start as true, the opposite of what is expected, so the checks fail if the hook
    // is never called.
    bool atCursor = true, fromSelection = true;
    MapWindowHooks().ShowFeatureProperties =
        OnMapForm([&](TFormMainMap&, const engine::Feature* F, bool AtCursor, bool FromSelection) {
            shownKey = F ? F->FeatureKey() : -1;
            atCursor = AtCursor;
            fromSelection = FromSelection;
        });
    // Record 2 is still selected while row 3 becomes current, so a shown key of 3 proves that the
    // command takes the current row and not the selection.
    ClickCell(*window->MapXDataset1, cName, 3);
    Trigger(*form, "ACT_OBJ_GEO");
    EXPECT_EQ(shownKey, 3);
    EXPECT_FALSE(atCursor);
    EXPECT_FALSE(fromSelection);
    Trigger(*form, "ACT_SELECT_NONE");
    EXPECT_EQ(layer.Selection().Count(), 0);
    EXPECT_EQ(window->SelectionLayerName(), QStringLiteral("(нет)"));
}
