// The start of a snapshot loader program: its folder as the working folder, its run settings, the
// request checked before any browser exists, the window (which may end the program at once),
// FormCK63 after it, and the message loop.
//
// Decisions:
// - Chromium refuses to start as root with its sandbox (a container, a kiosk account): a loader
//   running as root starts its web engine without the sandbox, as Qt WebEngine's documentation
//   says (QTWEBENGINE_DISABLE_SANDBOX), and says so on standard error.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>

class TFormSnapshotLoader;

using TLoaderWindowMaker = std::function<std::unique_ptr<TFormSnapshotLoader>(const QStringList& Arguments)>;

int RunLoaderProgram(int argc, char** argv, const char* Title, const TLoaderWindowMaker& MakeWindow);

// Before the application object: the web engine's sandbox off when the process runs as root.
void PrepareLoaderBrowser();

// The loader in Folder, the application object made: the run settings, the request, the window and
// the message loop. Arguments without the program's name. The program's exit code.
int RunLoader(const QString& Folder, const QStringList& Arguments, const TLoaderWindowMaker& MakeWindow);
