// "Автоматизированное занесение в базу": the options form's start texts, section CADASTRE_AUTO read
// when the form is made and written when it closes, the column number, the code pickers, the folder
// browser and the adjoiner options exchange.
#include "CadastreToolsTestSupport.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/TFormDlgEditCode.h"
#include "cadastre_tools/TFormCadAuto.h"
#include "cadastre_tools/adjoiners/TFormAdjoinCreate.h"
#include "common/WidgetInput.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "engine/support/Cp1251.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Drives the batch-entry options form against a settings file of the scratch program folder. The
// form reads its section while it is constructed and writes it when it closes, so a test that
// needs given settings writes the file first, then builds the form and looks at its widgets, and
// after the close reads the file back by key or by key order. Modal dialogs are worked by scripts
// queued before the call that opens them; a script has to close its dialog, or that call does not
// return. State is the start text expected for the surrounding-land edit.
const QString State = QStringLiteral("землі державної власності не надані у власність чи користування");

class BatchOptionsTest : public CadastreToolsWindowTest {
protected:
    QString Stored(const QString& Key) const
    {
        return IniReadString(GlobalVar.Settings.IniFile, CadAutoSection, Key, QStringLiteral("<none>"));
    }
    // Text goes to the file as raw bytes, so Cyrillic must already be in code page 1251. A failed
    // ASSERT marks the test failed but returns only from this helper; the calling test goes on.
    void WriteIni(const QByteArray& Text)
    {
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, Text));
    }
    // The keys of section CADASTRE_AUTO in the order the file holds them.
    QStringList KeysInFile() const
    {
        // Reads the bytes rather than asking the ini reader, because a lookup by key cannot show
        // the order of the lines.
        const QString text = engine::Cp1251Decode(testsupport::readBytes(GlobalVar.Settings.IniFile));
        QStringList keys;
        bool inSection = false;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            // Any section header sets the flag anew, so lines of another section are skipped even
            // when they look like key=value.
            if (line.startsWith(QLatin1Char('[')))
                inSection = line == QStringLiteral("[CADASTRE_AUTO]");
            else if (inSection && line.contains(QLatin1Char('=')))
                keys << line.section(QLatin1Char('='), 0, 0);
        }
        return keys;
    }
    // Shows Form through its ShowModal with Script closing it.
    int Show(TFormCadAuto& Form, testsupport::DialogScripts::Script Script)
    {
        // Queued first because ShowModal returns only after the form has been closed; its return
        // value is the result of that close.
        Dialogs.Then(std::move(Script));
        return Form.ShowModal();
    }
};

} // namespace

TEST_F(BatchOptionsTest, WithoutTheSectionTheFormShowsItsOwnStartValues)
{
    // The file exists but holds another section, so whatever the form shows comes from its own
    // start texts.
    WriteIni("[CADASTRE]\r\nCoordPre=2\r\n");
    TFormCadAuto form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Автоматизированное занесение в базу"));
    EXPECT_EQ(form.EditAdjNearText->text(), QStringLiteral("землі гр. "));
    EXPECT_EQ(form.EditAdjArroundText->text(), State);
    EXPECT_EQ(form.EditSaveColNum->text(), QStringLiteral("1"));
    for (QLineEdit* edit : {form.EditShifr, form.EditCI, form.Edit6zem, form.EditPath})
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
    // RestrictionTexts counts rows from 1 while the EditOgr array counts from 0: k = 7 reads the
    // edits EditOgr[6], named EditOgr7_1 to EditOgr7_3.
    for (int k = 1; k <= TFormCadAuto::RestrictionRows; ++k)
        EXPECT_EQ(form.RestrictionTexts(k), QStringList({"", "", ""})) << k;
    for (QCheckBox* box :
         {form.CheckBoxLens, form.CheckBoxNodes, form.CheckBoxNums, form.CheckBoxAdjoiners, form.CheckBoxOgr})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    for (QCheckBox* box : {form.CheckBoxAddSchema, form.CheckBoxAddCresl, form.CheckBoxAddPlan})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(form.RadioButtonSaveName->isChecked());
    EXPECT_EQ(form.CheckBoxAddCresl->text(), QStringLiteral("Добавить слой \"привязки\""));
    EXPECT_EQ(form.RadioButtonSaveNum->text(), QStringLiteral("№ п\\п"));
    EXPECT_EQ(form.BOk->text(), QStringLiteral("Начать"));
    EXPECT_TRUE(form.Memo->isReadOnly());
    EXPECT_TRUE(
        form.Memo->toPlainText().startsWith(QStringLiteral("Утилита заносит в кадастровый каталог \n")));
    EXPECT_EQ(form.EditShifr->maxLength(), 10);
    // Row 7 is the gas zone's row.
    EXPECT_EQ(form.EditOgr[6][0]->objectName(), QStringLiteral("EditOgr7_1"));
    // Making the form writes nothing.
    EXPECT_EQ(KeysInFile(), QStringList());
}

TEST_F(BatchOptionsTest, TheSectionReplacesOnlyTheTextsItHolds)
{
    // Three kinds of entry at once: a filled value, an empty one, and a key in lower case that
    // must still find its edit EditOgr7_2.
    WriteIni(engine::Cp1251Encode(QStringLiteral("[CADASTRE_AUTO]\r\nEditShifr=01.01\r\nEditAdjNearText=\r\n"
                                                 "editogr7_2=Охоронна зона\r\nEditPath=/data/набори\r\n")));
    TFormCadAuto form;
    EXPECT_EQ(form.EditShifr->text(), QStringLiteral("01.01"));
    // An empty value in the file counts as no value, so the start text stays.
    EXPECT_EQ(form.EditAdjNearText->text(), QStringLiteral("землі гр. "));
    EXPECT_EQ(form.RestrictionTexts(7), QStringList({"", "Охоронна зона", ""}));
    EXPECT_EQ(form.EditPath->text(), QStringLiteral("/data/набори"));
    EXPECT_EQ(form.EditAdjArroundText->text(), State);
}

// Every close writes the texts that are not empty, in the form's key order; a cleared edit keeps its
// earlier value for the next start, while within the run it stays empty.
TEST_F(BatchOptionsTest, EveryCloseWritesTheFilledTextsAndAClearedPathComesBackAtTheNextStart)
{
    // The four ways to close the form. Only the start button gives mrYes; Esc and the close box
    // end like the cancel button.
    const struct {
        const char* Case;
        std::function<void(TFormCadAuto&)> Close;
        int Result;
    } closes[] = {
        {"Начать", [](TFormCadAuto& f) { f.BOk->click(); }, mrYes},
        {"Отменить", [](TFormCadAuto& f) { f.BCancel->click(); }, mrCancel},
        {"Esc", [](TFormCadAuto& f) { testsupport::KeyClick(&f, Qt::Key_Escape); }, mrCancel},
        {"close box", [](TFormCadAuto& f) { f.close(); }, mrCancel},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.Case);
        // Written anew for each way of closing; otherwise the keys saved by the previous pass
        // would already be there and the order check would prove nothing.
        WriteIni("[CADASTRE_AUTO]\r\nEditPath=/old/path\r\n");
        {
            // The inner block destroys this form before the next one is made, so the values can
            // reach the second form only through the file.
            TFormCadAuto form;
            form.EditPath->clear();
            form.EditCI->setText(QStringLiteral("02.01"));
            // Array indexes are one less than the numbers in the key: [0][2] is saved as
            // EditOgr1_3 and [8][0] as EditOgr9_1.
            form.EditOgr[0][2]->setText(QStringLiteral("ЗУ"));
            form.EditOgr[8][0]->setText(QStringLiteral("09"));
            // The script ignores the QDialog it is handed and closes the same object through its
            // own type, which the Close functions need.
            EXPECT_EQ(Show(form, [&](QDialog&) { c.Close(form); }), c.Result);
            EXPECT_EQ(form.EditPath->text(), QString());
        }
        // A key the file held keeps its place; the others follow in the form's order.
        EXPECT_EQ(KeysInFile(), QStringList({"EditPath", "EditCI", "EditAdjNearText", "EditAdjArroundText",
                                             "EditOgr1_3", "EditOgr9_1"}));
        EXPECT_EQ(Stored(QStringLiteral("EditCI")), QStringLiteral("02.01"));
        EXPECT_EQ(Stored(QStringLiteral("EditOgr1_3")), QStringLiteral("ЗУ"));
        EXPECT_EQ(Stored(QStringLiteral("EditAdjArroundText")), State);
        // The cleared edit was skipped on writing, so the old line was neither emptied nor
        // removed.
        EXPECT_EQ(Stored(QStringLiteral("EditPath")), QStringLiteral("/old/path"));
        TFormCadAuto restarted;
        EXPECT_EQ(restarted.EditPath->text(), QStringLiteral("/old/path"));
        EXPECT_EQ(restarted.EditCI->text(), QStringLiteral("02.01"));
    }
}

TEST_F(BatchOptionsTest, ColumnNumber)
{
    // Whole numbers from 0 to 50 are taken as they are, 0 included, and blanks around them are
    // ignored (" 7 " gives 7). Anything else, such as 51, -1, letters or nothing, falls back to
    // column 1.
    const struct {
        const char* Text;
        int Column;
    } cases[] = {{"1", 1},  {"3", 3},   {"0", 0}, {"50", 50}, {"51", 1},
                 {"-1", 1}, {"abc", 1}, {"", 1},  {" 7 ", 7}};
    TFormCadAuto form;
    for (const auto& c : cases) {
        form.EditSaveColNum->setText(QString::fromUtf8(c.Text));
        EXPECT_EQ(form.ColumnNumber(), c.Column) << c.Text;
    }
}

TEST_F(BatchOptionsTest, CodeButtonsPickFromTheirListsAndACancelKeepsTheText)
{
    // The picker builds a tree from these lines: 01.01 is found below as the first child of 01.
    // The same list goes into the three files, so one script serves the three buttons.
    const QStringList lines = {QStringLiteral("01=Сельхозугодья"), QStringLiteral("01.01=Пашня"),
                               QStringLiteral("02=Леса")};
    for (const char* file : {"code_shifr.txt", "code_ci.txt", "code_6zem.txt"})
        ASSERT_TRUE(
            testsupport::writeBytes(GlobalVar.Settings.AppDir + QLatin1Char('/') + QLatin1String(file),
                                    engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")))));
    TFormCadAuto form;
    // The rows point at widgets of the form above, so the form must outlive this table.
    const struct {
        QPushButton* Button;
        QLineEdit* Edit;
        const char* Caption;
    } cases[] = {{form.BBrowseShifr, form.EditShifr, "Шифр рядка:"},
                 {form.BBrowseCI, form.EditCI, "Целевое использование:"},
                 {form.BBrowse6zem, form.Edit6zem, "код угодья (см. по 1051):"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        // The text in the edit decides which item is current when the picker opens, here 01.
        c.Edit->setText(QStringLiteral("01"));
        QString caption, current;
        Dialogs.Then([&](QDialog& d) {
            // A cast to a reference throws when another kind of dialog has opened, so a wrong
            // dialog cannot pass unnoticed.
            auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
            caption = chooser.LabelCaption->text();
            current = chooser.TreeView1->currentItem()->text(0);
            // Moves from 01 to its child 01.01; of the chosen line "01.01=Пашня" only the part
            // before the equals sign reaches the edit.
            chooser.TreeView1->setCurrentItem(chooser.TreeView1->currentItem()->child(0));
            chooser.BSave->click();
        });
        c.Button->click();
        EXPECT_EQ(caption, QString::fromUtf8(c.Caption));
        EXPECT_EQ(current, QStringLiteral("01=Сельхозугодья"));
        EXPECT_EQ(c.Edit->text(), QStringLiteral("01.01"));
        // The second opening is rejected and must leave the code picked by the first.
        Dialogs.Then([](QDialog& d) { d.reject(); });
        c.Button->click();
        EXPECT_EQ(c.Edit->text(), QStringLiteral("01.01"));
    }
}

TEST_F(BatchOptionsTest, TheFolderBrowserStartsAtThePathAndAChosenFolderReplacesIt)
{
    const QString start = Folder(QStringLiteral("start"));
    const QString chosen = Folder(QStringLiteral("start/plots"));
    TFormCadAuto form;
    form.EditPath->setText(start);
    QString title, directory;
    Dialogs.Then([&](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        // Copied out while the dialog is open, to be compared after the click has returned.
        title = dialog.windowTitle();
        directory = dialog.directory().absolutePath();
        dialog.setDirectory(chosen);
        d.accept();
    });
    form.BBrowse->click();
    EXPECT_EQ(title, QStringLiteral("Выберите директорию"));
    // Both sides go through QDir, so two spellings of one folder compare equal.
    EXPECT_EQ(directory, QDir(start).absolutePath());
    EXPECT_EQ(QDir(form.EditPath->text()).absolutePath(), QDir(chosen).absolutePath());
    // Rejecting the second browser must keep the folder chosen in the first.
    Dialogs.Then([](QDialog& d) { d.reject(); });
    form.BBrowse->click();
    EXPECT_EQ(QDir(form.EditPath->text()).absolutePath(), QDir(chosen).absolutePath());
}

TEST_F(BatchOptionsTest, AdjoinerOptionsChangeOnlyWhenAccepted)
{
    TFormCadAuto form;
    // Start values that differ from the ones typed below (1 against 2.5, 3 against 8), so a change
    // by either button would show.
    CadastreSettings.AdjoinBorderHeight = 1;
    CadastreSettings.AdjoinBorderDirectionLength = 3;
    AdjoinBorderUseDirection = true;
    Dialogs.Then([](QDialog& d) {
        auto& options = dynamic_cast<TFormAdjoinCreate&>(d);
        // A decimal comma is accepted: "2,5" arrives as 2.5 once the dialog is confirmed.
        options.EditBorderHeight->setText(QStringLiteral("2,5"));
        options.EditDirectionLength->setText(QStringLiteral("8"));
        options.BCancel->click();
    });
    form.BSettAdjoiner->click();
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 1.0);
    EXPECT_EQ(CadastreSettings.AdjoinBorderDirectionLength, 3.0);
    Dialogs.Then([](QDialog& d) {
        auto& options = dynamic_cast<TFormAdjoinCreate&>(d);
        options.EditBorderHeight->setText(QStringLiteral("2,5"));
        options.EditDirectionLength->setText(QStringLiteral("8"));
        options.BOk->click();
    });
    form.BSettAdjoiner->click();
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 2.5);
    EXPECT_EQ(CadastreSettings.AdjoinBorderDirectionLength, 8.0);
    // No script left over means that both clicks really opened the dialog.
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(BatchOptionsTest, TheStartRegistrationMakesOneFormForTheRun)
{
    // The form already in place is set aside, because the registration makes a new one only while
    // the global is null.
    QPointer<TFormCadAuto> saved = FormCadAuto;
    FormCadAuto = nullptr;
    InstallCadastreToolsHooks();
    ASSERT_NE(FormCadAuto, nullptr);
    TFormCadAuto* first = FormCadAuto;
    // This box starts checked, so finding it unchecked after the second call shows that the same
    // form, with its state, was kept.
    first->CheckBoxNums->setChecked(false);
    InstallCadastreToolsHooks();
    EXPECT_EQ(FormCadAuto.data(), first);
    EXPECT_FALSE(FormCadAuto->CheckBoxNums->isChecked());
    EXPECT_TRUE(MapWindowHooks().RunCadastreAutomation != nullptr);
    // The form made here belongs to this test, so it is deleted before the earlier pointer is put
    // back.
    delete first;
    FormCadAuto = saved;
}
