// Program entry of Veldmark.
#include "app/TFormMain.h"
#include "core/Files.h"
#include "core/GlobalVar.h"
#include "core/Messages.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veldmark"));

    // The run settings are complete before any window exists.
    if (!SetupGlobalVar(QCoreApplication::applicationFilePath()))
        ShowError(QString(), LastMessage);
    QDir::setCurrent(GlobalVar.Settings.AppDir);

    int result = 0;
    {
        TFormMain form;
        form.show();
        result = app.exec();
    }
    // Only a normal end removes this run's cache; after a crash it stays for inspection.
    DeleteFolderTree(GlobalVar.Settings.CacheDir);
    return result;
}
