// "Нумерация межевых знаков": every corner of one selected catalogue plot gets a boundary marker
// number Year "." Month "-" Quarter "-" NNNNN, and each marker becomes a table of its own
// ("межевые-" + number, in a folder the user chooses) holding one red label beside its corner.
//
// Decisions:
// - Nothing is made until every check has passed, the folder is chosen and the dialog confirmed.
// - Existing marker files are never replaced unasked: the first existing one is named in the question
//   "Файл: ... существует. Перезаписать?"; Cancel makes nothing, Yes replaces them all.
// - A table that cannot be made ends the command; the markers made before stay.
#pragma once

class MapWindowContext;

void NumberBoundaryMarkers(MapWindowContext& Window);
