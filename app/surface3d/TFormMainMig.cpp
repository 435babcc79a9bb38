/*
 * Connects one surface view to the main window: files to open, close requests and tool changes
 * come in here, and a successful open is reported back. The view does the loading and drawing. A
 * tool change arrives as a message, but the tool itself is read from the shared CurrentMapTool.
 */
#include "app/surface3d/TFormMainMig.h"

#include "app/surface3d/TMIGSurface.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/base/Messages.h"
#include "core/layers/WindowCaptions.h"

#include <QBoxLayout>
#include <QMdiSubWindow>

#include <exception>

TFormMainMig::TFormMainMig(QObject* Main) : QWidget(nullptr), FMainForm(Main)
{
    setObjectName(QStringLiteral("FormMainMig"));
    setWindowTitle(QStringLiteral("3D поверхность"));
    setMinimumSize(50, 50);
    // Has to exist before the message at the end is sent, because the handler dereferences this
    // pointer.
    MIGSurface1 = new TMIGSurface(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MIGSurface1);
    // A new window starts with the tool that is current in the main window.
    SendWindowMessage(this, WM_CHILD_TOOL_CHANGED, 0, 0);
}

bool TFormMainMig::OpenGrid(const QString& FileName)
{
    try {
        // The view throws the loader's message before it replaces anything, so after a failure the
        // old grid and caption both stay.
        MIGSurface1->setGridFileName(FileName);
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Открыть таблицу \"%1\"").arg(FileName),
                           QString::fromStdString(e.what()));
        return false;
    }
    SendWindowMessage(FMainForm, WM_MAP_LAYERS_CHANGED, MessageParam(this), 0);
    setWindowTitle(SurfaceWindowCaption(FileName));
    return true;
}

void TFormMainMig::CloseWindow()
{
    // The MDI frame goes with the window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFormMainMig::CloseTable()
{
    CloseWindow();
}

void TFormMainMig::CloseAllTables()
{
    CloseWindow();
}

int TFormMainMig::SurfaceToolOf(int MapTool)
{
    switch (MapTool) {
    case mtPan:
        return 1;
    case mtZoomIn:
        return 2;
    case mtZoomOut:
        return 3;
    default:
        return 0;
    }
}

qintptr TFormMainMig::HandleWindowMessage(unsigned Msg, quintptr, qintptr)
{
    if (Msg != WM_CHILD_TOOL_CHANGED)
        return 0;
    // Both message parameters are ignored, so a sender can pass zeros as the constructor does.
    MIGSurface1->setCurrentTool(SurfaceToolOf(CurrentMapTool));
    return 1;
}
