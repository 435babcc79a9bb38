// The steps an import into a map window takes around its reading: the window's long operation
// ended however the scope is left, and the view brought to the objects the run made.
#pragma once

#include "engine/geometry/Rectangle.h"

class TFormMainMap;

// The window's long operation with Count steps, ended when the scope is left.
class TImportLongOperation {
public:
    TImportLongOperation(TFormMainMap& Window, int Count);
    ~TImportLongOperation();
    TImportLongOperation(const TImportLongOperation&) = delete;
    TImportLongOperation& operator=(const TImportLongOperation&) = delete;

private:
    TFormMainMap& Window_;
};

// The previous view remembered, then the view zoomed to Bounds (centred on them when the
// window's zoom is locked).
void ShowImportedObjects(TFormMainMap& Window, const engine::Rectangle& Bounds);
