// Program entry of Veldmark.
#include "app/TFormMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veldmark"));

    TFormMain form;
    form.setWindowTitle(QStringLiteral("Veldmark ® v1.15.220300"));
    form.show();
    return app.exec();
}
