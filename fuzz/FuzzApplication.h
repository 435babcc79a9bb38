// The offscreen application that the engine's styles, fonts and widgets need in a fuzz target,
// made on the first input and kept for the run.
#pragma once

#include <QApplication>

inline void FuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
}
