// How the program reaches LibreOffice: the office program to start, the pipe its UNO bridge
// listens on, and the start of that program when nothing listens yet.
//
// Decisions:
// - Only a named pipe of this user is used, never a TCP port: no other machine or user reaches it.
// - The office is started with an argument list (no shell); it keeps running after the program
//   ends, so that the documents it shows stay open for the user.
// - Headless when the settings ask for it or when the program itself runs without a screen
//   (the offscreen platform of the tests).
#pragma once

#include <QString>
#include <QStringList>

namespace platform::office {

struct OfficeSettings {
    // The office program; a bare name is looked up in PATH.
    QString Program = QStringLiteral("soffice");
    // The pipe of the office's UNO bridge; empty: DefaultPipeName().
    QString PipeName;
    // Start the office without windows.
    bool Headless = false;
    // A profile folder of the office's own (its -env:UserInstallation); empty: the user's profile.
    QString ProfileFolder;
    // How long a started office may take until its pipe answers.
    int StartTimeoutMs = 60000;
};

// The settings in force (a copy; safe from any thread).
OfficeSettings CurrentOfficeSettings();
// Replaces the settings; returns the ones before.
OfficeSettings SetOfficeSettings(const OfficeSettings& Settings);

// Settings changed for a scope and restored after it.
class ScopedOfficeSettings {
public:
    explicit ScopedOfficeSettings(const OfficeSettings& Settings) : Previous_(SetOfficeSettings(Settings)) {}
    ~ScopedOfficeSettings() { SetOfficeSettings(Previous_); }
    ScopedOfficeSettings(const ScopedOfficeSettings&) = delete;
    ScopedOfficeSettings& operator=(const ScopedOfficeSettings&) = delete;

private:
    OfficeSettings Previous_;
};

// True when the office of Settings runs without windows: the settings ask for it or this program
// itself runs without a screen.
bool IsHeadless(const OfficeSettings& Settings);

// "veldmark_" + the user's name: one office per user, shared by all runs of the program.
QString DefaultPipeName();
// The UNO address of the office's component context on Pipe.
QString ConnectionUrl(const QString& Pipe);
// The arguments an office is started with for these settings.
QStringList OfficeArguments(const OfficeSettings& Settings);

// Starts the office of Settings detached from this program; its process id, or 0 when it could
// not be started (the program is missing or not executable).
qint64 StartOfficeProcess(const OfficeSettings& Settings);
// True when an office answers on the pipe of Settings, waiting at most TimeoutMs for it.
bool WaitForOffice(const OfficeSettings& Settings, int TimeoutMs, qint64 ProcessId = 0);

// Inside a catch block: true when the exception being handled says only that the office does not
// answer on its pipe yet and another attempt may reach it: nothing listens there, or the UNO bridge
// to it was disposed or torn down while the connection was being made (an office starting, ending or
// too busy under load). False for anything else, such as a malformed address or a failure of this
// process's own UNO set-up.
bool IsPassingConnectionFault();

// Inside a catch block: the text of the exception being handled, whatever its type (UNO
// exceptions give their message, std::exception its what(), anything else a fixed text).
QString CurrentExceptionText();

} // namespace platform::office
