// "Обновить участок в каталоге" and "Обновить кад.участки новыми данными": a corrected outline
// brought into a catalogue plot, every dependent table following it (PlotUpdateCascade).
//
// Decisions:
// - An update is all or nothing. The checks write nothing; a reason found while planning, or an
//   engine failure while writing (after which every row written is put back, newest first), shows
//   the error box "Ошибка обновления: " + reason and the worker answers false, as after a refused
//   check: the interactive entry then shows no "Завершено." and the batch stops there.
// - In a batch each plot is one unit: plots updated before a failing one stay updated.
// - Both entries refuse first while the working set (layer "dilanka") is open.
#pragma once

class MapLayersHost;
class MapWindowContext;
namespace engine {
class Feature;
}

// The command: FromTable false takes the two selected objects (the plot of "dilanka_cdb" and the
// object of another layer that carries the new outline); true takes every object of a chosen
// table and updates the catalogue plot under its centre.
void UpdatePlotFromObject(MapWindowContext& Window, bool FromTable);
// Updates Plot (an object of "dilanka_cdb") to the outline of NewGeometry. True when everything was
// written; false after a refusal or a failure, which the worker has shown, with nothing written.
// The caller brackets it with the window's update bracket.
bool UpdatePlotGeometry(MapLayersHost& Layers, const engine::Feature& Plot,
                        const engine::Feature& NewGeometry);
