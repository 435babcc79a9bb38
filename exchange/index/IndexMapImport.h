// The index map of IN4 files in a map window (ImportIn4IndexMap): one region per file in the
// window's draft style, in the layer of the table Table, which must be open in the window.
//
// Decisions:
// - a read-only layer is refused with "Таблица: \"<layer name>\" доступна только для чтения.".
// - the run is one editing run of the window (update bracket, the layer's access bracket when
//   CanBlock is on, a long operation with "Стоп" stepped per file); the map's numeric system is put
//   back and every bracket closed on every way out.
// - a file that cannot be read ends the run with false; a file whose region is refused adds
//   nothing and the next file is read.
// - the view then shows the run's regions (centred on them when the zoom is locked).
#pragma once

#include "exchange/index/In4IndexMapRun.h"

#include <QStringList>

class MapLayersHost;
namespace engine {
class Style;
}

bool ImportIn4IndexMap(MapLayersHost& Layers, const QString& Table, const QStringList& Files,
                       const engine::Style& DraftStyle, const TIndexMapCodeSource& Source);
