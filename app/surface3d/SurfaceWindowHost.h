// What the main window calls of a 3D-surface window (tag wkSurface3D of the main window's child
// windows); the window class implements it and registers itself with the child-window factory.
#pragma once

#include <QString>

class QWidget;

// A 3D-surface window (tag wkSurface3D).
class SurfaceWindowHost {
public:
    virtual ~SurfaceWindowHost() = default;
    virtual QWidget* Window() = 0;
    virtual bool OpenGrid(const QString& File) = 0;
    // "Закрыть таблицу" and "Закрыть окно" of the main window.
    virtual void CloseTable() = 0;
    virtual void CloseAllTables() = 0;
};
