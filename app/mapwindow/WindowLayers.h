// A map window's layers as the domain routines of the upper folders take them: the window's
// records, its editable and selection layers, its update bracket, its progress window and its
// messages to the main window.
#pragma once

#include "core/layers/MapLayersHost.h"

#include <functional>

class TFormMainMap;

class TWindowLayers : public MapLayersHost {
public:
    explicit TWindowLayers(TFormMainMap& Window) : Window_(Window) {}

    TMapXLayerList& LayerRecords() override;
    engine::Map& Map() const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    qintptr SendToMain(unsigned Msg, qintptr LParam) override;
    QString EditableLayerName() override;
    QString SelectionLayerName() override;
    void SelectionChanged() override;
    void ReleaseAnalysisTarget() override;
    void BeginLongOperation(int Max, bool SkipSmall) override;
    bool StepLongOperation() override;
    void EndLongOperation() override;
    void ShowObjectsIn(const engine::Rectangle& Bounds) override;

    TFormMainMap& Window() const { return Window_; }

private:
    TFormMainMap& Window_;
};

// A map window's command made of a routine on the window's layers (how the upper folders install
// their domain routines in the window's entries).
std::function<void(TFormMainMap&)> OnWindowLayers(std::function<void(MapLayersHost&)> Routine);
