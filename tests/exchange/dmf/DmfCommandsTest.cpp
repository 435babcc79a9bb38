// The DMF commands in the running program, triggered in the real main window with their dialogs
// answered by scripts: "Импорт Digitals DMF" (the catalogue opened in a new window, the question
// about an existing catalogue folder) and "Сохранить в Digitals DMF".
#include "exchange/dmf/DmfExchangeTestSupport.h"
#include "exchange/dmf/DmfLibraryTestSupport.h"

#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "common/DialogScripts.h"
#include "common/ValueScope.h"
#include "common/WidgetInput.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "documents/WorkspaceTestSupport.h"
#include "engine/Datasets.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/commands/InstallDmfCatalogue.h"
#include "exchange/dmf/commands/TFormDMFLibEdit.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs the import, the save and the library editor through the main window's actions. Each test
// starts with d/t.dmf in the scratch folder, a linked global library and a map of its own as the
// work map. Dialog and message answers are queued before the trigger, and files, windows and
// messages are checked after it.
class DmfCommands : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Filled just when empty, since an earlier test in the same process may have loaded the
        // list already; the projection dialog of the import needs it.
        if (ProjectionCatalogue.isEmpty())
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
        // The import tests can then check that the work map is left without layers and datasets.
        WorkMap = &Work;
        // The program's template DMF: the global library is linked to it.
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/Noname1.dmf")),
                                GlobalVar.Settings.AppDir + QStringLiteral("/Noname1.dmf")));
        // Comes after the copying of the template, and before the main window is made.
        InstallDmfCatalogue();
        Form = std::make_unique<TFormMain>();
        D = Scratch.file(QStringLiteral("d"));
        QDir().mkpath(D);
        File = D + QStringLiteral("/t.dmf");
        ASSERT_TRUE(testsupport::writeBytes(File, dmffixture::TDmf()));
    }
    // The windows are closed before the library goes, and the projection dialog's form is freed
    // before the base fixture puts the settings back.
    void TearDown() override
    {
        Form.reset();
        DmfLibrary.reset();
        FreeFormDlgMapProj();
        WorkspaceTest::TearDown();
    }
    // Triggers the main window's action Name once the main window has enabled it (its commands
    // follow the active child, which a new window becomes when the window system activates it).
    void Trigger(const char* Name)
    {
        QAction* action = Form->Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr);
        // Waiting replaces a fixed delay: the action may be disabled until a new child window has
        // become active. If that does not happen, the failure names the action.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    }
    // The file dialog gets the DMF file, the picker confirms the proposed projection.
    void AnswerDialogs()
    {
        Dialogs.Then(ChooseFile(File));
        // Scripts are used in the order they are queued: the file dialog first, the projection
        // dialog second. The static_cast depends on that order.
        Dialogs.Then([](QDialog& Dialog) {
            auto& picker = static_cast<TFormDlgMapProj&>(Dialog);
            picker.BSave->click();
        });
    }
    QString CatalogueEdit() const
    {
        auto* edit = Form->findChild<QLineEdit*>(QStringLiteral("EDMFCatalog"));
        return edit ? edit->text() : QStringLiteral("<no edit>");
    }
    QString FolderQuestion() const
    {
        // The folder in the question is "t", taken from "t.dmf" in the same directory.
        return QStringLiteral("Каталог \"") + D +
               QStringLiteral("/t\" из файла DMF уже существует. Очистить директорию?");
    }

    TMainWindowHooksScope MainHooks;
    ValueScope<QString> CatalogueDir{DmfCatalogueDir, QString()};
    ValueScope<QString> LastFile{LastDmfFile, QString()};
    ValueScope<QString> TemplateFile{DmfTemplateFile, QString()};
    // The start value is the current one, so the list stays as it is.
    ValueScope<QList<mxCoordSys>> Catalogue{ProjectionCatalogue, ProjectionCatalogue};
    // WorkMap is a QPointer. Work is declared further down and so destroyed earlier, at which
    // point the pointer turns null instead of dangling until this scope ends.
    ValueScope<QPointer<engine::Map>> SavedWork{WorkMap, WorkMap};
    // Column 1 holds the layer names in the editor's model.
    ValueScope<int> SortColumn{DmfEditorSortColumn, 1};
    // -1 stands for no remembered row, so the first opening of the editor does not depend on an
    // earlier test.
    ValueScope<int> LastIndex{DmfEditorLastIndex, -1};
    engine::Map Work;
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    QString D, File;
};

} // namespace

TEST_F(DmfCommands, ImportOpensTheCatalogueInANewWindow)
{
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
    // Compares the order as well as the names: the file is chosen before the projection is
    // confirmed.
    EXPECT_EQ(Dialogs.Shown,
              (QStringList{QStringLiteral("OpenDialogDmf"), QStringLiteral("FormDlgMapProj")}));
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().value(0).toStdString();
    EXPECT_EQ(LastDmfFile, File);
    const QString folder = D + QStringLiteral("/t");

    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap* w = Form->MapForms().first();
    EXPECT_EQ(w->FDmfCatalogue, folder);
    TMapXLayer* layer = FindLayerByTableName(w->FLayers, QStringLiteral("DefaultLayer"));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->Layer, nullptr);
    const engine::Features all = layer->Layer->AllFeatures();
    // Checked first because Item counts from 1: Item(1) is the one object and needs a count of at
    // least 1.
    ASSERT_EQ(all.Count(), 1);
    EXPECT_EQ(all.Item(1).Type(), engine::FeatureType::Region);
    // The width of the square in "t.dmf", from 0 to 10.
    EXPECT_EQ(all.Item(1).Bounds().Width(), 10);
    // The edit follows the active child window, which may change a moment after the trigger has
    // returned, hence the wait.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return CatalogueEdit() == folder; }))
        << CatalogueEdit().toStdString();
    EXPECT_TRUE(Form->Action(QStringLiteral("ACT_DMF_SAVE"))->isEnabled());
    // The result belongs in the new window; nothing may remain in the work map, neither a layer
    // nor an open dataset.
    EXPECT_EQ(Work.Layers().Count(), 0);
    EXPECT_EQ(Work.Datasets().Count(), 0);
}

TEST_F(DmfCommands, AnExistingFolderIsClearedKeptOrLeftAlone)
{
    // The first import creates the folder without a question, since it does not exist yet. The
    // cases below then meet an existing one.
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
    ASSERT_EQ(Form->MapForms().size(), 1);
    const QString folder = D + QStringLiteral("/t");
    const QString table = folder + QStringLiteral("/DefaultLayer.tab");
    // A foreign file and a subfolder, neither of them part of a table, to see what clearing the
    // folder touches.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/notes.txt"), "keep"));
    ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/sub/file.txt"), "keep"));

    // Cancel stops the import; Yes and No both go on, with and without clearing the folder.
    const struct {
        platform::MessageButton Answer;
        bool Opens;
    } cases[] = {{platform::MessageButton::Cancel, false},
                 {platform::MessageButton::Yes, true},
                 {platform::MessageButton::No, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        Messages.Clear();
        // The old table's row gets a stamp that a rebuilt table no longer has.
        testsupport::WriteSquareTable(table, 100, 100, 5);
        // Read after the stamp is written, so that on Cancel the stamped table itself is the
        // reference.
        const QByteArray before = testsupport::readBytes(table);
        const qsizetype windows = Form->MapForms().size();
        Dialogs.Then(ChooseFile(File));
        // The projection dialog comes only if the import goes on. A script queued for Cancel would
        // stay unused and spoil the Pending check at the end of the pass.
        if (c.Opens)
            Dialogs.Then([](QDialog& Dialog) { static_cast<TFormDlgMapProj&>(Dialog).BSave->click(); });
        Messages.Answer(c.Answer);
        Trigger("ACT_DMF_IMPORT");
        const QStringList questions = Messages.TextsOfKind(platform::MessageKind::Question);
        EXPECT_EQ(questions, QStringList{FolderQuestion()});
        // Windows from earlier passes stay open, so the expected number is counted from the one
        // just before the trigger.
        EXPECT_EQ(Form->MapForms().size(), windows + (c.Opens ? 1 : 0));
        const dmfexchangetest::GdalTable t = dmfexchangetest::ReadTable(table);
        if (c.Opens) {
            // The square from the DMF, 0 to 10, as a closed ring of five points. The stamp lay at
            // 100 with size 5, so this geometry proves that the table was rebuilt, and it has to
            // be for No as well as for Yes.
            EXPECT_EQ(dmfexchangetest::Geometries(t),
                      QStringList{QStringLiteral("POLYGON ((0 0,0 10,10 10,10 0,0 0))")});
        } else {
            EXPECT_EQ(testsupport::readBytes(table), before);
        }
        // Checked for the three answers alike: even Yes leaves the foreign file and the
        // subfolder's content in place.
        EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/notes.txt")), QByteArray("keep"));
        EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/sub/file.txt")), QByteArray("keep"));
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
}

TEST_F(DmfCommands, SaveWritesTheWindowsObjectsIntoTheChosenFile)
{
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
    ASSERT_EQ(Form->MapForms().size(), 1);
    Messages.Clear();
    // Taken before the save, to check the carried-over part of the new file and to show that the
    // source file is not written to.
    const QByteArray linked = testsupport::readBytes(File);
    const QString out = D + QStringLiteral("/out.dmf");
    QString startedWith;
    // Reads the proposed name first, then picks another file. The proposal is the file imported
    // before, and after the save the chosen one takes its place in LastDmfFile.
    Dialogs.Then([&](QDialog& Dialog) {
        startedWith = static_cast<QFileDialog&>(Dialog).selectedFiles().value(0);
        ChooseFile(out)(Dialog);
    });
    Trigger("ACT_DMF_SAVE");
    EXPECT_EQ(startedWith, File);
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Information),
              QStringList{QStringLiteral("Завершено.")});
    EXPECT_EQ(LastDmfFile, out);

    // The header, layers and parameters of "t.dmf", then the square as object 1 without labels.
    dmffixture::FileSpec expected;
    dmffixture::Object square = dmffixture::SquareObject();
    // The fixture's square carries texts that the saved object does not have, so they are dropped
    // from the expected one.
    square.Text.clear();
    expected.Objects.push_back(square);
    const QByteArray written = testsupport::readBytes(out);
    EXPECT_EQ(written.size(), 2496);
    // The first 2268 bytes come unchanged from the linked file; 2496 - 2268 leaves 228 bytes after
    // them.
    EXPECT_EQ(written.left(2268), linked.left(2268));
    // Compared as spaced hex text, so that a failure shows the differing bytes readably. This
    // check covers the whole file; the two before it narrow down where a difference lies.
    EXPECT_EQ(written.toHex(' ').toStdString(), dmffixture::Build(expected).toHex(' ').toStdString());
    EXPECT_EQ(testsupport::readBytes(File), linked);
}

TEST_F(DmfCommands, SavingOverAnExistingFileAsksFirst)
{
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
    ASSERT_EQ(Form->MapForms().size(), 1);
    const QString out = D + QStringLiteral("/out.dmf");
    // Three bytes that no DMF writer would produce, so any write to the file shows.
    ASSERT_TRUE(testsupport::writeBytes(out, "old"));
    Messages.Clear();
    Dialogs.Then(ChooseFile(out));
    Messages.Answer(platform::MessageButton::No);
    Trigger("ACT_DMF_SAVE");
    EXPECT_EQ(
        Messages.TextsOfKind(platform::MessageKind::Question),
        QStringList{QStringLiteral("Файл \"") + out + QStringLiteral("\" уже существует.\rЗаменить его?")});
    EXPECT_EQ(testsupport::readBytes(out), QByteArray("old"));
    // The "Завершено." message belongs to a finished save and must not follow a refused one.
    EXPECT_TRUE(Messages.TextsOfKind(platform::MessageKind::Information).isEmpty());
}

namespace {

// A cast to a reference throws std::bad_cast when another dialog has opened, so a wrong dialog
// does not go on as an editor.
TFormDMFLibEdit& Editor(QDialog& Dialog)
{
    return dynamic_cast<TFormDMFLibEdit&>(Dialog);
}

QString RowName(TFormDMFLibEdit& E, int Row)
{
    return E.Model()->item(Row, 1)->text();
}

// Group rows carry "*" in column 2. With Group true the first such row is returned, with false the
// first row without it, and -1 if there is none.
int FirstRow(TFormDMFLibEdit& E, bool Group)
{
    for (int row = 0; row < E.Model()->rowCount(); ++row)
        if ((E.Model()->item(row, 2)->text() == QStringLiteral("*")) == Group)
            return row;
    return -1;
}

} // namespace

TEST_F(DmfCommands, EditorSearchWrapsUntilCancelAndFindsTheNextRow)
{
    const QString wrap = QStringLiteral("Далее не найдено.\rПродолжить с начала списка?");
    Dialogs.Then([&](QDialog& Dialog) {
        TFormDMFLibEdit& e = Editor(Dialog);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Редактор библиотеки DMF"));
        // No map window is open in this test, so the editor shows the global library, one row for
        // each item.
        EXPECT_EQ(e.Model()->rowCount(), DmfLibrary->Count());
        e.ESearchText->setText(QStringLiteral("жжжж"));
        // Each Ok starts the search again from the top, and as nothing matches, the question
        // returns. Ok, Ok, Cancel therefore gives three questions; without the Cancel the search
        // would have no end.
        Messages.Answer(platform::MessageButton::Ok);
        Messages.Answer(platform::MessageButton::Ok);
        Messages.Answer(platform::MessageButton::Cancel);
        e.BSearch->click();
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question), (QStringList{wrap, wrap, wrap}));
        // A search that finds nothing leaves no row selected.
        EXPECT_EQ(e.SelectedRow(), -1);

        Messages.Clear();
        // Typed in capitals while the rows are compared in lower case: the search matches the
        // beginning of a name regardless of case.
        e.ESearchText->setText(QStringLiteral("АВТО"));
        e.BSearch->click();
        const int first = e.SelectedRow();
        ASSERT_GE(first, 0);
        EXPECT_TRUE(RowName(e, first).toLower().startsWith(QStringLiteral("авто")))
            << RowName(e, first).toStdString();
        testsupport::KeyClick(e.ESearchText, Qt::Key_Return); // Enter searches as well
        const int second = e.SelectedRow();
        EXPECT_GT(second, first);
        EXPECT_TRUE(RowName(e, second).toLower().startsWith(QStringLiteral("авто")));
        // No matching row may lie between the two hits, so the second search went to the next
        // match and did not skip one.
        for (int row = first + 1; row < second; ++row)
            EXPECT_FALSE(RowName(e, row).toLower().startsWith(QStringLiteral("авто")));
        EXPECT_TRUE(Messages.Shown.isEmpty());
        // Closes the dialog; Trigger returns only after that.
        e.BCancel->click();
    });
    Trigger("ACT_DMF_LIB");
    EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("TFormDMFLibEdit")});
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(DmfCommands, EditorKeepsEditsUntilSaved)
{
    const QString library = GlobalVar.Settings.AppDir + QStringLiteral("/dmflib.dat");
    // A known content in the library file shows whether an editor run has written to it.
    ASSERT_TRUE(testsupport::writeBytes(library, "old\r\n"));
    // Filled by the edit steps and read after the dialog has closed, so both variables live
    // outside the scripts that capture them.
    int edited = -1;
    QString editedName;
    // Edits: the region style (its border becomes the line) and the grid, where letters vanish.
    const auto edit = [&](TFormDMFLibEdit& e) {
        const int group = FirstRow(e, true);
        ASSERT_GE(group, 0);
        e.SelectRow(group);
        // A group has no style of its own, so the style buttons and the fill box are hidden for
        // it.
        EXPECT_FALSE(e.SelectedStyle.has_value());
        EXPECT_TRUE(e.BPickStyleSymbol->isHidden());
        EXPECT_TRUE(e.BPickStyleRegion->isHidden());
        EXPECT_TRUE(e.GroupBoxFill->isHidden());
        edited = FirstRow(e, false);
        editedName = RowName(e, edited);
        e.SelectRow(edited);
        ASSERT_TRUE(e.SelectedStyle.has_value());
        EXPECT_FALSE(e.BPickStyleSymbol->isHidden());
        EXPECT_FALSE(e.GroupBoxFill->isHidden());
        // Selecting a row fills the fields, which must not count as an edit.
        EXPECT_FALSE(e.BApply->isEnabled());
        e.EditFillX->setFocus();
        e.EditFillX->clear();
        // The "a" is refused by the field, which leaves "12"; this number is looked for in the
        // saved line later.
        testsupport::TypeText(e.EditFillX, QStringLiteral("1a2"));
        EXPECT_EQ(e.EditFillX->text(), QStringLiteral("12"));
        // Queued from inside the running editor script: the style dialog opens on top of the
        // editor at the click below.
        Dialogs.Then([](QDialog& Region) {
            auto* width = Region.findChild<QSpinBox*>(QStringLiteral("BorderWidth"));
            ASSERT_NE(width, nullptr);
            width->setValue(4);
            Region.accept();
        });
        e.BPickStyleRegion->click();
        ASSERT_TRUE(e.SelectedStyle.has_value());
        // The border width 4 set in the region dialog has to reach the line width too, so both are
        // read back from the one style.
        EXPECT_EQ(e.SelectedStyle->LineWidth(), 4);
        EXPECT_EQ(e.SelectedStyle->RegionBorderWidth(), 4);
        EXPECT_TRUE(e.BApply->isEnabled());
    };
    Dialogs.Then([&](QDialog& Dialog) {
        TFormDMFLibEdit& e = Editor(Dialog);
        edit(e);
        e.BCancel->click();
    });
    Trigger("ACT_DMF_LIB");
    EXPECT_EQ(testsupport::readBytes(library), QByteArray("old\r\n"));
    // The row is remembered even though the dialog was cancelled.
    EXPECT_EQ(DmfEditorLastIndex, edited);
    // Cancel has to leave the library in memory alone as well as the file.
    EXPECT_TRUE(DmfLibrary->Items[std::size_t(DmfLibrary->IndexOfName(editedName))].FillFlags.isEmpty());

    Dialogs.Then([&](QDialog& Dialog) {
        TFormDMFLibEdit& e = Editor(Dialog);
        EXPECT_EQ(e.SelectedRow(), edited); // the row of the last opening
        edit(e);
        e.BApply->click();
        // After a save there is nothing left to apply, so the button goes off until the next edit.
        EXPECT_FALSE(e.BApply->isEnabled());
        // Cancel after Apply closes the editor without taking back what was applied.
        e.BCancel->click();
    });
    Trigger("ACT_DMF_LIB");
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().value(0).toStdString();
    const QStringList lines =
        engine::Cp1251Decode(testsupport::readBytes(library)).split(QStringLiteral("\r\n"));
    QString line;
    // The "=" is part of the comparison, so a layer whose longer name begins with this one is not
    // taken for it.
    for (const QString& l : lines)
        if (l.startsWith(editedName + QLatin1Char('=')))
            line = l;
    // The typed 12 stands second among the five numbers, the others being 0.
    EXPECT_TRUE(line.endsWith(QStringLiteral("=0,12,0,0,0"))) << line.toStdString();
    // The same flags must be in the library in memory, so the change works without loading the
    // file again.
    const TDMFLibItem& item = DmfLibrary->Items[std::size_t(DmfLibrary->IndexOfName(editedName))];
    EXPECT_EQ(item.FillFlags, QStringLiteral("0,12,0,0,0"));
    EXPECT_FALSE(item.Style.isEmpty());
}

TEST_F(DmfCommands, EditorOfACatalogueWindowOpensALayerWithSpace)
{
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap* w = Form->MapForms().first();
    ASSERT_NE(WindowDmfLibrary(*w), nullptr);
    const QString name = QStringLiteral("Баки та цистерни, газгольдери");
    // The layer must be closed at the start, or the check after the dialog would prove nothing.
    ASSERT_EQ(FindLayerByTableName(w->FLayers, name), nullptr);
    Dialogs.Then([&](QDialog& Dialog) {
        TFormDMFLibEdit& e = Editor(Dialog);
        // The window's library: its own layer "DefaultLayer" is there, checked.
        int own = -1, closed = -1;
        for (int row = 0; row < e.Model()->rowCount(); ++row) {
            if (RowName(e, row) == QStringLiteral("DefaultLayer"))
                own = row;
            if (RowName(e, row) == name)
                closed = row;
        }
        ASSERT_GE(own, 0);
        ASSERT_GE(closed, 0);
        EXPECT_EQ(e.Model()->item(own, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(e.Model()->item(closed, 0)->checkState(), Qt::Unchecked);
        e.SelectRow(closed);
        // The key goes to the list, where Space toggles the check box of the selected row and
        // opens the layer with it.
        testsupport::KeyClick(e.ListLayers, Qt::Key_Space);
        EXPECT_EQ(e.Model()->item(closed, 0)->checkState(), Qt::Checked);
        // Cancel drops unsaved style edits, but a layer opened with Space stays open, as the
        // checks below show.
        e.BCancel->click();
    });
    Trigger("ACT_DMF_LIB");
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().value(0).toStdString();
    EXPECT_NE(FindLayerByTableName(w->FLayers, name), nullptr);
    // The table did not exist before, so opening the layer has also created its file in the
    // catalogue folder "t".
    EXPECT_TRUE(QFile::exists(D + QStringLiteral("/t/") + name + QStringLiteral(".tab")));
}
