/*
 * Works out what changes in the catalogue tables when a plot takes a new outline, and writes it.
 * Plan goes from the plot to the tables that depend on it and queues the changed objects in
 * writes_ without storing anything; Apply then replays the queue in the same order through the
 * keeper. The steps share one context with the old and new contours, paired point by point.
 * Polygons of the quarter, land uses and restrictions find their vertices by coordinate text,
 * while the plot's own marks, labels and adjoiners follow a node by its number or stored order.
 */
#include "cadastre/PlotUpdateCascade.h"

#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"

#include <QHash>
#include <QPair>
#include <QVector>

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString ParentId = QStringLiteral("parent_id");
const QString ParentRel = QStringLiteral("parent_rel");
const QString ParentNode = QStringLiteral("parent_node");
const QString PtX = QStringLiteral("pt_x");
const QString PtY = QStringLiteral("pt_y");
const QString ObjSq = QStringLiteral("obj_sq");
const QString ObjPerim = QStringLiteral("obj_perim");

using TextPair = QPair<QString, QString>;

// The texts in which vertices of land uses and restrictions are compared with the old contour.
TextPair VertexTexts(const engine::Point& P)
{
    // Four decimals decide a match: 100.00001 and 100 give the same text and count as one vertex,
    // 100.001 does not.
    return {FormatFloatMask(QStringLiteral("0.0000"), P.X), FormatFloatMask(QStringLiteral("0.0000"), P.Y)};
}

engine::Dataset& DatasetOf(TMapXLayer& Layer)
{
    engine::Dataset* dataset = Layer.GetDataset();
    if (!dataset)
        throw PlotUpdateError(QStringLiteral("Слой \"") + Layer.Name + QStringLiteral("\" не имеет данных."));
    return *dataset;
}

QString Value(const engine::Dataset& Dataset, const engine::Feature& Object, const QString& Field)
{
    return Dataset.Value(Object, Field).trimmed();
}

// The objects of Layer whose Field holds the number Id (bound, never pasted), in stored order.
engine::Features FindById(TMapXLayer& Layer, const QString& Field, const QString& Id)
{
    TIdCondition condition;
    BuildOrCondition({Id}, Field, condition);
    // An id that yields no condition finds nothing; the search is not run with an empty condition.
    if (condition.IsEmpty())
        return Layer.Layer->NoFeatures();
    return SearchIdCondition(Layer, condition);
}

bool IsRelation(const engine::Dataset& Dataset, const engine::Feature& Object, const QString& Code)
{
    return Value(Dataset, Object, ParentRel).compare(Code, Qt::CaseInsensitive) == 0;
}

} // namespace

// Node counts from 1 and may be the closing point. With old point (100, 200) and new point (101.5,
// 199) the result is (1.5, -1), which is added to whatever is tied to that node.
engine::Point PlotUpdateContext::Displacement(int Node) const
{
    const engine::Point& n = NewContour.at(Node - 1);
    const engine::Point& o = OldContour.at(Node - 1);
    return engine::Point(n.X - o.X, n.Y - o.Y);
}

PlotUpdateCascade::PlotUpdateCascade(MapLayersHost& Layers, PlotUpdateContext Context,
                                     const engine::Feature& Plot, const engine::Feature& NewGeometry)
    : layers_(Layers), context_(std::move(Context)), plot_(Plot), newGeometry_(NewGeometry)
{
}

// Gives null for a table that is not loaded as well as for a record without an engine layer. The
// dependent steps take null as nothing to do; planPlot alone throws.
TMapXLayer* PlotUpdateCascade::table(const QString& Name) const
{
    TMapXLayer* record = layers_.FindLayer(Name);
    return record && record->Layer ? record : nullptr;
}

// The read-only test happens while planning, so one locked table with a row to change refuses the
// whole update before anything is written. Null Values queues the object alone, without field
// values.
void PlotUpdateCascade::add(TMapXLayer& Layer, const engine::Feature& Object, const engine::RowValues* Values)
{
    if (Layer.IsReadOnly())
        throw PlotUpdateError(QStringLiteral("Слой \"") + Layer.Name +
                              QStringLiteral("\" открыт для чтения."));
    PlannedWrite write{Object, std::nullopt};
    if (Values)
        write.Values = *Values;
    writes_.append(std::move(write));
}

// Adds the displacement to the present position instead of placing the object on the vertex, so a
// label keeps its offset from its node.
void PlotUpdateCascade::shiftPoint(engine::Feature& Object, int Node)
{
    const engine::Point p = Object.Point();
    const engine::Point d = context_.Displacement(Node);
    NumericCoordSysScope numeric(layers_.Map());
    SetFeaturePoint(Object, layers_.Map(), engine::Point(p.X + d.X, p.Y + d.Y));
}

QString PlotUpdateCascade::coordText(double Value) const
{
    return FloatToStrFixed(CoordPrecision, Value);
}

void PlotUpdateCascade::Plan()
{
    writes_.clear();
    // The order matters: planPlot sets updatedPlot_, from which planLengthLabels takes the area
    // caption, and the two planByVertices calls fill the id conditions by which planNumberedPoints
    // finds further points.
    planPlot();
    planQuarter();
    planByVertices(QStringLiteral("ugodie_cdb"), &context_.LandUses);
    planByVertices(QStringLiteral("ogranichenie_cdb"), &context_.Restrictions);
    planNodeMarks();
    planLengthLabels();
    planNumberedPoints();
    planAdjoiners();
}

void PlotUpdateCascade::Apply(CatalogueRowKeeper& Keeper)
{
    for (const PlannedWrite& write : std::as_const(writes_)) {
        engine::Feature object = write.Object;
        Keeper.Write(object, write.Values ? &*write.Values : nullptr);
    }
}

void PlotUpdateCascade::planPlot()
{
    TMapXLayer* plots = table(QStringLiteral("dilanka_cdb"));
    if (!plots)
        throw PlotUpdateError(QStringLiteral("Слой \"dilanka_cdb\" не загружен."));
    engine::Map& map = layers_.Map();
    engine::Feature plot = plots->Layer->GetFeatureByID(plot_.FeatureKey());
    engine::RowValues values = DatasetOf(*plots).RowValues(plot);
    values.Item(ObjSq).SetValue(CatalogueAreaText(newGeometry_, map));
    values.Item(ObjPerim).SetValue(CataloguePerimeterText(newGeometry_, map));
    {
        NumericCoordSysScope numeric(map);
        // Only part 1 is replaced; further parts of the plot keep their points.
        SetPartPoints(plot, map, engine::Points(context_.NewContour), 1);
    }
    // Kept because the table still holds the old shape during planning, and the area label needs
    // the new one.
    updatedPlot_ = plot;
    add(*plots, plot, &values);
}

namespace {

// Every vertex of Object whose texts equal those of a vertex of the old contour takes that
// vertex's new place (the last equal vertex wins).
void MoveSharedVertices(engine::Feature& Object, const PlotUpdateContext& Context,
                        const QList<TextPair>& OldTexts)
{
    engine::Parts& parts = Object.Parts();
    for (int p = 1; p <= parts.Count(); ++p) {
        engine::Points& points = parts.Item(p);
        for (int i = 1; i <= points.Count(); ++i) {
            const TextPair texts = VertexTexts(points.Item(i));
            // The closing point repeats the first corner, so a match with corner 1 of a closed
            // four-cornered plot finds index 4, not 0. Position m is valid in NewContour because
            // PassesChecks lets only contours of equal length through.
            const int m = int(OldTexts.lastIndexOf(texts));
            if (m >= 0)
                points.Set(i, Context.NewContour.at(m));
        }
    }
}

QList<TextPair> ContourTexts(const engine::PointList& Contour)
{
    QList<TextPair> texts;
    for (const engine::Point& p : Contour)
        texts << VertexTexts(p);
    return texts;
}

} // namespace

void PlotUpdateCascade::planQuarter()
{
    TMapXLayer* quarters = table(QStringLiteral("kvartal_cdb"));
    if (!quarters || context_.ParentId == QStringLiteral("0"))
        return;
    engine::Dataset& dataset = DatasetOf(*quarters);
    const QList<TextPair> oldTexts = ContourTexts(context_.OldContour);
    for (engine::Feature quarter : FindById(*quarters, ObjId, context_.ParentId)) {
        MoveSharedVertices(quarter, context_, oldTexts);
        engine::RowValues values = dataset.RowValues(quarter);
        values.Item(ObjSq).SetValue(CatalogueAreaText(quarter, layers_.Map()));
        values.Item(ObjPerim).SetValue(CataloguePerimeterText(quarter, layers_.Map()));
        add(*quarters, quarter, &values);
    }
}

void PlotUpdateCascade::planByVertices(const QString& Table, TIdCondition* Ids)
{
    TMapXLayer* layer = table(Table);
    if (!layer)
        return;
    engine::Dataset& dataset = DatasetOf(*layer);
    const QList<TextPair> oldTexts = ContourTexts(context_.OldContour);
    for (engine::Feature object : FindById(*layer, ParentId, context_.PlotId)) {
        // The object's obj_id is noted as a parent_id value, since its numbered points in
        // tohki_cdb refer to it by that field. This happens for every object found, whether or not
        // a vertex moves.
        BuildOrCondition({Value(dataset, object, ObjId)}, ParentId, *Ids);
        MoveSharedVertices(object, context_, oldTexts);
        engine::RowValues values = dataset.RowValues(object);
        values.Item(ObjSq).SetValue(CatalogueAreaText(object, layers_.Map()));
        values.Item(ObjPerim).SetValue(CataloguePerimeterText(object, layers_.Map()));
        add(*layer, object, &values);
    }
}

void PlotUpdateCascade::planNodeMarks()
{
    TMapXLayer* marks = table(QStringLiteral("uzly_cdb"));
    if (!marks)
        return;
    const int n = context_.Corners();
    int m = 0;
    for (engine::Feature mark : FindById(*marks, ParentId, context_.PlotId)) {
        // No node number is read here: the m-th mark in stored order goes exactly onto corner m.
        // With four corners a fifth mark stays where it is.
        if (++m > n)
            break;
        {
            NumericCoordSysScope numeric(layers_.Map());
            SetFeaturePoint(mark, layers_.Map(), context_.NewContour.at(m - 1));
        }
        add(*marks, mark, nullptr);
    }
}

void PlotUpdateCascade::planLengthLabels()
{
    TMapXLayer* labels = table(QStringLiteral("dliny_cdb"));
    if (!labels)
        return;
    engine::Dataset& dataset = DatasetOf(*labels);
    const int n = context_.Corners();
    const engine::PointList& contour = context_.NewContour;
    int side = 0;
    for (engine::Feature label : FindById(*labels, ParentId, context_.PlotId)) {
        if (IsRelation(dataset, label, QStringLiteral("len"))) {
            // Only length labels advance the count, so side numbers do not depend on where the
            // area label is stored. Surplus labels are skipped with continue because an area label
            // may still follow.
            if (++side > n)
                continue;
            shiftPoint(label, side);
            const engine::Point& a = contour.at(side - 1);
            // Side 2 runs from point 2 to point 3, and the ring step brings the last side back to
            // the starting corner. Ends at (0, 0) and (3, 4) give a caption of 5 with two
            // decimals.
            const engine::Point& b = contour.at(RingNextIndex1(side, n + 1) - 1);
            label.SetCaption(FormatFloatMask(QStringLiteral("0.00"), PointDistance(a.X, a.Y, b.X, b.Y)));
            add(*labels, label, nullptr);
        } else if (IsRelation(dataset, label, QStringLiteral("sq"))) {
            label.SetCaption(PlotAreaCaption(updatedPlot_, layers_.Map()));
            add(*labels, label, nullptr);
        }
    }
}

void PlotUpdateCascade::planNumberedPoints()
{
    TMapXLayer* points = table(QStringLiteral("tohki_cdb"));
    if (!points)
        return;
    engine::Dataset& dataset = DatasetOf(*points);
    const int n = context_.Corners();
    // Entry k (1 .. n) of the old and new point lists; unset while the plot has no point "1_k".
    QVector<std::optional<TextPair>> oldList(n + 1), newList(n + 1);
    for (engine::Feature point : FindById(*points, ParentId, context_.PlotId)) {
        const QString node = Value(dataset, point, ParentNode);
        // The node text holds part and vertex: "1_3" is vertex 3 of part 1. Points of other parts,
        // and texts without whole numbers in both places, are left alone, as are vertices beyond
        // the corner count.
        const QString part = ExtractField(node, QStringLiteral("_"), QString(), 1, false);
        const QString vertex = ExtractField(node, QStringLiteral("_"), QString(), 2, false);
        if (!IsIntegerText(part) || part.toInt() != 1 || !IsIntegerText(vertex))
            continue;
        const int k = vertex.toInt();
        if (k < 1 || k > n)
            continue;
        // The first point found for a vertex supplies the old texts that follow compares with; a
        // repeated one is still moved but does not replace them.
        if (!oldList[k])
            oldList[k] = TextPair(Value(dataset, point, PtX), Value(dataset, point, PtY));
        const engine::Point& v = context_.NewContour.at(k - 1);
        newList[k] = TextPair(coordText(v.X), coordText(v.Y));
        engine::RowValues values = dataset.RowValues(point);
        values.Item(PtX).SetValue(newList[k]->first);
        values.Item(PtY).SetValue(newList[k]->second);
        shiftPoint(point, k);
        add(*points, point, &values);
    }
    // The quarter's, land uses' and restrictions' points that stand on a plot point follow it.
    auto follow = [&](const engine::Features& Found) {
        for (engine::Feature point : Found) {
            const TextPair stored(Value(dataset, point, PtX), Value(dataset, point, PtY));
            int match = 0;
            // Stored texts are compared, not numbers, so "10.5" and "10.50" differ. If several
            // vertices share the same texts, the highest k wins. newList[match] is then set too,
            // since both lists are filled in the same pass.
            for (int k = 1; k <= n; ++k)
                if (oldList[k] && *oldList[k] == stored)
                    match = k;
            if (!match)
                continue;
            engine::RowValues values = dataset.RowValues(point);
            values.Item(PtX).SetValue(newList[match]->first);
            values.Item(PtY).SetValue(newList[match]->second);
            shiftPoint(point, match);
            add(*points, point, &values);
        }
    };
    if (context_.ParentId != QStringLiteral("0"))
        follow(FindById(*points, ParentId, context_.ParentId));
    if (!context_.LandUses.IsEmpty())
        follow(SearchIdCondition(*points, context_.LandUses));
    if (!context_.Restrictions.IsEmpty())
        follow(SearchIdCondition(*points, context_.Restrictions));
}

void PlotUpdateCascade::planAdjoiners()
{
    TMapXLayer* adjoiners = table(QStringLiteral("smezhiniki_cdb"));
    if (!adjoiners)
        return;
    engine::Dataset& dataset = DatasetOf(*adjoiners);
    QStringList owners;
    for (const engine::Feature& row : FindById(*adjoiners, ParentId, context_.PlotId)) {
        // The nam rows carry the plot's id as parent_id and lead to the adjoiner's own id, by
        // which its other rows are found. An adjoiner with several nam rows is listed once, so its
        // rows are not queued twice.
        if (!IsRelation(dataset, row, QStringLiteral("nam")))
            continue;
        const QString owner = Value(dataset, row, ObjId);
        if (IsIntegerText(owner) && !owners.contains(owner))
            owners << owner;
    }
    for (const QString& owner : std::as_const(owners))
        planAdjoiner(*adjoiners, owner);
}

void PlotUpdateCascade::planAdjoiner(TMapXLayer& Layer, const QString& OwnerId)
{
    engine::Dataset& dataset = DatasetOf(Layer);
    engine::Map& map = layers_.Map();
    // The owner's rows by kind, in stored order.
    QHash<QString, QList<engine::Feature>> rows;
    for (const engine::Feature& row : FindById(Layer, ObjId, OwnerId))
        rows[Value(dataset, row, ParentRel).toLower()] << row;
    const QList<engine::Feature> stretch = rows.value(QStringLiteral("pts"));
    if (stretch.isEmpty())
        return;
    const int nodes = context_.Corners() + 1;
    // Reads the number after the underscore: "1_3" gives 3. The closing point is a permitted node,
    // hence the limit of corners plus one. Anything else throws, which refuses the whole update
    // while it is still only planned.
    auto nodeOf = [&](const engine::Feature& Row) {
        const QString text = Value(dataset, Row, ParentNode);
        const QString field = ExtractField(text, QStringLiteral("_"), QString(), 2, false);
        const QString where =
            QStringLiteral("Номер узла \"") + text + QStringLiteral("\" смежника с ID: ") + OwnerId;
        if (!IsIntegerText(field))
            throw PlotUpdateError(where + QStringLiteral(" не является числом."));
        const int node = field.toInt();
        if (node < 1 || node > nodes)
            throw PlotUpdateError(where + QStringLiteral(" лежит вне контура участка."));
        return node;
    };
    const int s = nodeOf(stretch.first());
    const int e = nodeOf(stretch.last());
    const int k = int(stretch.size());
    // Every point of part 1 moved by its node's displacement.
    auto shiftPart = [&](engine::Feature Object, const std::function<int(int Point)>& NodeOfPoint) {
        // The new positions are gathered in a separate list and set in one call. The leaders use
        // one node for all their points and so keep their shape; the border strip varies it.
        const engine::Points& part = Object.Parts().Item(1);
        engine::Points moved;
        for (int v = 1; v <= part.Count(); ++v) {
            const engine::Point d = context_.Displacement(NodeOfPoint(v));
            moved.AddXY(part.X(v) + d.X, part.Y(v) + d.Y);
        }
        {
            NumericCoordSysScope numeric(map);
            SetPartPoints(Object, map, moved, 1);
        }
        add(Layer, Object, nullptr);
    };
    auto shiftFirstPoint = [&](const QList<engine::Feature>& Rows, int Node) {
        if (Rows.isEmpty())
            return;
        engine::Feature object = Rows.first();
        shiftPoint(object, Node);
        add(Layer, object, nullptr);
    };
    // The first leader in stored order belongs to the start node, the second to the end node;
    // further ones are not moved.
    const QList<engine::Feature> leaders = rows.value(QStringLiteral("lin"));
    if (leaders.size() >= 1)
        shiftPart(leaders.at(0), [s](int) { return s; });
    if (leaders.size() >= 2)
        shiftPart(leaders.at(1), [e](int) { return e; });
    QList<engine::Feature> first = rows.value(QStringLiteral("le1"));
    if (first.isEmpty())
        first = rows.value(QStringLiteral("let"));
    shiftFirstPoint(first, s);
    shiftFirstPoint(rows.value(QStringLiteral("le2")), e);
    shiftFirstPoint(rows.value(QStringLiteral("nam")), s);
    for (const engine::Feature& row : stretch) {
        // These rows take the vertex's own coordinates rather than a shift, each by its own node
        // number.
        const engine::Point& v = context_.NewContour.at(nodeOf(row) - 1);
        engine::RowValues values = dataset.RowValues(row);
        values.Item(PtX).SetValue(coordText(v.X));
        values.Item(PtY).SetValue(coordText(v.Y));
        add(Layer, row, &values);
    }
    const QList<engine::Feature> borders = rows.value(QStringLiteral("brd"));
    if (borders.isEmpty())
        return;
    // The strip runs out along the stretch (points 2 .. K + 1), turns at its end (K + 2, K + 3) and
    // comes back (the others), its first point and the one before the last at the start node.
    const int count = borders.first().Parts().Count() >= 1 ? borders.first().Parts().Item(1).Count() : 0;
    QVector<int> nodeOfPoint(count + 1);
    int w = s;
    // With s = 2, e = 4, k = 3 and a strip of 11 points the nodes come out as 2, 2, 3, 4, 4, 4, 4,
    // 3, 2, 2, 2. w carries the current node: it steps forward on the way out, is reset to e at
    // the turn and steps back afterwards. Point 10, the one before the last, sets w to s again,
    // and point 11 takes it from there.
    for (int v = 1; v <= count; ++v) {
        if (v == 1 || v == count - 1) {
            nodeOfPoint[v] = s;
            w = s;
        } else if (v == k + 2 || v == k + 3) {
            nodeOfPoint[v] = e;
            w = e;
        } else if (v >= 2 && v <= k + 1) {
            nodeOfPoint[v] = w;
            w = RingNextIndex1(w, nodes);
        } else {
            nodeOfPoint[v] = w;
            w = RingPrevIndex1(w, nodes);
        }
    }
    shiftPart(borders.first(), [&nodeOfPoint](int v) { return nodeOfPoint[v]; });
}
