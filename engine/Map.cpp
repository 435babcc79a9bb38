/*
 * Holds the view of a map and converts between screen pixels, display coordinates and numeric
 * coordinates. The centre and the view width are stored in the display system, while callers give
 * and get the centre in the numeric system and the zoom in map units. Pixel conversions share one
 * scale, zoomDisplay_ / width_, and one rotation, which ScreenToMap, MapToScreen and Pan must
 * apply alike. Changes of the view end in viewChanged, which emits MapViewChanged; repaints are
 * requested separately through Refresh, which stays silent while autoRedraw_ is off.
 */
#include "engine/Map.h"
#include "engine/coords/CoordConverter.h"

#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/coords/Measure.h"

#include <ogr_spatialref.h>

#include <cmath>

namespace engine {

namespace {
constexpr double MetresPerDegree = 111319.49079327357; // along the equator, for degree displays

bool samePlanUnits(const CoordSys& a, const CoordSys& b)
{
    return a.Units() == b.Units();
}

// Plan systems match when their units are equal and neither has an affine part; earth systems
// match when their clause texts are equal.
bool sameSystem(const CoordSys& a, const CoordSys& b)
{
    if (a.IsEarth() != b.IsEarth())
        return false;
    if (!a.IsEarth())
        return samePlanUnits(a, b) && !a.HasAffine() && !b.HasAffine();
    return a.Clause(false) == b.Clause(false);
}

Point transformEarth(const Point& p, const CoordSys& from, const CoordSys& to)
{
    const std::unique_ptr<OGRCoordinateTransformation> ct = CoordConverter::EarthTransformation(from, to);
    double x = p.X, y = p.Y;
    // Transform overwrites x and y, so the message takes the original numbers from p.
    if (!ct->Transform(1, &x, &y))
        throw MapEngineError(
            QStringLiteral("Не удалось пересчитать координаты (%1, %2) в другую систему").arg(p.X).arg(p.Y));
    return {x, y};
}

Point convert(const Point& p, const CoordSys& from, const CoordSys& to)
{
    if (sameSystem(from, to))
        return p;
    if (!from.IsEarth() || !to.IsEarth()) {
        // Plan systems scale; a plan system against an earth one passes its numbers as layers
        // hand them over (CoordConverter).
        if (CoordConverter::SameNumbers(from, to))
            return p;
        // For two plan systems, kilometres to metres gives k = 1000 / 1, and 2.5 becomes 2500.
        const double k = UnitToMeters(from.Units()) / UnitToMeters(to.Units());
        return {p.X * k, p.Y * k};
    }
    return transformEarth(p, from, to);
}
} // namespace

Map::Map(QObject* parent) : QObject(parent), layers_(this), factory_(this)
{
}

Map::~Map()
{
    // Nothing is announced while the map goes: listeners may be gone already.
    blockSignals(true);
    // Done here, not left to the member destructors: Layers::Remove calls back into the map's
    // datasets, so both members must still be alive.
    datasets_.RemoveAll();
    layers_.RemoveAll();
}

void Map::SetSize(int w, int h)
{
    // At least 1, because the scale divides by width_ and SetBounds divides by height_.
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == width_ && h == height_)
        return;
    width_ = w;
    height_ = h;
    viewChanged();
}

void Map::SetDpi(double dpi)
{
    // Written as a negation so that NaN is refused as well.
    if (!(dpi > 0))
        throw MapEngineError(QStringLiteral("Разрешение экрана должно быть больше нуля"));
    dpi_ = dpi;
}

void Map::SetPaperUnit(int unit)
{
    if (!IsDistanceUnit(unit))
        throw MapEngineError(QStringLiteral("Неверная единица бумаги: %1").arg(unit));
    paperUnit_ = unit;
}

double Map::PaperWidth() const
{
    // 300 pixels at 96 dpi are 3.125 inches, or 7.9375 in centimetres.
    return ConvertDistance(unit::Inch, paperUnit_, width_ / dpi_);
}
double Map::PaperHeight() const
{
    return ConvertDistance(unit::Inch, paperUnit_, height_ / dpi_);
}

void Map::SetMapUnit(int unit)
{
    if (!IsDistanceUnit(unit))
        throw MapEngineError(QStringLiteral("Неверная единица карты: %1").arg(unit));
    // The stored view width stays as it is, so the picture does not move: a Zoom of 1000 in metres
    // reads as 1 in kilometres.
    mapUnit_ = unit;
}

void Map::SetAreaUnit(int unit)
{
    if (!IsAreaUnit(unit))
        throw MapEngineError(QStringLiteral("Неверная единица площади: %1").arg(unit));
    areaUnit_ = unit;
}

void Map::SetDefaultConversionResolution(int v)
{
    if (v < 3)
        throw MapEngineError(QStringLiteral("Число сегментов окружности должно быть не меньше 3: %1").arg(v));
    resolution_ = v;
}

// Factor between Zoom and zoomDisplay_. With kilometres on a degree display it is 1000 /
// 111319.49, about 0.00898 degrees.
double Map::displayUnitsPerMapUnit() const
{
    const double metres = UnitToMeters(mapUnit_);
    if (display_.IsEarth() && display_.Type() == 1)
        return metres / MetresPerDegree;
    return metres / UnitToMeters(display_.Units());
}

void Map::SetDisplayCoordSys(const engine::CoordSys& cs)
{
    // Read before display_ changes, because Zoom depends on the old system; the same width in map
    // units is then restored in the new one.
    const double zoom = Zoom();
    Point c = center_;
    try {
        c = convert(center_, display_, cs);
    } catch (const MapEngineError&) {
        // Plan against earth: the centre cannot be carried over; keep the numbers.
    }
    display_ = cs;
    center_ = c;
    zoomDisplay_ = zoom * displayUnitsPerMapUnit();
    viewChanged();
}

void Map::SetRotation(double degrees)
{
    if (!std::isfinite(degrees))
        throw MapEngineError(QStringLiteral("Неверный угол поворота карты"));
    if (degrees == rotation_)
        return;
    rotation_ = degrees;
    viewChanged();
}

Point Map::NumericToDisplay(const Point& p) const
{
    return convert(p, numeric_, display_);
}
Point Map::DisplayToNumeric(const Point& p) const
{
    return convert(p, display_, numeric_);
}

double Map::Zoom() const
{
    return zoomDisplay_ / displayUnitsPerMapUnit();
}

void Map::SetZoom(double zoom)
{
    if (!(zoom > 0) || !std::isfinite(zoom))
        throw MapEngineError(QStringLiteral("Масштаб карты должен быть больше нуля"));
    zoomDisplay_ = zoom * displayUnitsPerMapUnit();
    viewChanged();
}

double Map::CenterX() const
{
    return DisplayToNumeric(center_).X;
}
double Map::CenterY() const
{
    return DisplayToNumeric(center_).Y;
}

void Map::SetCenterX(double x)
{
    // The whole centre goes through the numeric system, since changing one numeric coordinate can
    // shift both display coordinates.
    Point n = DisplayToNumeric(center_);
    n.X = x;
    center_ = NumericToDisplay(n);
    viewChanged();
}

void Map::SetCenterY(double y)
{
    Point n = DisplayToNumeric(center_);
    n.Y = y;
    center_ = NumericToDisplay(n);
    viewChanged();
}

void Map::ZoomTo(double zoom, double x, double y)
{
    if (!(zoom > 0) || !std::isfinite(zoom))
        throw MapEngineError(QStringLiteral("Масштаб карты должен быть больше нуля"));
    // Converted before anything is stored, so a failed conversion leaves zoom and centre
    // unchanged.
    const Point c = NumericToDisplay(Point(x, y));
    zoomDisplay_ = zoom * displayUnitsPerMapUnit();
    center_ = c;
    viewChanged();
}

void Map::Pan(double dx, double dy)
{
    const double s = zoomDisplay_ / width_;
    const double r = rotation_ * M_PI / 180.0;
    const double u = dx * s, v = dy * s;
    // Turns the screen step back into map directions. At rotation 90, Pan(10, 0) moves the centre
    // 10 pixels' worth down in Y, because east then points up on the screen.
    center_.X += u * std::cos(r) + v * std::sin(r);
    center_.Y += -u * std::sin(r) + v * std::cos(r);
    viewChanged();
}

void Map::SetBounds(const Rectangle& rect)
{
    // All four corners are converted, since a rectangle may not stay one in the display system; d
    // is the box around them.
    const Point corners[4] = {
        {rect.XMin, rect.YMin}, {rect.XMax, rect.YMin}, {rect.XMin, rect.YMax}, {rect.XMax, rect.YMax}};
    Rectangle d;
    for (int i = 0; i < 4; ++i) {
        const Point p = NumericToDisplay(corners[i]);
        d = i == 0 ? Rectangle(p.X, p.Y, p.X, p.Y) : d.United(Rectangle(p.X, p.Y, p.X, p.Y));
    }
    const double r = rotation_ * M_PI / 180.0;
    const double c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
    const double w = d.Width() * c + d.Height() * s;
    const double h = d.Width() * s + d.Height() * c;
    center_ = d.Center();
    // Takes the wider need of the two sides. In an unrotated 300 x 150 view, a 100 x 80 box needs
    // max(100, 80 * 300 / 150) = 160. When both sides are zero the old width stays.
    if (w > 0 || h > 0)
        zoomDisplay_ = std::max(w, h * width_ / height_);
    viewChanged();
}

Rectangle Map::Bounds() const
{
    const QPointF corners[4] = {
        {0, 0}, {double(width_), 0}, {0, double(height_)}, {double(width_), double(height_)}};
    Rectangle r;
    for (int i = 0; i < 4; ++i) {
        const Point p = ScreenToMap(corners[i]);
        r = i == 0 ? Rectangle(p.X, p.Y, p.X, p.Y) : r.United(Rectangle(p.X, p.Y, p.X, p.Y));
    }
    return r;
}

Point Map::ScreenToMap(const QPointF& pixel) const
{
    const double s = zoomDisplay_ / width_;
    const double r = rotation_ * M_PI / 180.0;
    const double u = (pixel.x() - width_ / 2.0) * s;
    // Pixel y grows downwards and map y upwards, hence the reversed difference. In a 300 x 300
    // view 1000 wide, pixel (300, 0) gives u = v = 500.
    const double v = (height_ / 2.0 - pixel.y()) * s;
    const Point d(center_.X + u * std::cos(r) + v * std::sin(r),
                  center_.Y - u * std::sin(r) + v * std::cos(r));
    return DisplayToNumeric(d);
}

QPointF Map::MapToScreen(const Point& p) const
{
    const Point d = NumericToDisplay(p);
    const double s = zoomDisplay_ / width_;
    const double r = rotation_ * M_PI / 180.0;
    const double dx = d.X - center_.X, dy = d.Y - center_.Y;
    // The inverse of the rotation in ScreenToMap; a sign changed in one must change in the other.
    const double u = dx * std::cos(r) - dy * std::sin(r);
    const double v = dx * std::sin(r) + dy * std::cos(r);
    return {width_ / 2.0 + u / s, height_ / 2.0 - v / s};
}

void Map::ConvertCoordToMap(double sx, double sy, double& mx, double& my) const
{
    const Point p = ScreenToMap(QPointF(sx, sy));
    mx = p.X;
    my = p.Y;
}

void Map::ConvertCoordToScreen(double mx, double my, double& sx, double& sy) const
{
    const QPointF p = MapToScreen(Point(mx, my));
    sx = p.x();
    sy = p.y();
}

double Map::NumericUnitsPerPixel() const
{
    const double s = zoomDisplay_ / width_;
    if (sameSystem(numeric_, display_))
        return s;
    const Point a = DisplayToNumeric(center_);
    // Between different systems the scale varies by place, so one pixel's step to the right of the
    // centre is converted and measured.
    const Point b = DisplayToNumeric(Point(center_.X + s, center_.Y));
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

double Map::Distance(double x1, double y1, double x2, double y2) const
{
    return Measure::Distance(Point(x1, y1), Point(x2, y2), numeric_, mapUnit_);
}

void Map::SetAutoRedraw(bool v)
{
    autoRedraw_ = v;
    // Requests made while redraw was off were dropped, so one is sent now to catch up.
    if (v)
        emit RefreshRequested();
}

void Map::Refresh()
{
    if (autoRedraw_)
        emit RefreshRequested();
}

void Map::BeginUpdate()
{
    autoRedraw_ = false;
    redrawInterval_ = 5000;
}

// Pairs do not nest: the first EndUpdate turns redraw on again, whatever its state was before
// BeginUpdate.
void Map::EndUpdate()
{
    redrawInterval_ = 50;
    autoRedraw_ = true;
    emit RefreshRequested();
}

void Map::NotifySelectionChanged(engine::Layer* layer)
{
    emit SelectionChanged(layer);
}

void Map::viewChanged()
{
    emit MapViewChanged();
}

} // namespace engine
