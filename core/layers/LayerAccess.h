// The layer's begin-access and end-access bracket for the time of one read or write, when the
// setting CanBlock asks for it; failures of the two calls do not matter.
#pragma once

#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"

#include <exception>

class TLayerAccess {
public:
    TLayerAccess(engine::Layer& Layer, int Mode) : TLayerAccess(&Layer, Mode) {}
    // No layer, no bracket.
    TLayerAccess(engine::Layer* Layer, int Mode) : Layer_(Layer)
    {
        if (!CanBlock || !Layer_)
            return;
        try {
            Layer_->BeginAccess(Mode);
            Open_ = true;
        } catch (const std::exception&) {
        }
    }
    ~TLayerAccess()
    {
        if (!Open_)
            return;
        try {
            Layer_->EndAccess(0);
        } catch (const std::exception&) {
        }
    }
    TLayerAccess(const TLayerAccess&) = delete;
    TLayerAccess& operator=(const TLayerAccess&) = delete;

private:
    engine::Layer* Layer_;
    bool Open_ = false;
};
