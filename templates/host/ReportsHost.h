// What the templates need of the program around them: the map windows of its main window (their
// layers, map view and caption) in the main window's order, the active one, and the main window
// served. The template engine, its map objects, the field evaluators, the dialogs' lists and the
// expression builder take it, never a window; the program serves it over its main window
// (templates/window/MainWindowReportsHost.h), and a test may serve its own.
//
// Decisions:
// - A map window is one with layers of its own; other windows that the main window lists as map
//   windows are named in MapWindowCaptions only.
// - The objects a host gives stay valid while their windows are open; a caller keeps them no longer
//   than one call of its own.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MapLayersHost;
class QWidget;
namespace engine {
class MapView;
}

// One map window as the templates see it.
class ReportsMapWindow {
public:
    virtual ~ReportsMapWindow() = default;

    // The window's layer records and engine map.
    virtual MapLayersHost& Layers() = 0;
    // The window's map view, drawn into a map object and lent to the expression builder's picker.
    virtual engine::MapView& View() = 0;
    // The window widget (its title is the window's caption in the lists).
    virtual QWidget* Window() = 0;

    // The window's redraw held, resumed, and the next drawing detached from the screen.
    virtual void SuspendRedraw() = 0;
    virtual void ResumeRedraw() = 0;
    virtual void RefreshDetached() = 0;
    // The layers shown are remembered, then only the layer Name is shown, and the remembered ones come
    // back.
    virtual void SaveLayerVisibility() = 0;
    virtual void ShowOnlyLayer(const QString& Name) = 0;
    virtual void RestoreLayerVisibility() = 0;
};

class ReportsHost {
public:
    virtual ~ReportsHost() = default;

    // The map windows in the main window's order.
    virtual QList<ReportsMapWindow*> MapWindows() = 0;
    // The active child window when it is a map window; nullptr otherwise.
    virtual ReportsMapWindow* ActiveMapWindow() = 0;
    // The captions of every window the main window lists as a map window, in its order.
    virtual QStringList MapWindowCaptions() = 0;
    // The main window served; nullptr when there is none.
    virtual QWidget* MainWindow() = 0;
};

// The host of the program: what the templates serve when a caller names none (the template
// engine's host first). Installed by the program's start; nullptr before that.
ReportsHost* ProgramReportsHost();
void SetProgramReportsHost(ReportsHost* Host);
