// The two dispatchers of a map: RunGisOperation (map operations) and RunConstruction (geometric
// constructions). Each keeps a table of operations keyed by TMapOperation code, so that every
// operation registers itself, and runs the one of a code inside the frame, on the layers of a map
// window or of a plain engine map (MapLayersHost).
//
// Map-operation frame: LastMessage emptied, the numeric coordinate system kept, BeginUpdate, the
// operation inside its guard ("Операция: " + stage + "\rОшибка: " + message; LastMessage := the
// message), the analysis target released after a clean run of codes 0 to 5, and always
// EndLongOperation, the coordinate system back, EndUpdate.
// Construction frame: LastMessage emptied, coordinate system, map unit, zoom and centre kept,
// BeginUpdate, the construction (which reports its own failures; others pass on to the caller),
// and always the coordinate system back, unit and view back when the construction asked, then
// EndLongOperation and EndUpdate.
#pragma once

#include "construction/MapOperation.h"

#include <QString>
#include <functional>
#include <map>

class MapLayersHost;

// What a running operation works on and may tell its frame.
struct TOperationRun {
    // The map's layers: every operation reads and writes through them.
    MapLayersHost& Layers;
    // The map window of an interactive run; nullptr for a run on plain layers.
    MapWindowContext* Host;
    int Code;
    // The operation name of the failure box; an operation with stages sets the stage's name.
    QString Stage;
    // Constructions that change the map unit or the view set this to have both put back.
    bool RestoreView = false;
    // An operation on the analysis target that ended at once: the frame keeps the target marked.
    bool KeepTarget = false;

    // The window of an operation that waits for clicks, shows previews or reads the view; run on
    // plain layers it fails with "Операция выполняется только в окне карты.".
    MapWindowContext& Window() const;
};

using TOperationRoutineFn = std::function<void(TOperationRun&)>;

// The operations registered for the run, by code.
struct TOperationTables {
    std::map<int, TOperationRoutineFn> GisOperations;
    std::map<int, TOperationRoutineFn> Constructions;
};
TOperationTables& OperationTables();

// Registers the routine of a code; a code of the other dispatcher is refused (false).
bool RegisterGisOperation(int Code, TOperationRoutineFn Routine);
bool RegisterConstruction(int Code, TOperationRoutineFn Routine);

// Puts the tables back as it found them (tests register their own operations).
class TOperationTablesScope {
public:
    TOperationTablesScope() : Saved_(OperationTables()) {}
    ~TOperationTablesScope() { OperationTables() = Saved_; }
    TOperationTablesScope(const TOperationTablesScope&) = delete;
    TOperationTablesScope& operator=(const TOperationTablesScope&) = delete;

private:
    TOperationTables Saved_;
};

// The dispatchers on a map's layers; Window is the map window when there is one.
void RunGisOperationFrame(MapLayersHost& Layers, MapWindowContext* Window, int Code);
void RunConstructionFrame(MapLayersHost& Layers, MapWindowContext* Window, int Code);
// The construction frame of Code around Routine instead of the registered routine: a construction
// whose run takes its choices as an argument.
void RunConstructionFrame(MapLayersHost& Layers, MapWindowContext* Window, int Code,
                          const TOperationRoutineFn& Routine);
// The same as MapWindowHooks calls them.
void RunGisOperationFrame(MapWindowContext& Window, int Code);
void RunConstructionFrame(MapWindowContext& Window, int Code);

// Runs Work; a failure is shown as "Операция: " + Operation + "\rОшибка: " + its text and
// LastMessage holds the text alone. False after a failure.
bool RunGuarded(const QString& Operation, const std::function<void()>& Work);
