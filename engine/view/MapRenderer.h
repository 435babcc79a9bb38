// Draws a Map into any QPainter: the layers from the bottom up (the cosmetic layer last), each in
// its zoom range with its own or override style, the selection in the highlight style over its
// layer, user-drawn layers through a callback at their place, then the automatic labels.
// The picture is laid out at the map's pixel size (Width x Height) and scaled into the target
// rectangle, so screens, printers, PDF writers and pictures get the same layout.
//
// A render can run in steps (Begin, then Step with a time budget until it reports done) so that
// the view widget keeps the window responsive on large layers; Render does it in one go. Only the
// objects the layers' spatial indexes give for the visible window are read.
//
// On a picture in memory (a QImage drawn through a painter that neither scales nor moves), the
// objects of a large layer are drawn on several threads: each batch of keys is cut into short
// runs in drawing order; the calling thread draws the first run straight into the picture, then
// every thread takes the next run not yet taken and draws it into a transparent band of rows of
// its own, and the bands are laid over the picture in run order. The result is the same, pixel
// for pixel, as drawing on one thread: runs take only objects drawn in opaque pixels (regions,
// polylines, vector symbols; a run stops at any other object and the next batch starts there),
// bands are moved by whole rows only, and labels are collected on the calling thread in key
// order. A layer with too few objects in view for runs (a zoomed-in window: few objects, many
// pixels each) is drawn in strips instead: every thread takes a strip of the picture's rows and
// draws, in key order, the objects whose ink reaches it straight into the picture, through a
// painter of its own clipped to the strip (a clip inside the picture leaves every pixel within it
// as drawing without the clip gives it). The picture's background is then laid by the strips
// too, each on its own rows, unless something else is drawn before them. Helpers only
// read the table, and every batch ends before a step returns, so nothing changes a table while
// they draw; between renders the helper threads wait for the next one. Tables that cannot be
// read from several threads at once, and layers whose points go through a datum transformation
// to be shown, are drawn on one.
//
// Selection highlight (the engine's own style): selected regions get a blue diagonal hatch and a
// 2-pixel blue outline, lines a 3-pixel blue line under their own, symbols and texts a blue frame.
#pragma once

#include "engine/Map.h"
#include "engine/view/LabelLayout.h"
#include "engine/view/StylePainter.h"

#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Label;
class LayerProjection;

// Display system -> map-view pixels, computed from the map's own view maths.
struct ViewTransform {
    double OriginX = 0, OriginY = 0;    // display point at the centre of the view
    double A = 1, B = 0, C = 0, D = -1; // pixel offset = [A B; C D] * (x - OriginX, y - OriginY)
    double CenterPx = 0, CenterPy = 0;
    double PixelsPerUnit = 1; // display units -> pixels (the scale, rotation aside)

    static ViewTransform Of(const Map& map);
    QPointF Map(double x, double y) const
    {
        const double u = x - OriginX, v = y - OriginY;
        return {CenterPx + A * u + B * v, CenterPy + C * u + D * v};
    }
    Point Unmap(const QPointF& px) const;
};

class MapRenderer {
public:
    // Called for a user-drawn layer with the painter (already laid out in view pixels) and the
    // view rectangle in those pixels.
    using UserDrawFn = std::function<void(Layer& layer, QPainter& painter, const QRectF& rect)>;

    explicit MapRenderer(Map& map);
    ~MapRenderer();

    // How a layer is shared out between threads. A layer of at most StripMostKeys keys in view is
    // drawn in strips of the picture, by as many threads as have MinStripKeys keys each: each
    // strip has its part of every object, so they suit a zoomed-in view of objects tens of pixels
    // across. Larger ones are drawn in runs of keys, by one thread a core and none for fewer than
    // MinKeys keys each. Tests set other figures for a scope, and may set the paces the strips are
    // shared out by in place of those measured.
    class DrawThreads {
    public:
        DrawThreads(int threads, int minKeys, int minStripKeys = DefaultMinStripKeys,
                    std::vector<double> stripPaces = {});
        ~DrawThreads();
        DrawThreads(const DrawThreads&) = delete;
        DrawThreads& operator=(const DrawThreads&) = delete;
        static int For(size_t keys);
        static int StripsFor(size_t keys, int rows);
        // The edges of `strips` strips of `rows` rows (strip k is rows [edges[k], edges[k + 1])),
        // thread k's work in proportion to its pace (0: not known, taken as the mean of those
        // known), each pace held within 0.6 to 1.6 of that mean. `workBefore` tells the work of
        // the rows before each row (rows + 1 figures, from 0 up, never less than the one before);
        // without it every row is alike. Each strip keeps at least LeastStripRows rows (fewer
        // only when there are not as many rows a strip).
        static std::vector<int> StripEdges(const std::vector<double>& paces, int strips, int rows,
                                           const std::vector<double>& workBefore = {});
        static constexpr int LeastStripRows = 16;
        static constexpr int DefaultMinKeys = 2048, DefaultMinStripKeys = 48;
        // Strips take all the keys in view at once; a stepwise render takes at least the least
        // batch at a time (its first step no more), and as many as the step's time allows.
        static constexpr size_t StripMostKeys = 16384, StripLeastBatch = 2048;

    private:
        int threads_, minKeys_, minStripKeys_;
        std::vector<double> stripPaces_;
        const std::vector<double>* previousPaces_;
    };

    void SetUserDraw(UserDrawFn fn) { userDraw_ = std::move(fn); }
    void SetDrawSelection(bool v) { drawSelection_ = v; }
    void SetDrawLabels(bool v) { drawLabels_ = v; }
    void SetFillBackground(bool v) { fillBackground_ = v; }

    // Whole picture in one call.
    void Render(QPainter& painter, const QRectF& target);
    // Stepwise: Begin, then Step until it returns true. The painter must outlive the render.
    void Begin(QPainter* painter, const QRectF& target);
    bool Step(int budgetMs);
    bool Done() const { return done_; }
    // Objects drawn by the last render (all layers), and how many of them in runs or strips that
    // were laid over the picture (see above).
    int DrawnCount() const { return drawn_; }
    int HelperDrawnCount() const { return helperDrawn_; }
    // Labels shown by the last completed render, in drawing order.
    const QList<ShownLabel>& Labels() const { return labels_.Shown(); }

    // Draws one object of a layer (geometry in the layer's system) with a style; public for the
    // tools' rubber bands and the style samples.
    void DrawGeometry(QPainter& p, const GeometryData& g, const Style& s, const LayerProjection& proj);

    // The helper threads of a render (MapRendererParts.h).
    class Crew;

private:
    struct Job;
    struct Run;
    struct Piece;
    class Canvas;
    enum class Ink { None, Rows, Unknown, NotOpaque };
    void startLayer();
    void finishLayer();
    // Whether the painter's picture can take runs drawn by helpers.
    bool canDrawInRuns() const;
    // Draws keys [Pos, end) of the job in runs on several threads (see the class comment).
    void drawInRuns(Job& job, size_t end);
    // Draws keys [Pos, end) of the job in strips of the picture (see the class comment), up to
    // the first object only this thread can draw.
    void drawInStrips(Job& job, size_t end);
    // The helpers' drawing state and threads for `threads` threads in all; false when they cannot start.
    bool prepareHelpers(int threads);
    // The rows of the picture an object's ink may reach (Ink::Rows), unless it draws nothing
    // (None), has no points to tell (Unknown) or is not drawn in opaque pixels only (NotOpaque).
    Ink inkRows(const Job& job, const GeometryData& g, const Style& s, double& top, double& bottom) const;
    Ink inkRows(const Job& job, const PlainObject& o, const Style& s, double& top, double& bottom) const;
    // The rows an extent's points reach with `reach` pixels of ink past them.
    void inkRowsOf(const Job& job, const Rectangle& extent, double reach, bool smooth, double& top,
                   double& bottom) const;
    void drawRun(Job& job, Run& run, const QSize& picture,
                 const std::function<std::unique_ptr<Canvas>()>& take,
                 const std::function<void(QPainter&)>& setUp, bool collect);
    static bool readRow(const Job& job, int key, Record& r, bool withValues);
    // Reads a row into `piece`: in place when plain, unless `withValues` or its nodes, centre or
    // direction are marked; false for a deleted row. Then how far its ink reaches.
    bool readPiece(const Job& job, int key, Piece& piece, bool withValues) const;
    Ink pieceInk(const Job& job, Piece& piece) const;
    void drawRow(Job& job, QPainter& p, const Record& r);
    void drawPiece(Job& job, QPainter& p, const Piece& piece);
    void drawSelectionOf(Layer& layer, const LayerProjection& proj);
    void drawHighlight(QPainter& p, const GeometryData& g, const LayerProjection& proj);
    void drawDecorations(QPainter& p, const GeometryData& g, const Layer& layer, const LayerProjection& proj);
    void collectLabel(Layer& layer, int key, const Record& r, const LayerProjection& proj);
    bool forceAlongLine(const engine::Label& l, const LabelProperties& props, const QPointF& anchor);
    QPolygonF toScreen(const PointList& pts, const LayerProjection& proj) const;
    // The corners in view pixels, moved up by `up` rows, into `out`; thinned to a pixel of the
    // device when at least `least` corners are left.
    void mapInto(QPolygonF& out, const Point* pts, size_t n, const LayerProjection& proj, int up = 0,
                 int least = 0) const;
    // The same for an object read in place: corners on a table's grid are read as they are mapped.
    void mapPlainInto(QPolygonF& out, const PlainObject& o, const LayerProjection& proj, int up,
                      int least) const;
    // The corners thinning leaves at least: a ring three and its closing one, a line its two ends.
    static constexpr int RingLeast = 4, SectionLeast = 2;
    // A region's ring, a polyline's section (its pen set up by the caller), an object read in
    // place; moved up by `up` rows (a band of the picture's rows drawn through a painter that
    // does not move it).
    void drawRing(QPainter& p, const Point* pts, size_t n, const Style& s, const LayerProjection& proj,
                  int up = 0);
    void drawSection(QPainter& p, const QPen& pen, const Point* pts, size_t n, const Style& s, bool smooth,
                     const LayerProjection& proj, int up = 0);
    void drawPlain(const Job& job, QPainter& p, const PlainObject& o, int up = 0);
    // The ring mapped into scratch_, filled and bordered in its style.
    void fillRing(QPainter& p, const Style& s);
    // The picture's background, when it is left for the strips of the first layer to lay (see
    // Begin); fills it now if still due.
    void fillDueBackground();

    // The pen and brush of the last region style (layers mostly share one style).
    struct RegionInk {
        bool Valid = false;
        int Pattern = 0, Border = 0, Width = 0, Unit = 0;
        qint32 Fore = 0, Back = 0, BorderColour = 0;
        bool Transparent = false;
        QPen Pen;
        QBrush Brush;
    };
    void setRegionInk(QPainter& p, const Style& s);
    RegionInk ink_;
    QPolygonF scratch_;
    std::vector<Piece> runRows_; // a run's rows while it is drawn, when no label waits for them
    double pixel_ = 0;           // a pixel of the render's device in the layout's pixels (0: no render)

    Map& map_;
    QPointer<Map> guard_;
    StylePainter style_;
    ViewTransform view_;
    UserDrawFn userDraw_;
    bool drawSelection_ = true, drawLabels_ = true, fillBackground_ = true;
    bool backgroundDue_ = false;
    QRgb background_ = 0;

    QPainter* painter_ = nullptr;
    std::vector<std::shared_ptr<Layer>> order_;
    size_t layerIndex_ = 0;
    std::unique_ptr<Job> job_;
    // Helpers' drawing state (their own pens, brushes and buffers), the runs' pictures not in
    // use and the helper threads.
    std::vector<std::unique_ptr<MapRenderer>> helpers_;
    std::vector<std::unique_ptr<Canvas>> canvases_;
    std::unique_ptr<Crew> crew_;
    double keysPerMs_ = 0; // how fast runs went so far (sizes the batches of a stepwise render)
    bool done_ = true;
    int drawn_ = 0, helperDrawn_ = 0;
    LabelLayout labels_;
};

// Layer system -> display system of a map: identity, a unit scale, or PROJ for earth systems.
class LayerProjection {
public:
    LayerProjection(const CoordSys& layer, const CoordSys& display);
    ~LayerProjection();
    LayerProjection(const LayerProjection&) = delete;
    LayerProjection& operator=(const LayerProjection&) = delete;
    static const LayerProjection& Identity();

    bool IsIdentity() const { return kind_ == 0; }
    // Identity or a unit scale: no transformation object, so any thread can use it at once.
    bool IsLinear() const { return kind_ != 2; }
    Point ToDisplay(const Point& p) const;
    Point ToLayer(const Point& p) const;
    // Display units per layer unit (for text heights).
    double Scale() const { return scale_; }
    // The layer-system window covering a display-system window.
    Rectangle WindowToLayer(const Rectangle& display) const;

private:
    LayerProjection() = default;
    int kind_ = 0; // 0 identity, 1 scale, 2 transformation
    double scale_ = 1.0;
    struct Ogr;
    std::unique_ptr<Ogr> ogr_;
};

} // namespace engine
