#include "snapshot/LoaderProgram.h"

#include "snapshot/TFormSnapshotLoader.h"
#include "webmaps/ck63/TFormCK63.h"

#include <QApplication>
#include <QDir>

int RunLoaderProgram(int argc, char** argv, const char* Title, const TLoaderWindowMaker& MakeWindow)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(Title));
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    StartLoaderRun(folder);
    QDir::setCurrent(folder);

    std::unique_ptr<TFormSnapshotLoader> window = MakeWindow(app.arguments().mid(1));
    if (!window->RequestRead())
        return 0;
    FormCK63 = new TFormCK63();
    window->show();
    const int result = app.exec();
    window.reset();
    delete FormCK63;
    FormCK63 = nullptr;
    return result;
}
