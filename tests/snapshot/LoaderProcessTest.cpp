// The built loaders as programs: each started from the dcef3 folder of a program folder with a
// request, as Veldmark starts it and on its own; and the real main window's snapshot commands
// starting them. The loaders are copies of the built programs, so that each run has a program folder
// of its own. A loader is ended by its process id once its result file says STATUS=CANCEL.
#include "LoaderTestSupport.h"
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "snapshot/LoaderProgram.h"
#include "snapshot/TFormGoogleSearchMap.h"
#include "snapshot/TFormPublicSearchMap.h"
#include "webmaps/InstallWebMaps.h"
#include "webmaps/MapSnapshots.h"
#include "webmaps/SnapshotMapWindow.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

using namespace loadertest;

namespace {

constexpr int LoaderStartMs = 120000;

// The built loader Name copied into Dcef3.
QString CopyLoader(const QString& Name, const QString& Dcef3)
{
    const QString target = Dcef3 + "/" + Name;
    QFile::remove(target);
    if (!QFile::copy(testsupport::binaryPath("dcef3/" + Name), target))
        return QString();
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

// The processes whose program is Program: their ids.
QList<pid_t> ProcessesOf(const QString& Program)
{
    QList<pid_t> ids;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const QByteArray line = testsupport::readBytes("/proc/" + entry + "/cmdline");
        if (line.split('\0').value(0) == Program.toLocal8Bit())
            ids << pid;
    }
    return ids;
}

// The arguments a process was started with (its program's name left out).
QStringList ArgumentsOf(pid_t Process)
{
    QStringList arguments;
    const QList<QByteArray> parts =
        testsupport::readBytes("/proc/" + QString::number(Process) + "/cmdline").split('\0');
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (!parts[i].isEmpty())
            arguments << QString::fromLocal8Bit(parts[i]);
    return arguments;
}

bool SaysCancel(const QString& ResultFile)
{
    return IniReadString(ResultFile, "RESULT", "STATUS", "") == "CANCEL";
}

// An environment in which Chromium keeps its sandbox unless the loader itself turns it off.
QProcessEnvironment SandboxedEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    return env;
}

// The loaders' program routine in a process of its own, Arg "vantrel|<dcef3 folder>" or "ostrawn|...",
// without arguments and with the sandbox on: the texts of the boxes shown go to standard output.
int LoaderRole(const QString& Arg)
{
    const QString name = Arg.section('|', 0, 0), folder = Arg.section('|', 1);
    platform::RecordingMessageService messages;
    const int code = RunLoader(folder, {}, [&](const QStringList& Arguments) {
        return name == "vantrel"
                   ? std::unique_ptr<TFormSnapshotLoader>(std::make_unique<TFormPublicSearchMap>(Arguments))
                   : std::unique_ptr<TFormSnapshotLoader>(std::make_unique<TFormGoogleSearchMap>(Arguments));
    });
    for (const platform::ShownMessage& m : messages.Shown)
        std::printf("%s\n", qUtf8Printable(m.Text));
    return code;
}
const testsupport::RoleRegistration LoaderRegistration("snapshot-loader", &LoaderRole);

} // namespace

class LoaderProcess : public LoaderTest {
protected:
    // The stand-in site of both loaders' pages, its address in the loaders' settings file.
    void ServePages(const QByteArray& Page)
    {
        Site.Serve("/", Page);
        Site.Serve("/maps/api/js", "window.initMap && initMap();", "text/javascript");
        WebMapSettings.PublicMapPage = Site.Origin();
        WebMapSettings.GoogleMapsApi = Site.Origin();
        ASSERT_TRUE(SaveWebMapSettings(Dcef3 + "/settings.ini", "SETTINGS", true));
    }
    testsupport::StandInHttpServer Site;
};

TEST_F(LoaderProcess, EachBuiltLoaderStartedFromItsFolderAnswersWithCancelWhenShown)
{
    ASSERT_NO_FATAL_FAILURE(ServePages("<html><body style='background:rgb(40,140,80)'>map</body></html>"));
    const struct {
        const char* Name;
        const char* Profile;
        QStringList Request;
        const char* Asked;
    } loaders[] = {
        {"vantrel", "cache", {"X=5313463.82814775", "Y=5306079.19455946", "W=800", "H=600"}, "/?cc="},
        {"ostrawn",
         "gcache",
         {"W=400", "H=300", "LAT=47.9707126963226", "LON=35.6787519870388", "ZOOM=17", "MAPID=0"},
         "/maps/api/js?"},
    };
    for (const auto& l : loaders) {
        SCOPED_TRACE(l.Name);
        const QString program = CopyLoader(l.Name, Dcef3);
        ASSERT_FALSE(program.isEmpty());
        // Without arguments: the request, result and bitmap of the program folder's dcef3.
        Request(l.Request, "in.ini");
        QFile::remove(Dcef3 + "/out.ini");
        QProcess loader;
        loader.setProgram(program);
        loader.setProcessChannelMode(QProcess::ForwardedChannels);
        loader.start();
        ASSERT_TRUE(loader.waitForStarted());
        const bool answered =
            testsupport::WaitUntil([&] { return SaysCancel(Dcef3 + "/out.ini"); }, LoaderStartMs);
        const bool asked = testsupport::WaitUntil(
            [&] {
                for (const QString& t : Site.Targets)
                    if (t.startsWith(QString::fromLatin1(l.Asked)))
                        return true;
                return false;
            },
            LoaderStartMs);
        ::kill(pid_t(loader.processId()), SIGKILL);
        loader.waitForFinished();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(asked) << Site.Targets.join(' ').toStdString();
        // Its program folder is the folder above dcef3: its browser profile lies in dcef3 there.
        EXPECT_TRUE(QFileInfo(Dcef3 + "/" + l.Profile).isDir());
    }
}

TEST_F(LoaderProcess, WithoutARequestEachLoaderSaysSoBeforeAnyBrowserStarts)
{
    // With the sandbox on, as root any browser started would end the process at once.
    for (const char* name : {"vantrel", "ostrawn"}) {
        SCOPED_TRACE(name);
        QProcess loader;
        QProcessEnvironment env = SandboxedEnvironment();
        env.insert("VELDMARK_TEST_ROLE", "snapshot-loader");
        env.insert("VELDMARK_TEST_ROLE_ARG", QString::fromLatin1(name) + "|" + Dcef3);
        loader.setProcessEnvironment(env);
        loader.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(loader.waitForFinished(LoaderStartMs));
        EXPECT_EQ(loader.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(loader.exitCode(), 0) << loader.readAllStandardError().right(2000).toStdString();
        EXPECT_EQ(QString::fromUtf8(loader.readAllStandardOutput()), "no in.ini found\n");
        EXPECT_FALSE(QFileInfo::exists(Dcef3 + "/out.ini"));
        EXPECT_EQ(QDir(Dcef3).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST_F(LoaderProcess, AsRootEachBuiltLoaderStartsItsBrowserWithoutTheSandboxAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(ServePages("<html><body>map</body></html>"));
    const bool root = ::geteuid() == 0;
    const struct {
        const char* Name;
        QStringList Request;
    } loaders[] = {
        {"vantrel", {"X=5313463.82814775", "Y=5306079.19455946", "W=800", "H=600"}},
        {"ostrawn", {"W=400", "H=300", "LAT=47.9707126963226", "LON=35.6787519870388", "ZOOM=17", "MAPID=0"}},
    };
    for (const auto& l : loaders) {
        SCOPED_TRACE(l.Name);
        const QString program = CopyLoader(l.Name, Dcef3);
        ASSERT_FALSE(program.isEmpty());
        const QString request = Request(l.Request);
        QProcess loader;
        loader.setProcessEnvironment(SandboxedEnvironment());
        loader.start(program, Arguments(request));
        ASSERT_TRUE(loader.waitForStarted());
        const bool answered = testsupport::WaitUntil(
            [&] { return SaysCancel(ResultFile()) || loader.state() == QProcess::NotRunning; },
            LoaderStartMs);
        const bool running = loader.state() == QProcess::Running;
        // A process id of 0 would be this test's own group.
        if (running && loader.processId() > 0)
            ::kill(pid_t(loader.processId()), SIGKILL);
        loader.waitForFinished();
        const QString log = QString::fromUtf8(loader.readAllStandardError());
        EXPECT_TRUE(answered && running && SaysCancel(ResultFile())) << log.right(2000).toStdString();
        EXPECT_EQ(log.contains("Загрузчик запущен от имени root: браузер работает без песочницы"), root);
        QFile::remove(ResultFile());
    }
}

class LoaderHandshake : public RealMapWindows {
protected:
    void SetUp() override
    {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        RealMapWindows::SetUp();
        SavedSettings = WebMapSettings;
        InstallWebMaps();
        Site.Serve("/", "<html><body>map</body></html>");
        Site.Serve("/maps/api/js", "window.initMap && initMap();", "text/javascript");
        WebMapSettings.PublicMapPage = Site.Origin();
        WebMapSettings.GoogleMapsApi = Site.Origin();
        Dcef3 = GlobalVar.Settings.AppDir + "/dcef3";
        ASSERT_TRUE(QDir().mkpath(Dcef3));
        for (const char* name : {"vantrel", "ostrawn"})
            ASSERT_FALSE(CopyLoader(name, Dcef3).isEmpty());
        SetSnapshotLoaderFolder(Dcef3);

        ASSERT_NO_FATAL_FAILURE(snapshottest::OpenPlotWindow(Scratch, Form, W));
        delete FormCK63;
        FormCK63 = new TFormCK63();
    }
    void TearDown() override
    {
        Form.reset();
        delete FormCK63;
        FormCK63 = nullptr;
        SetSnapshotLoaderFolder(QString());
        WebMapSettings = SavedSettings;
        RealMapWindows::TearDown();
    }
    // Runs Command while a timer waits for the loader's STATUS=CANCEL and its page's request
    // (starting with Asked), then ends the loader by its process id; gives the loader's arguments
    // and the result file that said so.
    QStringList RunAndCancel(const QString& Loader, const QString& Asked,
                             const std::function<void()>& Command, QString& ResultFile)
    {
        bool ended = false;
        QStringList arguments;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const bool asked = std::any_of(Site.Targets.begin(), Site.Targets.end(),
                                           [&](const QString& T) { return T.startsWith(Asked); });
            for (const QString& out : QDir(Dcef3).entryList({"out*.ini"}, QDir::Files)) {
                if (!asked || !SaysCancel(Dcef3 + "/" + out))
                    continue;
                for (const pid_t pid : ProcessesOf(Dcef3 + "/" + Loader)) {
                    arguments = ArgumentsOf(pid);
                    ResultFile = Dcef3 + "/" + out;
                    ::kill(pid, SIGKILL);
                    ended = true;
                }
            }
            if (ended)
                watch.stop();
        });
        watch.start(100);
        Command();
        EXPECT_TRUE(ended);
        return arguments;
    }

    TWebMapSettings SavedSettings;
    TMapWindowHooksScope Hooks;
    TMainWindowHooksScope MainHooks;
    testsupport::StandInHttpServer Site;
    QString Dcef3;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
};

TEST_F(LoaderHandshake, TheMainWindowsCommandsStartTheBuiltLoaders)
{
    engine::Map& map = W->Map();
    const int layers = map.Layers().Count();
    const double zoom = map.Zoom(), x = map.CenterX(), y = map.CenterY();
    const int width = map.Width(), height = map.Height();
    const struct {
        const char* Loader;
        const char* Asked;
        const char* Bitmap;
        std::function<void()> Command;
    } commands[] = {
        {"ostrawn", "/maps/api/js?", "google.bmp", [&] { Form->Action("ACT_GOOGLE_100")->trigger(); }},
        {"vantrel", "/?cc=", "public_cadastr.bmp",
         [&] {
             QMenu* menu = Form->WebMenu("PopupMenuUkPub");
             ASSERT_NE(menu, nullptr);
             menu->findChild<QAction*>("POPUP_UKPUB_SEARCH")->trigger();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.Loader);
        QString result;
        const QStringList arguments = RunAndCancel(c.Loader, c.Asked, c.Command, result);
        // Request, result and bitmap, the request in the loader's folder beside the result.
        ASSERT_EQ(arguments.size(), 3) << arguments.join(' ').toStdString();
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(Dcef3) + "/def[0-9]{6}\\.ini$")
                        .match(arguments[0])
                        .hasMatch())
            << arguments[0].toStdString();
        EXPECT_EQ(arguments[1], result);
        EXPECT_EQ(arguments[2], GlobalVar.Settings.CacheDir + "/" + c.Bitmap);
    }
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(map.Layers().Count(), layers);
    EXPECT_DOUBLE_EQ(map.Zoom(), zoom);
    EXPECT_DOUBLE_EQ(map.CenterX(), x);
    EXPECT_DOUBLE_EQ(map.CenterY(), y);
    EXPECT_EQ(map.Width(), width);
    EXPECT_EQ(map.Height(), height);
    EXPECT_EQ(QDir(Dcef3).entryList({"def*", "out*"}, QDir::Files), QStringList());
}
