// A map window's layers as the domain routines of the upper folders take them: the window's
// records, its editable and selection layers, its update bracket, its progress window and its
// messages to the main window. The window is itself a MapLayersHost (through MapWindowContext);
// this object hands it on where a routine keeps a host of its own.
#pragma once

#include "core/layers/MapLayersHost.h"

class TFormMainMap;

class TWindowLayers : public MapLayersHost {
public:
    explicit TWindowLayers(TFormMainMap& Window);

    TMapXLayerList& LayerRecords() override { return Host_.LayerRecords(); }
    engine::Map& Map() const override { return Host_.Map(); }
    void BeginUpdate() override { Host_.BeginUpdate(); }
    void EndUpdate() override { Host_.EndUpdate(); }
    qintptr SendToMain(unsigned Msg, qintptr LParam) override { return Host_.SendToMain(Msg, LParam); }
    QString EditableLayerName() override { return Host_.EditableLayerName(); }
    QString SelectionLayerName() override { return Host_.SelectionLayerName(); }
    void SelectionChanged() override { Host_.SelectionChanged(); }
    void ReleaseAnalysisTarget() override { Host_.ReleaseAnalysisTarget(); }
    void BeginLongOperation(int Max, bool SkipSmall) override { Host_.BeginLongOperation(Max, SkipSmall); }
    bool StepLongOperation() override { return Host_.StepLongOperation(); }
    void EndLongOperation() override { Host_.EndLongOperation(); }
    void ShowObjectsIn(const engine::Rectangle& Bounds) override { Host_.ShowObjectsIn(Bounds); }

    TFormMainMap& Window() const { return Window_; }

private:
    TFormMainMap& Window_;
    MapLayersHost& Host_;
};
