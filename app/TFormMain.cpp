/*
 * Sets up the main window with its caption, a starting size and an empty MDI area as the central
 * widget.
 */
#include "app/TFormMain.h"

#include "core/GlobalVar.h"

#include <QMdiArea>

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(MainCaption());
    MdiArea_ = new QMdiArea(this);
    MdiArea_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea_);
    resize(1024, 720);
}
