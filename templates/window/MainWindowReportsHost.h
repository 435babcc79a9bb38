// The program's main window as the templates' host (templates/host/ReportsHost.h): its map windows,
// each with its layers as the domain routines take them (app/mapwindow/WindowLayers.h), its active map
// window and itself. The reports window's start installs one as the program's host.
//
// Decisions:
// - Without a main window given, the host serves the application's: the one SetMainWindow named last,
//   or while that is gone the first top-level main window, found at every call. A host given its main
//   window at construction serves that one only, and nothing once it is gone.
// - The entry of a map window lives while the window does; entries of closed windows are dropped at
//   the next call.
#pragma once

#include "templates/host/ReportsHost.h"

#include <QPointer>

#include <memory>
#include <vector>

class TFormMain;
class TFormMainMap;

class TMainWindowReportsHost : public ReportsHost {
public:
    explicit TMainWindowReportsHost(TFormMain* Main = nullptr);
    ~TMainWindowReportsHost() override;
    TMainWindowReportsHost(const TMainWindowReportsHost&) = delete;
    TMainWindowReportsHost& operator=(const TMainWindowReportsHost&) = delete;

    // The main window served from now on.
    void SetMainWindow(TFormMain* Main);

    QList<ReportsMapWindow*> MapWindows() override;
    ReportsMapWindow* ActiveMapWindow() override;
    QStringList MapWindowCaptions() override;
    QWidget* MainWindow() override;

private:
    class Entry;
    TFormMain* main() const;
    // The entry of Window, made at its first call; nullptr for none.
    ReportsMapWindow* entryOf(TFormMainMap* Window);
    void dropClosed();

    bool Given_ = false;
    QPointer<TFormMain> Main_;
    std::vector<std::unique_ptr<Entry>> Entries_;
};
