// Two program instances (child processes of this test) save the same shared table in turn while
// a third instance, this process, watches it: every view the watcher ever reads is a whole save,
// every finished save is brought in, and at the end every instance shows the last save.
#include "app/MainMapTestUtil.h"
#include "core/base/GlobalVar.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "platform/RecordingMessageService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>

using namespace mainmaptest;

namespace {

constexpr int TotalSaves = 200;

// The objects of a save n: the first square at x = 0 and one more at x = 100 * k for k = 1..n.
// Returns n, or -1 when the layer shows anything else (a mixture of two saves).
int SaveShown(engine::Layer& Layer)
{
    std::set<long> xs;
    const engine::Features all = Layer.AllFeatures();
    for (int i = 1; i <= all.Count(); ++i) {
        const engine::Feature f = all.Item(i);
        if (f.Type() != engine::FeatureType::Region)
            return -1;
        xs.insert(std::lround(f.Bounds().XMin));
    }
    const int n = static_cast<int>(xs.size()) - 1;
    if (n < 0 || static_cast<int>(all.Count()) != n + 1)
        return -1;
    long expected = 0;
    for (long x : xs) {
        if (x != expected)
            return -1;
        expected += 100;
    }
    return n;
}

// A writer instance: "<dir>|<0 or 1>". The test hands it its turns on standard input, one number a
// line ("end" at the end); for each it checks that its watch brought in the last save, adds the next
// square, saves and answers with the turn's number on standard output.
int WriterRole(const QString& Arg)
{
    const QStringList parts = Arg.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return 2;
    const QString dir = parts[0];
    const int me = parts[1].toInt();
    GlobalVar.Settings.CacheDir = dir + QStringLiteral("/cache") + QString::number(me);
    QDir().mkpath(GlobalVar.Settings.CacheDir);
    platform::RecordingMessageService messages;
    MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer* rec = nullptr;
    if (!w.OpenTableLayer(dir + QStringLiteral("/shared/plots.tab"), false, rec, false))
        return 3;
    w.InitAfterOpen();
    std::string line;
    while (std::getline(std::cin, line) && line != "end") {
        const int turn = std::stoi(line);
        w.CheckExternalTableChanges();
        const int shown = SaveShown(*rec->Layer);
        if (shown != turn) {
            std::fprintf(stderr, "writer %d: shows save %d before its turn %d\n", me, shown, turn);
            return 5;
        }
        w.BeginUpdate();
        rec->Layer->AddFeature(Square(w.Map(), 100.0 * (turn + 1), 0, 10, 0x00FF00));
        w.EndUpdate();
        w.SaveTables(rec);
        if (!messages.Shown.isEmpty()) {
            std::fprintf(stderr, "writer %d: %s\n", me, qPrintable(messages.Shown.first().Text));
            return 6;
        }
        std::printf("%d\n", turn);
        std::fflush(stdout);
    }
    if (line != "end")
        return 4; // the test went away
    w.CheckExternalTableChanges();
    const int last = SaveShown(*rec->Layer);
    if (last != TotalSaves) {
        std::fprintf(stderr, "writer %d: ends with save %d\n", me, last);
        return 7;
    }
    return messages.Shown.isEmpty() ? 0 : 8;
}

const testsupport::RoleRegistration WriterRegistration("table-writer", &WriterRole);

} // namespace

TEST(MainMapTablesStress, TwoWritersInTurnAndAWatcher)
{
    // The watcher: this process, with its own cache folder.
    CacheScope cache;
    QDir().mkpath(GlobalVar.Settings.CacheDir);
    const QString dir = cache.Dir.path();
    const QString plots = dir + QStringLiteral("/shared/plots.tab");
    QDir().mkpath(dir + QStringLiteral("/shared"));
    MakeSquareTable(plots, 0, 0, 10, 0x0000FF);

    platform::RecordingMessageService messages;
    MainStandIn main;
    auto watcher = std::make_unique<TFormMainMap>(&main);
    TMapXLayer* rec = nullptr;
    ASSERT_TRUE(watcher->OpenTableLayer(plots, false, rec, false));
    watcher->InitAfterOpen();

    QProcess writers[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELDMARK_TEST_ROLE"), QStringLiteral("table-writer"));
        env.insert(QStringLiteral("VELDMARK_TEST_ROLE_ARG"), dir + QLatin1Char('|') + QString::number(i));
        writers[i].setProcessEnvironment(env);
        writers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writers[i].start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(writers[i].waitForStarted(30000));
    }

    // A turn that takes this long means a writer hangs; the whole run's time depends on the machine's
    // load, so no limit is set for it.
    constexpr int TurnLimitMs = 60000;
    for (int turn = 0; turn < TotalSaves; ++turn) {
        SCOPED_TRACE(turn);
        QProcess& writer = writers[turn % 2];
        writer.write(QByteArray::number(turn) + '\n');
        const QDeadlineTimer deadline(TurnLimitMs);
        // While the writer saves, the watcher reads whatever is there: the last save or the new one,
        // never a mixture.
        while (!writer.canReadLine()) {
            ASSERT_EQ(writer.state(), QProcess::Running) << "the writer ended with " << writer.exitCode();
            ASSERT_FALSE(deadline.hasExpired()) << "the writer does not answer";
            watcher->CheckExternalTableChanges();
            const int shown = SaveShown(*rec->Layer);
            ASSERT_TRUE(shown == turn || shown == turn + 1) << "the watcher shows save " << shown;
            writer.waitForReadyRead(5);
        }
        ASSERT_EQ(writer.readLine().trimmed(), QByteArray::number(turn));
        // The save is finished: the watcher brings it in.
        watcher->CheckExternalTableChanges();
        ASSERT_EQ(SaveShown(*rec->Layer), turn + 1);
    }
    for (QProcess& p : writers) {
        p.write("end\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(TurnLimitMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    EXPECT_TRUE(messages.Shown.isEmpty());
    EXPECT_FALSE(QFile::exists(WaitFileName(plots)));
}
