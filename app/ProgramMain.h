// The program's start and end: the start-up guards, the run's folders and settings, the number
// format, the splash, the map engine, the main window, the message loop, and the tidying after.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <memory>

class QApplication;
class SingleInstance;
class TFormMain;
class TFormSplash;

class ProgramMain {
public:
    ProgramMain();
    ~ProgramMain();

    // The whole run of the program; the exit code.
    static int Run(QApplication& App);

    // Steps before the message loop for ProgramFile: GlobalVar and the folders, "." as decimal
    // separator, the data folder as current folder, the splash with its status texts, the map
    // engine and the main window (created, not shown). Arguments: the command line without the
    // program name. False only when the main window could not be made.
    bool Start(const QString& ProgramFile, const QStringList& Arguments,
               const QDateTime& StartTime = QDateTime::currentDateTime());
    // After the message loop: the main window goes (if still there), the map engine stops and
    // the run's cache folder is deleted.
    void Finish();

    TFormMain* MainWindow() const;
    // The status texts the splash showed, in order.
    const QStringList& SplashTexts() const { return SplashTexts_; }

    // The files of a second start to hand to the first: the arguments naming existing files.
    static QStringList FilesToHandOver(const QStringList& Arguments);

private:
    QStringList SplashTexts_;
    bool Started_ = false;
};
