// Draws the image of a raster layer into a view: only the part of the image under the view is read,
// at about one image pixel per screen pixel (GDAL serves reduced sizes from overviews), and placed
// by the image's affine placement, so turned and sheared images land where their control points say.
#pragma once

#include "engine/view/MapRenderer.h"

namespace engine {

class RasterImage;

class RasterPainter {
public:
    // `painter` is laid out in view pixels (width x height); `proj` takes the raster's table
    // system to the display system; `view` the display system to view pixels. Returns false when
    // nothing of the image is in the view (or it cannot be read).
    static bool Draw(QPainter& painter, const RasterImage& image, const LayerProjection& proj,
                     const ViewTransform& view, int width, int height);
};

} // namespace engine
