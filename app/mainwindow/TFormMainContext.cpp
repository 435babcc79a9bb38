// The main window as the context of the routines above it (MainWindowContext).
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"

MapWindowContext* TFormMain::ActiveMapContext() const
{
    return ActiveMapForm();
}

QList<MapWindowContext*> TFormMain::MapContexts() const
{
    QList<MapWindowContext*> maps;
    for (TFormMainMap* w : MapForms())
        maps << w;
    return maps;
}
