// The land-use editor: the three real-estate items packed into info, the old-code conversion
// through "code_6zem1051.txt", the code label at the centre shown and hidden but never doubled or
// deleted, and the mapping file opened in the text editor of the settings.
#include "EditorTestSupport.h"
#include "cadastre/LandUseCode1051.h"
#include "core/base/IniFiles.h"
#include "engine/view/Labels.h"

#include <QCheckBox>
#include <QComboBox>

using namespace editortest;

// Each round writes the land use with one dialog and reads it back with a fresh one, so a value
// can only return through the stored row. The three items are joined with "|", and an empty item
// keeps its place: letter "А", no type and "02.01" give "А||02.01". When all three are empty, no
// separators are stored and GDAL returns a single blank.
TEST_F(EditorTest, TheRealEstateItemsArePackedIntoInfoAndReadBack)
{
    engine::Feature use = Add(Ugodie, {CounterClockwiseRect(0, 0, 10, 10)});
    const struct {
        const char* Letter;
        const char* Type;
        const char* Zem;
        const char* Info; // as GDAL reads the file
    } cases[] = {
        {"А", "", "02.01", "А||02.01"},
        {"", "Капітальна двоповерхова", "", "|Капітальна двоповерхова|"},
        {"Б", "Своя", "1", "Б|Своя|1"},
        {"", "", "", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Info);
        TFormCadEditUgodie dialog;
        dialog.PrepareNew(QStringLiteral("3"));
        // The handler has to be queued before ShowModal, which blocks until the handler has filled
        // the boxes and pressed BOk.
        Dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral(":: Угодье"));
            // The count is checked again in every round, so a type typed in an earlier round must
            // not have lengthened the list.
            EXPECT_EQ(dialog.EditBudTip->count(), 4);
            EXPECT_EQ(dialog.EditBudTip->itemText(3), QStringLiteral("Капітальна двоповерхова"));
            EXPECT_FALSE(dialog.CheckBoxShowCode->isChecked());
            dialog.EditCode->setText(QStringLiteral("001.01"));
            dialog.EditBudLit->setText(QString::fromUtf8(c.Letter));
            dialog.EditBudTip->setEditText(QString::fromUtf8(c.Type));
            dialog.Edit6zem->setText(QString::fromUtf8(c.Zem));
            dialog.BOk->click();
        });
        ASSERT_EQ(dialog.ShowModal(), mrYes);
        ASSERT_TRUE(dialog.WriteFeature(use, *Ugodie->GetDataset(), Window.Map(), 8));
        const QList<QMap<QString, QString>> rows = Rows(QStringLiteral("ugodie_cdb"));
        // The same feature is written in all four rounds, so a second row would mean that a write
        // had appended instead of replacing.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["info"], QString::fromUtf8(c.Info));
        EXPECT_EQ(rows[0]["code_6zem"], QStringLiteral("001.01"));
        EXPECT_EQ(rows[0]["parent_id"], QStringLiteral("3"));
        EXPECT_EQ(rows[0]["obj_id"], QStringLiteral("8"));
        // The area was not entered in the dialog: it follows from the 10 by 10 square and is
        // stored with four decimals.
        EXPECT_EQ(rows[0]["obj_sq"], QStringLiteral("100.0000"));

        TFormCadEditUgodie read;
        ASSERT_TRUE(read.ReadFeature(use, *Ugodie->GetDataset(), Window.Map()));
        // Only the letter is trimmed, because the blank stored for three empty items may come back
        // in this first item.
        EXPECT_EQ(read.EditBudLit->text().trimmed(), QString::fromUtf8(c.Letter));
        EXPECT_EQ(read.EditBudTip->currentText(), QString::fromUtf8(c.Type));
        EXPECT_EQ(read.Edit6zem->text(), QString::fromUtf8(c.Zem));
        EXPECT_EQ(read.EditCode->text(), QStringLiteral("001.01"));
        EXPECT_EQ(read.EditParentID->text(), QStringLiteral("3"));
    }
    // All four values are offered to the next land use of the run.
    TFormCadEditUgodie next;
    next.PrepareNew(QString());
    EXPECT_EQ(next.EditCode->text(), QStringLiteral("001.01"));
    // The last round left the letter empty, and that replaces the "Б" of the round before: the
    // latest values are remembered, even empty ones.
    EXPECT_EQ(TFormCadEditUgodie::RememberedBudLit, QString());
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, FindingTheNewCodeLooksUpTheTrimmedOldCode)
{
    // Each line pairs an old code with a new one around " - ". The file holds "1.1" twice with
    // different new codes to show that the first line wins, and "08" has no new code at all.
    WriteProgramFile(QStringLiteral("code_6zem1051.txt"),
                     {QStringLiteral("1.1 - 001.01"), QStringLiteral("07 - 002.07"),
                      QStringLiteral("1.10 - 009"), QStringLiteral("08"), QStringLiteral("1.1 - 005.05")});
    TFormCadEditUgodie dialog;
    dialog.PrepareNew(QString());
    const QString none = QStringLiteral("Предупреждение|Не найдено совпадения.");
    // Blanks and dots around the typed text do not matter for the lookup, and "7" reaches the line
    // of "07". A match without a new code, "08", empties the box silently. When nothing matches,
    // the box keeps exactly what was typed, so " " stays a blank and warns, while a truly empty
    // box is passed over without a message.
    const struct {
        const char* Typed;
        const char* After;
        QString Balloon;
    } cases[] = {
        {" 1.1 ", "001.01", QString()},
        {"1.1.", "001.01", QString()},
        {"7", "002.07", QString()},
        {".7 ", "002.07", QString()},
        {"08", "", QString()},
        {"001.02", "001.02", QStringLiteral("Предупреждение|Введенный код уже соответствует 1051.")},
        {"1.2", "1.2", none},
        {"1.1-001.01", "1.1-001.01", none},
        {" ", " ", none},
        {"", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Messages.Clear();
        dialog.EditCode->setText(QString::fromLatin1(c.Typed));
        dialog.BFind1051->click();
        EXPECT_EQ(dialog.EditCode->text(), QString::fromLatin1(c.After));
        QStringList balloons;
        for (const platform::ShownMessage& m : Messages.Shown)
            balloons << m.Caption + QLatin1Char('|') + m.Text;
        // The whole list is compared, so a case without an expected balloon also fails if any
        // message is shown.
        EXPECT_EQ(balloons, c.Balloon.isEmpty() ? QStringList() : QStringList{c.Balloon});
        if (!Messages.Shown.isEmpty()) {
            EXPECT_EQ(Messages.Shown[0].Balloon.Control, dialog.EditCode);
        }
    }
    // Without a mapping file the search ends without a word; the new form is still recognised.
    QFile::remove(Code1051File());
    Messages.Clear();
    dialog.EditCode->setText(QStringLiteral("1.1"));
    dialog.BFind1051->click();
    EXPECT_EQ(dialog.EditCode->text(), QStringLiteral("1.1"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, TheCodeLabelIsShownAndHiddenButNeverDoubledOrDeleted)
{
    // This second land use has a code of its own but never gets a label, which shows that writing
    // one object's label leaves its neighbours alone.
    engine::Feature other =
        Add(Ugodie, {CounterClockwiseRect(100, 0, 110, 10)}, {0, 2, 1, QString(), QStringLiteral("002.02")});
    engine::Feature use =
        Add(Ugodie, {CounterClockwiseRect(0, 0, 10, 10)}, {0, 3, 1, QString(), QStringLiteral("001.01")});
    engine::Layer& layer = *Ugodie->Layer;
    // Labels are counted from 1 and belong to an object through its feature key. The list is
    // gathered anew after each write, so no pointer from an earlier round is used.
    auto labelsOf = [&](const engine::Feature& F) {
        QList<engine::Label*> found;
        for (int i = 1; i <= layer.Labels().Count(); ++i)
            if (layer.Labels().Item(i).FeatureKey() == F.FeatureKey())
                found << &layer.Labels().Item(i);
        return found;
    };
    // The repeated values matter: hiding twice and showing twice must each leave the single
    // existing label in place.
    const struct {
        bool Checked;
        bool Visible;
    } steps[] = {{true, true}, {false, false}, {false, false}, {true, true}, {true, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Checked);
        TFormCadEditUgodie dialog;
        ASSERT_TRUE(dialog.ReadFeature(use, *Ugodie->GetDataset(), Window.Map()));
        ASSERT_TRUE(dialog.ReadCodeLabel(use, layer));
        // The box shows what the label showed after the last write.
        if (!labelsOf(use).isEmpty()) {
            EXPECT_EQ(dialog.CheckBoxShowCode->isChecked(), labelsOf(use).first()->Visible());
        }
        dialog.CheckBoxShowCode->setChecked(s.Checked);
        ASSERT_TRUE(dialog.WriteFeature(use, *Ugodie->GetDataset(), Window.Map(), -1));
        ASSERT_TRUE(dialog.WriteCodeLabel(use, layer));
        const QList<engine::Label*> labels = labelsOf(use);
        // An unchecked box still leaves one label here; only its Visible flag changes.
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->Visible(), s.Visible);
        EXPECT_EQ(labels[0]->Caption(), QStringLiteral("001.01"));
        EXPECT_EQ(layer.LabelProperties().DataField(), QStringLiteral("code_6zem"));
        EXPECT_EQ(layer.LabelProperties().Dataset(), Ugodie->GetDataset()->Name());
        EXPECT_TRUE(labelsOf(other).isEmpty());
    }
    EXPECT_EQ(layer.Labels().Count(), 1);
    // Reading keeps the box as it is for an object without a label.
    TFormCadEditUgodie fresh;
    // The box is checked beforehand so that a reset by ReadCodeLabel would be noticed. Finding no
    // label still counts as success.
    fresh.CheckBoxShowCode->setChecked(true);
    ASSERT_TRUE(fresh.ReadCodeLabel(other, layer));
    EXPECT_TRUE(fresh.CheckBoxShowCode->isChecked());
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, TheMappingFileOpensInTheTextEditorOfTheSettingsAsItsOnlyArgument)
{
    const QString script = Scratch.file(QStringLiteral("editor.sh"));
    const QString record = Scratch.file(QStringLiteral("args.txt"));
    testsupport::writeBytes(script,
                            QStringLiteral("#!/bin/sh\n"
                                           "printf '%s\\n' \"$#\" > '%1.part'\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\n"
                                           "mv '%1.part' '%1'\n")
                                .arg(record)
                                .toUtf8());
    // A newly written file is not executable, and the script could not be started as a program
    // without this permission.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QStringLiteral("TextEditor"),
                   script);
    TFormCadEditUgodie dialog;
    EXPECT_EQ(dialog.BEdit1051->text(), QStringLiteral("Соотв."));
    dialog.BEdit1051->click();
    // The editor runs as a separate process, so the test waits for its record instead of expecting
    // it right after the click.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QFile::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The leading "1" proves that the path arrived as one argument and was not split; the empty
    // piece after the last line break is skipped.
    EXPECT_EQ(
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{QStringLiteral("1"), GlobalVar.Settings.AppDir + QStringLiteral("/code_6zem1051.txt")}));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// Insert in either box opens the same list form, and the code chosen there goes back to the box
// that had the key press.
TEST_F(EditorTest, TheCodeBoxesOfALandUseOpenTheLandUseListUnderTheirCaptions)
{
    WriteProgramFile(QStringLiteral("code_6zem.txt"),
                     {QStringLiteral("001=Пашня"), QStringLiteral("001.01=Сады")});
    TFormCadEditUgodie dialog;
    dialog.PrepareNew(QString());
    QStringList captions;
    // The cast to a reference throws if another kind of dialog opens, so the handler cannot
    // silently work on the wrong form. The item it picks is "001.01", nested below its parent in
    // the tree.
    auto take = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormDlgEditCode&>(d);
        captions << form.LabelCaption->text();
        form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(1)->child(0));
        form.BSave->click();
    };
    Dialogs.Then(take);
    testsupport::KeyClick(dialog.Edit6zem, Qt::Key_Insert);
    // One queued handler serves one dialog, so it is queued again before the second key press.
    Dialogs.Then(take);
    testsupport::KeyClick(dialog.EditCode, Qt::Key_Insert);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("6-зем (см. по старому):"),
                                     QStringLiteral("код угодья (см. по 1051):")}));
    EXPECT_EQ(dialog.Edit6zem->text(), QStringLiteral("001.01"));
    EXPECT_EQ(dialog.EditCode->text(), QStringLiteral("001.01"));
}
