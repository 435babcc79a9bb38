// "Импорт Digitals DMF" in the running program: the action triggered in the real main window, the
// file dialog and the projection picker answered by scripts, the catalogue opened in a new window,
// and the question about an existing catalogue folder.
#include "exchange/dmf/DmfExchangeTestSupport.h"
#include "exchange/dmf/DmfLibraryTestSupport.h"

#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "common/DialogScripts.h"
#include "common/ValueScope.h"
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
#include "exchange/dmf/DmfRunValues.h"
#include "exchange/dmf/TDMFLibrary.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Runs the import the way a user does: an action of a real TFormMain is triggered while queued
// scripts answer the dialogs and Messages answers the question box. The tests then check the
// windows, the globals and the table files left behind. Scripts and answers must be queued before
// Trigger, because the dialogs open inside it. Globals that the command works with are held in
// ValueScope members, so that one test does not affect the next.
class DmfImportCommand : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The catalogue is loaded only when nothing has filled it yet. The Catalogue member took
        // its copy earlier, as members are constructed before SetUp runs.
        if (ProjectionCatalogue.isEmpty())
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
        WorkMap = &Work;
        InstallDmfCatalogue();
        Form = std::make_unique<TFormMain>();
        D = Scratch.file(QStringLiteral("d"));
        QDir().mkpath(D);
        File = D + QStringLiteral("/t.dmf");
        ASSERT_TRUE(testsupport::writeBytes(File, dmffixture::TDmf()));
    }
    void TearDown() override
    {
        // The window goes first, while the library and the picker form still exist; the base
        // class, set up first, is taken down last.
        Form.reset();
        DmfLibrary.reset();
        FreeFormDlgMapProj();
        WorkspaceTest::TearDown();
    }
    void Trigger(const char* Name)
    {
        QAction* action = Form->Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr);
        // A disabled action ignores trigger(), so the state is checked first. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(action->isEnabled()) << Name;
        action->trigger();
    }
    // The file dialog gets the DMF file, the picker confirms the proposed projection.
    void AnswerDialogs()
    {
        Dialogs.Then(ChooseFile(File));
        // Scripts are used in the order they are queued. The cast is not checked, so this one must
        // meet the picker and no other dialog.
        Dialogs.Then([](QDialog& Dialog) {
            auto& picker = static_cast<TFormDlgMapProj&>(Dialog);
            picker.BSave->click();
        });
    }
    QString CatalogueEdit() const
    {
        auto* edit = Form->findChild<QLineEdit*>(QStringLiteral("EDMFCatalog"));
        // The marker text tells a missing edit from an empty one.
        return edit ? edit->text() : QStringLiteral("<no edit>");
    }
    QString FolderQuestion() const
    {
        return QStringLiteral("Каталог \"") + D +
               QStringLiteral("/t\" из файла DMF уже существует. Очистить директорию?");
    }

    TMainWindowHooksScope MainHooks;
    ValueScope<QString> CatalogueDir{DmfCatalogueDir, QString()};
    ValueScope<QString> LastFile{LastDmfFile, QString()};
    ValueScope<QString> TemplateFile{DmfTemplateFile, QString()};
    ValueScope<QList<mxCoordSys>> Catalogue{ProjectionCatalogue, ProjectionCatalogue};
    // Declared before Work and so destroyed after it: WorkMap gets its old value back once Work is
    // gone.
    ValueScope<QPointer<engine::Map>> SavedWork{WorkMap, WorkMap};
    engine::Map Work;
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    QString D, File;
};

} // namespace

TEST_F(DmfImportCommand, ImportOpensTheCatalogueInANewWindow)
{
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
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
    ASSERT_EQ(all.Count(), 1);
    EXPECT_EQ(all.Item(1).Type(), engine::FeatureType::Region);
    EXPECT_EQ(all.Item(1).Bounds().Width(), 10);
    EXPECT_EQ(CatalogueEdit(), folder);
    EXPECT_TRUE(Form->Action(QStringLiteral("ACT_DMF_SAVE"))->isEnabled());
    // The imported layers belong to the new window; the work map gets no layers or datasets from
    // the command.
    EXPECT_EQ(Work.Layers().Count(), 0);
    EXPECT_EQ(Work.Datasets().Count(), 0);
}

TEST_F(DmfImportCommand, AnExistingFolderIsClearedKeptOrLeftAlone)
{
    AnswerDialogs();
    Trigger("ACT_DMF_IMPORT");
    ASSERT_EQ(Form->MapForms().size(), 1);
    const QString folder = D + QStringLiteral("/t");
    const QString table = folder + QStringLiteral("/DefaultLayer.tab");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/notes.txt"), "keep"));
    ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/sub/file.txt"), "keep"));

    const struct {
        QMessageBox::StandardButton Answer;
        bool Opens;
    } cases[] = {{QMessageBox::Cancel, false}, {QMessageBox::Yes, true}, {QMessageBox::No, true}};
    // Every pass writes its own table first, so no case relies on the table left by another.
    // Windows stay open, so their number is compared with the count before: 1 stays 1 on Cancel,
    // then becomes 2 and 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        Messages.Clear();
        // The old table's row gets a stamp that a rebuilt table no longer has.
        testsupport::WriteSquareTable(table, 100, 100, 5);
        const QByteArray before = testsupport::readBytes(table);
        const qsizetype windows = Form->MapForms().size();
        Dialogs.Then(ChooseFile(File));
        // On Cancel the command stops before the picker, so no script is queued for it; one left
        // over would be counted by Pending and could answer a dialog of the next pass.
        if (c.Opens)
            Dialogs.Then([](QDialog& Dialog) { static_cast<TFormDlgMapProj&>(Dialog).BSave->click(); });
        Messages.Answer(c.Answer);
        Trigger("ACT_DMF_IMPORT");
        const QStringList questions = Messages.TextsOfKind(platform::MessageKind::Question);
        EXPECT_EQ(questions, QStringList{FolderQuestion()});
        EXPECT_EQ(Form->MapForms().size(), windows + (c.Opens ? 1 : 0));
        const dmfexchangetest::GdalTable t = dmfexchangetest::ReadTable(table);
        if (c.Opens) {
            // Yes and No both end with the square of the DMF file in place of the table written
            // above.
            EXPECT_EQ(dmfexchangetest::Geometries(t),
                      QStringList{QStringLiteral("POLYGON ((0 0,0 10,10 10,10 0,0 0))")});
        } else {
            EXPECT_EQ(testsupport::readBytes(table), before);
        }
        // Even Yes, which agrees to clearing the folder, must leave files that the import did not
        // make, both beside the tables and in a subfolder.
        EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/notes.txt")), QByteArray("keep"));
        EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/sub/file.txt")), QByteArray("keep"));
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
}
