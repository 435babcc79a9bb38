// The map window's grid drawing, the second half of the grid commands "Координатная сетка" and
// "Планшетная сетка": the answers those commands keep (DocumentParams) drawn into their table's
// layer of the window.
#pragma once

class MapLayersHost;

// The coordinate grid of the window's view into the layer of CoordGridTableFile.
void DrawCoordinateGrid(MapLayersHost& Window);
// The sheet outlines of the kept extent into the layer of SheetGridTableFile.
void DrawSheetGrid(MapLayersHost& Window);
