#include "engine/view/RasterPainter.h"

#include "engine/storage/RasterImage.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace engine {

bool RasterPainter::Draw(QPainter& painter, const RasterImage& image, const LayerProjection& proj,
                         const ViewTransform& view, int width, int height)
{
    if (image.Width() < 1 || image.Height() < 1 || width < 1 || height < 1)
        return false;
    // Image pixel -> view pixel. Exact for plan systems; for a reprojected image the affine
    // that fits the projection round the view's centre (good for views of map-sheet size).
    auto toView = [&](double px, double py) {
        const Point d = proj.ToDisplay(image.PixelToMap(px, py));
        return view.Map(d.X, d.Y);
    };
    const Point centreDisplay = view.Unmap(QPointF(width / 2.0, height / 2.0));
    Point centre = image.MapToPixel(proj.ToLayer(centreDisplay));
    if (!std::isfinite(centre.X) || !std::isfinite(centre.Y))
        centre = Point(image.Width() / 2.0, image.Height() / 2.0);
    const double step = std::max(1.0, std::max(image.Width(), image.Height()) / 8.0);
    const QPointF o = toView(centre.X, centre.Y);
    const QPointF u = toView(centre.X + step, centre.Y);
    const QPointF v = toView(centre.X, centre.Y + step);
    const double a = (u.x() - o.x()) / step, c = (u.y() - o.y()) / step;
    const double b = (v.x() - o.x()) / step, d = (v.y() - o.y()) / step;
    if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)))
        return false;
    // pixel (x, y) -> view: (a x + b y + e, c x + d y + f)
    const double e = o.x() - a * centre.X - b * centre.Y, f = o.y() - c * centre.X - d * centre.Y;
    const QTransform toScreen(a, c, b, d, e, f);
    bool invertible = false;
    const QTransform toPixel = toScreen.inverted(&invertible);
    if (!invertible)
        return false;

    // The part of the image under the view, in whole pixels.
    const QRectF viewPixels = toPixel.mapRect(QRectF(0, 0, width, height));
    const int x0 = std::max(0, int(std::floor(viewPixels.left())) - 1);
    const int y0 = std::max(0, int(std::floor(viewPixels.top())) - 1);
    const int x1 = std::min(image.Width(), int(std::ceil(viewPixels.right())) + 1);
    const int y1 = std::min(image.Height(), int(std::ceil(viewPixels.bottom())) + 1);
    if (x1 <= x0 || y1 <= y0)
        return false;
    const QRect window(x0, y0, x1 - x0, y1 - y0);

    // About one image pixel per view pixel: a zoomed-out view reads a reduced image.
    const double screenPerPixel = std::sqrt(std::abs(a * d - b * c));
    const double reduce = screenPerPixel > 0 ? std::max(1.0, 1.0 / screenPerPixel) : 1.0;
    const QSize size(std::max(1, int(std::ceil(window.width() / reduce))),
                     std::max(1, int(std::ceil(window.height() / reduce))));
    const QImage pixels = image.Read(window, size);
    if (pixels.isNull())
        return false;

    painter.save();
    painter.setWorldTransform(toScreen, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(window), pixels);
    painter.restore();
    return true;
}

} // namespace engine
