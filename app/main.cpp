// Program entry of Veldmark.
#include "app/mainwindow/ProgramMain.h"

#include "engine/support/NativeFileName.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // argv as the system gave it (Qt's own options taken out): Qt would lose bytes of file names
    // that are not UTF-8.
    return ProgramMain::Run(app, QCoreApplication::applicationFilePath(), NativeArguments(argc, argv));
}
