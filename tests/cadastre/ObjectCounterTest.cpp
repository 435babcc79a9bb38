// The object counter: its first number and point, windows that cannot write it, and program
// instances (child processes of this test) taking numbers from one catalogue at the same time.
#include "cadastre/ObjectCounter.h"
#include "CatalogueTestSupport.h"
#include "app/MainMapTestUtil.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/layers/MapLayersHost.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

using namespace cadastretest;
using namespace mainmaptest;

namespace {

// A program instance's view of a catalogue: a map window (with its own cache folder) showing it.
struct CatalogueInstance {
    explicit CatalogueInstance(const QString& Cadastre, bool ReadOnly = false)
    {
        TMapXLayer* record = nullptr;
        Opened = Window.OpenCatalogue(Cadastre, ReadOnly, record) && record;
        Window.InitAfterOpen();
    }
    MainStandIn Main;
    TFormMainMap Window{&Main};
    bool Opened = false;
};

// An issuer instance: "<cadastre.tab>|<count>|<cache folder>". Takes Count numbers one by one and
// writes each on its own line of standard output.
int IssuerRole(const QString& Arg)
{
    const QStringList parts = Arg.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return 2;
    GlobalVar.Settings.CacheDir = parts[2];
    QDir().mkpath(GlobalVar.Settings.CacheDir);
    platform::RecordingMessageService messages;
    // The other issuer may be writing the counter already: the opening reads it under its lock.
    ObjectCounterLockWaitMs = 60000;
    CatalogueInstance instance(parts[0]);
    if (!instance.Opened)
        return 3;
    // Both issuers start together once both are open.
    std::printf("ready\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != '\n'; c = std::getchar())
        if (c == EOF)
            return 6;
    const int count = parts[1].toInt();
    for (int i = 0; i < count; ++i) {
        int number = 0;
        if (!IssueObjectNumber(instance.Window, number)) {
            std::fprintf(stderr, "issuer: no number (%s)\n", qPrintable(messages.Shown.value(0).Text));
            return 4;
        }
        std::printf("%d\n", number);
    }
    std::fflush(stdout);
    return messages.Shown.isEmpty() ? 0 : 5;
}

// An issuer that goes on taking numbers until a line "stop" comes on its standard input (or Arg's
// count is reached), so that a reader gets to look while it writes, however fast either side is.
// Prints "ready", then each number it took.
int OpenEndedIssuerRole(const QString& Arg)
{
    const QStringList parts = Arg.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return 2;
    GlobalVar.Settings.CacheDir = parts[2];
    QDir().mkpath(GlobalVar.Settings.CacheDir);
    platform::RecordingMessageService messages;
    CatalogueInstance instance(parts[0]);
    if (!instance.Opened)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    std::atomic<bool> stop{false};
    std::thread listener([&stop] {
        std::string line;
        while (std::getline(std::cin, line) && line != "stop") {
        }
        stop = true;
    });
    listener.detach();
    const int cap = parts[1].toInt();
    for (int i = 0; i < cap && !stop; ++i) {
        int number = 0;
        if (!IssueObjectNumber(instance.Window, number)) {
            std::fprintf(stderr, "issuer: no number (%s)\n", qPrintable(messages.Shown.value(0).Text));
            std::_Exit(4);
        }
        std::printf("%d\n", number);
        std::fflush(stdout);
    }
    // The listener may still wait on the input: leave without joining it.
    std::_Exit(messages.Shown.isEmpty() ? 0 : 5);
}

// A lock holder: takes the catalogue's lock file "<path>", says "locked" and keeps it until its
// standard input ends.
int LockHolderRole(const QString& Arg)
{
    QLockFile lock(Arg);
    if (!lock.tryLock(10000))
        return 2;
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

const testsupport::RoleRegistration IssuerRegistration("counter-issuer", &IssuerRole);
const testsupport::RoleRegistration OpenEndedIssuerRegistration("counter-issuer-until-stop",
                                                                &OpenEndedIssuerRole);
const testsupport::RoleRegistration LockHolderRegistration("counter-lock-holder", &LockHolderRole);

void StartRole(QProcess& Process, const char* Role, const QString& Arg)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELDMARK_TEST_ROLE"), QString::fromLatin1(Role));
    env.insert(QStringLiteral("VELDMARK_TEST_ROLE_ARG"), Arg);
    Process.setProcessEnvironment(env);
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(QCoreApplication::applicationFilePath(), {});
}

class ObjectCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(GlobalVar.Settings.CacheDir);
        Folder = Cache.Dir.file(QStringLiteral("catalogue"));
        QDir().mkpath(Folder);
        Cadastre = Folder + QStringLiteral("/cadastre.tab");
        ASSERT_TRUE(CreateCatalogueTables(nullptr, Folder, DefaultProjection));
    }
    CacheScope Cache;
    CadastreScope Scope;
    platform::RecordingMessageService Messages;
    QString Folder;
    QString Cadastre;
};

} // namespace

TEST_F(ObjectCounterTest, ANewCatalogueCountsFromOneAndKeepsTheCounterInAPointAtTheOrigin)
{
    CatalogueInstance instance(Cadastre);
    ASSERT_TRUE(instance.Opened);
    EXPECT_EQ(ReadObjectCounter(instance.Window), 0);
    int number = 0;
    ASSERT_TRUE(IssueObjectNumber(instance.Window, number));
    EXPECT_EQ(number, 1);
    // Written through at once, as GDAL reads the file.
    GdalTable t = ReadWithGdal(Cadastre);
    ASSERT_EQ(t.Rows.size(), 1);
    EXPECT_EQ(t.Rows.first(), QStringList{QStringLiteral("1")});
    ASSERT_EQ(t.Points.size(), 1);
    EXPECT_EQ(t.Points.first(), QPointF(0, 0));

    // More numbers follow on in the same row; a block is reserved as a whole.
    ASSERT_TRUE(IssueObjectNumber(instance.Window, number));
    EXPECT_EQ(number, 2);
    ASSERT_TRUE(ReserveObjectNumbers(instance.Window, 5, number));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(ReadObjectCounter(instance.Window), 7);
    t = ReadWithGdal(Cadastre);
    ASSERT_EQ(t.Rows.size(), 1);
    EXPECT_EQ(t.Rows.first(), QStringList{QStringLiteral("7")});
    // Every write was announced and released.
    EXPECT_EQ(instance.Main.Count(WM_MAIN_WATCH_TABLES), 6);
    EXPECT_TRUE(instance.Main.WatchRunning);
    EXPECT_FALSE(QFile::exists(WaitFileName(Cadastre)));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(ObjectCounterTest, WindowsThatMayNotWriteTheCounterIssueNothing)
{
    // No catalogue in the window.
    MainStandIn main;
    TFormMainMap plain(&main);
    EXPECT_EQ(ReadObjectCounter(plain), 0);
    EXPECT_FALSE(WriteObjectCounter(plain, 5));
    int number = -1;
    EXPECT_FALSE(IssueObjectNumber(plain, number));
    EXPECT_EQ(number, 0);

    {
        CatalogueInstance writer(Cadastre);
        ASSERT_TRUE(IssueObjectNumber(writer.Window, number));
        ASSERT_TRUE(IssueObjectNumber(writer.Window, number));
    }
    const QMap<QString, QByteArray> before = FolderBytes(Folder);
    // A catalogue opened read-only at the user's request reads the counter and writes nothing.
    CatalogueInstance reader(Cadastre, true);
    ASSERT_TRUE(reader.Opened);
    EXPECT_EQ(ReadObjectCounter(reader.Window), 2);
    EXPECT_FALSE(WriteObjectCounter(reader.Window, 9));
    EXPECT_FALSE(IssueObjectNumber(reader.Window, number));
    EXPECT_FALSE(ReserveObjectNumbers(reader.Window, 3, number));
    EXPECT_EQ(ReadObjectCounter(reader.Window), 2);
    EXPECT_EQ(FolderBytes(Folder), before);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// A batch run without a window takes its numbers from the catalogue of a plain map the same way: the
// counter goes on from the file, every write is announced and released, and a map without the
// catalogue issues nothing.
TEST_F(ObjectCounterTest, APlainMapWithoutAWindowTakesNumbersFromTheSameCounter)
{
    {
        CatalogueInstance writer(Cadastre);
        int number = 0;
        ASSERT_TRUE(ReserveObjectNumbers(writer.Window, 4, number));
    }
    {
        engine::Map map;
        map.Layers().Add(Cadastre);
        TPlainMapLayers layers(map);
        int number = 0;
        ASSERT_TRUE(IssueObjectNumber(layers, number));
        EXPECT_EQ(number, 5);
        ASSERT_TRUE(ReserveObjectNumbers(layers, 3, number));
        EXPECT_EQ(number, 6);
        EXPECT_EQ(ReadObjectCounter(layers), 8);
        const std::vector<std::pair<unsigned, qintptr>> announced{{WM_MAIN_WATCH_TABLES, 0},
                                                                  {WM_MAIN_WATCH_TABLES, 1},
                                                                  {WM_MAIN_WATCH_TABLES, 0},
                                                                  {WM_MAIN_WATCH_TABLES, 1}};
        EXPECT_EQ(layers.Sent, announced);
        map.Layers().RemoveAll();
    }
    const GdalTable t = ReadWithGdal(Cadastre);
    ASSERT_EQ(t.Rows.size(), 1);
    EXPECT_EQ(t.Rows.first(), QStringList{QStringLiteral("8")});

    engine::Map empty;
    TPlainMapLayers none(empty);
    int number = -1;
    EXPECT_FALSE(IssueObjectNumber(none, number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// The unused end of a block goes back only while nobody took a number after it.
TEST_F(ObjectCounterTest, TheUnusedEndOfABlockGoesBackWhileNobodyTookANumberSince)
{
    CatalogueInstance instance(Cadastre);
    CatalogueInstance colleague(Cadastre);
    TWindowLayers layers(instance.Window);
    int first = 0;
    ASSERT_TRUE(ReserveObjectNumbers(layers, 5, first));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(ReturnObjectNumbers(layers, 3, 5));
    EXPECT_EQ(ReadWithGdal(Cadastre).Rows.value(0), QStringList{QStringLiteral("2")});
    // The numbers given back are given again.
    ASSERT_TRUE(ReserveObjectNumbers(layers, 5, first));
    EXPECT_EQ(first, 3);
    int taken = 0;
    ASSERT_TRUE(IssueObjectNumber(colleague.Window, taken));
    EXPECT_EQ(taken, 8);
    EXPECT_FALSE(ReturnObjectNumbers(layers, 5, 7));
    EXPECT_EQ(ReadWithGdal(Cadastre).Rows.value(0), QStringList{QStringLiteral("8")});
    // Nothing to give back, or a range that is none.
    EXPECT_FALSE(ReturnObjectNumbers(layers, 9, 8));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(ObjectCounterTest, TwoInstancesAtOnceNeverIssueTheSameNumber)
{
    // Both ask for their numbers at once, from the moment both have the catalogue open.
    constexpr int PerInstance = 80;
    QProcess issuers[2];
    for (int i = 0; i < 2; ++i) {
        StartRole(issuers[i], "counter-issuer",
                  Cadastre + QLatin1Char('|') + QString::number(PerInstance) + QLatin1Char('|') +
                      Cache.Dir.file(QStringLiteral("cache%1").arg(i)));
        ASSERT_TRUE(issuers[i].waitForStarted(30000));
    }
    for (QProcess& p : issuers) {
        while (!p.canReadLine())
            ASSERT_TRUE(p.waitForReadyRead(60000)) << "an issuer did not open the catalogue";
        ASSERT_EQ(p.readLine().trimmed(), QByteArray("ready"));
    }
    for (QProcess& p : issuers)
        p.write("go\n");
    QSet<int> numbers;
    int received = 0;
    for (QProcess& p : issuers) {
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            numbers.insert(line.trimmed().toInt());
            ++received;
        }
    }
    EXPECT_EQ(received, 2 * PerInstance);
    EXPECT_EQ(numbers.size(), 2 * PerInstance);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 1);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 2 * PerInstance);
    const GdalTable t = ReadWithGdal(Cadastre);
    ASSERT_EQ(t.Rows.size(), 1);
    EXPECT_EQ(t.Rows.first(), QStringList{QString::number(2 * PerInstance)});
    EXPECT_FALSE(QFile::exists(ObjectCounterLockFile(Cadastre)));
}

TEST_F(ObjectCounterTest, ALockHeldByAnotherInstanceEndsTheRequestWithAWarning)
{
    CatalogueInstance instance(Cadastre);
    ASSERT_TRUE(instance.Opened);
    int number = 0;
    ASSERT_TRUE(IssueObjectNumber(instance.Window, number));

    QProcess holder;
    StartRole(holder, "counter-lock-holder", ObjectCounterLockFile(Cadastre));
    ASSERT_TRUE(holder.waitForStarted(30000));
    const QDeadlineTimer deadline(30000);
    while (!holder.canReadLine() && !deadline.hasExpired())
        holder.waitForReadyRead(50);
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    const int savedWait = ObjectCounterLockWaitMs;
    ObjectCounterLockWaitMs = 300;
    const bool issued = IssueObjectNumber(instance.Window, number);
    ObjectCounterLockWaitMs = savedWait;
    EXPECT_FALSE(issued);
    EXPECT_EQ(number, 0);
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown.first().Kind, platform::MessageKind::Warning);
    EXPECT_EQ(Messages.Shown.first().Text,
              QStringLiteral("Счетчик объектов каталога занят другим пользователем. Повторите операцию."));
    EXPECT_EQ(ReadWithGdal(Cadastre).Rows.value(0), QStringList{QStringLiteral("1")});

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    // Released: the next request is served.
    ASSERT_TRUE(IssueObjectNumber(instance.Window, number));
    EXPECT_EQ(number, 2);
}

TEST_F(ObjectCounterTest, OpeningTheCatalogueWhileAnotherInstanceIssuesReadsAWholeCounter)
{
    // Another instance takes numbers one by one while this one opens the catalogue again and
    // again: every opening sees the catalogue and a counter that instance really wrote. The
    // other instance goes on until ten openings fell while it was writing.
    constexpr int Cap = 100000;
    constexpr int WantedWhileIssuing = 10;
    // The counter and one table make a catalogue: the openings come quickly.
    for (const char* title : {"dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb", "tohki_cdb",
                              "uzly_cdb", "dliny_cdb"})
        ASSERT_TRUE(DeleteTableFiles(
            Folder + QLatin1Char('/') + QLatin1String(title) + QStringLiteral(".tab"), false));
    QProcess issuer;
    StartRole(issuer, "counter-issuer-until-stop",
              Cadastre + QLatin1Char('|') + QString::number(Cap) + QLatin1Char('|') +
                  Cache.Dir.file(QStringLiteral("issuer")));
    ASSERT_TRUE(issuer.waitForStarted(30000));
    while (!issuer.canReadLine())
        ASSERT_TRUE(issuer.waitForReadyRead(60000)) << "the issuer did not open the catalogue";
    ASSERT_EQ(issuer.readLine().trimmed(), QByteArray("ready"));

    const int savedWait = ObjectCounterLockWaitMs;
    ObjectCounterLockWaitMs = 60000;
    struct RestoreWait {
        int Value;
        ~RestoreWait() { ObjectCounterLockWaitMs = Value; }
    } restoreWait{savedWait};
    int openings = 0;
    int last = 0;
    int whileIssuing = 0;
    int lastIssued = 0; // the highest number the issuer has printed so far
    bool stopSent = false;
    QByteArray output;
    const QDeadlineTimer deadline(120000);
    while (issuer.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        int seen = -1;
        try {
            CatalogueInstance opener(Cadastre, true);
            ASSERT_TRUE(opener.Opened) << "opening " << openings;
            ASSERT_NE(opener.Window.FindRecord(QStringLiteral("cadastre")), nullptr)
                << "opening " << openings;
            seen = ReadObjectCounter(opener.Window);
        } catch (const std::exception& e) {
            FAIL() << "opening " << openings << ": " << e.what();
        }
        ++openings;
        issuer.waitForReadyRead(0);
        output += issuer.readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        const int issuedNow = lines.isEmpty() ? 0 : lines.last().toInt();
        // Never less than an earlier opening saw, never more than was issued by now.
        ASSERT_GE(seen, last) << "opening " << openings;
        if (issuedNow > 0)
            ASSERT_LE(seen, std::max(issuedNow, lastIssued) + 1) << "opening " << openings;
        if (seen > 0 && !stopSent)
            ++whileIssuing;
        last = seen;
        lastIssued = std::max(lastIssued, issuedNow);
        if (!stopSent && whileIssuing >= WantedWhileIssuing) {
            issuer.write("stop\n");
            issuer.waitForBytesWritten(30000);
            stopSent = true;
        }
    }
    ASSERT_TRUE(issuer.state() == QProcess::NotRunning || issuer.waitForFinished(120000));
    EXPECT_EQ(issuer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(issuer.exitCode(), 0);
    output += issuer.readAllStandardOutput();
    const QList<QByteArray> lines = output.trimmed().split('\n');
    const int issued = lines.last().toInt();
    EXPECT_EQ(lines.size(), issued) << "every number once, in order";
    // The openings fell while the counter was being written, not only before or after.
    EXPECT_GE(whileIssuing, WantedWhileIssuing) << openings << " openings";
    EXPECT_LE(last, issued);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    CatalogueInstance after(Cadastre, true);
    EXPECT_EQ(ReadObjectCounter(after.Window), issued);
}
