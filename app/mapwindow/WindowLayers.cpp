/*
 * Both references bind to the same window, which must outlive this object.
 */
#include "app/mapwindow/WindowLayers.h"

#include "app/mapwindow/TFormMainMap.h"

TWindowLayers::TWindowLayers(TFormMainMap& Window) : Window_(Window), Host_(Window)
{
}
