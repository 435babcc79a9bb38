// "Стили оформления участка": everything that belongs to one plot of the catalogue or of the
// working set (its quarter, land uses, restrictions, numbering, length and area labels, node marks
// and adjoiner letters) selected on the map and restyled at once, as chosen in "Оформление объекта".
//
// Decisions:
// - The plot's ids reach the searches as bound values, never pasted into a condition.
// - The whole application runs inside the window's update bracket, closed also when a failure
//   interrupts it; the selection of all layers is cleared once, before the first object selected.
// - Texts restyled by their text part, and length labels, keep their own rotation.
#pragma once

class MapLayersHost;

void SetPlotStyles(MapLayersHost& Layers);
