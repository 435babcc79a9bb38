// "Сохранить редактирование в каталоге": the objects of the working set copied back over the
// catalogue's objects of the same numbers, table by table, as one unit.
//
// Decisions:
// - Keys: the obj_id and parent_id of every numbered working plot, then the obj_id of every
//   working land use (none when the working layer "ugodie" is not open); "0" is never a key.
//   Restriction numbers are never keys, so a restriction's numbered points are not copied.
// - Copy order and key field: kvartal and dilanka by obj_id, then ugodie, ogranichenie,
//   smezhiniki, tohki, uzly and dliny by parent_id; the chain ends at the first table whose working
//   or catalogue layer is not open (the tables before it are copied).
// - For a key, the catalogue's objects are written from the working ones by position with their
//   geometry, style and values column by column when both have as many; otherwise they are
//   deleted and the working ones added. A key with no working objects leaves the catalogue's be
//   (a plot whose land uses were all deleted keeps them in ugodie_cdb). A key repeated (a quarter
//   of two plots) gives the same rows again: it is copied once.
// - All or nothing: every row to change is found in every table first, then written with its
//   previous state kept; an engine error shows "Ошибка: Обновление объектов (таблица " + working
//   layer + "). Подробности: " + message and puts back every row this save changed.
#pragma once

#include <QString>

class MapLayersHost;

void SaveWorkSetToCatalogue(MapLayersHost& Layers);
