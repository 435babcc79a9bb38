// Queries as the clerk runs them with "Запросы к таблицам": the count found, the selection made,
// the question to show it, the bound "Selection" object, saved queries and the expression builder.
#include "TableWindowTestSupport.h"

#include "core/base/IniFiles.h"
#include "core/gui/TFormQueryBuild.h"
#include "core/layers/MapXLayer.h"
#include "documents/TFormQueryTable.h"
#include "engine/Layer.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace {

// Types conditions into the query dialog of a main window and checks the messages, the selections
// and the remembered query that result. The setup writes two table files, and OpenBoth opens them
// and fills the map and layer pointers, which are null until then and belong to the returned form,
// so each test keeps that form alive while it uses them. RunQueryCommand queues the dialog's
// script and then triggers the command, so it returns when the query is over. Answers to message
// boxes have to be queued before it.
class Query : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        ParcelsFile = ParcelsTable(
            QStringLiteral("shared/parcels.tab"),
            {Row(QStringLiteral("Парк"), 1), Row(QStringLiteral("Сад"), 2), Row(QStringLiteral("Луг"), 3)});
        // A region over the first two parcels (they lie at x 0..10 and 20..30, the third at 40..50).
        ZonesFile = Table(QStringLiteral("shared/zones.tab"), -5, -5, 40);
    }
    std::unique_ptr<TFormMain> OpenBoth()
    {
        auto form = OpenMain({ParcelsFile, ZonesFile});
        Map = MapOf(*form);
        Parcels = &Map->Map().Layers().Item(QStringLiteral("parcels"));
        Zones = &Map->Map().Layers().Item(QStringLiteral("zones"));
        return form;
    }
    // "Запросы к таблицам" with the table and the condition typed in and "Выполнить" pressed.
    void RunQueryCommand(TFormMain& Form, const QString& Table, const QString& Condition)
    {
        Dialogs.Then([=](QDialog& D) {
            auto& dialog = dynamic_cast<TFormQueryTable&>(D);
            dialog.ComboBoxTables->setCurrentIndex(dialog.ComboBoxTables->findText(Table));
            dialog.MemoConditions->setPlainText(Condition);
            dialog.BOk->click();
        });
        Trigger(Form, "ACT_EXCERPTS_QUERY");
    }
    // Lists the keys of the selected objects in ascending order, so that comparisons do not depend
    // on the order in which they were selected.
    static QList<int> Keys(const engine::Layer& Layer)
    {
        QList<int> keys;
        for (const engine::Feature& f : Layer.Selection().Clone())
            keys << f.FeatureKey();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    testsupport::DialogScripts Dialogs;
    QString ParcelsFile, ZonesFile;
    TFormMainMap* Map = nullptr;
    engine::Layer* Parcels = nullptr;
    engine::Layer* Zones = nullptr;
};

} // namespace

// Three queries on one window: one that finds records, one that finds none and one that cannot
// run. The first two replace the selection, the last must not touch it.
TEST_F(Query, TheRecordsFoundBecomeTheSelectionAndTheUserIsAskedToShowThem)
{
    auto form = OpenBoth();
    // Gives the other layer a selection, without which the check that it gets cleared would prove
    // nothing.
    Zones->Selection().SelectAll();
    // Agreeing to the question is what moves the map to the found records.
    Messages.Answer(platform::MessageButton::Ok);
    // The parcels carry 1, 2 and 3 in this field, so the condition holds for the second and third.
    RunQueryCommand(*form, QStringLiteral("parcels"), QStringLiteral("small > 1"));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено записей: 2")});
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              QStringList{QStringLiteral("Найти выделение на карте?")});
    EXPECT_EQ(Keys(*Parcels), (QList<int>{2, 3}));
    EXPECT_EQ(Zones->Selection().Count(), 0) << "the other layers' selections are cleared";
    EXPECT_EQ(TableSearchSettings().Query.TableName, QStringLiteral("parcels"));
    EXPECT_EQ(TableSearchSettings().Query.Condition, QStringLiteral("small > 1"));
    // Shown: the map's view holds both found parcels.
    const engine::Rectangle bounds = Parcels->Selection().Bounds();
    // The found parcels span x from 20 to 50, which puts the expected centre at 35. The tolerance
    // allows for rounding.
    EXPECT_LE(std::abs(Map->Map().CenterX() - (bounds.XMin + bounds.XMax) / 2), 1e-6);

    // Nothing found: the count, every selection cleared, no question.
    Messages.Clear();
    RunQueryCommand(*form, QStringLiteral("parcels"), QStringLiteral("name = \"Лес\""));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено записей: 0")});
    EXPECT_TRUE(Texts(platform::MessageKind::Question).isEmpty());
    EXPECT_EQ(Parcels->Selection().Count(), 0);

    // A condition the engine refuses leaves the selection as it was.
    Parcels->Selection().SelectAll();
    // Clears the earlier messages, so exactly one error is expected from the refused condition.
    Messages.Clear();
    RunQueryCommand(*form, QStringLiteral("parcels"), QStringLiteral("nosuchfield = 1"));
    const QStringList errors = Texts(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Операция: Выполнение запроса\r")))
        << errors.first().toStdString();
    EXPECT_EQ(Parcels->Selection().Count(), 3);
    // The failed search leaves the normal cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Dialogs.Pending(), 0);
}

// The selected region of one layer serves as an operand in a query on another, started while a
// table window is in front and not the map.
TEST_F(Query, SelectionStandsForTheWindowsSelectedObjectAndATableWindowQueriesItsMap)
{
    auto form = OpenBoth();
    Zones->Selection().SelectAll();
    // The window learns of the new selection only while events are processed, so the test waits
    // for its name to show up before relying on it.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return Map->GetSelectedLayerName() == QStringLiteral("zones"); }));
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 2);
    // The order of the two windows is not taken for granted; the wanted one is found by its
    // table's name.
    TFormMainTable* parcels =
        windows[0]->LayerRecord()->Name == QStringLiteral("parcels") ? windows[0] : windows[1];
    form->ShowChildWindow(parcels);
    Messages.Answer(platform::MessageButton::Cancel);
    // The selected region covers x from -5 to 35, which takes in the parcels at 0..10 and 20..30
    // but not the one at 40..50.
    RunQueryCommand(*form, QStringLiteral("parcels"), QStringLiteral("obj Within Selection"));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено записей: 2")});
    EXPECT_EQ(Keys(*Parcels), (QList<int>{1, 2}));
    // The table window marks found records with 1 in its first column. It follows the selection
    // with a delay, hence the wait; once record 1 is marked, record 3 can be checked directly.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return parcels->MapXDataset1->GetCellText(0, 1) == QStringLiteral("1"); }));
    EXPECT_EQ(parcels->MapXDataset1->GetCellText(0, 3), QStringLiteral("0"));
}

// Saves a query, clears the dialog, loads the query back and then tries a file without a version
// entry, all within one opening of the dialog.
TEST_F(Query, SavedQueriesKeepTheTableAndTheLinesAndAForeignFileIsRefused)
{
    auto form = OpenBoth();
    const QString saved = QueryFolder() + QStringLiteral("/участки.qry");
    const QString foreign = Scratch.file(QStringLiteral("other.qry"));
    // Has the same section, table and condition keys as a saved query but no VERSION, which the
    // saved file has as 1.0.
    testsupport::writeBytes(foreign, "[QUERY]\r\nTABLENAME=parcels\r\nCONDITION=small > 1\r\n");
    QStringList loaded;
    QString loadedTable;
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormQueryTable&>(D);
        dialog.ComboBoxTables->setCurrentIndex(dialog.ComboBoxTables->findText(QStringLiteral("parcels")));
        dialog.MemoConditions->setPlainText(QStringLiteral("small > 1\nAND name <> \"Сад\""));
        // The file dialog opens inside the click on the next line, so its script is queued from
        // within the running one.
        Dialogs.Then(ChooseFile(saved));
        dialog.BSave->click();
        // Empties the dialog, so what is read after loading can only come from the file.
        dialog.BClear->click();
        EXPECT_EQ(dialog.ComboBoxTables->currentIndex(), -1);
        Dialogs.Then(ChooseFile(saved));
        dialog.BLoad->click();
        // Copied out to variables of the test, because they are compared after the dialog has
        // closed.
        loaded = dialog.ConditionLines();
        loadedTable = dialog.ComboBoxTables->currentText();
        Dialogs.Then(ChooseFile(foreign));
        dialog.BLoad->click();
        EXPECT_EQ(dialog.ConditionLines(), loaded) << "the dialog is left as it was";
        dialog.BCancel->click();
    });
    Trigger(*form, "ACT_EXCERPTS_QUERY");
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("small > 1"), QStringLiteral("AND name <> \"Сад\"")}));
    EXPECT_EQ(loadedTable, QStringLiteral("parcels"));
    EXPECT_EQ(IniReadString(saved, QStringLiteral("QUERY"), QStringLiteral("VERSION"), {}),
              QStringLiteral("1.0"));
    EXPECT_EQ(IniReadString(saved, QStringLiteral("QUERY"), QStringLiteral("TABLENAME"), {}),
              QStringLiteral("parcels"));
    // The line break is stored as a backslash and the letter n, which keeps a condition of several
    // lines in a single INI value.
    EXPECT_EQ(IniReadString(saved, QStringLiteral("QUERY"), QStringLiteral("CONDITION"), {}),
              QStringLiteral("small > 1\\nAND name <> \"Сад\""));
    EXPECT_EQ(Texts(platform::MessageKind::Error),
              QStringList{QStringLiteral("Операция: Чтение запроса\rОшибка: Файл: \"") + foreign +
                          QStringLiteral("\" не содержит запрос.")});
    EXPECT_EQ(Parcels->Selection().Count(), 0) << "cancelled: nothing searched";
    EXPECT_EQ(Dialogs.Pending(), 0);
}

// Each case picks one item of a list and states the text it inserts and where the caret lands.
// With arguments to fill in, the caret goes inside the brackets: "Mid$(" is 5 characters, so 5 is
// just before the first comma. Otherwise it goes behind the text, as with the 3 characters of
// "AND".
TEST_F(Query, BuilderPicksInsertTheirTextAndPlaceTheCaret)
{
    const struct {
        const char* List;
        QString Item;
        QString Inserted;
        int CaretFromStart; // within the inserted text
    } cases[] = {
        {"ComboBoxFunctions", "Mid$(строка, начало, кол-во) - подстрока", "Mid$(,,)", 5},
        {"ComboBoxFunctions", "Area(объект, ед.изм) - площадь", "Area(obj, \"sq m\")", 17},
        {"ComboBoxFunctions", "НОВАЯ_СТРОКА", "Chr$(13)", 7},
        {"ComboBoxFunctions", "CurDate() - текущая дата в формате ГГГГММДД", "CurDate()", 8},
        {"ComboBoxFunctions", "Selection - выделенный объект", "Selection", 9},
        {"ComboBoxOperations", "()", "()", 1},
        {"ComboBoxOperations", "AND - и", "AND", 3},
        {"ComboBoxOperations", "CONTAINS ENTIRE - содержит полностью", "CONTAINS ENTIRE", 15},
        {"ComboBoxUnits", "\"sq survey ft\"", "\"sq survey ft\"", 14},
        {"ComboBoxColumns", "name", "name", 4},
    };
    TFormQueryBuild builder;
    EXPECT_EQ(builder.ComboBoxFunctions->count(), 55);
    EXPECT_EQ(builder.ComboBoxOperations->count(), 26);
    EXPECT_EQ(builder.ComboBoxUnits->count(), 31);
    builder.SetColumns({QStringLiteral("name"), QStringLiteral("obj")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item.toStdString());
        // Fresh lines for each case, so the insertions do not add up.
        builder.SetLines({QStringLiteral("a = "), QStringLiteral("b")});
        QTextCursor at = builder.EBody->textCursor();
        // The line "a = " has 4 characters. Inserting there, with a second line below, shows that
        // the text goes to the caret and not to the end.
        at.setPosition(4); // the end of the first line
        builder.EBody->setTextCursor(at);
        auto* box = builder.findChild<QComboBox*>(QString::fromLatin1(c.List));
        const int index = box->findText(c.Item);
        // Index 0 is the list's resting item and -1 means not found; both would make the case
        // meaningless.
        ASSERT_GT(index, 0);
        box->setCurrentIndex(index);
        // Qt emits this signal only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it itself.
        emit box->activated(index);
        EXPECT_EQ(builder.Lines(), (QStringList{QStringLiteral("a = ") + c.Inserted, QStringLiteral("b")}));
        // For "Mid$(,,)" this is 4 + 5 = 9, counted from the start of the whole text.
        EXPECT_EQ(builder.EBody->textCursor().position(), 4 + c.CaretFromStart);
        // After a pick the list returns to its first item.
        EXPECT_EQ(box->currentIndex(), 0);
    }
    // The empty item between the units inserts nothing.
    builder.SetLines({QStringLiteral("x")});
    const int empty = builder.ComboBoxUnits->findText(QString());
    ASSERT_GT(empty, 0);
    builder.ComboBoxUnits->setCurrentIndex(empty);
    emit builder.ComboBoxUnits->activated(empty);
    EXPECT_EQ(builder.Lines(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(builder.ComboBoxUnits->currentIndex(), 0);
}

// Goes through the incomplete states in turn, each giving one balloon and leaving the dialog open,
// before composing a valid condition in the builder and running it.
TEST_F(Query, TheQueryDialogAsksForATableAndAConditionAndComposesInTheBuilder)
{
    auto form = OpenBoth();
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormQueryTable&>(D);
        dialog.BClear->click();
        dialog.BOk->click();
        // The builder needs a table for its columns; without one it does not open and a balloon
        // appears, so no script is queued for it here.
        dialog.BCreateCondition->click();
        dialog.ComboBoxTables->setCurrentIndex(dialog.ComboBoxTables->findText(QStringLiteral("parcels")));
        dialog.BOk->click();
        EXPECT_TRUE(dialog.isVisible());
        Dialogs.Then([](QDialog& B) {
            auto& builder = dynamic_cast<TFormQueryBuild&>(B);
            EXPECT_EQ(builder.ComboBoxColumns->itemText(0), QStringLiteral("Колонки"));
            // The object column comes last, after the table's own fields.
            EXPECT_EQ(builder.ComboBoxColumns->findText(QStringLiteral("obj")),
                      builder.ComboBoxColumns->count() - 1);
            const int small = builder.ComboBoxColumns->findText(QStringLiteral("small"));
            builder.ComboBoxColumns->setCurrentIndex(small);
            emit builder.ComboBoxColumns->activated(small);
            // Typed at the caret, which the pick has left behind "small", so the parts join to
            // "small = 3".
            builder.EBody->insertPlainText(QStringLiteral(" = 3"));
            builder.findChild<QPushButton*>(QStringLiteral("BSave"))->click();
        });
        dialog.BCreateCondition->click();
        EXPECT_EQ(dialog.ConditionText(), QStringLiteral("small = 3"));
        dialog.BOk->click();
    });
    Trigger(*form, "ACT_EXCERPTS_QUERY");
    const auto balloons = Messages.OfKind(platform::MessageKind::Balloon);
    QStringList texts;
    for (const auto& b : balloons)
        texts << b.Caption + QStringLiteral(" / ") + b.Text;
    // In order: confirming without a table, asking for the builder without a table, and confirming
    // with a table but no condition.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Предупреждение / Таблица не указана."),
                                  QStringLiteral("Предупреждение / Выберите таблицу."),
                                  QStringLiteral("Предупреждение / Условие не создано.")}));
    // Only the third parcel has 3 in this field, so the composed condition was really the one
    // executed.
    EXPECT_EQ(Keys(*Parcels), QList<int>{3});
    EXPECT_EQ(Dialogs.Pending(), 0);
}
