// "Поиск и замена в таблицах" and "Выделить записи с..по" as the clerk runs them from the main
// window (and the map window's "Поиск объекта на карте"): matches selected, the first-match
// question, replacing whole values or every occurrence, deleting by position, read-only tables,
// record ranges; values read back from the working copy through GDAL.
#include "TableToolsTestSupport.h"

#include "documents/TFormFindRec.h"
#include "documents/TFormFindReplaceTable.h"
#include "documents/TableSearchSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One run of the search dialog as data. Tests fill it by position from Text up to ReplaceTo, so
// the order of these members must stay; the deletion settings are assigned by name.
struct Find {
    QString Text;
    // The entry that searches all fields of the table instead of a single one.
    QString Field = QStringLiteral("(все)");
    bool WholeWord = false;
    bool CaseSensitive = false;
    bool Replace = false;
    QString ReplaceTo;
    bool Delete = false;
    // Kept as text because they go straight into the edit boxes; Run uses them only when Delete is
    // set.
    QString Start, Length;
    QString Table = QStringLiteral("names");
};

// Every test starts from the same five-record table, written afresh in SetUp. Run drives the
// dialog and Names reads the name column back from the working copy.
class FindReplace : public TableToolsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before its helpers are used to write the table.
        TableToolsTest::SetUp();
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 20);
        fields.AddStringField(QStringLiteral("note"), 20);
        QList<engine::Feature> objects;
        for (int i = 0; i < 5; ++i)
            objects << Rect(20.0 * i, 0, 10, 10);
        // The rows are picked to separate the search modes: record 1 holds "ab" twice in different
        // case, record 2 twice in the same case, record 3 is exactly "ab", record 4 is empty in
        // both fields and record 5 has no "ab" at all.
        NamesFile = Objects(QStringLiteral("shared/names.tab"), fields, objects,
                            {{QStringLiteral("xAb-ab"), QString()},
                             {QStringLiteral("xab-ab"), QStringLiteral("q")},
                             {QStringLiteral("ab"), QString()},
                             {QString(), QString()},
                             {QStringLiteral("Z"), QString()}});
    }
    // The dialog filled from F and its OK button pressed, through the main window's action Action.
    void Run(TFormMain& Form, const Find& F, const char* Action = "ACT_EXCERPTS_FINDREPLACE")
    {
        // F is captured by value and the handler is queued before Trigger opens the dialog. The
        // cast throws if a different dialog appears.
        Dialogs.Then([F](QDialog& D) {
            auto& dialog = dynamic_cast<TFormFindReplaceTable&>(D);
            Choose(dialog.ComboBoxTables, F.Table);
            Choose(dialog.ComboBoxFields, F.Field);
            dialog.EditWhat->setText(F.Text);
            dialog.CheckBoxHoleWord->setChecked(F.WholeWord);
            dialog.CheckBoxCaseSensitive->setChecked(F.CaseSensitive);
            // A click is used because it behaves like the user's and also emits the clicked
            // signal, which setChecked does not. It toggles the box, and the dialog may open with
            // the last settings, so it is made only when the state differs.
            if (dialog.CheckBoxReplase->isChecked() != F.Replace)
                dialog.CheckBoxReplase->click();
            dialog.EditReplaceTo->setText(F.ReplaceTo);
            if (dialog.CheckBoxDelete->isChecked() != F.Delete)
                dialog.CheckBoxDelete->click();
            // The start and length are filled in after the box has been ticked, and only for a
            // deletion.
            if (F.Delete) {
                dialog.EditDeleteStart->setText(F.Start);
                dialog.EditDeleteLen->setText(F.Length);
            }
            dialog.BOk->click();
        });
        Trigger(Form, Action);
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    QStringList Names()
    {
        // Values are trimmed, so a blank field compares equal to QString() even if it holds
        // spaces.
        QStringList values;
        for (int fid = 1; fid <= 5; ++fid)
            values << GdalValue(Edited(QStringLiteral("names")), fid, "name").trimmed();
        return values;
    }

    // Path of the shared file. Reading it directly shows the saved state, while Names shows the
    // working copy.
    QString NamesFile;
};

} // namespace

// Follows one table through four openings of the dialog, where each finding run replaces the
// selection left by the one before.
TEST_F(FindReplace, MatchesBecomeTheSelectionUnlessTheUserStopsAtTheFirst)
{
    auto form = Open({NamesFile});
    engine::Layer& names = LayerOf(QStringLiteral("names"));

    // "*" in "(все)": every object with a non-empty field; "Нет" goes on to the end.
    Messages.Answer(platform::MessageButton::No);
    // Answers are used in the order they are queued: "No" for the question about the first match,
    // then "Cancel" for the offer to show the selection on the map.
    Messages.Answer(platform::MessageButton::Cancel);
    Run(*form, {QStringLiteral("*")});
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              (QStringList{QStringLiteral("Нашлось первое совпадение. Остановиться?"),
                           QStringLiteral("Найти выделение на карте?")}));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 4")});
    // Only record 4 is missing, since both its fields are empty.
    EXPECT_EQ(SelectedKeys(names), (QList<int>{1, 2, 3, 5}));

    // The case is ignored unless asked for; "Да" stops at the first match and shows it.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    Run(*form, {QStringLiteral("AB"), QStringLiteral("name")});
    // Records 1 to 3 match when case is ignored, but stopping at the first leaves record 1 alone,
    // and the message with the number found is not shown.
    EXPECT_EQ(SelectedKeys(names), QList<int>{1});
    EXPECT_TRUE(Texts(platform::MessageKind::Information).isEmpty());
    // The first rectangle spans x = 0 to 10, so its middle is at 5. The comparison allows for
    // rounding in the view.
    EXPECT_LE(std::abs(Map->Map().CenterX() - 5), 1e-6) << "the view moves to the first match";
    Messages.Clear();
    // With case respected, "Ab" occurs only in "xAb-ab".
    Run(*form, {QStringLiteral("Ab"), QStringLiteral("name"), false, true});
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 1")});
    EXPECT_EQ(SelectedKeys(names), QList<int>{1});
    EXPECT_EQ(TableSearchSettings().Search.Text, QStringLiteral("Ab"));
    EXPECT_TRUE(TableSearchSettings().Search.CaseSensitive);
    EXPECT_EQ(TableSearchSettings().Search.FieldName, QStringLiteral("name"));
    EXPECT_FALSE(Record(QStringLiteral("names")).Modified) << "finding writes nothing";

    // The map window's "Поиск объекта на карте" opens the same command.
    Dialogs.Then([](QDialog& D) {
        auto& dialog = dynamic_cast<TFormFindReplaceTable&>(D);
        EXPECT_EQ(dialog.EditWhat->text(), QStringLiteral("Ab")) << "the last settings are offered";
        EXPECT_EQ(dialog.ComboBoxFields->currentText(), QStringLiteral("name"));
        // Cancelled, because only the offered settings matter here.
        dialog.BCancel->click();
    });
    Map->Action(QStringLiteral("ACT_SEARCH"))->trigger();
    // Proves that the map window's action opened this very dialog and not another search form.
    EXPECT_EQ(Dialogs.Shown.last(), QStringLiteral("FormFindReplaceTable"));
    EXPECT_EQ(Dialogs.Pending(), 0);
}

// The steps build on each other: every run starts from the values written by the previous one, so
// their order cannot be changed without new expectations.
TEST_F(FindReplace, ReplacingAndDeletingWriteTheValuesAndLeaveTheSelection)
{
    auto form = Open({NamesFile});
    engine::Layer& names = LayerOf(QStringLiteral("names"));
    // Record 5 is selected beforehand because it contains no "ab". If a replace selected its
    // matches, the selection would no longer be just 5.
    names.Selection().Replace(names.GetFeatureByID(5));

    // Case-sensitive: only "xAb-ab" matches, and every "ab" in it is replaced whatever its case.
    Find caseSensitive{QStringLiteral("Ab"), QStringLiteral("name"), false, true, true, QStringLiteral("Z")};
    // Case decides which records match, but not which parts are replaced: "xAb-ab" becomes "xZ-Z",
    // while "xab-ab" has no "Ab" and stays.
    Run(*form, caseSensitive);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("xZ-Z"), QStringLiteral("xab-ab"), QStringLiteral("ab"),
                                    QString(), QStringLiteral("Z")}));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 1")});

    // "Слово целиком" replaces whole values only, with the replacement as the whole value.
    Run(*form, {QStringLiteral("AB"), QStringLiteral("name"), true, false, true, QStringLiteral("W")});
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("xZ-Z"), QStringLiteral("xab-ab"), QStringLiteral("W"),
                                    QString(), QStringLiteral("Z")}));

    // "Удалить:" с 1 по 3 cuts every value of the field, matching or not.
    Messages.Clear();
    Find cut;
    cut.Field = QStringLiteral("name");
    cut.Text = QStringLiteral("nothing like it");
    cut.Delete = true;
    cut.Start = QStringLiteral("1");
    cut.Length = QStringLiteral("3");
    // Positions count from 1, so the first three characters go: "xZ-Z" leaves "Z" and "xab-ab"
    // leaves "-ab". "W" and "Z" are shorter than three and become empty. The reported count is 5
    // because the empty record 4 is included.
    Run(*form, cut);
    EXPECT_EQ(Names(),
              (QStringList{QStringLiteral("Z"), QStringLiteral("-ab"), QString(), QString(), QString()}));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 5")});
    // The deletion is limited to the chosen field, so the note of record 2 survives.
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("names")), 2, "note"), QStringLiteral("q"));
    EXPECT_EQ(SelectedKeys(names), QList<int>{5}) << "a replace or delete leaves the selection";
    EXPECT_TRUE(TableSearchSettings().Replace.DeleteEnabled);
    // The typed texts are stored as numbers.
    EXPECT_EQ(TableSearchSettings().Replace.DeleteStart, 1);
    EXPECT_EQ(TableSearchSettings().Replace.DeleteLength, 3);
    EXPECT_TRUE(Record(QStringLiteral("names")).Modified);
    EXPECT_EQ(GdalValue(NamesFile, 1, "name"), QStringLiteral("xAb-ab"))
        << "the shared file waits for saving";
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join(QStringLiteral(" | ")).toStdString();
}

// Covers both ways a read-only table can be met: replacing, which the dialog withdraws and turns
// into a plain search, and deleting, which it still offers but which fails on writing.
TEST_F(FindReplace, AReadOnlyTableOffersNoReplaceAndRefusesEveryWrite)
{
    const QString readOnly = Scratch.file(QStringLiteral("shared/ro.tab"));
    QFile::copy(NamesFile, readOnly);
    // The table consists of several files with the same base name, so the companions are copied
    // along with the .tab file.
    for (const char* ext : {".dat", ".map", ".id"})
        QFile::copy(QString(NamesFile).replace(QStringLiteral(".tab"), QString::fromLatin1(ext)),
                    QString(readOnly).replace(QStringLiteral(".tab"), QString::fromLatin1(ext)));
    // This side file is what marks the copy as read-only; the copied data files are the same as
    // the originals.
    testsupport::writeBytes(QString(readOnly).replace(QStringLiteral(".tab"), QStringLiteral(".aaa")),
                            "[PROPERTY]\r\nTableReadOnly=1\r\n");
    auto form = Open({NamesFile, readOnly});
    // The settings are preset so that the dialog opens with replacing already on. Switching to the
    // read-only table then has something to hide.
    TableSearchSettings().Replace.ReplaceEnabled = true;
    TableSearchSettings().Replace.ReplaceText = QStringLiteral("Z");
    TableSearchSettings().Search.Text = QStringLiteral("ab");
    // Each flag that is expected to change starts with the wrong value, so the checks below fail
    // if the handler never runs.
    bool replaceShown = true, noteShown = false, deleteShown = false;
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormFindReplaceTable&>(D);
        // Checked before the table is switched: at this point the button still offers to replace.
        EXPECT_EQ(dialog.BOk->text(), QStringLiteral("Заменить"));
        Choose(dialog.ComboBoxTables, QStringLiteral("ro"));
        // Visibility is read while the dialog is open, since isVisible is false for every widget
        // of a closed one.
        replaceShown = dialog.CheckBoxReplase->isVisible() || dialog.EditReplaceTo->isVisible();
        noteShown = dialog.LabelReadonly->isVisible();
        deleteShown = dialog.CheckBoxDelete->isVisible();
        dialog.BOk->click();
    });
    Trigger(*form, "ACT_EXCERPTS_FINDREPLACE");
    EXPECT_FALSE(replaceShown);
    EXPECT_TRUE(noteShown);
    EXPECT_TRUE(deleteShown);
    EXPECT_FALSE(TableSearchSettings().Replace.ReplaceEnabled) << "a hidden replace box is stored unchecked";
    EXPECT_EQ(SelectedKeys(LayerOf(QStringLiteral("ro"))), (QList<int>{1, 2, 3})) << "it found instead";
    EXPECT_EQ(GdalValue(EditedFile(Record(QStringLiteral("ro"))), 1, "name"), QStringLiteral("xAb-ab"));

    // "Удалить:" stays, but the table refuses the write: the error box, the file untouched.
    Messages.Clear();
    Find cut;
    cut.Table = QStringLiteral("ro");
    cut.Field = QStringLiteral("name");
    cut.Delete = true;
    cut.Start = QStringLiteral("1");
    cut.Length = QStringLiteral("2");
    Run(*form, cut);
    const QStringList errors = ErrorTexts();
    // Stops the test unless there is exactly one error, because the first entry is read next.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Операция: Выполнение замены\r")))
        << errors.first().toStdString();
    EXPECT_TRUE(Texts(platform::MessageKind::Information).isEmpty());
    // Reads the read-only file itself, whereas the check after the search read its working copy.
    EXPECT_EQ(GdalValue(readOnly, 1, "name"), QStringLiteral("xAb-ab"));
}

// One valid range sets a known selection, then several ranges without records must each warn and
// leave that selection alone.
TEST_F(FindReplace, RecordRangesSelectByPositionAndAnEmptyRangeWarns)
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    QList<engine::Feature> objects;
    for (int i = 0; i < 20; ++i)
        objects << Rect(20.0 * i, 0, 10, 10);
    const QString twenty = Objects(QStringLiteral("shared/twenty.tab"), fields, objects);
    auto form = Open({twenty});
    engine::Layer& layer = LayerOf(QStringLiteral("twenty"));
    // Opens the dialog and enters both ends. The boxes are cleared first, as they may hold an
    // earlier range that the typed text would be added to. The inner handler copies Start and End.
    auto range = [&](const QString& Start, const QString& End) {
        Dialogs.Then([=](QDialog& D) {
            auto& dialog = dynamic_cast<TFormFindRec&>(D);
            Choose(dialog.ComboBoxTables, QStringLiteral("twenty"));
            dialog.EditRecStart->clear();
            dialog.EditRecEnd->clear();
            testsupport::TypeText(dialog.EditRecStart, Start);
            testsupport::TypeText(dialog.EditRecEnd, End);
            dialog.BOk->click();
        });
        Trigger(*form, "ACT_EXCERPTS_FINDREC");
    };

    // The letter in the end value is dropped, which leaves 1000, and that is cut to the table's 20
    // records. Had reading stopped at the letter, the range would be 5 to 1 and nothing would be
    // selected.
    range(QStringLiteral("5"), QStringLiteral("1x000"));
    QList<int> fiveToTwenty;
    for (int k = 5; k <= 20; ++k)
        fiveToTwenty << k;
    EXPECT_EQ(SelectedKeys(layer), fiveToTwenty);
    EXPECT_EQ(TableSearchSettings().RecordRange.Start, 5);
    EXPECT_EQ(TableSearchSettings().RecordRange.End, 20) << "the end is cut to the table";
    EXPECT_TRUE(Texts(platform::MessageKind::Warning).isEmpty());

    // The cases are a start below 1, an end before the start, a start past the last record, and a
    // missing end. The range 0..10 is refused as a whole, although records 1 to 10 exist.
    for (const auto& [start, end] :
         {std::pair{QStringLiteral("0"), QStringLiteral("10")},
          std::pair{QStringLiteral("8"), QStringLiteral("3")},
          std::pair{QStringLiteral("21"), QStringLiteral("30")}, std::pair{QStringLiteral("2"), QString()}}) {
        SCOPED_TRACE((start + QStringLiteral("..") + end).toStdString());
        // Cleared in each round, so exactly one warning is expected per range.
        Messages.Clear();
        range(start, end);
        EXPECT_EQ(Texts(platform::MessageKind::Warning),
                  QStringList{QStringLiteral("Записей в заданном диапазоне нет.")});
        EXPECT_EQ(SelectedKeys(layer), fiveToTwenty) << "the selection stays";
    }
    // Checked once for all the ranges: no queued handler was left without its dialog.
    EXPECT_EQ(Dialogs.Pending(), 0);
}
