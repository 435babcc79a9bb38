/*
 * Takes a loader process from its command line to its exit code. RunLoaderProgram makes the
 * application object and hands over to RunLoader, which checks the request, has MakeWindow build
 * the window and runs the message loop. A refused request ends the run before the loop with code
 * 0, so the code alone does not tell a refusal from a normal end.
 */
#include "snapshot/LoaderProgram.h"

#include "platform/widgets/ScreenMessages.h"
#include "snapshot/TFormSnapshotLoader.h"
#include "webmaps/ck63/TFormCK63.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <unistd.h>

void PrepareLoaderBrowser()
{
    if (::geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fprintf(
        stderr, "%s\n",
        qUtf8Printable(QStringLiteral("Загрузчик запущен от имени root: браузер работает без песочницы "
                                      "(QTWEBENGINE_DISABLE_SANDBOX=1).")));
}

int RunLoaderProgram(int argc, char** argv, const char* Title, const TLoaderWindowMaker& MakeWindow)
{
    PrepareLoaderBrowser();
    // Qt WebEngine needs this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::InstallScreenMessages();
    QCoreApplication::setApplicationName(QString::fromUtf8(Title));
    return RunLoader(QCoreApplication::applicationDirPath(), app.arguments().mid(1), MakeWindow);
}

int RunLoader(const QString& Folder, const QStringList& Arguments, const TLoaderWindowMaker& MakeWindow)
{
    QDir::setCurrent(Folder);
    StartLoaderRun(Folder);
    QDir::setCurrent(Folder);

    // No request, no browser: the web engine starts with the window.
    TSnapshotRequestText request;
    if (!ReadLoaderRequest(LoaderFiles(Arguments), request))
        return 0;
    std::unique_ptr<TFormSnapshotLoader> window = MakeWindow(Arguments);
    if (!window->RequestRead())
        return 0;
    // The window's constructor has already run here, so it must not count on this object.
    FormCK63 = new TFormCK63();
    window->show();
    const int result = QApplication::exec();
    // The window goes first, so its destruction never meets a deleted FormCK63.
    window.reset();
    delete FormCK63;
    FormCK63 = nullptr;
    return result;
}
