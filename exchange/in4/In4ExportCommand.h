// "Экспорт координат в IN4" of a map window (ExportPlotToIn4, installed into the map window's
// MapWindowHooks entry): the selected regions of the selection layer, one IN4 file each, through
// the dialog "Экспорт IN4"; "Завершено." at the end, the files opened in the text editor when asked.
//
// Decisions:
// - no selection: "Выделите участок."; an object of more than one part (or none) is refused with
//   the multi-segment warning, made the only selected object and centred in the view; nothing is
//   written then.
// - the files open through OpenInTextEditor: the editor of the settings gets the path as its one
//   argument, never through a shell.
#pragma once

class MapWindowContext;

void ExportPlotToIn4(MapWindowContext& Window);
