// The map model shared by the hidden work map and each window's map: layers, datasets, the
// feature factory, units, coordinate systems and the view (zoom, centre, rotation, pixel size).
// Headless: the map view widget shows a Map and forwards its events.
//
// View model: the view is `Zoom` MapUnits wide and centred on (CenterX, CenterY) given in the
// NumericCoordSys; pixels are square; Rotation (degrees) turns the map counter-clockwise on the
// screen about the centre. Paper size = pixels / Dpi (96 by default) in PaperUnit (6 cm).
// Defaults of a new map: MapUnit 7 (m), AreaUnit 21 (sq m), PaperUnit 6 (cm), 300 x 300 pixels,
// Zoom 1000, centre (0, 0), numeric and display systems NonEarth metres ±1e7, resolution 32,
// FeatureEditMode 3, SnapTolerance 5 px, MouseWheelSupport 3.
//
// Decisions:
// - Pan(dx, dy): moves the centre by (dx, dy) pixels, dx to the right (east on an unrotated map)
//   and dy upwards (north), so a drag of (DX, DY) screen pixels is followed by Pan(-DX, DY).
// - FeatureEditMode 3 = whole objects and nodes (1 + 2): a drag moves a node when one is under the
//   cursor, else the object.
// - RedrawInterval is a repaint throttle only (ms between repaints while AutoRedraw is on);
//   renders are not cancelled.
// - NumericCoordSys: plan systems pass numbers unchanged when their units equal the display
//   system's and are scaled otherwise; earth systems are transformed through PROJ; plan against
//   earth throws. Switching it is a plain copy.
#pragma once

#include "engine/Datasets.h"
#include "engine/FeatureFactory.h"
#include "engine/Layers.h"
#include "engine/Style.h"
#include "engine/coords/CoordSys.h"

#include <QObject>
#include <QPointF>
#include <memory>

namespace engine {

class Map : public QObject {
    Q_OBJECT
public:
    explicit Map(QObject* parent = nullptr);
    ~Map() override;

    engine::Layers& Layers() { return layers_; }
    const engine::Layers& Layers() const { return layers_; }
    engine::Datasets& Datasets() { return datasets_; }
    const engine::Datasets& Datasets() const { return datasets_; }
    engine::FeatureFactory& FeatureFactory() { return factory_; }
    const engine::FeatureFactory& FeatureFactory() const { return factory_; }
    // Opens a geoset (".gsp"): its tables replace the map's layers and its projection, centre and
    // zoom become the view (see Geoset.h). Throws MapEngineError with the map unchanged.
    void SetGeoSet(const QString& file);

    // ---- size and paper ----
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    void SetSize(int w, int h); // at least 1 x 1
    double Dpi() const { return dpi_; }
    void SetDpi(double dpi);
    int PaperUnit() const { return paperUnit_; }
    void SetPaperUnit(int unit);
    double PaperWidth() const;
    double PaperHeight() const;

    // ---- units, styles, systems ----
    int MapUnit() const { return mapUnit_; }
    void SetMapUnit(int unit);
    int AreaUnit() const { return areaUnit_; }
    void SetAreaUnit(int unit);
    int DefaultConversionResolution() const { return resolution_; }
    void SetDefaultConversionResolution(int v);
    engine::Style DefaultStyle() const { return defaultStyle_; }
    void SetDefaultStyle(const engine::Style& s) { defaultStyle_ = s; }
    engine::CoordSys NumericCoordSys() const { return numeric_; }
    void SetNumericCoordSys(const engine::CoordSys& cs) { numeric_ = cs; }
    engine::CoordSys DisplayCoordSys() const { return display_; }
    void SetDisplayCoordSys(const engine::CoordSys& cs);
    double Rotation() const { return rotation_; }
    void SetRotation(double degrees);

    // ---- view ----
    double Zoom() const; // MapUnits across the view
    void SetZoom(double zoom);
    double CenterX() const;
    double CenterY() const;
    void SetCenterX(double x);
    void SetCenterY(double y);
    void ZoomTo(double zoom, double x, double y);
    void Pan(double dx, double dy);
    // Fits the rectangle (numeric system): its centre, and the smallest zoom that shows it at the
    // view's aspect ratio (and rotation). A zero-size rectangle only re-centres.
    void SetBounds(const Rectangle& r);
    // Extent of the visible area in the numeric system (the rotated view's bounding box).
    Rectangle Bounds() const;

    // Screen pixels <-> numeric coordinates, rotation included.
    engine::Point ScreenToMap(const QPointF& pixel) const;
    QPointF MapToScreen(const engine::Point& p) const;
    void ConvertCoordToMap(double sx, double sy, double& mx, double& my) const;
    void ConvertCoordToScreen(double mx, double my, double& sx, double& sy) const;
    // Map units (numeric system) per pixel at the centre.
    double NumericUnitsPerPixel() const;

    // Distance in MapUnit between two points of the numeric system.
    double Distance(double x1, double y1, double x2, double y2) const;

    // Numeric <-> display coordinates (see the header comment); throws for plan against earth.
    engine::Point NumericToDisplay(const engine::Point& p) const;
    engine::Point DisplayToNumeric(const engine::Point& p) const;

    // ---- redraw ----
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool v);
    int RedrawInterval() const { return redrawInterval_; }
    void SetRedrawInterval(int ms) { redrawInterval_ = ms; }
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 c) { backColor_ = c; }
    void Refresh();
    void BeginUpdate();
    void EndUpdate();

    // ---- tools and editing (state only here) ----
    int CurrentTool() const { return currentTool_; }
    void SetCurrentTool(int t) { currentTool_ = t; }
    int FeatureEditMode() const { return featureEditMode_; }
    void SetFeatureEditMode(int m) { featureEditMode_ = m; }
    bool SnapToNodeSupport() const { return snapToNode_; }
    void SetSnapToNodeSupport(bool v) { snapToNode_ = v; }
    int SnapTolerance() const { return snapTolerance_; }
    void SetSnapTolerance(int px) { snapTolerance_ = px; }
    int MouseWheelSupport() const { return mouseWheelSupport_; }
    void SetMouseWheelSupport(int v) { mouseWheelSupport_ = v; }

    // Called by layers and selections.
    void NotifySelectionChanged(engine::Layer* layer);

signals:
    void SelectionChanged(engine::Layer* layer);
    void MapViewChanged();
    // A repaint is due (AutoRedraw on); the view widget listens.
    void RefreshRequested();

private:
    double displayUnitsPerMapUnit() const;
    void viewChanged();

    engine::Layers layers_;
    engine::Datasets datasets_;
    engine::FeatureFactory factory_;

    int width_ = 300, height_ = 300;
    double dpi_ = 96.0;
    int paperUnit_ = 6;
    int mapUnit_ = 7;
    int areaUnit_ = 21;
    int resolution_ = 32;
    engine::Style defaultStyle_;
    engine::CoordSys numeric_;
    engine::CoordSys display_;
    double rotation_ = 0.0;
    double zoomDisplay_ = 1000.0;    // view width in display-system units
    engine::Point center_{0.0, 0.0}; // display system
    bool autoRedraw_ = true;
    int redrawInterval_ = 50;
    qint32 backColor_ = 0xFFFFFF;
    int currentTool_ = 1001;
    int featureEditMode_ = 3;
    bool snapToNode_ = false;
    int snapTolerance_ = 5;
    int mouseWheelSupport_ = 3;
};

} // namespace engine
