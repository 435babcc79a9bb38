// Points at every place where two selected lines or polygons cross or touch, put into a chosen
// table, and optionally inserted as nodes into both objects (code 46).
//
// Decisions:
// - A typed table that names no layer of the window is refused with "Слой \"...\" не загружен.".
#pragma once

void RegisterCrossingNodes();
