// The table grid as the clerk uses it in a table window: typed editing with the program's own
// warnings, blank values, the selection column linked to the map, deleted and empty tables. Every
// write is read back from the table files through GDAL.
#include "TableWindowTestSupport.h"

#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"

using testsupport::KeyClick;

namespace {

// Edits a small parcels table through the grid with real clicks and keys, then compares what the
// grid shows with what GDAL reads from the files. Open builds the table, starts the main window
// and fills the shared pointers; the other helpers depend on it. Column 0 holds the selection
// mark, and the table's fields follow it. Rows count from 1 and match the record numbers in the
// file, which lets one number serve for both the cell and the stored value.
class TableGrid : public TableWindowTest {
protected:
    void Open(bool ReadOnly = false)
    {
        File = ParcelsTable(QStringLiteral("shared/parcels.tab"),
                            {Row(QStringLiteral("Парк"), 5, 12.5, QDate(2020, 1, 1), true, 7, 1.5),
                             Row(QStringLiteral("Сад"), 6, 3, QDate(2021, 2, 3), false, 8, 2.25),
                             Row(QStringLiteral("Луг"), 7, 0.25, QDate(2022, 3, 4), false, 9, 3)});
        // The settings file must lie beside the table before the main window opens it, as the
        // read-only state is checked right after opening.
        if (ReadOnly)
            testsupport::writeBytes(QFileInfo(File).path() + QStringLiteral("/parcels.aaa"),
                                    "[PROPERTY]\r\nTableReadOnly=1\r\n");
        Form = OpenMain({File});
        ASSERT_TRUE(Form);
        const auto windows = NewTableWindows(*Form);
        ASSERT_EQ(windows.size(), 1);
        Window = windows.first();
        Grid = Window->MapXDataset1;
        Rec = Window->LayerRecord();
        ASSERT_NE(Rec, nullptr);
    }
    QString Stored(int Fid, const char* Field) const { return GdalValue(EditedFile(*Rec), Fid, Field); }
    // Types Text into (Col, Row) and presses Enter.
    void Enter(int Col, int Row, const QString& Text)
    {
        ClickCell(*Grid, Col, Row);
        TypeOnGrid(*Grid, Text);
        // The key goes to the editor, which the typed text has opened over the cell.
        KeyClick(Grid->FEditor, Qt::Key_Return);
    }

    QString File;
    std::unique_ptr<TFormMain> Form;
    // This pointer and the two below refer to objects reached through Form and are not owned here.
    // Tests that open their table without Open leave Window and Rec null.
    TFormMainTable* Window = nullptr;
    TMapXDataset* Grid = nullptr;
    TMapXLayer* Rec = nullptr;
};

} // namespace

TEST_F(TableGrid, TypedValuesAreCheckedWithTheProgramsWarningsAndStoredInTheTable)
{
    Open();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Данные :: parcels"));
    EXPECT_EQ(Grid->RecordCount(), 3);
    // Seven fields of the table plus the selection column.
    EXPECT_EQ(Grid->FieldCount(), 8) << "every field of the table and the selection column";
    EXPECT_EQ(Grid->GetCellText(cNum, 1), QStringLiteral("12.50"));
    EXPECT_EQ(Grid->GetCellText(cName, 1), QStringLiteral("Парк"));

    // A small integer out of range: the balloon, the editor stays open with the text; Esc keeps the old
    // value.
    Enter(cSmall, 1, QStringLiteral("40000"));
    EXPECT_EQ(BalloonTexts(),
              QStringList{QStringLiteral(
                  "Предупреждение / Значение \"40000\" не соответствует типу данных (-32768 .. 32767).")});
    EXPECT_TRUE(Grid->FEditor->isVisible());
    EXPECT_EQ(Grid->FEditor->text(), QStringLiteral("40000"));
    KeyClick(Grid->FEditor, Qt::Key_Escape);
    EXPECT_FALSE(Grid->FEditor->isVisible());
    EXPECT_EQ(Grid->GetCellText(cSmall, 1), QStringLiteral("5"));
    EXPECT_EQ(Stored(1, "small"), QStringLiteral("5"));

    // For a refused value the last member is the old value, which must still be in the file. The
    // accepted cases cover both ends of the small integer range, rounding to two decimals (7.125
    // becomes 7.13) and a name of 60 letters that is cut to 50 without a warning.
    const struct {
        int Col, Row;
        QString Typed;
        QString Balloon; // empty: accepted
        const char* Field;
        QString Stored; // what GDAL reads afterwards
    } cases[] = {
        {cSmall, 1, "-32768", {}, "small", "-32768"},
        {cSmall, 2, "32767", {}, "small", "32767"},
        {cNum, 2, "abc", "Значение \"abc\" не соответствует типу данных (#0000000.00).", "num", "3.00"},
        {cNum, 2, "7.125", {}, "num", "7.13"},
        {cDay, 1, "31.01.2024", {}, "day", "2024/01/31"},
        {cDay, 2, "32.01.2024", "Значение \"32.01.2024\" не соответствует типу данных (дд.мм.гггг).", "day",
         "2021/02/03"},
        {cCount, 1, "abc", "Значение \"abc\" не соответствует типу данных (-2147483648 .. 2147483647).",
         "cnt", "7"},
        {cCount, 2, "2147483647", {}, "cnt", "2147483647"},
        {cArea, 1, "nan", "Значение \"nan\" не соответствует типу данных (5.0x10^-324 .. 1.7x10^308).",
         "area", "1.5"},
        {cArea, 2, "0.125", {}, "area", "0.125"},
        {cName, 3, QString(60, QChar(u'ж')), {}, "name", QString(50, QChar(u'ж'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString() + " in column " + std::to_string(c.Col));
        // Messages pile up, so without clearing them an accepted value would be blamed for the
        // balloon of an earlier case.
        Messages.Clear();
        Enter(c.Col, c.Row, c.Typed);
        if (c.Balloon.isEmpty()) {
            EXPECT_TRUE(BalloonTexts().isEmpty()) << BalloonTexts().join('\n').toStdString();
            EXPECT_FALSE(Grid->FEditor->isVisible());
        } else {
            EXPECT_EQ(BalloonTexts(), QStringList{QStringLiteral("Предупреждение / ") + c.Balloon});
            EXPECT_TRUE(Grid->FEditor->isVisible());
            EXPECT_EQ(Grid->FEditor->text(), c.Typed);
            // A refused value holds the grid on its cell, so the editor has to be closed before
            // the next case can click elsewhere.
            KeyClick(Grid->FEditor, Qt::Key_Escape);
        }
        // Checked after both outcomes: an accepted value must have reached the file, a refused one
        // must not.
        EXPECT_EQ(Stored(c.Row, c.Field), c.Stored);
    }
    EXPECT_TRUE(Grid->FEditedHere);
    EXPECT_EQ(Grid->GetCellText(cDay, 1), QStringLiteral("31.01.2024"));
    EXPECT_EQ(Grid->GetCellText(cNum, 2), QStringLiteral("7.13"));
}

TEST_F(TableGrid, DeleteWritesBlankValuesAndLogicalCellsToggleOnAClick)
{
    Open();
    ClickCell(*Grid, cDay, 1);
    KeyClick(Grid, Qt::Key_Delete);
    EXPECT_EQ(Stored(1, "day"), QStringLiteral("<null>")) << "\"00000000\" is the empty date";
    ClickCell(*Grid, cName, 1);
    KeyClick(Grid, Qt::Key_Delete);
    // Trimmed because a blank name may be read back as spaces.
    EXPECT_EQ(Stored(1, "name").trimmed(), QString());
    ClickCell(*Grid, cSmall, 2);
    KeyClick(Grid, Qt::Key_Delete);
    // An emptied integer is stored as 0, unlike the date above, which reads as null.
    EXPECT_EQ(Stored(2, "small"), QStringLiteral("0"));

    ASSERT_EQ(Stored(2, "flag"), QStringLiteral("F"));
    ClickCell(*Grid, cFlag, 2);
    // One click both moves to the cell and toggles it; no second click or Enter is needed. The
    // file then holds T while the grid shows 1.
    EXPECT_EQ(Stored(2, "flag"), QStringLiteral("T"));
    EXPECT_EQ(Grid->GetCellText(cFlag, 2), QStringLiteral("1"));
    ClickCell(*Grid, cFlag, 2);
    EXPECT_EQ(Stored(2, "flag"), QStringLiteral("F"));
    EXPECT_FALSE(Grid->FEditor->isVisible()) << "a logical cell has no editor";
}

TEST_F(TableGrid, TypingStartsEditingOnLettersDigitsNumberSignAndUkrainianLettersButNotOnSpace)
{
    Open();
    for (const QString& first :
         {QStringLiteral("№"), QStringLiteral("і"), QStringLiteral("Ї"), QStringLiteral("ґ"),
          QStringLiteral("ё"), QStringLiteral("Q"), QStringLiteral("7"), QStringLiteral("-")}) {
        SCOPED_TRACE(first.toStdString());
        ClickCell(*Grid, cName, 2);
        testsupport::TypeText(Grid, first);
        EXPECT_TRUE(Grid->FEditor->isVisible());
        // The typed character replaces the old name "Сад" instead of being added to it.
        EXPECT_EQ(Grid->FEditor->text(), first);
        // The cursor stands behind the first character, so the next one typed follows it.
        EXPECT_EQ(Grid->FEditor->cursorPosition(), 1);
        // Esc drops the text, which is why the name can be expected unchanged at the end.
        KeyClick(Grid->FEditor, Qt::Key_Escape);
    }
    // The cell clicked last is still current, so these characters go to the same cell as the
    // accepted ones.
    for (const QString& other : {QStringLiteral(" "), QStringLiteral("\\"), QStringLiteral("|")}) {
        SCOPED_TRACE(other.toStdString());
        testsupport::TypeText(Grid, other);
        EXPECT_FALSE(Grid->FEditor->isVisible());
    }
    EXPECT_EQ(Stored(2, "name"), QStringLiteral("Сад")) << "nothing was written";
}

TEST_F(TableGrid, TheSelectionColumnSelectsOnTheMapAndFollowsTheMap)
{
    Open();
    engine::Layer& layer = *Rec->Layer;
    ASSERT_EQ(Grid->GetCellText(0, 2), QStringLiteral("0"));
    ClickCell(*Grid, cName, 2);
    KeyClick(Grid, Qt::Key_Space);
    ASSERT_EQ(layer.Selection().Count(), 1);
    // Selection items count from 1, and the key of the selected feature equals the grid row.
    EXPECT_EQ(layer.Selection().Item(1).FeatureKey(), 2);
    EXPECT_EQ(Grid->GetCellText(0, 2), QStringLiteral("1"));
    // Lets the notification about the selection arrive; handling it must not wipe the mark just
    // set.
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid->GetCellText(0, 2), QStringLiteral("1")) << "the map's notification keeps the marks";
    EXPECT_EQ(Window->SelectionLayerName(), QStringLiteral("parcels"));

    // A click on the mark of row 3 adds it; a selection made on the map shows in the grid.
    testsupport::Click(Grid->viewport(), Grid->CellRect(0, 3).center());
    EXPECT_EQ(layer.Selection().Count(), 2);
    EXPECT_EQ(Grid->CurrentRow(), 2) << "the fixed column does not move the current cell";
    // Replaces both selected records by record 1 alone, so one mark has to appear and two have to
    // go.
    layer.Selection().Replace(layer.GetFeatureByID(1));
    // The grid learns of the map's selection through a later event, so the mark is waited for.
    // Once it is there, the other two rows can be checked at once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Grid->GetCellText(0, 1) == QStringLiteral("1"); }));
    EXPECT_EQ(Grid->GetCellText(0, 2), QStringLiteral("0"));
    EXPECT_EQ(Grid->GetCellText(0, 3), QStringLiteral("0"));
    EXPECT_EQ(Stored(2, "name"), QStringLiteral("Сад")) << "selecting writes nothing";
}

TEST_F(TableGrid, AReadOnlyTableChangesNothingButItsSelection)
{
    Open(true);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Данные :: parcels [только чтение]"));
    ClickCell(*Grid, cFlag, 1);
    ClickCell(*Grid, cFlag, 1);
    KeyClick(Grid, Qt::Key_Delete);
    testsupport::TypeText(Grid, QStringLiteral("x"));
    EXPECT_FALSE(Grid->FEditor->isVisible());
    EXPECT_EQ(Grid->GetCellText(cFlag, 1), QStringLiteral("1"));
    EXPECT_EQ(Stored(1, "flag"), QStringLiteral("T"));
    // Selecting is not an edit, so it works in a read-only table too.
    KeyClick(Grid, Qt::Key_Space);
    EXPECT_EQ(Rec->Layer->Selection().Count(), 1);
    EXPECT_EQ(Grid->GetCellText(0, 1), QStringLiteral("1"));
}

TEST_F(TableGrid, ARecordDeletedOnTheMapShowsDeletedAndCannotBeEdited)
{
    Open();
    Rec->Layer->DeleteFeature(2);
    // The record was deleted behind the grid's back; reopening makes the grid read the table
    // again.
    Window->ReopenDataset();
    for (int col = 0; col < Grid->FieldCount(); ++col)
        EXPECT_EQ(Grid->GetCellText(col, 2), QStringLiteral("(удалено)")) << col;
    // The deleted record keeps its row, so record 3 stays in row 3 and does not move up.
    EXPECT_EQ(Grid->GetCellText(cName, 3), QStringLiteral("Луг"));
    ClickCell(*Grid, cName, 2);
    KeyClick(Grid, Qt::Key_F2);
    EXPECT_FALSE(Grid->FEditor->isVisible());
    KeyClick(Grid, Qt::Key_Delete);
    KeyClick(Grid, Qt::Key_Space);
    EXPECT_EQ(Rec->Layer->Selection().Count(), 0);
    EXPECT_FALSE(Window->HasCurrentRecord());
    EXPECT_EQ(Stored(2, "name"), QStringLiteral("<none>"));
    EXPECT_EQ(Stored(3, "name"), QStringLiteral("Луг"));
}

TEST_F(TableGrid, ALayerWithoutRecordsShowsTheHeaderAndOneEmptyRow)
{
    File = ParcelsTable(QStringLiteral("shared/empty.tab"), {});
    Form = OpenMain({File});
    const auto windows = NewTableWindows(*Form);
    ASSERT_EQ(windows.size(), 1);
    Grid = windows.first()->MapXDataset1;
    EXPECT_EQ(Grid->RecordCount(), 0);
    // The model keeps one row although there are no records. It is only a placeholder, and clicks
    // or typing on it must change nothing.
    EXPECT_EQ(Grid->model()->rowCount(), 1);
    EXPECT_EQ(Grid->model()->headerData(cName, Qt::Horizontal).toString(), QStringLiteral("name"));
    ClickCell(*Grid, cFlag, 1);
    testsupport::TypeText(Grid, QStringLiteral("x"));
    EXPECT_FALSE(Grid->FEditor->isVisible());
    EXPECT_EQ(Grid->GetCellText(cFlag, 1), QString());
    // The current row is the placeholder, number 1, while the count of records is 0.
    EXPECT_EQ(windows.first()->RowPositionText(), QStringLiteral("1 из 0"));
}

TEST_F(TableGrid, OnlyThePaintedCellsAreRead)
{
    QList<QList<QVariant>> rows;
    // Far more records than fit into the window, so the last rows are certainly not painted at
    // first.
    for (int i = 0; i < 400; ++i)
        rows << Row(QStringLiteral("участок %1").arg(i + 1), i);
    File = ParcelsTable(QStringLiteral("shared/many.tab"), rows);
    Form = OpenMain({File});
    const auto windows = NewTableWindows(*Form);
    ASSERT_EQ(windows.size(), 1);
    Grid = windows.first()->MapXDataset1;
    Grid->viewport()->grab(); // painted as on the screen
    EXPECT_TRUE(Grid->IsFetched(cName, 1));
    EXPECT_TRUE(Grid->IsFetched(0, 1));
    EXPECT_FALSE(Grid->IsFetched(cName, 400));
    Grid->GotoRow(400);
    Grid->viewport()->grab();
    EXPECT_TRUE(Grid->IsFetched(cName, 400));
    // Jumping to the last row must not read the rows passed over. Rows 200 and 201 lie in the
    // middle, away from both painted areas.
    EXPECT_FALSE(Grid->IsFetched(cName, 200));
    EXPECT_FALSE(Grid->IsFetched(cName, 1 + 400 / 2));
}

TEST_F(TableGrid, ARefusedValueKeepsItsEditorAndCellWhenTheUserClicksElsewhere)
{
    Open();
    ClickCell(*Grid, cSmall, 1);
    TypeOnGrid(*Grid, QStringLiteral("abc"));
    ClickCell(*Grid, cSmall, 3); // leaving the editor writes its value, which is refused
    EXPECT_TRUE(Grid->FEditor->isVisible());
    EXPECT_EQ(Grid->CurrentRow(), 1) << "the refused cell stays current";
    // The old text is replaced in the editor that stayed open, so the next click has a valid value
    // to write.
    Grid->FEditor->setText(QStringLiteral("42"));
    ClickCell(*Grid, cSmall, 3);
    EXPECT_FALSE(Grid->FEditor->isVisible());
    EXPECT_EQ(Stored(1, "small"), QStringLiteral("42")) << "the value went to the cell it was typed in";
    // Row 3 was clicked while the value was being written, and it must keep its own 7.
    EXPECT_EQ(Stored(3, "small"), QStringLiteral("7"));
    EXPECT_EQ(Grid->CurrentRow(), 3);
}
