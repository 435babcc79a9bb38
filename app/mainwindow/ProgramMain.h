// The program's start and end: the start-up guards, the run's folders and settings, the number
// format, the splash, the map engine, the main window, the message loop, and the tidying after.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QApplication;
class SingleInstance;
class TFormMain;
class TFormSplash;

class ProgramMain {
public:
    ProgramMain();
    ~ProgramMain();

    // The whole run of the program file ProgramFile; the exit code. Arguments: the command line
    // without the program name, as the system gave it (NativeArguments).
    static int Run(QApplication& App, const QString& ProgramFile, const QStringList& Arguments);

    // Steps before the message loop for ProgramFile: GlobalVar and the folders, "." as decimal
    // separator, the data folder as current folder, the splash with its status texts, the map
    // engine and the main window (created, not shown). Arguments: the command line without the
    // program name. False only when the main window could not be made.
    bool Start(const QString& ProgramFile, const QStringList& Arguments,
               const QDateTime& StartTime = QDateTime::currentDateTime());
    // After the message loop: the forms of the run and the main window go (if still there), the
    // map engine stops and the run's cache folder is deleted.
    void Finish();

    TFormMain* MainWindow() const;
    // The status texts the splash showed, in order.
    const QStringList& SplashTexts() const { return SplashTexts_; }

    // The command line with every path made absolute against StartFolder, the folder the program
    // was started from (the run later works in its data folder). An argument beginning with "-"
    // that names no file there is an option and stays as it is.
    static QStringList CommandLinePaths(const QStringList& Arguments, const QString& StartFolder);
    // The files of a second start to hand to the first: every argument that is not an option,
    // there or not (the first copy reports a missing one).
    static QStringList FilesToHandOver(const QStringList& Arguments);
    // True for an argument that is an option rather than a path.
    static bool IsOption(const QString& Argument);

    // The folders above the main window (documents, cadastre, ...) register here, from an object
    // linked into the program, the routine that installs their hooks; Start runs each once, in
    // registration order, before the main window is made.
    static void AddStartRoutine(void (*Routine)());
    static void RunStartRoutines();

    // The map engine of the run with what the program's dialogs keep beside it: the engine
    // started (InitMapEngine), then the custom colours every colour dialog offers; at the end the
    // projection dialog freed before the engine stops.
    static void StartMapEngine();
    static void EndMapEngine();
    // The main window's 3D-surface windows are TFormMainMig (Start installs it).
    static void InstallSurfaceWindowFactory();

private:
    QStringList SplashTexts_;
    bool Started_ = false;
    // "СК63-WGS84", made by the web maps' entry (none when nothing installed it).
    QPointer<QWidget> Ck63Form_;
    // The reports window, made by the templates' entry (none when nothing installed it).
    QPointer<QWidget> Reports_;
};
