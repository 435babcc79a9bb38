// Runs a snapshot loader and waits for its end behind the progress window: the program keeps
// painting, no input reaches its windows, and "Стоп" or the time limit ends the loader.
//
// Decisions:
// - The loader starts with an argument list (never a command line) in the program's environment;
//   when the program runs as root, QTWEBENGINE_CHROMIUM_FLAGS gets "--no-sandbox", without which
//   the browser of a loader does not start as root.
// - "Стоп" and the time limit end the loader by its own process: asked to end first, killed when it
//   has not ended a few seconds later.
#pragma once

#include <QString>
#include <QStringList>

enum class TLoaderEnd {
    Ended,         // the loader ended by itself
    FailedToStart, // it could not be started
    Stopped,       // "Стоп" ended it
    TimedOut,      // the time limit ended it
};

TLoaderEnd RunSnapshotLoader(const QString& Program, const QStringList& Arguments, int TimeLimitSeconds);
