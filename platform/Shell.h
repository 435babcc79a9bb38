// The desktop's side of other programs: opening a document or address with the program the desktop
// gives it, starting programs (always with an argument list, never through a shell), collecting a
// program's output, and the trash.
//
// Decisions:
// - ShellOpenFile answers with the Windows shell's numbers, which its callers test: above 32 is
//   success, 2 a missing file, 3 a missing folder, 31 no program for it.
// - Its failure box goes through the routine installed with InstallShellErrorBox (the program's own
//   box, which keeps quiet during batch work); until one is installed, straight to the message service.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Opens a file (or an http/https/mailto address) with the desktop's program for it; hourglass
// meanwhile. Returns a value above 32 on success, else a failure code (2 file not found, 3 path not
// found, 31 no program for it); failures are shown as the error box "Запуск". Wnd owns nothing here.
int ShellOpenFile(QWidget* Wnd, const QString& FileName);

// Starts ExeName with Params, each one argument as it stands (no shell). Minimized has no effect
// here: the desktop decides how a new window appears. With Wait it blocks until the program ends.
// False when ExeName is empty or it cannot start.
bool RunProgram(const QString& ExeName, const QStringList& Params, bool Minimized, bool Wait);

// Runs Program with Arguments and returns its whole standard output (read while it runs, decoded
// from the local 8-bit encoding); "" when it cannot be started. Standard error is dropped.
QString RunAndCapture(const QString& Program, const QStringList& Arguments);

// Moves a file or folder to the desktop's trash; true on success.
bool DeleteToRecycleBin(const QString& Path);

// The routine that shows ShellOpenFile's failure box (caption, text).
using ShellErrorBox = void (*)(const QString& Caption, const QString& Text);
// Installs Box (nullptr: the message service's error box) and returns the one installed before.
ShellErrorBox InstallShellErrorBox(ShellErrorBox Box);
