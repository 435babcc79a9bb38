#include "app/mainwindow/ProgramMain.h"

#include "app/commands/ActionIcons.h"

#include "app/dialogs/TFormSplash.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/StartupGuards.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/open/TFormOpenDialog.h"
#include "app/surface3d/TFormMainMig.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/UserColors.h"
#include "core/settings/MapGlobal.h"
#include "engine/support/NativeFileName.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/ScreenMessages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <ctime>

void ProgramMain::InstallSurfaceWindowFactory()
{
    ChildWindowFactory factory = CurrentChildWindowFactory();
    factory.CreateSurfaceWindow = [](TFormMain* Main) -> SurfaceWindowHost* {
        return new TFormMainMig(Main);
    };
    InstallChildWindowFactory(factory);
}

ProgramMain::ProgramMain() = default;

ProgramMain::~ProgramMain()
{
    if (Started_)
        Finish();
}

bool ProgramMain::IsOption(const QString& Argument)
{
    return Argument.startsWith(QLatin1Char('-')) && !NativeIsFile(Argument);
}

QStringList ProgramMain::CommandLinePaths(const QStringList& Arguments, const QString& StartFolder)
{
    QStringList paths;
    for (const QString& argument : Arguments) {
        // Joined by hand: QDir takes a name beginning with ":" for one of Qt's resources and leaves
        // it relative.
        const QString path = QDir::cleanPath(
            argument.startsWith(QLatin1Char('/')) ? argument : StartFolder + QLatin1Char('/') + argument);
        if (argument.startsWith(QLatin1Char('-')) && !NativeIsFile(path))
            paths << argument;
        else
            paths << path;
    }
    return paths;
}

QStringList ProgramMain::FilesToHandOver(const QStringList& Arguments)
{
    QStringList files;
    for (const QString& argument : Arguments)
        if (!IsOption(argument))
            files << argument;
    return files;
}

int ProgramMain::Run(QApplication& App, const QString& ProgramFile, const QStringList& Arguments)
{
    // Every box from here on, the guards' too, is the screen's.
    platform::InstallScreenMessages();
    // Before anything changes the current folder: relative names mean the user's folder.
    const QStringList arguments = CommandLinePaths(Arguments, QDir::currentPath());

    // The guards run before anything of the run is set up.
    SingleInstance instance(ProgramFile);
    if (!instance.Acquire()) {
        instance.SendOpen(FilesToHandOver(arguments));
        return 0;
    }
    if (!CheckPrinterInstalled())
        return 1;
    if (CheckForUpdates(RunDataFolder(QFileInfo(ProgramFile).absolutePath())) ==
        TUpdateDecision::StartUpdater)
        return 0;

    ProgramMain program;
    if (!program.Start(ProgramFile, arguments))
        return 1;
    QObject::connect(&instance, &SingleInstance::MacroReceived, program.MainWindow(),
                     &TFormMain::ExecuteMacro);
    program.MainWindow()->showMaximized();
    const int result = App.exec();
    program.Finish();
    return result;
}

bool ProgramMain::Start(const QString& ProgramFile, const QStringList& Arguments, const QDateTime& StartTime)
{
    QApplication::setApplicationDisplayName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Veldmark"));
    // The program's own icon theme, whatever the desktop's is: it looks the same everywhere.
    ActionIcons::UseProgramTheme();
    // A folder that cannot be made is reported by the first routine that writes into it.
    SetupGlobalVar(ProgramFile, StartTime);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Numbers are read and written with "." whatever the desktop's regional settings say.
    std::setlocale(LC_NUMERIC, "C");
    QLocale numbers(QLocale::C);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
    QDir::setCurrent(GlobalVar.Settings.AppDir);
    Started_ = true;

    auto splash = std::make_unique<TFormSplash>();
    splash->show();
    auto status = [this, &splash](const QString& Text) {
        SplashTexts_ << Text;
        splash->SetStatus(Text);
    };
    status(QStringLiteral("Подключение к MapX..."));
    StartMapEngine();
    status(QStringLiteral("Загрузка форм..."));
    LoadOfficeSettings(GlobalVar.Settings.IniFile);
    TFormMainMap::InstallFactory();
    InstallSurfaceWindowFactory();
    RunStartRoutines();
    FormMain = new TFormMain(Arguments);
    FormMain->setAttribute(Qt::WA_DeleteOnClose, false);
    if (const auto& createCk63 = MainWindowHooks().CreateCk63Form)
        Ck63Form_ = createCk63(*FormMain);
    // The shared dialogs live as long as the main window that owns them.
    FormDialog = new TFormDialog(FormMain);
    FormOpenDialog = new TFormOpenDialog(FormMain);
    CreateFormWait();
    status(QStringLiteral("Чтение шаблонов, стилей и компонент..."));
    if (const auto& createReports = MainWindowHooks().CreateReports)
        Reports_ = createReports(*FormMain);
    status(QStringLiteral("Запуск программы..."));
    splash->hide();
    splash.reset();
    return FormMain != nullptr;
}

void ProgramMain::StartMapEngine()
{
    InitMapEngine();
    // Every colour dialog of the run offers the custom colours saved last.
    LoadUserColors();
}

void ProgramMain::EndMapEngine()
{
    FreeFormDlgMapProj();
    DoneMapEngine();
}

TFormMain* ProgramMain::MainWindow() const
{
    return FormMain;
}

void ProgramMain::Finish()
{
    if (!Started_)
        return;
    Started_ = false;
    delete Reports_.data();
    delete Ck63Form_.data();
    delete FormMain;
    FormMain = nullptr;
    DestroyFormWait();
    EndMapEngine();
    // Only a normal end removes this run's cache; after a crash it stays for inspection.
    DeleteFolderTree(GlobalVar.Settings.CacheDir);
}

namespace {

QList<void (*)()>& startRoutines()
{
    static QList<void (*)()> routines;
    return routines;
}

} // namespace

void ProgramMain::AddStartRoutine(void (*Routine)())
{
    if (Routine && !startRoutines().contains(Routine))
        startRoutines().append(Routine);
}

void ProgramMain::RunStartRoutines()
{
    for (void (*routine)() : std::as_const(startRoutines()))
        routine();
}
