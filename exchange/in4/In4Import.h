// "Импорт IN4" into a map window: ImportIn4File reads IN4 files into the layer of the exchange
// import table Target.Table in the window, as the object kinds of Target say (its zones are the
// quarters; an IN4 file has no restrictions).
//
// Decisions:
// - a read-only layer is refused with "Таблица: \"<layer name>\" доступна только для чтения." and
//   nothing is written.
// - the run is one editing run of the window (update bracket, the layer's access bracket when
//   CanBlock is on, a long operation with "Стоп" stepped per file); the map's numeric coordinate
//   system is put back and every bracket closed on every way out.
// - outside silent mode the first failing file ends the run (false); in silent mode a failing file
//   is left at its failure and the next one read; the result is then false as well.
// - "Стоп" ends the run after the current file, as a success.
// - the view then shows the run's objects (centred on them when the zoom is locked), the previous
//   view remembered.
#pragma once

#include "core/tables/ExchangeImportTable.h"

#include <QStringList>

class MapLayersHost;

bool ImportIn4File(MapLayersHost& Layers, const TExchangeImportTarget& Target, const QStringList& Files);
