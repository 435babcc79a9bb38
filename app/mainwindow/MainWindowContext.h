// The main window as the domain routines of the upper folders take it: its map windows (the
// active one first of all) as contexts, opening and closing files in them, the progress window,
// its child windows and the widget that parents dialogs. The main window implements it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class MapWindowContext;
class MapWindowHost;
class QWidget;

class MainWindowContext {
public:
    virtual ~MainWindowContext() = default;

    // The widget that parents the routines' dialogs and message boxes.
    virtual QWidget* DialogParent() = 0;
    // The active child when it is a map window (nullptr otherwise), and every map window in
    // child order.
    virtual MapWindowContext* ActiveMapContext() const = 0;
    virtual QList<MapWindowContext*> MapContexts() const = 0;

    // Opens Files into Target (a new map window when nullptr); Mode and ReadOnly as the open
    // dialog gives them.
    virtual void OpenFiles(QStringList Files, MapWindowHost* Target, int Mode, bool ReadOnly) = 0;
    // Closes the layers of Files in Map without asking and without saving (before a rewrite).
    virtual void CloseFilesInMap(MapWindowHost* Map, const QStringList& Files) = 0;
    // The program's current style changed: every child window is told (WM_CHILD_STYLE_CHANGED).
    virtual void BroadcastStyleChanged() = 0;
    // A new child window (a table window, a report) in the window's area.
    virtual void AddChildWindow(QWidget* Window) = 0;

    // A window message for the main window, answered at once (app/commands/WindowMessages.h).
    virtual qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) = 0;
    // The file name the next new table is offered under ("Создать таблицу").
    virtual QString& NewTableName() = 0;

    // The progress window of a long loop of Max steps (from 100 steps on when SkipSmall);
    // StepProgress is false once the user stopped.
    virtual void BeginProgress(int Max, bool SkipSmall, const QString& Caption) = 0;
    virtual bool StepProgress() = 0;
    virtual void EndProgress() = 0;
};
