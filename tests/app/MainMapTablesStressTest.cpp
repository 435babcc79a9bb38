// Two program instances (child processes of this test) save the same shared table in turn while
// a third instance, this process, watches it: every view the watcher ever reads is a whole save,
// and at the end every instance shows the last save.
#include "MainMapTestUtil.h"
#include "core/GlobalVar.h"
#include "core/TableFiles.h"
#include "engine/Layer.h"
#include "platform/RecordingMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace mainmaptest;

namespace {

constexpr int TotalSaves = 200;

int ReadTurn(const QString& Dir)
{
    QFile f(Dir + QStringLiteral("/turn"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int n = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok);
    return ok ? n : -1;
}

void WriteTurn(const QString& Dir, int N)
{
    QSaveFile f(Dir + QStringLiteral("/turn"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray::number(N));
        f.commit();
    }
}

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

// A writer instance: "<dir>|<0 or 1>". It saves on the turns of its parity, each time after
// checking that its watch brought in the other writer's last save.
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
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (clock.elapsed() > 240000)
            return 4;
        const int turn = ReadTurn(dir);
        if (turn >= TotalSaves)
            break;
        if (turn < 0 || turn % 2 != me) {
            QThread::msleep(2);
            continue;
        }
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
        WriteTurn(dir, turn + 1);
    }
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
    testsupport::ScratchDir scratch;
    const QString dir = scratch.path();
    const QString plots = dir + QStringLiteral("/shared/plots.tab");
    QDir().mkpath(dir + QStringLiteral("/shared"));
    MakeSquareTable(plots, 0, 0, 10, 0x0000FF);
    WriteTurn(dir, 0);

    // The watcher: this process, with its own cache folder.
    const QString savedCache = GlobalVar.Settings.CacheDir;
    GlobalVar.Settings.CacheDir = dir + QStringLiteral("/cacheW");
    QDir().mkpath(GlobalVar.Settings.CacheDir);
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

    int reloads = 0;
    int lastSeen = 0;
    QElapsedTimer clock;
    clock.start();
    while (writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning) {
        ASSERT_LT(clock.elapsed(), 280000) << "writers did not finish";
        const double before = rec->SourceMapAge;
        watcher->CheckExternalTableChanges();
        if (rec->SourceMapAge != before)
            ++reloads;
        const int shown = SaveShown(*rec->Layer);
        ASSERT_GE(shown, lastSeen) << "the watcher read a table that was no whole save";
        lastSeen = shown;
        writers[0].waitForFinished(1);
        writers[1].waitForFinished(1);
    }
    for (QProcess& p : writers) {
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    watcher->CheckExternalTableChanges();
    EXPECT_EQ(SaveShown(*rec->Layer), TotalSaves);
    EXPECT_GT(reloads, 1);
    EXPECT_TRUE(messages.Shown.isEmpty());
    EXPECT_FALSE(QFile::exists(WaitFileName(plots)));
    watcher.reset();
    GlobalVar.Settings.CacheDir = savedCache;
}
