// A map window's layers as the domain routines of the upper folders take them: the window's
// records, its engine map, its update bracket and its messages to the main window.
#pragma once

#include "core/layers/MapLayersHost.h"

class TFormMainMap;

class TWindowLayers : public MapLayersHost {
public:
    explicit TWindowLayers(TFormMainMap& Window) : Window_(Window) {}

    TMapXLayerList& LayerRecords() override;
    engine::Map& Map() const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    qintptr SendToMain(unsigned Msg, qintptr LParam) override;

private:
    TFormMainMap& Window_;
};
