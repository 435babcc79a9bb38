// Makes the README's picture of the main window: the program started as usual from its build
// folder, a table of plots opened into a map window, the ribbon on the given page, and the window
// grabbed into a PNG file. Run by scripts/make-screenshot.sh, which builds it and the table.
// Usage: veldmark-screenshot PROGRAM OUTPUT.png PAGE TABLE...
#include "app/mainwindow/ProgramMain.h"
#include "app/mainwindow/TFormMain.h"
#include "platform/widgets/ScreenMessages.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::InstallScreenMessages();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: veldmark-screenshot PROGRAM OUTPUT.png PAGE TABLE...\n");
        return 2;
    }
    ProgramMain program;
    if (!program.Start(args[0], args.mid(3)))
        return 1;
    TFormMain* form = program.MainWindow();
    form->resize(1180, 700);
    form->show();
    // The command line opens on the main window's first timer; then the window settles.
    const QDeadlineTimer deadline(20000);
    while (form->MapWindows().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (form->MapWindows().isEmpty()) {
        std::fprintf(stderr, "the table did not open\n");
        return 1;
    }
    if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == args[2])
                pages->setCurrentIndex(i);
    if (QWidget* map = form->ActiveChild())
        if (auto* frame = map->parentWidget())
            frame->showMaximized();
    const QDeadlineTimer settle(1500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool saved = form->grab().save(args[1], "PNG");
    program.Finish();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
