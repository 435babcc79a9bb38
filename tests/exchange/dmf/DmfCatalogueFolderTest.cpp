// DMF catalogue folders in the running program: "Создать новый каталог" and "Выбрать каталог"
// triggered in the real main window, the map window's own library linked through its workspace, and
// single catalogue layers opened and closed.
#include "exchange/dmf/DmfLibraryTestSupport.h"

#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "common/DialogScripts.h"
#include "common/ValueScope.h"
#include "core/base/Files.h"
#include "core/layers/LayerLookup.h"
#include "documents/WorkspaceTestSupport.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "exchange/dmf/commands/DmfCatalogueFolder.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/commands/InstallDmfCatalogue.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <QAction>
#include <QCryptographicHash>
#include <QLineEdit>

namespace {

// Runs the catalogue commands in a real main window on a scratch folder. A test queues the answers
// to the dialogs first, then triggers the action, and afterwards reads the files, the recorded
// messages and the new map window.
class DmfCatalogueFolder : public WorkspaceTest {
protected:
    // The order matters: the base class prepares the settings whose AppDir is used here, the
    // template must lie there before the catalogue is installed, and the main window is made last,
    // when the global library is already linked.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        Template = GlobalVar.Settings.AppDir + QStringLiteral("/Noname1.dmf");
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/Noname1.dmf")), Template));
        InstallDmfCatalogue();
        ASSERT_TRUE(DmfLibrary && DmfLibrary->Linked) << LastMessage.toStdString();
        Form = std::make_unique<TFormMain>();
    }
    // The reverse of SetUp: the windows go first, while the library and the base fixture's
    // settings still exist.
    void TearDown() override
    {
        Form.reset();
        DmfLibrary.reset();
        WorkspaceTest::TearDown();
    }
    // Requires the action to be enabled, because triggering a disabled QAction does nothing and
    // the test would then fail later with a less clear result. A failed ASSERT leaves just this
    // helper, not the test that called it.
    void Trigger(const char* Name)
    {
        QAction* action = Form->Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << Name;
        action->trigger();
    }
    QString CatalogueEdit() const
    {
        auto* edit = Form->findChild<QLineEdit*>(QStringLiteral("EDMFCatalog"));
        // The marker keeps a missing edit apart from an empty one: a test that expects an empty
        // text fails if the widget is not found.
        return edit ? edit->text() : QStringLiteral("<no edit>");
    }
    // D/<Title>.dmf holding Bytes, the folder D/<title> with the tables Tables and the workspace
    // D/<Title>.gwp opening them and naming the folder.
    QString Catalogue(const QString& Title, const QByteArray& Bytes, const QStringList& Tables)
    {
        const QString d = Scratch.file(QStringLiteral("d"));
        const QString folder = d + QLatin1Char('/') + Title.toLower();
        QDir().mkpath(folder);
        // EXPECT is used because the ASSERT macros need a function returning void, and this one
        // returns the path.
        EXPECT_TRUE(testsupport::writeBytes(d + QLatin1Char('/') + Title + QStringLiteral(".dmf"), Bytes));
        QStringList lines;
        for (const QString& table : Tables) {
            const QString path = folder + QLatin1Char('/') + table + QStringLiteral(".tab");
            // Each table gets one square object, so a feature count of 1 later shows that the
            // existing table was opened.
            testsupport::WriteSquareTable(path, 0, 0, 10);
            lines << QStringLiteral("!LAYER 1") << QStringLiteral("/LAYER File=") + path;
        }
        lines << QStringLiteral("/DMF Catalog=") + folder;
        return Workspace(QStringLiteral("d/") + Title + QStringLiteral(".gwp"), lines);
    }

    TMainWindowHooksScope MainHooks;
    // These hold what the commands remember between calls. As members they are set up before SetUp
    // runs, so each test begins with empty paths.
    ValueScope<QString> CatalogueDir{DmfCatalogueDir, QString()};
    ValueScope<QString> LastFile{LastDmfFile, QString()};
    ValueScope<QString> TemplateFile{DmfTemplateFile, QString()};
    testsupport::DialogScripts Dialogs;
    QString Template;
    // Declared last and so destroyed first, should TearDown not have released it already.
    std::unique_ptr<TFormMain> Form;
};

} // namespace

TEST_F(DmfCatalogueFolder, NewCatalogueIsMadeFromTheTemplateAndOpened)
{
    const QByteArray templateBytes = testsupport::readBytes(Template);
    const QString d = Scratch.file(QStringLiteral("d"));
    QDir().mkpath(d);
    // The answer is queued before the trigger, since the dialog opens while the action is still
    // running.
    Dialogs.Then(ChooseFile(d + QStringLiteral("/T.dmf")));
    Trigger("ACT_DMF_NEW");
    EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("SaveDialogDmf")});
    // The text after << is built only on failure, and value(0) gives an empty entry instead of
    // reading past the end of an empty list.
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    // The folder takes the file's base name in lower case: "T.dmf" gives "t".
    const QString folder = d + QStringLiteral("/t");
    EXPECT_EQ(testsupport::readBytes(d + QStringLiteral("/T.dmf")), templateBytes);
    // Making the catalogue copies the template; the template itself must come out unchanged,
    // because the next catalogue is made from it.
    EXPECT_EQ(testsupport::readBytes(Template), templateBytes);
    EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/Default layer.aaa")),
              QByteArray("[PROPERTY]\r\n"));
    EXPECT_TRUE(dmflibtest::ReadFields(folder + QStringLiteral("/Default layer.tab")).Opened);
    const QStringList workspace = engine::Cp1251Decode(testsupport::readBytes(d + QStringLiteral("/T.gwp")))
                                      .split(QStringLiteral("\r\n"));
    // The last, empty string comes from the split: the file ends with a line break, and nothing
    // follows it.
    EXPECT_EQ(workspace,
              (QStringList{QStringLiteral("!LAYER 1"),
                           QStringLiteral("/LAYER File=") + folder + QStringLiteral("/Default layer.tab"),
                           QStringLiteral("/DMF Catalog=") + folder, QString()}));
    EXPECT_EQ(LastDmfFile, d + QStringLiteral("/T.dmf"));

    // The new window shows the layer, knows its catalogue and has a library linked to "T.dmf".
    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap* w = Form->MapForms().first();
    EXPECT_NE(FindLayerByTableName(w->FLayers, QStringLiteral("Default layer")), nullptr);
    EXPECT_EQ(w->FDmfCatalogue, folder);
    ASSERT_NE(WindowDmfLibrary(*w), nullptr);
    EXPECT_TRUE(WindowDmfLibrary(*w)->Linked);
    // The library knows the layer as "DefaultLayer", while its table is called "Default layer"
    // with a blank, so the two lookups use different names.
    EXPECT_GE(WindowDmfLibrary(*w)->IndexOfName(QStringLiteral("DefaultLayer")), 825);
    EXPECT_EQ(CatalogueEdit(), folder);
    EXPECT_TRUE(Form->Action(QStringLiteral("ACT_DMF_SAVE"))->isEnabled());

    // The template serves a second catalogue; the dialog starts with the last file.
    QString startedWith;
    // The preselected file has to be read before ChooseFile replaces it. ChooseFile returns a
    // script, which is called here at once on the same dialog.
    Dialogs.Then([&](QDialog& D) {
        startedWith = static_cast<QFileDialog&>(D).selectedFiles().value(0);
        ChooseFile(d + QStringLiteral("/Second.dmf"))(D);
    });
    Trigger("ACT_DMF_NEW");
    EXPECT_EQ(startedWith, d + QStringLiteral("/T.dmf"));
    EXPECT_EQ(testsupport::readBytes(d + QStringLiteral("/Second.dmf")), templateBytes);
    EXPECT_TRUE(QFile::exists(d + QStringLiteral("/second/Default layer.tab")));
    // The first catalogue's window stays open, and the edit now shows the folder of the second
    // one.
    EXPECT_EQ(Form->MapForms().size(), 2);
    EXPECT_EQ(CatalogueEdit(), d + QStringLiteral("/second"));
}

TEST_F(DmfCatalogueFolder, NewCatalogueWithoutTemplateOrCancelledMakesNothing)
{
    const QString d = Scratch.file(QStringLiteral("d"));
    QDir().mkpath(d);
    // Rejecting the file dialog is a plain cancel: no message, no window.
    Dialogs.Then([](QDialog& D) { D.reject(); });
    Trigger("ACT_DMF_NEW");
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_TRUE(Form->MapForms().isEmpty());

    // Removed after SetUp has installed the catalogue, so the error expected below can come from
    // the command alone.
    ASSERT_TRUE(QFile::remove(Template));
    Dialogs.Then(ChooseFile(d + QStringLiteral("/T.dmf")));
    Trigger("ACT_DMF_NEW");
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Не найден файл шаблона стандартного DMF \"") +
                                        Template + QLatin1Char('"')});
    EXPECT_FALSE(QFile::exists(d + QStringLiteral("/T.dmf")));
    // The catalogue folder is there although no DMF was written: a missing template does not undo
    // it. What must not appear is the DMF file and a map window.
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("/t")).isDir());
    EXPECT_TRUE(Form->MapForms().isEmpty());
}

TEST_F(DmfCatalogueFolder, NewCatalogueOverAnOldOneAsksFirstAndKeepsItsTables)
{
    // An old catalogue: T.dmf, and in t/ the table of "Default layer" holding an object and another table.
    const QString d = Scratch.file(QStringLiteral("d"));
    const QString folder = d + QStringLiteral("/t");
    QDir().mkpath(folder);
    const QString dmf = d + QStringLiteral("/T.dmf");
    // The old DMF must differ from the template, or the checks after "No" and "Yes" could not tell
    // a kept file from a replaced one.
    ASSERT_TRUE(testsupport::writeBytes(dmf, dmflibtest::LinkedDmf()));
    const QString defaultTable = folder + QStringLiteral("/Default layer.tab");
    testsupport::WriteSquareTable(defaultTable, 0, 0, 10);
    testsupport::WriteSquareTable(folder + QStringLiteral("/Знаки.tab"), 5, 5, 1);
    // The folder's files with a digest of each, as one readable text.
    const auto tables = [&] {
        std::string files;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
            files += name.toStdString() + ' ' +
                     QCryptographicHash::hash(testsupport::readBytes(folder + QLatin1Char('/') + name),
                                              QCryptographicHash::Md5)
                         .toHex()
                         .toStdString() +
                     '\n';
        return files;
    };
    // Taken before the first trigger, so the later comparison covers the refused and the confirmed
    // run together.
    const std::string tablesBefore = tables();
    const QString question =
        QStringLiteral("Файл \"") + dmf + QStringLiteral("\" уже существует.\rЗаменить его?");

    // No: nothing is written, nothing opens.
    Dialogs.Then(ChooseFile(dmf));
    // Two answers are queued for one trigger: the file for the dialog, then the button for the
    // question about the existing file.
    Messages.Answer(platform::MessageButton::No);
    Trigger("ACT_DMF_NEW");
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question), QStringList{question});
    EXPECT_EQ(testsupport::readBytes(dmf), dmflibtest::LinkedDmf());
    EXPECT_FALSE(QFile::exists(d + QStringLiteral("/T.gwp")));
    EXPECT_TRUE(Form->MapForms().isEmpty());

    // Yes: the DMF becomes the template, the tables stay as they were and the old layer opens.
    Messages.Clear();
    Dialogs.Then(ChooseFile(dmf));
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_DMF_NEW");
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question), QStringList{question});
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().value(0).toStdString();
    EXPECT_EQ(testsupport::readBytes(dmf), testsupport::readBytes(Template));
    // A file added beside the old tables would fail here just like a changed one.
    EXPECT_EQ(tables(), tablesBefore);
    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap* w = Form->MapForms().first();
    TMapXLayer* layer = FindLayerByTableName(w->FLayers, QStringLiteral("Default layer"));
    ASSERT_NE(layer, nullptr);
    // The count is that of the single square written above, so the old table was opened with its
    // content.
    EXPECT_EQ(layer->Layer->FeatureCount(), 1);
    EXPECT_EQ(w->FDmfCatalogue, folder);
}

TEST_F(DmfCatalogueFolder, SelectedCatalogueLinksTheWindowLibraryInAnyCase)
{
    // "Plan.gwp": the tables are looked for in "plan", which holds none yet.
    const QString workspace = Catalogue(QStringLiteral("Plan"), dmflibtest::LinkedDmf(), {});
    const QString folder = Scratch.file(QStringLiteral("d/plan"));
    Dialogs.Then(ChooseFile(workspace));
    Trigger("ACT_DMF_CATALOG");
    EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("OpenDialogDmfCatalogue")});
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Файлов слоев в каталоге \"") + folder +
                          QStringLiteral("\" не найдено.")});
    // A catalogue without tables gives a warning and no empty window.
    EXPECT_TRUE(Form->MapForms().isEmpty());

    Messages.Clear();
    // Same title, same DMF, but now with one table: the folder gets "Знаки.tab" and the workspace
    // a layer line for it.
    Catalogue(QStringLiteral("Plan"), dmflibtest::LinkedDmf(), {QStringLiteral("Знаки")});
    Dialogs.Then(ChooseFile(workspace));
    Trigger("ACT_DMF_CATALOG");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap* w = Form->MapForms().first();
    EXPECT_EQ(w->FDmfCatalogue, folder);
    ASSERT_NE(WindowDmfLibrary(*w), nullptr);
    // Linked to "Plan.dmf": the layer "Знаки" is the map's layer 8.
    const int signs = WindowDmfLibrary(*w)->IndexOfName(QStringLiteral("Знаки"));
    // Checked before the index is used: a negative result cast to size_t would become a huge
    // position outside Items.
    ASSERT_GE(signs, 0);
    EXPECT_EQ(WindowDmfLibrary(*w)->Items[std::size_t(signs)].LayerIndex, 8);
    EXPECT_EQ(CatalogueEdit(), folder);
    // DmfCatalogueDir was empty at the start of the test, so this value was set by opening the
    // catalogue.
    EXPECT_EQ(DmfCatalogueDir, folder);
}

TEST_F(DmfCatalogueFolder, ACatalogueWhoseDmfCannotBeReadOpensWithoutCatalogue)
{
    // The DMF holds plain text, while the table and the workspace are sound, so loading the linked
    // DMF is the step that fails.
    const QString workspace = Catalogue(QStringLiteral("Bad"), "not a DMF file", {QStringLiteral("Шар")});
    Dialogs.Then(ChooseFile(workspace));
    Trigger("ACT_DMF_CATALOG");
    const QStringList errors = ErrorTexts();
    // Stops the test before errors[0] when nothing was reported. One entry also means that the
    // failure is reported once.
    ASSERT_EQ(errors.size(), 1);
    // Only the beginning is compared; the detail after "Подробно: " is left open.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Ошибка загрузки связанного DMF \"") +
                                     Scratch.file(QStringLiteral("d/Bad.dmf")) +
                                     QStringLiteral("\". Подробно: ")))
        << errors[0].toStdString();
    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap* w = Form->MapForms().first();
    // The window opens with its layer, but everything that depends on a catalogue is off together:
    // no folder, no library, an empty edit and a disabled save action.
    EXPECT_TRUE(w->FDmfCatalogue.isEmpty());
    EXPECT_EQ(WindowDmfLibrary(*w), nullptr);
    EXPECT_NE(FindLayerByTableName(w->FLayers, QStringLiteral("Шар")), nullptr);
    EXPECT_EQ(CatalogueEdit(), QString());
    EXPECT_FALSE(Form->Action(QStringLiteral("ACT_DMF_SAVE"))->isEnabled());
}

TEST_F(DmfCatalogueFolder, CatalogueLayersOpenAsTheEditableLayerAndCloseWithoutSaving)
{
    const QString workspace =
        Catalogue(QStringLiteral("Plan"), dmflibtest::LinkedDmf(), {QStringLiteral("Знаки")});
    const QString folder = Scratch.file(QStringLiteral("d/plan"));
    // A table of the catalogue that the workspace does not open.
    const QString aqueducts = folder + QStringLiteral("/Акведуки.tab");
    testsupport::WriteSquareTable(aqueducts, 0, 0, 10);
    // The bytes serve twice: after opening, to show that the table was not rebuilt, and after
    // closing, to show that the file was not rewritten.
    const QByteArray aqueductBytes = testsupport::readBytes(aqueducts);
    // A table named in another case by a Windows user: found, not made anew beside it.
    testsupport::WriteSquareTable(folder + QStringLiteral("/МОСТИ.TAB"), 0, 0, 4);
    Dialogs.Then(ChooseFile(workspace));
    Trigger("ACT_DMF_CATALOG");
    ASSERT_EQ(Form->MapForms().size(), 1);
    TFormMainMap& w = *Form->MapForms().first();
    ASSERT_NE(WindowDmfLibrary(w), nullptr);

    // An existing table opens as it is, the window's only editable layer.
    ASSERT_TRUE(ToggleCatalogueLayer(w, QStringLiteral("Акведуки"), true));
    TMapXLayer* rec = FindLayerByTableName(w.FLayers, QStringLiteral("Акведуки"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Layer->FeatureCount(), 1);
    EXPECT_TRUE(rec->GetEditable());
    EXPECT_TRUE(rec->Layer->Visible());
    // Opening a layer for editing takes the editable state from the one that was open before it.
    EXPECT_FALSE(FindLayerByTableName(w.FLayers, QStringLiteral("Знаки"))->GetEditable());
    EXPECT_EQ(testsupport::readBytes(aqueducts), aqueductBytes);

    ASSERT_TRUE(ToggleCatalogueLayer(w, QStringLiteral("Мости"), true));
    TMapXLayer* bridges = FindLayerByTableName(w.FLayers, QStringLiteral("Мости"));
    ASSERT_NE(bridges, nullptr);
    // The one square written to "МОСТИ.TAB" shows that this file was opened under the name
    // "Мости".
    EXPECT_EQ(bridges->Layer->FeatureCount(), 1);
    EXPECT_TRUE(bridges->GetEditable());
    // The mask "*.tab" also finds the file ending in ".TAB". Three entries mean that no second
    // "Мости.tab" was made beside it.
    EXPECT_EQ(ListFolderFiles(folder, QStringLiteral("*.tab"), false),
              (QStringList{QStringLiteral("Акведуки.tab"), QStringLiteral("Знаки.tab"),
                           QStringLiteral("МОСТИ.TAB")}));
    EXPECT_FALSE(ToggleCatalogueLayer(w, QStringLiteral("Мости"), false));
    EXPECT_EQ(FindLayerByTableName(w.FLayers, QStringLiteral("Мости")), nullptr);

    // A missing one is made by the window's library with the linked layer's fields.
    ASSERT_TRUE(ToggleCatalogueLayer(w, QStringLiteral("Тексти"), true));
    EXPECT_EQ(dmflibtest::ReadFields(folder + QStringLiteral("/Тексти.tab")).Fields,
              QStringList{QStringLiteral("id:100")});
    EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/Тексти.aaa")),
              QByteArray("[PROPERTY]\r\nTablePreferObj=0\r\n"));
    EXPECT_TRUE(FindLayerByTableName(w.FLayers, QStringLiteral("Тексти"))->GetEditable());
    EXPECT_FALSE(FindLayerByTableName(w.FLayers, QStringLiteral("Акведуки"))->GetEditable());
    // A name outside the catalogue is refused with the library's message.
    EXPECT_FALSE(ToggleCatalogueLayer(w, QStringLiteral("Нема такого"), true));
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral(
                  "Операция: Создание слоя \"Нема такого\". Ошибка: слой не найден в списке стандартных.")});

    // Closing drops unsaved edits without a question.
    Messages.Clear();
    // The record is looked up again, because other layers have been opened and closed since rec
    // was last set.
    rec = FindLayerByTableName(w.FLayers, QStringLiteral("Акведуки"));
    rec->Layer->AddFeature(w.Map().FeatureFactory().CreateSymbol(engine::Point(1, 1)));
    // One square from the file plus the new symbol: the edit exists in the open layer when it is
    // closed.
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);
    EXPECT_FALSE(ToggleCatalogueLayer(w, QStringLiteral("Акведуки"), false));
    // Messages was cleared just before, so even a question that was answered would be seen here.
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(FindLayerByTableName(w.FLayers, QStringLiteral("Акведуки")), nullptr);
    EXPECT_EQ(testsupport::readBytes(aqueducts), aqueductBytes);
    // Closing a layer that is not open changes nothing.
    EXPECT_FALSE(ToggleCatalogueLayer(w, QStringLiteral("Акведуки"), false));
    // The other open layers survive both the closing and the repeated closing.
    EXPECT_NE(FindLayerByTableName(w.FLayers, QStringLiteral("Тексти")), nullptr);
    EXPECT_NE(FindLayerByTableName(w.FLayers, QStringLiteral("Знаки")), nullptr);
}
