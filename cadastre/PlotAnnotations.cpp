/*
 * Writes corner marks, side lengths and area texts of cadastral plots as rows of catalogue tables,
 * tied to their plot by parent_id. The three commands share one path: the selection is turned into
 * ids and features, the target layer is checked, then the command's routine runs plot by plot,
 * inside a write batch when CanBlock is set. A small record per command carries the table, the
 * failure text, the unit choice and the routine. Running a command again reuses the rows a plot
 * already has before it adds new ones.
 */
#include "cadastre/PlotAnnotations.h"

#include "app/commands/WindowMessages.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/geometry/SideLabels.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/Style.h"
#include "engine/coords/Units.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

const QString ParentId = QStringLiteral("parent_id");
const QString ParentRel = QStringLiteral("parent_rel");
// Lengths and areas live in the same table, dliny, and this value of parent_rel is what keeps one
// command from rewriting the other's rows.
const QString LengthRel = QStringLiteral("len");
const QString AreaRel = QStringLiteral("sq");
// Text position code: the text starts at its point, centred on it vertically.
constexpr int TextRightOfPoint = 5;

using PlotRoutine = std::function<bool(MapLayersHost&, const QString&, const engine::Feature&, TMapXLayer&)>;

// What differs between the three commands.
struct TAnnotationKind {
    QString Table;     // target table without CatalogueSuffix
    QString Operation; // the failure's "Операция: " text before " для объекта с ID: "
    // When false, the run leaves the distance unit as it finds it.
    bool Metres;       // the map's distance unit is metres for the run
    PlotRoutine Plot;
};

void ShowPlotError(const QString& Operation, const QString& ObjId, const std::exception& e)
{
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: ") + Operation +
                                            QStringLiteral(" для объекта с ID: ") + ObjId +
                                            QStringLiteral(".\r") + QString::fromUtf8(e.what()));
}

// Throws instead of returning null, so the plot routines need no check of their own: their catch
// shows the text. toStdString encodes it as UTF-8, which is what ShowPlotError decodes.
engine::Dataset& DatasetOf(TMapXLayer& Layer)
{
    engine::Dataset* dataset = Layer.GetDataset();
    if (!dataset)
        throw std::runtime_error(
            (QStringLiteral("Слой \"") + Layer.Name + QStringLiteral("\" не имеет данных.")).toStdString());
    return *dataset;
}

// A new row of Layer's table: parent_id := ObjId and, when given, parent_rel := Relation.
engine::RowValues NewRow(TMapXLayer& Layer, const QString& ObjId, const QString& Relation = QString())
{
    engine::RowValues values = DatasetOf(Layer).RowValues(engine::Feature());
    // ObjId must be an integer text, since toLongLong gives 0 for anything else.
    values.Item(ParentId).SetValue(ObjId.toLongLong());
    if (!Relation.isEmpty())
        values.Item(ParentRel).SetValue(Relation);
    return values;
}

// The plot's rows of Layer whose parent_rel is Relation, in stored order.
QList<engine::Feature> RowsOfRelation(TMapXLayer& Layer, const QString& ObjId, const QString& Relation)
{
    const engine::Dataset& dataset = DatasetOf(Layer);
    QList<engine::Feature> rows;
    // The search goes by parent_id alone and the relation is compared here, ignoring case and
    // surrounding blanks.
    for (const engine::Feature& row : FindObjectsById(Layer, ParentId, ObjId))
        if (dataset.Value(row, ParentRel).trimmed().compare(Relation, Qt::CaseInsensitive) == 0)
            rows << row;
    return rows;
}

// The object's point := P as every written point is rounded; the map's numeric system kept.
void PlaceExactly(engine::Feature& Object, engine::Map& Map, const engine::Point& P)
{
    NumericCoordSysScope numeric(Map);
    SetFeaturePoint(Object, Map, P);
}

// The map's distance unit for a run, put back however the run ends.
class MapUnitScope {
public:
    // With Use false the map pointer stays null, which turns both the change and the restoring
    // into nothing.
    MapUnitScope(engine::Map& Map, bool Use, int Unit) : Map_(Use ? &Map : nullptr), Saved_(Map.MapUnit())
    {
        if (Map_)
            Map_->SetMapUnit(Unit);
    }
    ~MapUnitScope()
    {
        // A destructor that lets an exception out ends the program, so a failure to restore the
        // unit is swallowed.
        try {
            if (Map_)
                Map_->SetMapUnit(Saved_);
        } catch (...) {
        }
    }
    MapUnitScope(const MapUnitScope&) = delete;
    MapUnitScope& operator=(const MapUnitScope&) = delete;

private:
    engine::Map* Map_;
    int Saved_;
};

// One side to label: its ends as the catalogue writes points, its length and the side of it that
// lies outside the contour.
struct TSide {
    TMapPoint A, B;
    double Length = 0;
    int Outside = 0;
};

// Both ends and the length of a side are taken from the result, so two neighbouring sides meet in
// exactly the same point and the printed length belongs to those ends.
TMapPoint CatalogueVertex(const TMapPoint& P)
{
    TMapPoint r;
    r.X = RoundCoord(CoordPrecision, TruncCoord(P.X));
    r.Y = RoundCoord(CoordPrecision, TruncCoord(P.Y));
    return r;
}

// The sides of Part that get a label, appended to Sides in ring order; false when the part's
// direction cannot be told.
bool CollectSides(engine::Map& Map, const engine::Feature& Plot, int Part, QList<TSide>& Sides)
{
    TDinArrayOfPoints ring;
    PointsToArray(Plot.Parts().Item(Part), ring, true, false, false);
    const int n = int(ring.size());
    const TTurnSide orientation = RingOrientation(ring, n);
    // Leaves before anything of this part is appended; sides of earlier parts stay in the list.
    if (orientation == tsNone)
        return false;
    for (int i = 0; i < n; ++i) {
        TSide side;
        side.A = CatalogueVertex(ring[i]);
        side.B = CatalogueVertex(ring[RingNextIndex(i, n)]);
        side.Length = MapDistance(Map, engine::unit::Meter, side.A.X, side.A.Y, side.B.X, side.B.Y);
        // Corners that fall together after cutting and rounding make a side without length. It is
        // dropped here, so it takes no place in the list that is later matched with existing
        // labels.
        if (side.Length == 0.0)
            continue;
        // The ring's turning direction tells on which hand the plot lies, so the opposite hand is
        // outside it, and one value holds for all sides of the part.
        side.Outside = OppositeSide(orientation);
        Sides << side;
    }
    return true;
}

// Stops at the first plot whose routine returns false. The routine has already shown its message
// by then, and the batch is left without Commit.
bool RunOverPlots(MapLayersHost& Window, const TAnnotationKind& Kind, const QStringList& PlotIds,
                  const QList<engine::Feature>& Plots)
{
    const QString name = Kind.Table + CatalogueSuffix;
    TMapXLayer* target = Window.FindLayer(name);
    if (!target || !target->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + name + QStringLiteral("\" не загружен."));
        return false;
    }
    if (target->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + target->Name + QStringLiteral("\" открыт для чтения."));
        return false;
    }
    engine::Map& map = Window.Map();
    NumericCoordSysScope numeric(map);
    MapUnitScope unit(map, Kind.Metres, engine::unit::Meter);
    // Declared after the two scopes, so the batch ends before the unit and the coordinate system
    // are put back.
    std::optional<engine::LayerWriteBatch> batch;
    if (CanBlock)
        batch.emplace(*target->Layer);
    // The lists are parallel; if their lengths differ, the surplus of the longer one is ignored.
    for (qsizetype i = 0; i < PlotIds.size() && i < Plots.size(); ++i)
        if (!Kind.Plot(Window, PlotIds[i], Plots[i], *target))
            return false;
    // Commit is called explicitly because its failure has to reach the user and turn the result
    // into false.
    if (batch) {
        try {
            batch->Commit();
        } catch (const std::exception& e) {
            ShowOperationError(Kind.Operation, QString::fromUtf8(e.what()));
            return false;
        }
    }
    return true;
}

void RunForSelection(MapLayersHost& Window, const TAnnotationKind& Kind)
{
    const std::optional<TSelectedPlots> plots = SelectedPlotsForRun(
        Window, QStringLiteral("Выделите участок(ки) из кадастрового каталога."),
        QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми и не будут обработаны."));
    if (!plots)
        return;
    const QStringList& ids = plots->Ids;
    const QList<engine::Feature>& features = plots->Features;
    bool done = false;
    {
        // The inner block ends the update guard before the layer's visibility is touched and the
        // main window is told.
        TLayersUpdateGuard bracket(Window);
        done = RunOverPlots(Window, Kind, ids, features);
    }
    if (!done)
        return;
    // The layer is looked up again by name, since RunOverPlots returns just success or failure. A
    // hidden target is switched on so that the user sees what was written.
    TMapXLayer* target = Window.FindLayer(Kind.Table + CatalogueSuffix);
    if (target && target->Layer && !target->Layer->Visible())
        target->Layer->SetVisible(true);
    Window.SendToMain(WM_LAYER_TREE_REPAINT, 0);
}

const TAnnotationKind& NodeMarks()
{
    // Built on first use and shared afterwards. The plot routine also reads its Operation, so the
    // failure text stands in one place.
    static const TAnnotationKind kind{QStringLiteral("uzly"), QStringLiteral("Выделение узлов"), false,
                                      &CreateNodeMarksForPlot};
    return kind;
}

const TAnnotationKind& LengthLabels()
{
    static const TAnnotationKind kind{QStringLiteral("dliny"), QStringLiteral("Создание расстояний"), true,
                                      &CreateLengthLabelsForPlot};
    return kind;
}

const TAnnotationKind& AreaLabels()
{
    // Differs from the length command in its text and routine; the table and the metres are the
    // same.
    static const TAnnotationKind kind{QStringLiteral("dliny"), QStringLiteral("Создание площадей"), true,
                                      &CreateAreaLabelsForPlot};
    return kind;
}

} // namespace

// One pass over the corners of all parts reuses the plot's rows in the order found, adds marks
// when they run out and deletes the surplus. With 5 old marks and 4 corners, four are moved and
// the fifth is deleted; with 3 old marks, three are moved and one is added.
bool CreateNodeMarksForPlot(MapLayersHost& Window, const QString& ObjId, const engine::Feature& Feature,
                            TMapXLayer& Layer)
{
    try {
        engine::Map& map = Window.Map();
        engine::Layer& layer = *Layer.Layer;
        const engine::Features existing = FindObjectsById(Layer, ParentId, ObjId);
        const engine::RowValues values = NewRow(Layer, ObjId);
        // Counts the rows already reused and is also the 1-based index of the last one, so it must
        // run on across parts.
        int used = 0;
        for (int j = 1; j <= Feature.Parts().Count(); ++j) {
            const engine::Points& points = Feature.Parts().Item(j);
            for (int k = 1; k <= points.Count(); ++k) {
                // Points skipped here take no existing row either, so the count of marks equals
                // the count of points that pass.
                if (IsPartClosed(j, k, Feature))
                    continue;
                const engine::Point p(TruncCoord(points.X(k)), TruncCoord(points.Y(k)));
                engine::Feature mark;
                if (used < existing.Count()) {
                    mark = existing.Item(++used);
                    // A reused mark takes the current style, so a changed setting reaches old
                    // marks on the next run.
                    mark.SetStyle(CadastreSettings.NodeStyle);
                } else {
                    mark = layer.AddFeature(map.FeatureFactory().CreateSymbol(p, CadastreSettings.NodeStyle),
                                            values);
                }
                // Moves a reused mark to its new corner, and gives a new one the same rounding as
                // other written points.
                PlaceExactly(mark, map, p);
                mark.Update();
            }
        }
        // Marks of an earlier outline with more corners, or a set doubled by an older run.
        for (int i = existing.Count(); i > used; --i)
            layer.DeleteFeature(existing.Item(i));
    } catch (const std::exception& e) {
        ShowPlotError(NodeMarks().Operation, ObjId, e);
        return false;
    }
    return true;
}

bool CreateLengthLabelsForPlot(MapLayersHost& Window, const QString& ObjId, const engine::Feature& Feature,
                               TMapXLayer& Layer)
{
    // Kept outside the try because it is read after the labels are written.
    bool undetermined = false;
    try {
        engine::Map& map = Window.Map();
        QList<TSide> sides;
        // The first part without a direction ends the collecting. Sides of the parts before it
        // still get their labels, and the message follows at the end.
        for (int j = 1; j <= Feature.Parts().Count() && !undetermined; ++j)
            undetermined = !CollectSides(map, Feature, j, sides);
        QList<engine::Feature> existing = RowsOfRelation(Layer, ObjId, LengthRel);
        const engine::RowValues values = NewRow(Layer, ObjId, LengthRel);
        for (qsizetype i = 0; i < sides.size(); ++i) {
            const TSide& side = sides[i];
            const QString text = FloatToStrFixed(CadastreSettings.GetLenDigital, side.Length) +
                                 CadastreSettings.GetLenStrAfter;
            // Sides and rows are matched by position: side i takes row i in stored order. A reused
            // label gets a new text, while its place, rotation and style stay as they are. With 4
            // sides and 3 rows, three captions change and the fourth side gets a new label.
            if (i < existing.size()) {
                existing[i].SetCaption(text);
                existing[i].Update();
                continue;
            }
            // A copy, because the rotation differs from side to side and must not end up in the
            // settings.
            engine::Style style = CadastreSettings.GetLenStyle;
            // With GetLenRelative at 1 the text is turned along its side; any other value leaves
            // it at rotation 0.
            style.SetTextRotation(CadastreSettings.GetLenRelative == 1 ? SideLabelRotation(side.A, side.B)
                                                                       : 0);
            AddSideLabel(map, *Layer.Layer, side.A, side.B, side.Outside, CadastreSettings.GetLenDist, text,
                         style, Window.DistancePerCm(), &values);
        }
    } catch (const std::exception& e) {
        ShowPlotError(LengthLabels().Operation, ObjId, e);
        return false;
    }
    // A plot with an unclear direction is reported but does not count as a failure: the result is
    // true, so the run goes on to the next plot.
    if (undetermined)
        ShowOperationError(QStringLiteral("Проверка объекта"),
                           QStringLiteral("Определение направления обхода."));
    return true;
}

bool CreateAreaLabelsForPlot(MapLayersHost& Window, const QString& ObjId, const engine::Feature& Feature,
                             TMapXLayer& Layer)
{
    try {
        engine::Map& map = Window.Map();
        const QString text = PlotAreaCaption(Feature, map);
        QList<engine::Feature> existing = RowsOfRelation(Layer, ObjId, AreaRel);
        // All area rows of the plot receive the new text, not just the first, so duplicates cannot
        // show different areas. Their place and style are kept.
        for (engine::Feature& label : existing) {
            label.SetCaption(text);
            label.Update();
        }
        // A label is created just for a plot that has none, at the centre of the plot.
        if (existing.isEmpty()) {
            const engine::Point centre = Feature.Center();
            engine::Style style;
            // The scaling goes into a fresh style, so the style in the settings keeps its own size
            // for the next plot.
            CopyStyleScaled(CadastreSettings.GetSqStyle, style, Window.DistancePerCm());
            engine::Feature label = Layer.Layer->AddFeature(
                map.FeatureFactory().CreateText(centre, text, TextRightOfPoint, style),
                NewRow(Layer, ObjId, AreaRel));
            // The text is created at the raw centre; this puts it on the rounded point, and the
            // Update that follows stores it.
            PlaceExactly(label, map, centre);
            label.Update();
        }
    } catch (const std::exception& e) {
        ShowPlotError(AreaLabels().Operation, ObjId, e);
        return false;
    }
    return true;
}

// For callers that already hold the plots: PlotIds[i] must be the id of Plots[i]. Unlike the
// selection command, it neither switches a hidden layer on nor sets up an update guard.
bool CreateNodeMarksForPlots(MapLayersHost& Window, const QStringList& PlotIds,
                             const QList<engine::Feature>& Plots)
{
    return RunOverPlots(Window, NodeMarks(), PlotIds, Plots);
}

// True does not mean that all sides have labels, because a plot whose direction cannot be told is
// reported and passed over.
bool CreateLengthLabelsForPlots(MapLayersHost& Window, const QStringList& PlotIds,
                                const QList<engine::Feature>& Plots)
{
    return RunOverPlots(Window, LengthLabels(), PlotIds, Plots);
}

bool CreateAreaLabelsForPlots(MapLayersHost& Window, const QStringList& PlotIds,
                              const QList<engine::Feature>& Plots)
{
    return RunOverPlots(Window, AreaLabels(), PlotIds, Plots);
}

// Gives no result to the caller; after a failed run the layer's visibility is left alone and the
// main window is not told.
void CreateNodeMarksForSelection(MapLayersHost& Window)
{
    RunForSelection(Window, NodeMarks());
}

void CreateLengthLabelsForSelection(MapLayersHost& Window)
{
    RunForSelection(Window, LengthLabels());
}

void CreateAreaLabelsForSelection(MapLayersHost& Window)
{
    RunForSelection(Window, AreaLabels());
}
