// "Пакетная привязка планшетов" on its own: each control checked in turn, the first failure a
// balloon at its control; digits only in the number edits.
#include "webmaps/sheets/TFormAutoRasterize.h"

#include "common/TestSupport.h"
#include "platform/RecordingMessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

// The table chosen, the size switch and the five texts make up a row. A refused row has one bad
// value among good ones, so the control its balloon points at must be the bad one.
TEST(AutoRasterizeForm, InputIsCheckedControlByControl)
{
    testsupport::ScratchDir scratch;
    // "scans" is the one folder made here. The row with "none" names a path in the same scratch
    // folder that does not exist.
    QDir().mkpath(scratch.file("scans"));
    struct Case {
        const char* Name;
        int Table; // -1: none chosen
        bool UseSize;
        const char* Width;
        const char* Height;
        const char* Folder;
        const char* Node;
        const char* Balloon; // empty: accepted
        const char* Control;
    };
    const Case cases[] = {
        {"no table", -1, true, "10", "10", "scans", "2", "Таблица не указана.", "ComboBoxTables"},
        {"a table without fields", 1, true, "10", "10", "scans", "2", "Поле не указано.", "ComboBoxField"},
        {"no width", 0, true, "", "10", "scans", "2", "Ширина должна быть положительным целым числом.", "EditWidth"},
        {"zero height", 0, true, "10", "0", "scans", "2", "Высота должна быть положительным целым числом.",
         "EditHeight"},
        {"a width beyond the integers", 0, true, "99999999999", "10", "scans", "2",
         "Ширина должна быть положительным целым числом.", "EditWidth"},
        {"no size needed", 0, false, "", "", "scans", "2", "", ""},
        {"a folder that is not there", 0, true, "10", "10", "none", "2", "Директория не существует.", "EditDirName"},
        {"no start node", 0, true, "10", "10", "scans", "", "Узел не может быть равен 0", "EditNode"},
        {"all given", 0, true, "1000", "1000", "scans", "2", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::RecordingMessageService messages;
        TFormAutoRasterize form;
        // Table 0 has two fields and table 1 has none, so choosing index 1 leaves no field to pick
        // and gives "Поле не указано." Index -1 clears the choice of a QComboBox.
        form.SetTables({"grid", "empty"}, {{"nnn", "name"}, {}});
        form.ComboBoxTables->setCurrentIndex(c.Table);
        form.CheckBoxUseWH->setChecked(c.UseSize);
        form.EditWidth->setText(QString::fromUtf8(c.Width));
        form.EditHeight->setText(QString::fromUtf8(c.Height));
        form.EditDirName->setText(scratch.file(QString::fromUtf8(c.Folder)));
        form.EditNode->setText(QString::fromUtf8(c.Node));
        form.show();
        // An empty literal starts with its terminating zero, so a row without a balloon text
        // counts as accepted.
        const bool accepted = !*c.Balloon;
        EXPECT_EQ(form.ValidateInput(), accepted);
        const QStringList balloons = messages.TextsOfKind(platform::MessageKind::Balloon);
        if (accepted) {
            EXPECT_TRUE(balloons.isEmpty());
            continue;
        }
        // Exactly one balloon shows that checking stopped at the first failure. ASSERT rather than
        // EXPECT, as the next lines index the first entry.
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0], QString::fromUtf8(c.Balloon));
        EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(messages.Shown[0].Balloon.Control->objectName(), QLatin1String(c.Control));
    }
}

TEST(AutoRasterizeForm, NumberEditsKeepOnlyDigitsAndTheFieldListFollowsTheTable)
{
    TFormAutoRasterize form;
    form.SetTables({"grid", "other"}, {{"nnn", "name"}, {"num"}});
    form.show();
    form.EditWidth->setFocus();
    // Typed key by key, as a user types.
    for (const QChar c : QStringLiteral("1a2-3,5")) {
        // The key code is 0 and the character travels in the event's text alone. sendEvent
        // delivers it at once, so the text can be compared right after the loop: of "1a2-3,5" the
        // letter, minus and comma are dropped and "1235" stays.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(form.EditWidth, &press);
    }
    EXPECT_EQ(form.EditWidth->text(), QStringLiteral("1235"));
    form.ComboBoxTables->setCurrentIndex(0);
    EXPECT_EQ(form.ComboBoxField->currentText(), QStringLiteral("nnn"));
    EXPECT_EQ(form.ComboBoxField->count(), 2);
    form.ComboBoxTables->setCurrentIndex(1);
    EXPECT_EQ(form.ComboBoxField->currentText(), QStringLiteral("num"));
    // With no table chosen the field list must be emptied, not left with the fields of the table
    // before, here "num".
    form.ComboBoxTables->setCurrentIndex(-1);
    EXPECT_EQ(form.ComboBoxField->count(), 0);
}
