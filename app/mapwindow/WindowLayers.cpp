#include "app/mapwindow/WindowLayers.h"

#include "app/mapwindow/TFormMainMap.h"

TMapXLayerList& TWindowLayers::LayerRecords()
{
    return Window_.FLayers;
}

engine::Map& TWindowLayers::Map() const
{
    return Window_.Map();
}

void TWindowLayers::BeginUpdate()
{
    Window_.BeginUpdate();
}

void TWindowLayers::EndUpdate()
{
    Window_.EndUpdate();
}

qintptr TWindowLayers::SendToMain(unsigned Msg, qintptr LParam)
{
    return Window_.SendToMain(Msg, LParam);
}
