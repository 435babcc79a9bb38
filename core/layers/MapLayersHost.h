// The layers of one map as the domain routines of the upper folders use them: the layer records
// with their engine map, the editable and the selection layer, the update bracket, the progress of
// long loops and the message to the main window. A map window offers its own (TWindowLayers);
// TPlainMapLayers serves work without a window (batch runs, tests).
#pragma once

#include "core/layers/MapXLayer.h"

#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace engine {
class Map;
struct Rectangle;
} // namespace engine

class MapLayersHost {
public:
    virtual ~MapLayersHost() = default;

    // The records of the map's layers, in the order the window keeps them (owned by the host).
    virtual TMapXLayerList& LayerRecords() = 0;
    // The engine map the layers belong to.
    virtual engine::Map& Map() const = 0;
    // A run of edits: the window suspends its watch of the tables until EndUpdate and then
    // refreshes what changed; brackets nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // A notification for the main window (app/commands/WindowMessages.h); its answer, 0 when
    // nobody listens.
    virtual qintptr SendToMain(unsigned Msg, qintptr LParam) = 0;

    // The names of the editable layer and of the layer holding the selection; "(нет)" when none.
    virtual QString EditableLayerName() = 0;
    virtual QString SelectionLayerName() = 0;
    // A routine changed the selection: the host reads it again.
    virtual void SelectionChanged() {}
    // The object marked for the operations on a target goes back to its own style.
    virtual void ReleaseAnalysisTarget() {}

    // A long loop of Max steps: a window shows its progress with "Стоп" (from 100 steps on when
    // SkipSmall); StepLongOperation is false once the user stopped. Without a window every step
    // goes on.
    virtual void BeginLongOperation(int Max, bool SkipSmall);
    virtual bool StepLongOperation() { return true; }
    virtual void EndLongOperation() {}

    // Objects were made within Bounds: the view is brought to them (a window remembers its view
    // first, and only centres them while its scale is locked). A view that cannot move stays.
    virtual void ShowObjectsIn(const engine::Rectangle& Bounds);

    // The first record named Name (any case); nullptr when none.
    TMapXLayer* FindLayer(const QString& Name);
    // The editable layer's name when it also holds the selection; "(нет)" otherwise.
    QString EditableSelectionLayerName();
    // The map distance of one centimetre of the map's paper (0 without a paper width).
    double DistancePerCm() const;
};

// The map distance of one centimetre of Map's paper (0 without a paper width).
double MapDistancePerCm(const engine::Map& Map);

// The update bracket of a scope: ended also when the scope is left by an exception (a refresh
// failure then goes to LastMessage).
class TLayersUpdateGuard {
public:
    explicit TLayersUpdateGuard(MapLayersHost& Host) : Host_(Host) { Host_.BeginUpdate(); }
    // Ends the bracket now; a refresh failure is thrown from here.
    void Finish();
    // Ends the bracket when Finish did not.
    ~TLayersUpdateGuard();
    TLayersUpdateGuard(const TLayersUpdateGuard&) = delete;
    TLayersUpdateGuard& operator=(const TLayersUpdateGuard&) = delete;

private:
    MapLayersHost& Host_;
    bool Done_ = false;
};

// A long loop of Count steps on Host's progress (see BeginLongOperation), ended however the scope
// is left.
class TLongOperationScope {
public:
    TLongOperationScope(MapLayersHost& Host, int Count, bool SkipSmall = false) : Host_(Host)
    {
        Host_.BeginLongOperation(Count, SkipSmall);
    }
    ~TLongOperationScope() { Host_.EndLongOperation(); }
    TLongOperationScope(const TLongOperationScope&) = delete;
    TLongOperationScope& operator=(const TLongOperationScope&) = delete;

private:
    MapLayersHost& Host_;
};

// Layers of a plain engine map: every layer of Map gets a record (named as the layer; a table also
// its dataset of that name), the bracket only counts, and the messages are kept in Sent.
class TPlainMapLayers : public MapLayersHost {
public:
    explicit TPlainMapLayers(engine::Map& Map);
    ~TPlainMapLayers() override;
    TPlainMapLayers(const TPlainMapLayers&) = delete;
    TPlainMapLayers& operator=(const TPlainMapLayers&) = delete;

    TMapXLayerList& LayerRecords() override { return Records_; }
    engine::Map& Map() const override { return Map_; }
    void BeginUpdate() override { ++UpdateDepth; }
    void EndUpdate() override;
    qintptr SendToMain(unsigned Msg, qintptr LParam) override;
    // The editable layer is the first record made editable; the selection layer the first
    // selectable visible layer with selected objects, in map order, as a window finds them.
    QString EditableLayerName() override;
    QString SelectionLayerName() override;
    void BeginLongOperation(int Max, bool SkipSmall) override;
    bool StepLongOperation() override;

    // Records the layers added to the map since (records of removed layers are dropped).
    void SyncRecords();

    int UpdateDepth = 0;
    std::vector<std::pair<unsigned, qintptr>> Sent;
    // The progress of the last long loop: its size and the steps taken; StopAfter > 0 answers
    // "Стоп" at that step (a user stopping the loop).
    int LongMax = 0, LongSteps = 0, StopAfter = 0;

private:
    engine::Map& Map_;
    TMapXLayerList Records_;
};
