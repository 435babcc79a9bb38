/*
 * Finds a registered routine by its code and runs it between saving and restoring the map's state.
 * The overloads for a map window hand over to those for plain layers, so both kinds of run take
 * the same path. Restoring is done by destructors, which covers a normal end, an early return and
 * an exception alike. The frames treat failures differently: the map-operation frame catches and
 * shows a std::exception, while the construction frame lets it through to the caller after
 * restoring.
 */
#include "construction/OperationFrame.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/Messages.h"
#include "core/layers/MapLayersHost.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <exception>
#include <optional>

TOperationTables& OperationTables()
{
    // Created on the first call, so operations can register during static initialisation in
    // whatever order their files are initialised.
    static TOperationTables tables;
    return tables;
}

bool RegisterGisOperation(int Code, TOperationRoutineFn Routine)
{
    if (MapOperationRoutine(Code) != TOperationRoutine::GisOperation)
        return false;
    // Registering a code a second time replaces its earlier routine.
    OperationTables().GisOperations[Code] = std::move(Routine);
    return true;
}

bool RegisterConstruction(int Code, TOperationRoutineFn Routine)
{
    if (MapOperationRoutine(Code) != TOperationRoutine::Construction)
        return false;
    OperationTables().Constructions[Code] = std::move(Routine);
    return true;
}

// Success leaves LastMessage as it was, so the return value, not an old text there, tells whether
// Work failed. Exceptions not derived from std::exception pass through.
bool RunGuarded(const QString& Operation, const std::function<void()>& Work)
{
    try {
        Work();
        return true;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        ShowOperationError(Operation, reason);
        LastMessage = reason;
        return false;
    }
}

MapWindowContext& TOperationRun::Window() const
{
    if (!Host)
        throw engine::MapEngineError(QStringLiteral("Операция выполняется только в окне карты."));
    return *Host;
}

namespace {

// The end steps of the map-operation frame, run on every way out.
class TGisFrameEnd {
public:
    TGisFrameEnd(MapLayersHost& Layers, const engine::CoordSys& Saved) : Layers_(Layers), Saved_(Saved) {}
    ~TGisFrameEnd()
    {
        Layers_.EndLongOperation();
        Layers_.Map().SetNumericCoordSys(Saved_);
        // Released explicitly as the last step, so the coordinate system goes back while the
        // update bracket is still open.
        bracket_.reset();
    }
    // Kept apart from the constructor: should opening the bracket throw, this object already
    // exists and its destructor still runs the end steps.
    void Begin() { bracket_.emplace(Layers_); }

private:
    MapLayersHost& Layers_;
    engine::CoordSys Saved_;
    std::optional<TLayersUpdateGuard> bracket_;
};

} // namespace

void RunGisOperationFrame(MapLayersHost& Layers, MapWindowContext* Window, int Code)
{
    LastMessage.clear();
    engine::Map& map = Layers.Map();
    TGisFrameEnd end(Layers, map.NumericCoordSys());
    end.Begin();

    const auto& table = OperationTables().GisOperations;
    const auto found =
        MapOperationRoutine(Code) == TOperationRoutine::GisOperation ? table.find(Code) : table.end();
    // An unregistered code or one of the other dispatcher ends here quietly, with LastMessage
    // empty and the end steps still run.
    if (found == table.end())
        return;
    // Stage starts as the operation's name. The handler below reads it from run, so the failure
    // box names the stage the routine had reached.
    TOperationRun run{Layers, Window, Code, MapOperationName(Code)};
    try {
        found->second(run);
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        ShowOperationError(run.Stage, reason);
        LastMessage = reason;
    }
    // A clean run of an operation on the analysis target gives the target its own style back.
    if (LastMessage.isEmpty() && !run.KeepTarget && Code >= moUnionObjects && Code <= moReplaceGeometry)
        Layers.ReleaseAnalysisTarget();
}

void RunConstructionFrame(MapLayersHost& Layers, MapWindowContext* Window, int Code)
{
    const auto& table = OperationTables().Constructions;
    const auto found =
        MapOperationRoutine(Code) == TOperationRoutine::Construction ? table.find(Code) : table.end();
    // Without a registered routine an empty function is passed on: the frame still saves and
    // restores, and the test before the call skips the work.
    RunConstructionFrame(Layers, Window, Code, found != table.end() ? found->second : TOperationRoutineFn());
}

void RunConstructionFrame(MapLayersHost& Layers, MapWindowContext* Window, int Code,
                          const TOperationRoutineFn& Routine)
{
    LastMessage.clear();
    engine::Map& map = Layers.Map();
    const engine::CoordSys savedCoordSys = map.NumericCoordSys();
    const int savedUnit = map.MapUnit();
    const double savedZoom = map.Zoom();
    const double savedX = map.CenterX();
    const double savedY = map.CenterY();

    TOperationRun run{Layers, Window, Code, MapOperationName(Code)};

    // The end steps in their order, also when the construction throws.
    struct End {
        // A reference, so that the destructor sees RestoreView as the routine left it.
        TOperationRun& Run;
        engine::Map& Map;
        const engine::CoordSys& CoordSys;
        int Unit;
        double Zoom, X, Y;
        std::optional<TLayersUpdateGuard> Bracket;
        ~End()
        {
            Map.SetNumericCoordSys(CoordSys);
            if (Run.RestoreView) {
                // The saved zoom was read under the saved unit, so the unit goes back first; a
                // zoom of 5 would otherwise be applied in whatever unit the construction left.
                Map.SetMapUnit(Unit);
                Map.ZoomTo(Zoom, X, Y);
            }
            Run.Layers.EndLongOperation();
            Bracket.reset();
        }
    } end{run, map, savedCoordSys, savedUnit, savedZoom, savedX, savedY, std::nullopt};
    // Opened only once end exists, so the end steps run even if opening the bracket throws.
    end.Bracket.emplace(Layers);

    if (Routine)
        Routine(run);
}

void RunGisOperationFrame(MapWindowContext& Window, int Code)
{
    MapLayersHost& layers = Window;
    RunGisOperationFrame(layers, &Window, Code);
}

void RunConstructionFrame(MapWindowContext& Window, int Code)
{
    MapLayersHost& layers = Window;
    RunConstructionFrame(layers, &Window, Code);
}
