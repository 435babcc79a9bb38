// Workspaces as a surveyor uses them: saved with "Сохранить рабочий набор", written as the last
// session when the program closes, opened again through the main window's file opening.
#include "WorkspaceTestSupport.h"

#include "app/dialogs/TFormProposeOpen.h"
#include "app/layerpanel/TFrameLayers.h"
#include "app/mainwindow/ProgramMain.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace {

// Visible[i] belongs to Layers[i], so the two lists must grow together. Scale is kept instead of
// the zoom because the tests reopen the window at other sizes, where an equal scale means a
// different zoom.
struct WindowState {
    QStringList Layers;
    QList<bool> Visible;
    double Scale = 0; // map units per paper unit
    double CenterX = 0, CenterY = 0;
};

// Walks the layers from number 1, the topmost, and leaves out the cosmetic and object processing
// layers, so that the lists hold just the layers that come from tables.
WindowState StateOf(TFormMainMap& W)
{
    WindowState s;
    engine::Map& map = W.Map();
    for (int i = 1; i <= map.Layers().Count(); ++i) {
        const engine::Layer& l = map.Layers().Item(i);
        if (l.Name() == CosmeticLayerName || IsObjProcessLayerName(l.Name()))
            continue;
        s.Layers << l.Name();
        s.Visible << l.Visible();
    }
    // Dividing by the paper width takes the window size out of the figure: a zoom of 100 on paper
    // 20 wide and a zoom of 50 on paper 10 wide both give 5.
    s.Scale = map.Zoom() / map.PaperWidth();
    s.CenterX = map.CenterX();
    s.CenterY = map.CenterY();
    return s;
}

void ExpectSameState(const WindowState& A, const WindowState& B)
{
    EXPECT_EQ(A.Layers, B.Layers);
    EXPECT_EQ(A.Visible, B.Visible);
    // The scale tolerance is relative, 5e-9 for a scale of 5, since scales vary widely in size.
    // The centres get a fixed tolerance in map units, which still works when a coordinate is 0.
    EXPECT_NEAR(A.Scale, B.Scale, 1e-9 * A.Scale);
    EXPECT_NEAR(A.CenterX, B.CenterX, 1e-6);
    EXPECT_NEAR(A.CenterY, B.CenterY, 1e-6);
}

} // namespace

// One window state goes through three program runs: saved by command and written again at closing,
// opened from the saved file, then taken from the offer of the last session. Each run has its own
// main window, and the first two are closed and destroyed before the next is built.
TEST_F(WorkspaceTest, SavedClosedAndOpenedAgainTheWindowComesBackWithItsLayersAndScale)
{
    testsupport::DialogScripts dialogs;
    const QString plots = Table(QStringLiteral("shared/plots.tab"), 0, 0, 10);
    const QString parcels = Table(QStringLiteral("shared/участки.tab"), 40, 40, 10);
    const QString saved = Scratch.file(QStringLiteral("work/день.gwp"));
    QDir().mkpath(QFileInfo(saved).path());

    WindowState before;
    QByteArray savedBytes;
    {
        TFormMain form({plots, parcels});
        form.resize(1000, 700);
        form.show();
        // The tables are not expected to be open as soon as show() returns, so the test polls for
        // one map window with both layers. The assertion also protects the call to first() below,
        // which needs a list that is not empty.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const auto maps = Maps(form);
            return maps.size() == 1 && DataLayerNames(maps.first()->Map()).size() == 2;
        }));
        TFormMainMap* w = Maps(form).first();
        engine::Map& map = w->Map();
        // These settings all differ between the two layers or are given explicit values, so that a
        // reader that skipped them would be noticed after reopening.
        map.Layers().Item(QStringLiteral("plots")).SetVisible(false);
        engine::Layer& parcelLayer = map.Layers().Item(QStringLiteral("участки"));
        parcelLayer.SetAutoLabel(true);
        parcelLayer.SetZoomLayer(true);
        parcelLayer.SetZoomMax(2500);
        map.ZoomTo(100, 20, 30);
        // The state is taken after the last change to layers and view; a change made later would
        // be in the file but not in the comparison.
        before = StateOf(*w);
        // The main window was given plots first, yet участки comes first here: a table opened
        // later lies on top. The saved file lists them the other way round.
        ASSERT_EQ(before.Layers, (QStringList{QStringLiteral("участки"), QStringLiteral("plots")}));

        // The script has to be queued before the command is triggered, because the dialog runs
        // inside trigger(). Pending() being 0 afterwards shows that the dialog really appeared.
        dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("SaveDialogWorkspace"));
            ChooseFile(saved)(d);
        });
        form.ShowChildWindow(w);
        // The command comes on with the main window's next look at the active window.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return form.Action(QStringLiteral("ACT_WORKSPACE_SAVE"))->isEnabled(); }));
        form.Action(QStringLiteral("ACT_WORKSPACE_SAVE"))->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        ASSERT_TRUE(QFileInfo::exists(saved)) << ErrorTexts().join("\n").toStdString();
        EXPECT_EQ(form.FCurrentWorkspace, saved);
        savedBytes = testsupport::readBytes(saved);

        // As Windows colleagues read it: CP1251, CR LF, the bottom layer first.
        EXPECT_TRUE(
            savedBytes.startsWith("!version 1\r\n!LAYER 1\r\n/LAYER File=" + plots.toUtf8() + "\r\n"));
        EXPECT_TRUE(savedBytes.contains(engine::Cp1251Encode("/LAYER File=" + parcels + "\r\n")));
        // The Cyrillic table name makes the encoding visible: its UTF-8 bytes must be absent,
        // while its code page 1251 bytes were found just above.
        EXPECT_FALSE(savedBytes.contains(parcels.toUtf8()));
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(savedBytes.count("\n"), savedBytes.count("\r\n"));
        const QString text = engine::Cp1251Decode(savedBytes);
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n/MAP Zoom=")));
        EXPECT_TRUE(text.contains(QStringLiteral("/LAYER ZoomMax=2500\r\n")));
        // The full form writes the catalogue key even when no DMF file is linked, with an empty
        // value.
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n/DMF Catalog=\r\n")));

        EXPECT_TRUE(form.close());
    }
    // The last session was written at closing, in full, the same window as the saved file.
    const QString lastRun = GlobalVar.Settings.AppDir + QStringLiteral("/default.gwp");
    // Nothing changed between the save and the close, so the two files can be compared byte for
    // byte. This holds only while the last session is written in the same full form as a saved
    // workspace.
    EXPECT_EQ(testsupport::readBytes(lastRun), savedBytes);

    {
        TFormMain form({saved});
        form.resize(700, 500); // another size: the same scale, not the same zoom
        form.show();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const auto maps = Maps(form);
            return maps.size() == 1 && DataLayerNames(maps.first()->Map()).size() == 2;
        })) << ErrorTexts().join("\n").toStdString();
        TFormMainMap* w = Maps(form).first();
        ExpectSameState(before, StateOf(*w));
        engine::Layer& parcelLayer = w->Map().Layers().Item(QStringLiteral("участки"));
        EXPECT_TRUE(parcelLayer.AutoLabel());
        EXPECT_TRUE(parcelLayer.ZoomLayer());
        EXPECT_EQ(parcelLayer.ZoomMax(), 2500);
        EXPECT_EQ(form.FCurrentWorkspace, saved);
        EXPECT_TRUE(form.close());
    }

    // The next start offers the last session; taking it gives the same window again.
    TFormMain::ProposeOpenExec = [](TFormProposeOpen& Form) {
        Form.SetItemIndex(0);
        return int(QDialog::Accepted);
    };
    // Started without files, unlike the two runs before, so that the program makes its offer.
    TFormMain form;
    form.resize(900, 600);
    form.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const auto maps = Maps(form);
        return maps.size() == 1 && DataLayerNames(maps.first()->Map()).size() == 2;
    })) << ErrorTexts().join("\n").toStdString();
    ExpectSameState(before, StateOf(*Maps(form).first()));
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join("\n").toStdString();
}

TEST_F(WorkspaceTest, TheSettingsDialogsCompactModeShortensASavedWorkspaceButNotTheLastSession)
{
    // The compact switch is a global that the settings dialog changes below. The destructor puts
    // the old value back even when a failed assertion leaves the test early, so later tests do not
    // inherit compact files.
    struct RestoreCompact {
        bool Value = SaveGWPCompact;
        ~RestoreCompact() { SaveGWPCompact = Value; }
    } restore;
    testsupport::DialogScripts dialogs;
    const QString plots = Table(QStringLiteral("shared/plots.tab"), 0, 0, 10);
    const QString parcels = Table(QStringLiteral("shared/участки.tab"), 40, 40, 10);
    const QString saved = Scratch.file(QStringLiteral("work/кратко.gwp"));
    QDir().mkpath(QFileInfo(saved).path());
    {
        TFormMain form({plots, parcels});
        form.resize(1000, 700);
        form.show();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const auto maps = Maps(form);
            return maps.size() == 1 && DataLayerNames(maps.first()->Map()).size() == 2;
        }));
        TFormMainMap* w = Maps(form).first();
        w->Map().Layers().Item(QStringLiteral("plots")).SetVisible(false);

        // Ticks the box through the real dialog instead of setting the global, which also covers
        // the way from the check box to the writer. The box must start unticked, or the click
        // would turn the mode off.
        dialogs.Then([](QDialog& D) {
            EXPECT_EQ(D.objectName(), QStringLiteral("FormProgramSettings"));
            auto* compact = D.findChild<QCheckBox*>(QStringLiteral("CheckBoxSaveGWPCompact"));
            ASSERT_NE(compact, nullptr);
            EXPECT_FALSE(compact->isChecked());
            compact->click();
            D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        });
        form.Action(QStringLiteral("ACT_SETTINGS"))->trigger();
        // Queued only once the settings dialog has used up its own script, so each dialog meets
        // the script meant for it.
        dialogs.Then(ChooseFile(saved));
        form.ShowChildWindow(w);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return form.Action(QStringLiteral("ACT_WORKSPACE_SAVE"))->isEnabled(); }));
        form.Action(QStringLiteral("ACT_WORKSPACE_SAVE"))->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        // The compact form keeps just the file name and visibility of each layer. The names carry
        // no folder, although the tables lie in "shared" and the workspace in "work". Hidden
        // plots, the bottom layer, comes first with Visible=0.
        EXPECT_EQ(engine::Cp1251Decode(testsupport::readBytes(saved)),
                  QStringLiteral("!version 1\r\n!LAYER 1\r\n/LAYER File=plots.tab\r\n/LAYER Visible=0\r\n"
                                 "!LAYER 2\r\n/LAYER File=участки.tab\r\n/LAYER Visible=1\r\n"));
        EXPECT_TRUE(form.close());
    }
    // The last session is written in full.
    const QString lastRun = engine::Cp1251Decode(
        testsupport::readBytes(GlobalVar.Settings.AppDir + QStringLiteral("/default.gwp")));
    EXPECT_TRUE(lastRun.contains(QStringLiteral("/LAYER File=") + plots + QStringLiteral("\r\n")));
    EXPECT_TRUE(lastRun.contains(QStringLiteral("\r\n/MAP Zoom=")));
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join("\n").toStdString();
}

// Leaves through the exit command in three situations: a map window alone, a table window in
// front, and an edit the user declines to save. The last session must list the plots table each
// time.
TEST_F(WorkspaceTest, LeavingTheProgramWithATableOpenWritesTheLastSession)
{
    const QString plots = Table(QStringLiteral("shared/plots.tab"), 0, 0, 10);
    const QString lastRun = GlobalVar.Settings.AppDir + QStringLiteral("/default.gwp");
    enum class Open { MapWindow, TableWindowActive, UnsavedEditNotSaved };
    for (const Open open : {Open::MapWindow, Open::TableWindowActive, Open::UnsavedEditNotSaved}) {
        SCOPED_TRACE(int(open));
        // Without removing the file, a pass that wrote nothing would succeed on the session left
        // by the pass before.
        QFile::remove(lastRun);
        Messages.Clear();
        {
            TFormMain form({plots});
            form.resize(1000, 700);
            form.show();
            ASSERT_TRUE(testsupport::WaitUntil([&] {
                const auto maps = Maps(form);
                return maps.size() == 1 && DataLayerNames(maps.first()->Map()).size() == 1;
            }));
            TFormMainMap* w = Maps(form).first();
            if (open == Open::TableWindowActive) {
                TFrameLayers* frame = form.FrameLayers();
                // The layer panel may fill later than the map, so selecting is retried until the
                // node is there. The node is then made current as well, before the test waits for
                // the table command to become enabled.
                ASSERT_TRUE(testsupport::WaitUntil(
                    [&] { return frame->SelectNodesByNames({QStringLiteral("plots")}); }));
                for (const QModelIndex& node : frame->SelectedNodes())
                    frame->SetCurrentNode(node);
                auto* toTable = frame->findChild<QAction*>(QStringLiteral("ACT_LAYER_TOTABLE"));
                ASSERT_TRUE(testsupport::WaitUntil([&] { return toTable->isEnabled(); }));
                toTable->trigger();
                ASSERT_EQ(form.TableWindows().size(), 1);
                // Brings the table window to the front, so the session has to be written while the
                // active window is not a map.
                form.ShowChildWindow(form.TableWindows().first()->Window());
            } else if (open == Open::UnsavedEditNotSaved) {
                TMapXLayer* rec = w->FindRecord(QStringLiteral("plots"));
                ASSERT_NE(rec, nullptr);
                // The edit runs inside an update bracket that is finished before Modified is
                // checked. That flag is asserted because without a pending change the exit would
                // have nothing to ask about.
                TMapUpdateGuard bracket(*w);
                engine::Feature f = rec->Layer->GetFeatureByID(1);
                const engine::Feature moved =
                    w->Map().FeatureFactory().CreateRegion(testsupport::SquareCorners(5, 5, 10));
                rec->Layer->UpdateFeature(f, &moved);
                bracket.Finish();
                ASSERT_TRUE(rec->Modified);
                // The answer is prepared before the exit command, since the question comes up
                // while that command runs. Declining to save the table must not stop the program
                // from closing.
                Messages.Answer(platform::MessageButton::No);
            }
            form.Action(QStringLiteral("ACT_EXIT"))->trigger();
            EXPECT_FALSE(form.isVisible());
        }
        const QString text = engine::Cp1251Decode(testsupport::readBytes(lastRun));
        EXPECT_TRUE(text.startsWith(QStringLiteral("!version 1\r\n!LAYER 1\r\n/LAYER File=") + plots +
                                    QStringLiteral("\r\n")))
            << text.toStdString();
        EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join("\n").toStdString();
    }
}

TEST(DocumentRoutines, TheProgramsStartInstallsTheWorkspaceRoutines)
{
    TMapWindowHooksScope hooks;
    // Starting from empty hooks shows that the ones found set below were set by the start routines
    // and not by an earlier test.
    MapWindowHooks() = TMapWindowHooks();
    ProgramMain::AddStartRoutine(&InstallDocumentRoutines);
    ProgramMain::AddStartRoutine(&InstallDocumentRoutines); // registered once
    ProgramMain::RunStartRoutines();
    EXPECT_TRUE(bool(MapWindowHooks().OpenWorkspace));
    EXPECT_TRUE(bool(MapWindowHooks().OpenMapInfoWorkspace));
    EXPECT_TRUE(bool(MapWindowHooks().WriteWorkspace));
    // The catalogue and the exchange formats fill theirs.
    EXPECT_FALSE(bool(MapWindowHooks().RestoreWorkSet));
}
