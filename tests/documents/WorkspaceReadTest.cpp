// Reading one window of a workspace into a map window: window numbers, the catalogue folder rule,
// repeated tables, the DMF link, the working-set hook, the precision and "CC" files.
#include "WorkspaceTestSupport.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "documents/TFormWorkspaceLocateFile.h"

#include <QPushButton>

namespace {

// Reading a workspace changes the global coordinate precision. The value found at construction is
// put back on destruction, also when an assertion ends the test early.
struct PrecisionScope {
    int Saved = CoordPrecision;
    ~PrecisionScope() { CoordPrecision = Saved; }
};

} // namespace

// The window number goes in and comes out. Asking for 1 returns 2 because another window follows;
// asking for 2 returns 2 because it is the last. Asking for 3, past the end, still succeeds, with
// an unchanged number and an empty map.
TEST_F(WorkspaceTest, WindowNumbersOfATwoWindowFile)
{
    Table(QStringLiteral("n/a.tab"));
    Table(QStringLiteral("n/b.tab"), 20, 20);
    // The tables are named without a folder and are found beside the workspace, in "n".
    const QString ws = Workspace(QStringLiteral("n/two.gwp"),
                                 {"!version 1", "!LAYER 1", "/LAYER File=a.tab", "", "/MAP Zoom=1,5,5", "",
                                  "!WINDOW NEXT", "/WINDOW", "!LAYER 1", "/LAYER File=b.tab"});
    struct Case {
        int Asked;
        int Returned;
        QStringList Layers;
    };
    for (const Case& c : {Case{1, 2, {"a"}}, Case{2, 2, {"b"}}, Case{3, 3, {}}}) {
        SCOPED_TRACE(c.Asked);
        int number = c.Asked;
        bool ok = false;
        auto w = Read(ws, number, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(number, c.Returned);
        EXPECT_EQ(DataLayerNames(w->Map()), c.Layers);
    }
    // Through the main window: one window per window of the file, the first shown last.
    TFormMain form;
    form.resize(800, 600);
    form.show();
    form.OpenFiles({ws}, nullptr, 0, false);
    ASSERT_EQ(Maps(form).size(), 2);
    QStringList all;
    for (TFormMainMap* w : Maps(form))
        all += DataLayerNames(w->Map());
    // Sorted because the order of the window list is not what is tested; the check on the active
    // window below covers the order of showing.
    all.sort();
    EXPECT_EQ(all, (QStringList{"a", "b"}));
    auto* active = dynamic_cast<TFormMainMap*>(form.ActiveMapWindow());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(DataLayerNames(active->Map()), QStringList{"a"});
}

// None of the listed paths exist any more, since the tables now lie in "moved". The user locates
// only cadastre.tab, and the reader must find the other two in the folder of that answer without
// asking again.
TEST_F(WorkspaceTest, AfterLocatingTheCatalogueItsTablesComeFromTheNewFolder)
{
    testsupport::DialogScripts dialogs;
    const QString cadastre = Table(QStringLiteral("moved/cadastre.tab"));
    Table(QStringLiteral("moved/kvartal_cdb.tab"), 20, 20);
    Table(QStringLiteral("moved/dilanka_cdb.tab"), 40, 40);
    const QString old = Scratch.file(QStringLiteral("catalogue"));
    // The fourth block names kvartal_cdb.tab a second time and carries only Selectable=0, so that
    // key can reach the layer only if the repeated block is applied to the open table.
    const QString ws = Workspace(QStringLiteral("ws/cat.gwp"),
                                 {"!LAYER 1", "/LAYER File=" + old + "/cadastre.tab", "!LAYER 2",
                                  "/LAYER File=" + old + "/kvartal_cdb.tab", "!LAYER 3",
                                  "/LAYER File=" + old + "/dilanka_cdb.tab", "/LAYER Visible=0", "!LAYER 4",
                                  "/LAYER File=" + old + "/kvartal_cdb.tab", "/LAYER Selectable=0"});
    // Two dialogs are scripted in the order they open: the browse button of the first brings up
    // the second, where the moved table is chosen. Both must be queued before the read starts.
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(dynamic_cast<TFormWorkspaceLocateFile&>(d).FFileNameIn,
                  old + QStringLiteral("/cadastre.tab"));
        dynamic_cast<TFormWorkspaceLocateFile&>(d).BBrowse->click();
    });
    dialogs.Then(ChooseFile(cadastre));
    int number = 1;
    bool ok = false;
    auto w = Read(ws, number, &ok);
    EXPECT_TRUE(ok);
    // Exactly one pair of dialogs: a further question about either of the other tables would add
    // names to this list.
    EXPECT_EQ(dialogs.Shown, (QStringList{"FormWorkspaceLocateFile", "OpenDialogTable"}));
    QStringList names = DataLayerNames(w->Map());
    names.sort();
    // The table listed twice opens once; its second block of keys applies to the open layer.
    EXPECT_EQ(names, (QStringList{"cadastre", "dilanka_cdb", "kvartal_cdb"}));
    EXPECT_FALSE(w->Map().Layers().Item(QStringLiteral("dilanka_cdb")).Visible());
    EXPECT_FALSE(w->Map().Layers().Item(QStringLiteral("kvartal_cdb")).Selectable());
    EXPECT_TRUE(QFileInfo(w->FindRecord(QStringLiteral("kvartal_cdb"))->FileName).path().endsWith("/moved"));
}

TEST_F(WorkspaceTest, CatalogueLinesDmfLinksAndPrecision)
{
    PrecisionScope precision;
    const QString folder = Scratch.file(QStringLiteral("c"));
    Table(QStringLiteral("c/cadastre.tab"));
    Table(QStringLiteral("c/plots.tab"), 20, 20);
    testsupport::writeBytes(folder + QStringLiteral("/linked.dmf"), "x");
    QStringList restored;
    // Stands in for the catalogue and records the parameters it is handed, so the cases can check
    // both the text and that nothing arrives when no catalogue table is open.
    MapWindowHooks().RestoreWorkSet = OnMapForm([&](TFormMainMap&, const QString& Params) {
        restored << Params;
        return true;
    });
    struct Case {
        const char* Name;
        QStringList Lines;
        int Precision;
        QStringList Restored;
        QString Dmf;
        QStringList Warnings;
    };
    const QString missingDmf =
        QStringLiteral("Не найден связанный файл DMF. Работать с каталогом невозможно.");
    // A precision of 3 is accepted, while 7 falls back to 2. The query form passes on only its
    // first two fields, "4;9" out of "4;9;x". Without the cadastre table both CADASTRE keys are
    // ignored, so CoordPre=4 still ends as 2. The DMF link is written without its extension, and a
    // missing file costs a warning and the link, not the whole read.
    const Case cases[] = {
        {"catalogue with precision 3",
         {"/LAYER File=cadastre.tab", "/DMF Catalog=" + folder + "/linked", "/CADASTRE Params=1;7;;;",
          "/CADASTRE CoordPre=3"},
         3,
         {"1;7;;;"},
         folder + "/linked",
         {}},
        {"precision 7 gives 2", {"/LAYER File=cadastre.tab", "/CADASTRE CoordPre=7"}, 2, {}, {}, {}},
        {"query form", {"/LAYER File=cadastre.tab", "/CADASTRE Query=4;9;x"}, 2, {"4;9"}, {}, {}},
        {"no catalogue: ignored",
         {"/LAYER File=plots.tab", "/CADASTRE Params=1;7;;;", "/CADASTRE CoordPre=4"},
         2,
         {},
         {},
         {}},
        {"missing dmf",
         {"/LAYER File=plots.tab", "/DMF Catalog=" + folder + "/gone"},
         2,
         {},
         {},
         {missingDmf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from 4, a value none of them expects, so a result of 2 must have been
        // set by the read and not left from before.
        CoordPrecision = 4;
        restored.clear();
        Messages.Clear();
        const QString ws = Workspace(QStringLiteral("c/case.gwp"), c.Lines);
        int number = 1;
        bool ok = false;
        auto w = Read(ws, number, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(CoordPrecision, c.Precision);
        EXPECT_EQ(restored, c.Restored);
        EXPECT_EQ(w->FDmfCatalogue, c.Dmf);
        QStringList warnings;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Warning))
            warnings << m.Text;
        EXPECT_EQ(warnings, c.Warnings);
    }
}

// The file on disk is Plan.DMF and the workspace says "plan". The loader gets the real name from
// the disk, while the window keeps the link as the workspace spells it, without an extension.
TEST_F(WorkspaceTest, TheLinkedDmfIsFoundInAnyCaseAndAFailedLinkForgetsTheCatalogue)
{
    const QString folder = Scratch.file(QStringLiteral("k"));
    Table(QStringLiteral("k/plots.tab"));
    testsupport::writeBytes(folder + QStringLiteral("/Plan.DMF"), "x");
    QStringList linked;
    bool answer = true;
    // The message is set whatever the answer, which lets the first read show that a successful
    // link displays nothing. The answer is captured by reference, so changing the variable later
    // makes the same hook fail.
    MapWindowHooks().LoadLinkedDmf = OnMapForm([&](TFormMainMap&, const QString& File) {
        linked << File;
        LastMessage = QStringLiteral("не читается");
        return answer;
    });
    const QString ws = Workspace(QStringLiteral("k/Plan.gwp"),
                                 {"/LAYER File=plots.tab", "/DMF Catalog=" + folder + "/plan"});
    int number = 1;
    auto w = Read(ws, number);
    EXPECT_EQ(linked, QStringList{folder + QStringLiteral("/Plan.DMF")});
    EXPECT_EQ(w->FDmfCatalogue, folder + QStringLiteral("/plan"));
    EXPECT_TRUE(Messages.Shown.isEmpty());

    answer = false;
    // Set again because the read may change the number it is given.
    number = 1;
    w = Read(ws, number);
    EXPECT_TRUE(w->FDmfCatalogue.isEmpty());
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("не читается")});
}

// The first table opens and the second is garbage. The failure must undo the whole window,
// including the good layer, and leave one error message. The watch is stopped at least once during
// the read and must be running again afterwards.
TEST_F(WorkspaceTest, AnOpenerThatFailsClosesTheWindowAndLeavesTheWatchRunning)
{
    Table(QStringLiteral("o/good.tab"));
    testsupport::writeBytes(Scratch.file(QStringLiteral("o/bad.tab")), "garbage");
    const QString ws = Workspace(QStringLiteral("o/bad.gwp"),
                                 {"/LAYER File=good.tab", "/LAYER File=bad.tab", "/MAP Zoom=1,2,3"});
    int number = 1;
    // Starts as true so that the false checked below can only come from the read.
    bool ok = true;
    auto w = Read(ws, number, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Main.WatchRunning);
    EXPECT_GE(Main.WatchStops, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->Map().Layers().Count(), 0);
    ASSERT_EQ(ErrorTexts().size(), 1);
    // Only the start of the message is compared, since the rest depends on the error met while
    // opening the table.
    EXPECT_TRUE(ErrorTexts().first().startsWith(QStringLiteral("Операция: Открыть рабочий набор\rОшибка: ")));
}

// Three files are read with success, but only the one in the program's temporary folder
// disappears. The same name in a user's folder is not enough for deletion.
TEST_F(WorkspaceTest, ACCWorkspaceIsDeletedOnlyInTheProgramsOwnFolders)
{
    Table(QStringLiteral("cc/t.tab"));
    const QString table = Scratch.file(QStringLiteral("cc/t.tab"));
    QDir().mkpath(GlobalVar.Settings.TmpDir);
    const QString own = GlobalVar.Settings.TmpDir + QStringLiteral("/CCwork.gwp");
    // This workspace lies away from its table, so it needs the full path; the other two sit beside
    // t.tab and use the bare name.
    testsupport::writeBytes(own, engine::Cp1251Encode("/LAYER File=" + table + "\r\n"));
    const QString user = Workspace(QStringLiteral("cc/CCwork.gwp"), {"/LAYER File=t.tab"});
    const QString lower = Workspace(QStringLiteral("cc/ccwork.gwp"), {"/LAYER File=t.tab"});
    for (const QString& file : {own, user, lower}) {
        int number = 1;
        bool ok = false;
        auto w = Read(file, number, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(DataLayerNames(w->Map()), QStringList{"t"});
    }
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(user));
    EXPECT_TRUE(QFileInfo::exists(lower));
}
