/*
 * Computes grid positions and writes the line work into a table layer. Both drawing routines clear
 * LastMessage, refuse a record without a layer, then hold a GridRun while they add features and
 * commit its batch at the end. An exception turns into LastMessage and false, while the GridRun
 * destructor still does its cleanup. Scale indexes are turned into sizes by the two small lookup
 * functions, which fall back to the first entry.
 */
#include "webmaps/grids/MapGrids.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "documents/GridScales.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Points.h"

#include <cmath>
#include <exception>

namespace {

// The batch access of CanBlock, the one write batch of the table, the map's numeric system put
// back and the record marked for reload, on every way out.
class GridRun {
public:
    // The member order matters: the numeric system is set first, then access is taken, then the
    // batch begins. Destruction runs in reverse, so the batch ends while access and numeric system
    // are still in place. Grid.Layer is dereferenced here, so noLayer must have been checked
    // before.
    GridRun(engine::Map& Map, TMapXLayer& Grid)
        : Grid_(Grid), Numeric_(Map), Access_(Grid.Layer.get(), 1), Batch_(*Grid.Layer)
    {
    }
    // The mark is set after a failure too, because some lines may already be in the table.
    ~GridRun() { Grid_.ForceReload = true; }
    void Commit() { Batch_.Commit(); }
    GridRun(const GridRun&) = delete;
    GridRun& operator=(const GridRun&) = delete;

private:
    TMapXLayer& Grid_;
    NumericCoordSysScope Numeric_;
    TLayerAccess Access_;
    engine::LayerWriteBatch Batch_;
};

// One line stored as the program stores new vertices: added, its points rounded in place, written.
engine::Feature storeLine(engine::Map& Map, engine::Layer& Layer, const engine::Points& Points,
                          const engine::Style& Style, bool WriteBack)
{
    engine::Feature added = Layer.AddFeature(Map.FeatureFactory().CreateLine(Points, Style));
    // WriteBack is false for the sheet outlines that are about to be merged: they are deleted
    // again, and the combined object is rounded instead.
    if (WriteBack) {
        SetPartPoints(added, Map, Points, 1);
        added.Update();
    }
    return added;
}

// Returns true when drawing is impossible, with the reason left in LastMessage for the caller to
// pass on.
bool noLayer(const TMapXLayer& Grid)
{
    if (Grid.Layer)
        return false;
    LastMessage = QStringLiteral("Слой таблицы сетки не открыт.");
    return true;
}

} // namespace

TCoordGridSize CoordGridSize(int ScaleIndex)
{
    const QStringList& items = CoordGridScaleItems();
    if (ScaleIndex < 0 || ScaleIndex >= items.size())
        ScaleIndex = 0;
    TCoordGridSize size;
    size.Scale = items.at(ScaleIndex).toDouble();
    // Dividing by 100 turns paper centimetres into metres on the ground: at scale 500, 10 cm gives
    // a step of 50 and 0.15 cm an arm of 0.75.
    size.Step = size.Scale / 100 * 10;
    size.Arm = size.Scale / 100 * 0.15;
    return size;
}

double SheetGridSide(int ScaleIndex)
{
    static const double sides[] = {250, 1000, 2000}; // in the order of SheetGridScaleItems()
    // The range is checked against the list of scales, not this array, so both must keep the same
    // length and order.
    if (ScaleIndex < 0 || ScaleIndex >= SheetGridScaleItems().size())
        ScaleIndex = 0;
    return sides[ScaleIndex];
}

double FirstGridNode(double Min, double Step, double Arm)
{
    // nearbyint rounds halves to even in the default rounding mode.
    double node = std::nearbyint(Min / Step) * Step;
    // With Step 50 and Arm 0.75, Min 99 rounds to node 100 and stays, as its arm begins at 99.25.
    // Min 99.5 also rounds to 100 but moves on to 150, and so does 120, whose nearest node 100
    // lies below the view. One step is enough because the nearest node is at most half a step
    // below Min.
    if (Min > node - Arm)
        node += Step;
    return node;
}

bool DrawCoordinateGridLines(engine::Map& Map, TMapXLayer& Grid, const engine::Rectangle& View, int ScaleIndex,
                             const engine::Style& Style)
{
    LastMessage.clear();
    if (noLayer(Grid))
        return false;
    const TCoordGridSize size = CoordGridSize(ScaleIndex);
    const double t = size.Step, a = size.Arm;
    // Only the lower and left sides are adjusted for the arm; a node just below XMax or YMax is
    // still drawn, and its arm may pass that edge.
    const double x0 = FirstGridNode(View.XMin, t, a), y0 = FirstGridNode(View.YMin, t, a);
    engine::Layer& layer = *Grid.Layer;
    GridRun run(Map, Grid);
    try {
        engine::Points line;
        const auto add = [&](double X1, double Y1, double X2, double Y2) {
            // The same point buffer serves every line, so it has to be emptied before each one.
            line.RemoveAll();
            line.AddXY(X1, Y1);
            line.AddXY(X2, Y2);
            storeLine(Map, layer, line, Style, true);
        };
        // Nodes by index rather than by summing steps, so that no rounding drift adds or drops a row.
        for (int i = 0;; ++i) {
            const double x = x0 + i * t;
            // The negated comparison also ends the loop when a coordinate is NaN, where a plain x
            // >= XMax test would run on forever.
            if (!(x < View.XMax))
                break;
            for (int j = 0;; ++j) {
                const double y = y0 + j * t;
                if (!(y < View.YMax))
                    break;
                // Each cross is four separate lines that meet in the node, so the node itself is a
                // vertex of every arm.
                add(x - a, y, x, y);
                add(x, y, x + a, y);
                add(x, y - a, x, y);
                add(x, y, x, y + a);
            }
        }
        run.Commit();
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool DrawSheetGridOutlines(engine::Map& Map, TMapXLayer& Grid, double XMin, double YMin, double XMax, double YMax,
                           int ScaleIndex, const engine::Style& Style, bool Merge)
{
    LastMessage.clear();
    if (noLayer(Grid))
        return false;
    const double d = SheetGridSide(ScaleIndex);
    // The extent is cut here, unlike the view of the coordinate grid, whose caller cuts it
    // beforehand.
    XMin = TruncCoord(XMin);
    YMin = TruncCoord(YMin);
    XMax = TruncCoord(XMax);
    YMax = TruncCoord(YMax);
    engine::Layer& layer = *Grid.Layer;
    GridRun run(Map, Grid);
    try {
        engine::Features collected = layer.NoFeatures();
        engine::Points outline;
        for (int i = 0;; ++i) {
            // With XMin 0, XMax 600 and a side of 250, columns start at 0, 250 and 500, and the
            // last one reaches 750.
            const double x = XMin + i * d;
            if (!(x < XMax))
                break;
            for (int j = 0;; ++j) {
                const double y = YMin + j * d;
                if (!(y < YMax))
                    break;
                outline.RemoveAll();
                outline.AddXY(x, y);
                outline.AddXY(x, y + d);
                outline.AddXY(x + d, y + d);
                outline.AddXY(x + d, y);
                // The first corner is repeated to close the outline, since it is stored as a line
                // and not as a region.
                outline.AddXY(x, y);
                engine::Feature added = storeLine(Map, layer, outline, Style, !Merge);
                if (Merge)
                    collected.Add(added);
            }
        }
        // An empty extent collects nothing, and Item(1) would then have no object to return.
        if (Merge && collected.Count() > 0) {
            // Collections count from 1, so the first outline is the seed and combining starts with
            // the second. With a single sheet the loop is skipped and that outline is stored again
            // as the result.
            engine::Feature combined = collected.Item(1);
            for (int k = 2; k <= collected.Count(); ++k)
                combined = Map.FeatureFactory().CombineFeatures(combined, collected.Item(k));
            engine::Feature stored = layer.AddFeature(combined);
            RoundFeatureCoords(stored, nullptr, Map, false);
            stored.Update();
            // The pieces go only after the combined object has been stored, so an error while
            // combining or storing leaves them in the table.
            for (int k = 1; k <= collected.Count(); ++k)
                layer.DeleteFeature(collected.Item(k));
            layer.Pack(21);
        }
        run.Commit();
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
