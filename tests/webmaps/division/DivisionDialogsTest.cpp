// The set dialog "Настройка" and the layer dialog "Параметры слоя": field names from a table's
// header, browsing, the name checks, the other-table chooser, and the layer style text the layer
// dialog builds on the table opened in the work map.
#include "DivisionFixture.h"
#include "app/dialogs/TFormLabelProperty.h"
#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/ValueScope.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "engine/MapEngine.h"
#include "platform/RecordingMessageService.h"
#include "webmaps/division/LayerStyleText.h"
#include "webmaps/division/TFormAdminDivisionEdit.h"
#include "webmaps/division/TFormAdminDivisionLayerProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Answers a file dialog as a user typing the names into its name box (several names quoted).
testsupport::DialogScripts::Script chooseFiles(const QStringList& Paths)
{
    // The names are captured by value, since the script runs after this function has returned.
    return [Paths](QDialog& D) {
        auto& dialog = dynamic_cast<QFileDialog&>(D);
        // This is the object name of the name box in Qt's own file dialog. A native dialog has no
        // such child, and the ASSERT then stops the script.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // A single name goes in as it is. Several are each quoted and parted by spaces, as in
        // "a.tab" "b.tab", which is how the name box accepts a multiple choice.
        if (Paths.size() == 1)
            edit->setText(Paths.first());
        else
            edit->setText(QLatin1Char('"') + Paths.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
        // QFileDialog makes accept() protected while it is public in QDialog, hence the cast. The
        // call is virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();
    };
}

// Lists the entries of the box only; text typed into its edit field is not among them, so tests
// check currentText() separately.
QStringList items(const QComboBox* Box)
{
    QStringList list;
    for (int i = 0; i < Box->count(); ++i)
        list << Box->itemText(i);
    return list;
}

// Runs the two dialogs without the program, on an empty map of the test's own that stands in as
// the work map.
class DivisionDialogs : public ::testing::Test {
protected:
    void SetUp() override { Set = divisiontest::WriteDivisionTables(Tables); }

    // The layer dialog of Dialog shown on the settlements' table with StyleText; Script works it.
    QString EditStyle(TFormAdminDivisionEdit& Dialog, const QString& StyleText,
                      testsupport::DialogScripts::Script Script)
    {
        // The dialog finds the table through this edit, so each call goes back to the settlements'
        // file whatever a test has put there.
        Dialog.ENPFile->setText(Set.Level(TDivisionLevel::NP).File);
        // Passed by reference and changed only if the layer dialog is confirmed, so a cancelled
        // dialog makes this helper return StyleText as given.
        QString text = StyleText;
        Dialogs.Then(std::move(Script));
        Dialog.EditLayerStyle(Dialog.ENPFile, text);
        return text;
    }

    testsupport::ScratchDir Tables;
    TDivisionItem Set;
    engine::Map Work;
    // Puts Work in the place of the global work map for the length of a test. Work is declared
    // above it and so outlives the replacement.
    ValueScope<QPointer<engine::Map>> WorkScope{WorkMap, QPointer<engine::Map>(&Work)};
    platform::RecordingMessageService Messages;
    testsupport::DialogScripts Dialogs;
};

} // namespace

TEST_F(DivisionDialogs, FieldNamesComeFromTheHeadersFieldLinesOnly)
{
    const QString header = Tables.file("meta.tab");
    // Only the header is written, with no data behind it, so the names must come from its text.
    // "Index 1" after a field and the metadata lines below the list must not end up in a name or
    // become names.
    ASSERT_TRUE(testsupport::writeBytes(
        header, "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\n"
                "Definition Table\r\n  Type NATIVE Charset \"WindowsCyrillic\"\r\n"
                "  Fields 3\r\n    KOATUU Char (10) ;\r\n    NAME Char (40) Index 1 ;\r\n"
                "    TYPE Char (10) ;\r\n begin_metadata\r\n"
                "\"\\IsReadOnly\" = \"FALSE\"\r\nend_metadata\r\n"));
    TFormAdminDivisionEdit dialog{QStringList()};
    dialog.ERaionFile->setText(header);
    // One entered name is in the header and the other is not, to show what loading keeps and what
    // it drops.
    dialog.CBRaionFieldCaption->setEditText("NAME");
    dialog.CBRaionFieldCoatuu->setEditText("KOD");
    dialog.LoadFieldNames(dialog.ERaionFile, dialog.CBRaionFieldCaption, dialog.CBRaionFieldCoatuu,
                          dialog.CBRaionFieldTip);
    // The three boxes offer the same names, in the header's order.
    for (QComboBox* box : {dialog.CBRaionFieldCaption, dialog.CBRaionFieldCoatuu, dialog.CBRaionFieldTip})
        EXPECT_EQ(items(box), (QStringList{"KOATUU", "NAME", "TYPE"}));
    EXPECT_EQ(dialog.CBRaionFieldCaption->currentText(), "NAME");
    // "KOD" is no field of this table, so the box loses both its selection and its text.
    EXPECT_EQ(dialog.CBRaionFieldCoatuu->currentIndex(), -1);
    EXPECT_EQ(dialog.CBRaionFieldCoatuu->currentText(), "");
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // A table that is not there: the boxes stay empty and the box says so.
    dialog.ERaionFile->setText(Tables.file("missing.tab"));
    dialog.LoadFieldNames(dialog.ERaionFile, dialog.CBRaionFieldCaption, dialog.CBRaionFieldCoatuu,
                          dialog.CBRaionFieldTip);
    // The names of the table loaded before must go as well, or fields of another file would still
    // be on offer.
    EXPECT_EQ(dialog.CBRaionFieldCaption->count(), 0);
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{"Файл \"" + Tables.file("missing.tab") + "\" не найден!"});
}

TEST_F(DivisionDialogs, BrowsingToATableWithoutTheTypeFieldLeavesTheTypeBoxEmpty)
{
    // A table with the same code and name fields as the set's own, but without TYPE.
    const QString plain = Tables.file("plain.tab");
    engine::Fields fields;
    fields.AddStringField("KOATUU", 10);
    fields.AddStringField("NAME", 40);
    testsupport::WriteTable(plain, fields, engine::Features());

    TFormAdminDivisionEdit dialog{QStringList()};
    // Loading an existing set is what turns the dialog from a new set to an edited one.
    dialog.LoadFrom(Set);
    EXPECT_FALSE(dialog.FIsNew);
    EXPECT_EQ(dialog.CBNPFieldTip->currentText(), "TYPE");
    QString startedAt;
    Dialogs.Then([&](QDialog& D) {
        // Read before a name is typed: at this moment the selection is still the file the dialog
        // was opened on.
        startedAt = static_cast<QFileDialog&>(D).selectedFiles().value(0);
        // chooseFiles only builds a script, so it is called at once on the dialog already open.
        chooseFiles({plain})(D);
    });
    dialog.BBrowseNPFile->click();
    EXPECT_EQ(startedAt, Set.Level(TDivisionLevel::NP).File);
    EXPECT_EQ(dialog.ENPFile->text(), plain);
    // Names that the new table also has survive the change of file.
    EXPECT_EQ(dialog.CBNPFieldCaption->currentText(), "NAME");
    EXPECT_EQ(dialog.CBNPFieldCoatuu->currentText(), "KOATUU");
    // TYPE is missing from the new table, so the choice is dropped, and the set handed back
    // carries an empty type field too.
    EXPECT_EQ(dialog.CBNPFieldTip->currentIndex(), -1);
    EXPECT_EQ(dialog.CBNPFieldTip->currentText(), "");
    EXPECT_EQ(dialog.Result().Level(TDivisionLevel::NP).FieldTip, "");
}

TEST_F(DivisionDialogs, ANewSetNeedsANameNoOtherSetHasWhileAnEditedOneMayRepeatOne)
{
    // Each row runs on a dialog of its own. A null Balloon means that the input is accepted and no
    // message appears.
    struct Case {
        const char* Name;
        bool IsNew;
        const char* Caption;
        const char* Balloon; // nullptr: accepted
    } cases[] = {
        {"empty", true, "", "Не введено значение!"},
        {"empty, edited", false, "", "Не введено значение!"},
        {"other letter case", true, "одеська", "Такое значение уже в списке."},
        {"edited takes another's name", false, "одеська", nullptr},
        {"new name", true, "Львівська", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        // The list holds the names already taken. Comparing "одеська" with "Одеська" shows that
        // letter case is ignored, for Cyrillic as well.
        TFormAdminDivisionEdit dialog(QStringList{QStringLiteral("Київська"), QStringLiteral("Одеська")});
        if (!c.IsNew)
            dialog.LoadFrom(TDivisionItem());
        dialog.ECaption->setText(QString::fromUtf8(c.Caption));
        // Called directly, without showing the dialog or pressing its button.
        EXPECT_EQ(dialog.ValidateInput(), c.Balloon == nullptr);
        const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
        if (c.Balloon) {
            // Stops the test if there is no balloon, since the lines below index the first one.
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Caption, "Ошибка");
            EXPECT_EQ(balloons[0].Text, QString::fromUtf8(c.Balloon));
        } else {
            EXPECT_TRUE(balloons.isEmpty());
        }
    }
}

TEST_F(DivisionDialogs, ChosenOtherTablesFillTheSelectedRowThenTheFirstEmptyOnes)
{
    TFormAdminDivisionEdit dialog{QStringList()};
    QTableWidget* list = dialog.ListViewOthers;
    // The rows and their items exist from the start, which is why item(r, 0) can be used without a
    // null check.
    ASSERT_EQ(list->rowCount(), 20);
    list->item(0, 0)->setText("/d/listed.tab");
    list->item(2, 0)->setText("/d/other.tab");
    // The selected row takes the first file chosen, even though empty rows lie above it.
    list->setCurrentCell(4, 0);
    // With rows 0 and 2 taken and row 4 selected, the three files land in rows 4, 1 and 3: the
    // selected row first, then the empty ones from the top.
    const QStringList chosen = {Set.Level(TDivisionLevel::Obl).File, Set.Level(TDivisionLevel::Raion).File,
                                Set.Level(TDivisionLevel::Rada).File};
    Dialogs.Then(chooseFiles(chosen));
    dialog.POPUP_OPEN_OTHER->trigger();
    EXPECT_EQ(list->item(4, 0)->text(), chosen[0]);
    EXPECT_EQ(list->item(1, 0)->text(), chosen[1]);
    EXPECT_EQ(list->item(3, 0)->text(), chosen[2]);
    EXPECT_EQ(list->item(2, 0)->text(), "/d/other.tab");

    // A file a row holds already is not listed twice.
    list->setCurrentCell(5, 0);
    Dialogs.Then(chooseFiles({chosen[1]}));
    dialog.POPUP_OPEN_OTHER->trigger();
    EXPECT_EQ(list->item(5, 0)->text(), "");
    // Others keeps the positions of the rows, blanks included, so row 5 comes back as an empty
    // string.
    EXPECT_EQ(dialog.Result().Others.mid(0, 6),
              (QStringList{"/d/listed.tab", chosen[1], "/d/other.tab", chosen[2], chosen[0], ""}));
}

TEST_F(DivisionDialogs, TheLayerDialogBuildsTheStyleTextAndTheWorkMapEndsEmpty)
{
    // Held by pointer so that the dialog can be destroyed in the middle of the test, whose last
    // part checks what that does to the work map.
    auto setDialog = std::make_unique<TFormAdminDivisionEdit>(QStringList());
    // The zoom range off with an empty minimum writes 0; the label field of the incoming text stays
    // when the label settings were not opened.
    QString text = EditStyle(
        *setDialog, QStringLiteral("1*1*0*1*500*9000*0*?*1*0*0*0*0*2*1*0*1*100*0*1*NAME?"), [](QDialog& D) {
            auto& d = dynamic_cast<TFormAdminDivisionLayerProperty&>(D);
            EXPECT_EQ(d.windowTitle(), "Параметры слоя");
            EXPECT_EQ(d.LabelLayerName->text(), "np.tab");
            EXPECT_TRUE(d.CheckBoxZoomUse->isChecked());
            EXPECT_EQ(d.EditZoomMin->text(), "500");
            EXPECT_TRUE(d.EditZoomMin->isEnabled());
            // Clicking toggles the box, so this turns the range off, and the edit for the minimum
            // is disabled with it.
            d.CheckBoxZoomUse->click();
            EXPECT_FALSE(d.EditZoomMin->isEnabled());
            d.EditZoomMin->clear();
            d.CheckBoxVisible->click();
            d.BOk->click();
        });
    EXPECT_TRUE(text.startsWith("0*1*0*0*0*9000*0*")) << text.toStdString();
    EXPECT_EQ(LayerStyleLabelField(text), "NAME");
    EXPECT_EQ(Work.Layers().Count(), 1) << "the table stays open while the set dialog lives";

    // The text applies back to the same settings.
    engine::Layer& layer = Work.Layers().Item(1);
    ApplyLayerStyle(text, layer, &Work.Datasets().Item(1));
    // Reading the values back from the layer must give the same text character for character, so
    // nothing is lost between text and layer.
    EXPECT_EQ(LayerStyleText(LayerStyleValuesOf(layer)), text);

    // A negative minimum with the range on is refused at the edit; cancel keeps the text.
    Messages.Clear();
    const QString kept = EditStyle(*setDialog, text, [&](QDialog& D) {
        auto& d = dynamic_cast<TFormAdminDivisionLayerProperty&>(D);
        // The text saved above has the range off, so this click turns it on again; the minimum is
        // checked with the range in use.
        d.CheckBoxZoomUse->click();
        d.EditZoomMin->setText("-5");
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        // The refused dialog is still open, and cancelling it is what lets EditStyle return.
        d.BCancel->click();
    });
    EXPECT_EQ(kept, text);
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Caption, "Предупреждение");
    EXPECT_EQ(balloons[0].Text, "Значение не может быть меньше 0.");

    // The label settings confirmed choose the field; the style buttons show samples.
    text = EditStyle(*setDialog, text, [&](QDialog& D) {
        auto& d = dynamic_cast<TFormAdminDivisionLayerProperty&>(D);
        // Overriding the style enables the style buttons.
        d.CheckBoxOverrideStyle->click();
        EXPECT_TRUE(d.BPickStyleRegion->isEnabled());
        EXPECT_FALSE(d.BPickStyleRegion->icon().isNull());
        EXPECT_EQ(d.FRegionGlyph.size(), QSize(30, 30));
        // Queued from inside the running script, because the label dialog opens from this one and
        // must find its script ready when BPickLabel is clicked.
        Dialogs.Then([](QDialog& L) {
            auto& labels = dynamic_cast<TFormLabelProperty&>(L);
            // The label dialog starts from the field stored in the style text, not from the
            // table's first field, which is KOATUU.
            EXPECT_EQ(labels.ComboBoxField->currentText(), "NAME");
            labels.ComboBoxField->setCurrentText("KOATUU");
            labels.BOk->click();
        });
        d.BPickLabel->click();
        d.BOk->click();
    });
    EXPECT_EQ(LayerStyleLabelField(text), "KOATUU");
    // The seventh value is now 1 for the overridden style; the values before it are as the first
    // edit left them.
    EXPECT_TRUE(text.startsWith("0*1*0*0*0*9000*1*")) << text.toStdString();

    // A table that does not open: the box names it, and the text stays.
    {
        // EditLayerStyle is called directly here: the helper would set the path back to the
        // existing table and queue a script that no dialog would use.
        TFormAdminDivisionEdit& dialog = *setDialog;
        dialog.ENPFile->setText(Tables.file("missing.tab"));
        QString unchanged = text;
        Messages.Clear();
        dialog.EditLayerStyle(dialog.ENPFile, unchanged);
        EXPECT_EQ(unchanged, text);
        const QStringList errors = Messages.TextsOfKind(platform::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1);
        // Only the beginning is compared, since the reason after "Ошибка: " is not fixed by this
        // test.
        EXPECT_TRUE(errors[0].startsWith("Действие: Открыть таблицу \"" + Tables.file("missing.tab") +
                                         "\". Ошибка: "))
            << errors[0].toStdString();
    }
    // The set dialog gone, the work map holds nothing.
    Work.Layers().Add(Set.Level(TDivisionLevel::Obl).File);
    // One more layer was added without the dialog, so destroying it must empty the whole work map
    // and not just close the table it opened itself.
    setDialog.reset();
    EXPECT_EQ(Work.Layers().Count(), 0);
    // The datasets are checked too: removing a layer alone could leave its table open.
    EXPECT_EQ(Work.Datasets().Count(), 0);
}
