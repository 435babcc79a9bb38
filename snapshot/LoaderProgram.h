// The start of a snapshot loader program: its folder as the working folder, its run settings, the
// window (which may end the program at once), FormCK63 after it, and the message loop.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>

class TFormSnapshotLoader;

using TLoaderWindowMaker = std::function<std::unique_ptr<TFormSnapshotLoader>(const QStringList& Arguments)>;

int RunLoaderProgram(int argc, char** argv, const char* Title, const TLoaderWindowMaker& MakeWindow);
