// Writes the map's current view as a picture file: the format chosen by the program's format code
// (0 ".wmf", 1 ".bmp", 2 ".gif", 3 ".jpg", 4 ".tif", 5 ".png", 6 ".psd"), the size given in the
// map's paper unit and turned into pixels at the map's resolution. The picture shows the current
// centre and zoom (the view's width) at that pixel size.
//
// Decisions: ".wmf" (code 0) is written as an SVG metafile under the name asked for (metafiles
// become SVG on this platform); ".psd" (code 6) is refused with a message naming the format; any
// other extension is code 3, JPEG data under the given name. The file appears whole or not at all
// (written to a temporary file and renamed).
#pragma once

#include "engine/view/MapRenderer.h"

#include <QString>

namespace engine {

class MapExport {
public:
    // The format code of a file name by its lower-case extension (unknown ones: 3).
    static int FormatFromFileName(const QString& fileName);
    // Pixel size of a paper size in the map's paper unit.
    static QSize PixelSize(const Map& map, double width, double height);
    // Writes the picture; throws MapEngineError with the reason (the size out of 0 < v <= 100,
    // an unsupported format, a file that cannot be written).
    static void ExportMap(Map& map, const QString& fileName, int format, double width, double height,
                          const MapRenderer::UserDrawFn& userDraw = {});
};

} // namespace engine
