// "Создать таблицу" and "Собрать таблицы" run from the main window's actions, the results read
// back through GDAL.
#include "TableToolCommandsSupport.h"

#include "app/dialogs/MainProgress.h"
#include "core/tables/TableFiles.h"
#include "documents/TFormCreateTable.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Runs the create-table and merge-tables actions of a main window from start to finish. Each test
// first queues what the user would do (dialog scripts, file choices, parameters, message answers),
// then triggers the action, then reads the written file back through GDAL and checks messages and
// opened windows. The queueing has to come first, because the dialogs and questions appear while
// the trigger is still running. Most merge tables share the schema built here, so a row of values
// is given as name, then area.
engine::Fields NameAreaFields()
{
    engine::Fields f;
    f.AddStringField(QStringLiteral("name"), 30);
    f.AddFloatField(QStringLiteral("area"));
    return f;
}

} // namespace

// Covers the start without any map window: no table can be offered as a pattern, so only the first
// choice can be confirmed, and the new table has to bring its own window.
TEST_F(TableToolCommands, NewTableWithoutWindowHasOneTextFieldAndOpensAt500)
{
    auto form = EmptyMain();
    const QString path = Scratch.file(QStringLiteral("новая.tab"));
    // The script runs while the dialog is open. The cast to a reference throws if a different
    // dialog turns up, so a wrong dialog cannot pass as this one.
    Dialogs.Then([](QDialog& D) {
        auto& f = dynamic_cast<TFormCreateTable&>(D);
        EXPECT_EQ(f.ListBoxFiles->count(), 0);
        EXPECT_TRUE(f.BOk->isEnabled());
        EXPECT_FALSE(f.ListBoxFiles->isEnabled());
        // The second choice needs a table, which there is none of.
        f.RadioButton2->setChecked(true);
        EXPECT_FALSE(f.BOk->isEnabled());
        // Going back to the first choice enables the button again; Qt ignores click() on a
        // disabled button, so the dialog would otherwise stay open.
        f.RadioButton1->setChecked(true);
        f.BOk->click();
    });
    ChooseFile(path, QStringLiteral("SaveDialogTable"));
    Trigger(*form, "ACT_TABLE_NEW");
    // A script left in the queue would mean its dialog never opened and its expectations never
    // ran.
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Dialogs.Shown, (QStringList{"TFormCreateTable", "SaveDialogTable"}));

    const GdalTable t = ReadGdal(path);
    EXPECT_EQ(t.Fields, QStringList{QStringLiteral("nnn:String:50")});
    EXPECT_EQ(t.Features, 0);
    EXPECT_EQ(form->FNewTableName, path);
    const auto maps = Maps(*form);
    // Asserted rather than expected, since maps[0] is read right after.
    ASSERT_EQ(maps.size(), 1);
    EXPECT_EQ(DataLayerNames(maps[0]->Map()), QStringList{QStringLiteral("новая")});
    // One centimetre standing for 5 metres, which is 500 centimetres, is the scale 1:500.
    EXPECT_TRUE(maps[0]->GetScaleText().startsWith(QStringLiteral("1см = 5.0000")))
        << maps[0]->GetScaleText().toStdString();
    // The default projection's system.
    engine::CoordSys expected;
    ASSERT_TRUE(ProjectionToCoordSys(DefaultProjection, expected));
    EXPECT_TRUE(maps[0]->Map().Layers().Item(QStringLiteral("новая")).CoordSys() == expected);
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join('|').toStdString();
}

// The source holds one record and four kinds of field, so the test can tell copying the structure
// from copying the contents: the fields must match while the copy stays empty.
TEST_F(TableToolCommands, NewTableCopiesTheFieldsAndSystemOfAWindowTable)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("имя"), 40);
    fields.AddIntegerField(QStringLiteral("cnt"));
    fields.AddNumericField(QStringLiteral("num"), 10, 2);
    fields.AddDateField(QStringLiteral("day"));
    const QString source =
        NamedTable(QStringLiteral("src.tab"), fields, {{QStringLiteral("а"), 1, 2.5, QDate()}});
    auto form = Open({source});
    const QString path = Scratch.file(QStringLiteral("copy.tab"));
    Dialogs.Then([](QDialog& D) {
        auto& f = dynamic_cast<TFormCreateTable&>(D);
        ASSERT_EQ(f.ListBoxFiles->count(), 1);
        f.RadioButton2->setChecked(true);
        EXPECT_TRUE(f.ListBoxFiles->isEnabled());
        // The second choice alone is not enough; a table must also be picked in the list before
        // the dialog can be confirmed.
        EXPECT_FALSE(f.BOk->isEnabled());
        // Qt keeps the selected items and the current row apart, so both are set, as a user's
        // click on the row would do.
        f.ListBoxFiles->item(0)->setSelected(true);
        f.ListBoxFiles->setCurrentRow(0);
        EXPECT_TRUE(f.BOk->isEnabled());
        f.BOk->click();
    });
    ChooseFile(path);
    Trigger(*form, "ACT_TABLE_NEW");

    const GdalTable copied = ReadGdal(path);
    const GdalTable original = ReadGdal(source);
    // The descriptions compared have the form name:type:width, as in nnn:String:50, so a lost
    // width fails here as well as a lost field.
    EXPECT_EQ(copied.Fields, original.Fields);
    EXPECT_EQ(copied.Features, 0);
    // Opened into the same window beside the source, in the source's system.
    EXPECT_EQ(Maps(*form).size(), 1);
    ASSERT_EQ(DataLayerNames(Map->Map()).size(), 2);
    const engine::CoordSys made = LayerOf(QStringLiteral("copy")).CoordSys();
    const engine::CoordSys own = LayerOf(QStringLiteral("src")).CoordSys();
    EXPECT_EQ(made.Type(), own.Type());
    EXPECT_EQ(made.Units(), own.Units());
    EXPECT_EQ(made.Bounds().XMin, own.Bounds().XMin);
    EXPECT_EQ(made.Bounds().YMax, own.Bounds().YMax);
}

// Two runs over the same sources and target: the first lets one file through the filter, the
// second none.
TEST_F(TableToolCommands, MergeFilterIsCaseSensitiveAndNoMatchWarns)
{
    auto form = EmptyMain();
    const engine::Fields f = NameAreaFields();
    const QString upper = NamedTable(QStringLiteral("ABC.tab"), f, {{QStringLiteral("u"), 1.0}});
    // The name contains "abc" in lower case, while ABC.tab has it only in capitals; a filter
    // ignoring case would take both files and give two records.
    const QString inner = NamedTable(QStringLiteral("xabcx.tab"), f, {{QStringLiteral("i"), 2.0}});
    const QString target = Scratch.file(QStringLiteral("all.tab"));

    // B0 takes the source paths joined by semicolons, B1 the target path and B2 the text that file
    // names are filtered by.
    FillParameters({{"B0", upper + ";" + inner}, {"B1", target}, {"B2", "abc"}});
    Trigger(*form, "ACT_TABLE_TOGETHER");
    // Only xabcx.tab passed: copied to the missing target.
    EXPECT_EQ(GdalColumn(target, "name"), QStringList{QStringLiteral("i")});
    // The total counts the files that passed the filter, 1, and not the 2 that were listed.
    EXPECT_TRUE(Texts(platform::MessageKind::Information)
                    .contains(QStringLiteral("Всего файлов: 1\rУспешно добавлено: 1")));

    // Drops the summary of the first run, so the warnings compared below come from the second run
    // alone.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes); // the target exists: replace it
    FillParameters({{"B0", upper + ";" + inner}, {"B1", target}, {"B2", "zzz"}});
    Trigger(*form, "ACT_TABLE_TOGETHER");
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Нет подходящих файлов для обработки. Возможно, но фильтру ничего не найдено.")});
    // The record of the first run is still there: agreeing to replace the target does not cost its
    // contents when no source passes the filter.
    EXPECT_EQ(GdalColumn(target, "name"), QStringList{QStringLiteral("i")});
}

// The three sources differ in their columns on purpose: the second has them in another order with
// one more, the third lacks "area".
TEST_F(TableToolCommands, MergeIntoMissingTargetAddsEveryRecordByFieldName)
{
    auto form = EmptyMain();
    engine::Fields wide;
    wide.AddFloatField(QStringLiteral("area"));
    wide.AddStringField(QStringLiteral("name"), 30);
    wide.AddStringField(QStringLiteral("extra"), 10);
    engine::Fields nameOnly;
    nameOnly.AddStringField(QStringLiteral("name"), 30);
    const QString first = NamedTable(QStringLiteral("a1.tab"), NameAreaFields(),
                                     {{QStringLiteral("Поле"), 1.5}, {QStringLiteral("Сад"), 2.5}});
    // Values follow the order of the wide schema, area first. Copying by position would put 7.25
    // into "name" and the name into "area".
    const QString second =
        NamedTable(QStringLiteral("a2.tab"), wide, {{7.25, QStringLiteral("Лес"), QStringLiteral("x")}});
    const QString third =
        NamedTable(QStringLiteral("a3.tab"), nameOnly, {{QStringLiteral("Луг")}, {QStringLiteral("Пруд")}});
    const QString target = Scratch.file(QStringLiteral("merged.tab"));

    FillParameters({{"B0", first + ";" + second + ";" + third}, {"B1", target}});
    Trigger(*form, "ACT_TABLE_TOGETHER");

    EXPECT_TRUE(Texts(platform::MessageKind::Information)
                    .contains(QStringLiteral("Всего файлов: 3\rУспешно добавлено: 3")));
    // Sources follow the order of B0 and records their order within each source: 2 + 1 + 2 = 5
    // names.
    EXPECT_EQ(GdalColumn(target, "name"), (QStringList{"Поле", "Сад", "Лес", "Луг", "Пруд"}));
    // Each value in the field of its name; a source without "area" leaves 0 in each of its records.
    EXPECT_EQ(GdalColumn(target, "area"), (QStringList{"1.5", "2.5", "7.25", "0", "0"}));
    // The missing target takes its structure from the first source, so the "extra" column of the
    // second is not carried over.
    EXPECT_EQ(ReadGdal(target).Fields, ReadGdal(first).Fields);
    // The target opened in a new window.
    ASSERT_EQ(Maps(*form).size(), 1);
    EXPECT_EQ(DataLayerNames(Maps(*form)[0]->Map()), QStringList{QStringLiteral("merged")});
}

TEST_F(TableToolCommands, MergeClearsAnExistingTargetWhenAsked)
{
    auto form = EmptyMain();
    const QString target =
        NamedTable(QStringLiteral("t.tab"), NameAreaFields(), {{QStringLiteral("old"), 9.0}});
    const QString source =
        NamedTable(QStringLiteral("s.tab"), NameAreaFields(), {{QStringLiteral("new"), 1.0}});
    Messages.Answer(platform::MessageButton::Yes); // the target exists
    // The second list sets the switches; B3 asks for the target to be emptied before records are
    // added.
    FillParameters({{"B0", source}, {"B1", target}}, {{"B3", true}});
    Trigger(*form, "ACT_TABLE_TOGETHER");
    // The record "old" is gone, so the target was emptied and not just extended.
    EXPECT_EQ(GdalColumn(target, "name"), QStringList{QStringLiteral("new")});
    EXPECT_TRUE(Texts(platform::MessageKind::Information)
                    .contains(QStringLiteral("Всего файлов: 1\rУспешно добавлено: 1")));
}

// Stops a merge while it runs. The result may hold any number of records short of the full set, so
// the test checks limits and consistency, not an exact count.
TEST_F(TableToolCommands, StopDuringMergeKeepsWholeRecordsWithoutSummary)
{
    auto form = EmptyMain();
    QList<QList<QVariant>> many;
    for (int i = 0; i < 300; ++i)
        many << QList<QVariant>{QStringLiteral("r%1").arg(i), double(i)};
    // One record from the first source and 300 from the second would make 301 in a complete merge.
    const QString first =
        NamedTable(QStringLiteral("m1.tab"), NameAreaFields(), {{QStringLiteral("first"), 1.0}});
    const QString second = NamedTable(QStringLiteral("m2.tab"), NameAreaFields(), many);
    const QString target = Scratch.file(QStringLiteral("stopped.tab"));
    FillParameters({{"B0", first + ";" + second}, {"B1", target}});
    // "Стоп" as soon as the progress window shows.
    QTimer stopper;
    stopper.setInterval(1);
    // The timer fires only when events are processed, so this reaches the button only if the merge
    // keeps handling events. It polls until the window is visible and the button enabled, clicks
    // once and then stops itself.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (QDialog* w = form->Progress().Window(); w && w->isVisible())
            if (auto* stop = w->findChild<QPushButton*>(QStringLiteral("BCancel"));
                stop && stop->isEnabled()) {
                stop->click();
                stopper.stop();
            }
    });
    // Started before the trigger, which returns only when the merge has ended.
    stopper.start();
    Trigger(*form, "ACT_TABLE_TOGETHER");

    EXPECT_TRUE(Texts(platform::MessageKind::Information).isEmpty());
    // A stopped merge does not open its partial target in a map window.
    EXPECT_TRUE(Maps(*form).isEmpty());
    const QStringList names = GdalColumn(target, "name");
    ASSERT_GE(names.size(), 1);
    // Fewer than the full 301 proves that the stop took effect before the end.
    EXPECT_LT(names.size(), 301);
    EXPECT_EQ(names.first(), QStringLiteral("first"));
    // Every record added is whole: its value matches its position.
    const QStringList areas = GdalColumn(target, "area");
    // Starts at 1 because index 0 belongs to the first source. From there the record at index i
    // came from number i - 1: index 5 must hold "r4" and 4.
    for (int i = 1; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i], QStringLiteral("r%1").arg(i - 1));
        EXPECT_EQ(areas[i], QString::number(i - 1));
    }
    // The file that WaitFileName gives for the target must not stay behind after a stop.
    EXPECT_FALSE(QFileInfo::exists(WaitFileName(target)));
}

// The edit is made in the open layer while the file still holds the old value, so reading the file
// shows whether anything was saved.
TEST_F(TableToolCommands, MergeSourceWithUnsavedEditsAsksToSave)
{
    const QString source =
        NamedTable(QStringLiteral("edited.tab"), NameAreaFields(), {{QStringLiteral("a"), 1.0}});
    const QString target = Scratch.file(QStringLiteral("out.tab"));
    auto form = Open({source});
    engine::Layer& layer = LayerOf(QStringLiteral("edited"));
    layer.WriteRowData(1, {QStringLiteral("changed"), 2.0});
    // Puts the table's record in the modified state that the save question is asked for.
    Record(QStringLiteral("edited")).Modified = true;
    // The save question: Cancel stops the command before anything is written.
    FillParameters({{"B0", source}, {"B1", target}});
    Messages.Answer(platform::MessageButton::Cancel);
    Trigger(*form, "ACT_TABLE_TOGETHER");
    const QStringList questions = Texts(platform::MessageKind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("edited"))) << questions[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    // GDAL still reads "a" from the file, so cancelling did not write the edit either.
    EXPECT_EQ(GdalColumn(source, "name"), QStringList{QStringLiteral("a")});
}
