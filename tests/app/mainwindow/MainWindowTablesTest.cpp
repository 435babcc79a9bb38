// The main window with real map windows: tables open through the file opener, a second window
// shows the same table from the same working copy, and a table's state follows it into every
// window.
#include "app/MainMapDrawUtil.h"
#include "app/MainMapTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/dialogs/LayerPickDialogs.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <csignal>
#include <unistd.h>

namespace {

TFormMainMap* MapAt(TFormMain& Form, int I)
{
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

int CutAtStep = -1;
void CutHere(int Step)
{
    if (Step == CutAtStep)
        ::kill(::getpid(), SIGKILL);
}

// Another instance saving over a shared table that dies at one step of the save:
// "<shared table>|<table saved over it>|<step>".
int CutSaveRole(const QString& Arg)
{
    const QStringList parts = Arg.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return 2;
    CutAtStep = parts[2].toInt();
    TableSaveStepHook = &CutHere;
    return SharedTable(parts[0]).ReplaceFrom(parts[1]) ? 0 : 1;
}

const testsupport::RoleRegistration CutSaveRegistration("cut-save", &CutSaveRole);

QStringList StagingFolders(const QString& Folder)
{
    return QDir(Folder).entryList({QStringLiteral(".vm*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The first corner GDAL reads of the table's objects, and their count.
QString GdalFirstCorner(const QString& Table)
{
    const std::vector<drawtest::GdalObject> objects = drawtest::ReadWithGdal(Table);
    if (objects.empty() || objects.front().Points.empty())
        return QStringLiteral("%1 objects").arg(objects.size());
    return QStringLiteral("%1 objects, first at %2 %3")
        .arg(objects.size())
        .arg(objects.front().Points.front().first)
        .arg(objects.front().Points.front().second);
}

} // namespace

TEST_F(RealMapWindows, ATableOpensIntoAWindowAndANewMapSharesItsWorkingCopy)
{
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    TFormMain form;
    form.OpenFiles({plots}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* first = MapAt(form, 0);
    ASSERT_NE(first, nullptr);
    TMapXLayer* a = first->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->WorkFile.isEmpty());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());

    form.ACT_WND_NEW_MAPExecute();
    ASSERT_EQ(form.MapWindows().size(), 2);
    TFormMainMap* second = MapAt(form, 1);
    TMapXLayer* b = second->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->WorkFile, a->WorkFile);

    // An edit in the first window marks the table modified in both.
    first->BeginUpdate();
    a->Layer->AddFeature(mainmaptest::Square(first->Map(), 300, 0, 10, 0x00FF00));
    first->EndUpdate();
    EXPECT_TRUE(a->Modified);
    EXPECT_TRUE(b->Modified);
    EXPECT_EQ(b->Layer->AllFeatures().Count(), 2);
    // Saved from the second window: clean in both, and the watch of neither sees a change.
    second->SaveTables(b);
    EXPECT_FALSE(a->Modified);
    EXPECT_FALSE(b->Modified);
    first->CheckExternalTableChanges();
    second->CheckExternalTableChanges();
    EXPECT_FALSE(a->Modified);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RealMapWindows, TheWatchPutsRightACutSaveOfATableOpenedInPlace)
{
    // Where another instance's save of the table dies: with old and new files mixed the old table
    // comes back; once every new file is in place the save is completed.
    struct Case {
        const char* what;
        int step; // 4-7: after each of the four renames
        bool completed;
    };
    const Case cases[] = {
        {"killed between two renames", 5, false},
        {"killed after the last rename", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = Scratch.file(QStringLiteral("shared%1").arg(c.step));
        const QString plots = folder + QStringLiteral("/plots.tab");
        const QString saved = Scratch.file(QStringLiteral("saved%1/plots.tab").arg(c.step));
        QDir().mkpath(folder);
        QDir().mkpath(QFileInfo(saved).path());
        mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
        mainmaptest::MakeSquareTable(saved, 500, 700, 50, 0x00FF00);
        const QString oldTable = GdalFirstCorner(plots);
        const QString newTable = GdalFirstCorner(saved);
        ASSERT_EQ(oldTable, QStringLiteral("1 objects, first at 0 0"));
        ASSERT_NE(newTable, oldTable);

        TFormMain form;
        form.OpenFiles({plots}, nullptr, 1, true);
        ASSERT_EQ(form.MapWindows().size(), 1);
        TFormMainMap* map = MapAt(form, 0);
        ASSERT_NE(map, nullptr);
        TMapXLayer* rec = map->FindRecord(QStringLiteral("plots"));
        ASSERT_NE(rec, nullptr);
        ASSERT_TRUE(rec->WorkFile.isEmpty()) << "a read-only table opens in place";

        QProcess saver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELDMARK_TEST_ROLE"), QStringLiteral("cut-save"));
        env.insert(QStringLiteral("VELDMARK_TEST_ROLE_ARG"),
                   plots + QLatin1Char('|') + saved + QLatin1Char('|') + QString::number(c.step));
        saver.setProcessEnvironment(env);
        saver.setProcessChannelMode(QProcess::ForwardedChannels);
        saver.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(saver.waitForFinished(30000));
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << "the save was to die half-way";
        ASSERT_EQ(StagingFolders(folder).size(), 1);

        // The main window's watch, on its own timer, finds the save cut short and puts it right.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return StagingFolders(folder).isEmpty(); }, 10000))
            << StagingFolders(folder).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(GdalFirstCorner(plots), c.completed ? newTable : oldTable);
        EXPECT_EQ(TableSetFiles(plots), TableSetFiles(saved));
        EXPECT_FALSE(QFileInfo::exists(WaitFileName(plots)));
        // The table stays open, and nobody was asked whether it was deleted.
        EXPECT_EQ(map->FindRecord(QStringLiteral("plots")), rec);
        EXPECT_TRUE(Messages.Shown.isEmpty());
    }
}

TEST_F(RealMapWindows, CancelOnClosingAMapWindowKeepsTheWindowWithEveryLayer)
{
    // Every save question comes before anything closes: a Cancel, whichever question it answers,
    // leaves the window with all its layers and every table as it was, saved or not.
    struct Case {
        const char* what;
        QStringList changed;
        QList<platform::MessageButton> answers;
    };
    const Case cases[] = {
        {"the one changed table", {"roads"}, {platform::MessageButton::Cancel}},
        {"the second of two, after a Yes",
         {"roads", "wells"},
         {platform::MessageButton::Yes, platform::MessageButton::Cancel}},
        {"the second of two, after a No",
         {"roads", "wells"},
         {platform::MessageButton::No, platform::MessageButton::Cancel}},
    };
    const QStringList titles{"free", "roads", "wells"};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = Scratch.file(QStringLiteral("shared%1").arg(++run));
        QDir().mkpath(folder);
        QStringList files;
        for (const QString& title : titles) {
            files << folder + QLatin1Char('/') + title + QStringLiteral(".tab");
            mainmaptest::MakeSquareTable(files.last(), 0, 0, 100, 0x0000FF);
        }
        TFormMain form;
        form.OpenFiles(files, nullptr, 1, false);
        ASSERT_EQ(form.MapWindows().size(), 1);
        TFormMainMap* map = MapAt(form, 0);
        ASSERT_NE(map, nullptr);
        for (const QString& title : c.changed) {
            TMapXLayer* rec = map->FindRecord(title);
            ASSERT_NE(rec, nullptr) << title.toStdString();
            map->BeginUpdate();
            rec->Layer->AddFeature(mainmaptest::Square(map->Map(), 300, 0, 10, 0x00FF00));
            map->EndUpdate();
            ASSERT_TRUE(rec->Modified);
        }
        Messages.Clear();
        for (platform::MessageButton answer : c.answers)
            Messages.Answer(answer);

        form.TimerMapActiveMDITimer(); // the commands follow the active window
        form.Action(QStringLiteral("ACT_WND_CLOSE"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), c.answers.size());
        ASSERT_EQ(form.MapWindows().size(), 1) << "the window stays";
        for (const QString& title : titles) {
            TMapXLayer* rec = map->FindRecord(title);
            ASSERT_NE(rec, nullptr) << title.toStdString() << " was closed";
            EXPECT_EQ(rec->Modified, c.changed.contains(title)) << title.toStdString();
            EXPECT_EQ(GdalFirstCorner(folder + QLatin1Char('/') + title + QStringLiteral(".tab")),
                      QStringLiteral("1 objects, first at 0 0"))
                << title.toStdString() << ": nothing is saved before every question is answered";
        }

        // Answered with No to each, the window closes and the shared tables stay as they were.
        Messages.Clear();
        for (int i = 0; i < c.changed.size(); ++i)
            Messages.Answer(platform::MessageButton::No);
        form.Action(QStringLiteral("ACT_WND_CLOSE"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.MapWindows().isEmpty());
        EXPECT_EQ(Messages.Unanswered, 0);
    }
}
