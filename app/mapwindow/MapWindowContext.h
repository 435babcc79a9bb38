// A map window as the domain routines of the upper folders take it: its layers (MapLayersHost),
// its selection, its view, what is being drawn or picked, its layer operations, the widget that
// parents their dialogs, its title, the main window's context, and a slot of per-window state
// for each folder above. The map window implements it; a routine that needs no more than the
// layers takes MapLayersHost, one that needs one part takes that part.
//
//   struct TPrintSet { QStringList Plots; };            // a folder's own state
//   Window.State<TPrintSet>().Plots << Id;              // made on first use, gone with the window
#pragma once

#include "app/mapwindow/MapDrawing.h"
#include "app/mapwindow/MapLayerOperations.h"
#include "app/mapwindow/MapSelection.h"
#include "app/mapwindow/MapViewControl.h"
#include "core/layers/MapLayersHost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <typeindex>
#include <unordered_map>

class MainWindowContext;
class MapWindowHost;
struct TPicketImportRun;
class QWidget;

class MapWindowContext : public MapLayersHost,
                         public MapSelection,
                         public MapViewControl,
                         public MapDrawing,
                         public MapLayerOperations {
public:
    // The widget that parents the routines' dialogs and message boxes.
    virtual QWidget* DialogParent() = 0;
    // The window as the main window's file commands take it (MainWindowContext::OpenFiles).
    virtual MapWindowHost* Host() = 0;
    // The window's title (a workspace names the window by it).
    virtual QString Title() const = 0;
    virtual void SetTitle(const QString& Title) = 0;
    // The main window that receives the window's notifications; nullptr without one.
    virtual MainWindowContext* MainContext() const = 0;
    // The folder of the catalogue's DMF files linked to the window; empty without one.
    virtual QString& DmfCatalogue() = 0;
    // The files of the map sheets loaded into the window by "Открыть планшеты в окне".
    virtual QStringList& LoadedSheets() = 0;
    // The window has received no layers yet (a workspace's view applies only then).
    virtual bool IsNew() const = 0;
    virtual void SetNew(bool New) = 0;
    // The obj_id of the plots chosen for printing (the working set); empty when none are.
    virtual QStringList& PrintPlots() = 0;
    // Removes every layer and closes the window without questions.
    virtual void CloseWindow() = 0;

    // The routines installed in MapWindowHooks that a routine's later step runs again on this
    // window: a map operation, a construction, the adjoiner creation and the plot design (nothing
    // when the entry is not installed).
    virtual void RunGisOperation(int Code) = 0;
    virtual void RunConstruction(int Code) = 0;
    virtual void CreateAdjoiner(int Code) = 0;
    virtual void DesignPlotByArea(int Code) = 0;
    // The picket import of Run into its table, open in this window (MapWindowHooks::ImportPickets).
    virtual void ImportPickets(const TPicketImportRun& Run) = 0;

    // The state of type T that a folder above keeps for this window, made (value-initialised) on
    // first use and destroyed with the window. Each folder defines its own type.
    template <typename T> T& State()
    {
        std::shared_ptr<void>& Slot = States_[std::type_index(typeid(T))];
        if (!Slot)
            Slot = std::make_shared<T>();
        return *static_cast<T*>(Slot.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> States_;
};

// Every live map window of the program (a routine that rewrote a shared table refreshes them).
QList<MapWindowContext*> AllMapContexts();
