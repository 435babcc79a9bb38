/*
 * Finds a layer's rows by rectangle, point, shape or condition text. Candidate keys come from the
 * spatial index or a column index where one can narrow the search, and the rows read for them are
 * then tested exactly. Testing is done in the table's coordinate system: the from converter brings
 * the query into it, and the to converter goes to makeFeature for the results. Both kinds of index
 * are tied to table_->Revision and are rebuilt on the next query after it has moved on without
 * them.
 */
#include "engine/Layer.h"
#include "engine/LayerRows.h"

#include "engine/Dataset.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/Variables.h"
#include "engine/coords/CoordConverter.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/storage/MemoryTable.h"
#include "engine/storage/RasterImage.h"
#include "engine/storage/RemoteTable.h"
#include "engine/storage/TableStorage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace engine {

using namespace layerrows;

namespace {

// Projects p onto the line through a and b and clamps the position t to the segment, so that
// beyond an end the distance is to that end. For p (5,3), a (0,0), b (4,0), t is 20/16 = 1.25,
// clamped to 1, and the result is hypot(1,3), about 3.16. A segment of zero length takes t = 0,
// which avoids dividing by zero.
double segmentDistance(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double partDistance(const Point& p, const PointList& part)
{
    // An empty part is infinitely far, so it cannot fall within a tolerance. A single vertex has
    // no segment for the loop below and is measured as a point.
    if (part.isEmpty())
        return std::numeric_limits<double>::infinity();
    if (part.size() == 1)
        return std::hypot(p.X - part[0].X, p.Y - part[0].Y);
    double d = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < part.size(); ++i)
        d = std::min(d, segmentDistance(p, part[i - 1], part[i]));
    return d;
}

// Even-odd over every ring (closed implicitly).
bool insideEvenOdd(const Point& p, const QList<PointList>& rings)
{
    bool inside = false;
    for (const PointList& ring : rings) {
        const qsizetype n = ring.size();
        // Starting j at the last vertex includes the closing edge. If the ring already repeats its
        // first point, that edge has no height and is not counted.
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const Point& a = ring[i];
            const Point& b = ring[j];
            // An edge counts when exactly one of its ends lies above p and it crosses p's height
            // to the right of p. The strict comparison on both ends counts a vertex at p's own
            // height consistently and skips horizontal edges, so the division is never by zero.
            // For p (1,1) and an edge from (4,0) to (4,4) the crossing is at X = 4, which toggles
            // the state. A point in a hole is toggled by the outer ring and again by the inner
            // one, and ends up outside.
            if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
                inside = !inside;
        }
    }
    return inside;
}

bool hitsPoint(const GeometryData& g, const Point& p, double tol)
{
    switch (g.Type) {
    case FeatureType::Region: {
        for (const PointList& ring : g.Parts) {
            PointList closed = ring;
            // The distance must cover the closing edge too. On a ring that is closed already this
            // adds only a zero-length segment.
            if (!closed.isEmpty())
                closed.append(closed.front());
            if (partDistance(p, closed) <= tol)
                return true;
        }
        // Reached when no outline is within tol, so a point deep inside a hole is not a hit.
        return insideEvenOdd(p, g.Parts);
    }
    case FeatureType::Polyline:
    case FeatureType::MultiPoint:
        for (const PointList& part : g.Parts) {
            if (g.Type == FeatureType::MultiPoint) {
                for (const Point& q : part)
                    if (std::hypot(p.X - q.X, p.Y - q.Y) <= tol)
                        return true;
            } else if (partDistance(p, part) <= tol) {
                return true;
            }
        }
        return false;
    case FeatureType::Symbol:
        return std::hypot(p.X - g.Anchor.X, p.Y - g.Anchor.Y) <= tol;
    case FeatureType::Text: {
        // Text is hit anywhere in its bounding box, widened by tol on every side.
        const Rectangle b = GeometryBounds(g);
        return Rectangle(b.XMin - tol, b.YMin - tol, b.XMax + tol, b.YMax + tol).Contains(p);
    }
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            if (hitsPoint(m, p, tol))
                return true;
        return false;
    default:
        return false;
    }
}
} // namespace

// Selects by bounding box only, so a key returned here is a candidate: the searches below still
// test the object itself.
std::vector<int> Layer::KeysInRectangle(const Rectangle& r)
{
    if (!table_)
        return {};
    // The index is rebuilt only under the lock and its revision published after it, so once it
    // is up to date (the usual case) a query needs no lock.
    if (indexRevision_.load(std::memory_order_acquire) != table_->Revision)
        ensureIndex();
    return index_.QuerySorted(r);
}

double Layer::pickTolerance() const
{
    // Three screen pixels in map units, so at 2 units per pixel the tolerance is 6. Without a map
    // it is 0 and only an exact hit counts.
    return map_ ? 3.0 * map_->NumericUnitsPerPixel() : 0.0;
}

Features Layer::SearchAtPoint(const engine::Point& p, int /*flags*/)
{
    Features out(shared_from_this());
    if (!table_)
        return out;
    double tol = pickTolerance();
    engine::Point at = p;
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    if (from) {
        // The tolerance is in map units and has to be scaled along with the point. The scale is
        // asked at p, before conversion, because it may differ from place to place.
        tol *= from->ScaleAt(p);
        at = from->Apply(p);
    }
    Record r;
    // The query box is widened by tol so that an object lying just beside the point still becomes
    // a candidate.
    for (int key : KeysInRectangle(Rectangle(at.X - tol, at.Y - tol, at.X + tol, at.Y + tol)))
        if (table_->Storage->ReadRow(key, r) && hitsPoint(r.Geometry, at, tol))
            out.Add(makeFeature(key, r, to.get()));
    return out;
}

Features Layer::SearchWithinFeature(const Feature& f, int type)
{
    Features out(shared_from_this());
    if (!table_)
        return out;
    // A copy, so the conversion below leaves the caller's feature as it was.
    GeometryData g = f.Geometry();
    if (g.IsEmpty())
        return out;
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    if (from)
        from->Apply(g);
    // Type 0 asks for the centre within, 2 for the whole object within, and any other value for
    // mere intersection.
    const int flag = type == 0 ? GeometryOps::TestCentreWithin
                               : (type == 2 ? GeometryOps::TestEntirelyWithin : GeometryOps::TestIntersects);
    // The object is brought into GEOS once for a search by touching (on the first candidate);
    // a candidate's values are not read.
    std::unique_ptr<PreparedObject> prepared;
    Record r;
    for (int key : KeysInRectangle(GeometryBounds(g))) {
        if (!table_->Storage->ReadObject(key, r.Geometry, r.ObjectStyle))
            continue;
        bool meets = false;
        if (flag == GeometryOps::TestIntersects) {
            if (!prepared)
                prepared = std::make_unique<PreparedObject>(g);
            meets = prepared->Intersects(r.Geometry);
        } else {
            // The order of arguments matters: the candidate is tested for lying within g, not the
            // reverse.
            meets = GeometryOps::IntersectionTest(r.Geometry, g, flag);
        }
        if (meets)
            out.Add(makeFeature(key, r, to.get()));
    }
    return out;
}

Features Layer::SearchWithinRectangle(const Rectangle& rect, int type)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    // The ring repeats its first corner to be closed. Its corners are in the caller's coordinates,
    // since SearchWithinFeature does the conversion.
    g.Parts.append(PointList{{rect.XMin, rect.YMin},
                             {rect.XMax, rect.YMin},
                             {rect.XMax, rect.YMax},
                             {rect.XMin, rect.YMax},
                             {rect.XMin, rect.YMin}});
    return SearchWithinFeature(Feature(g), type);
}

// ---- search language ----

Features Layer::Search(const QString& condition)
{
    return Search(condition, Variables());
}

// Returns nullptr when the column cannot serve as an index, and the caller must then find rows
// another way. The hash belongs to the layer and is rebuilt in place, so Search holds lazyMutex_
// during the call and until it has copied the keys out.
const QHash<QString, std::vector<int>>* Layer::columnIndex(int column)
{
    if (!table_ || column < 0)
        return nullptr;
    ColumnIndex* idx = nullptr;
    for (ColumnIndex& c : columnIndexes_)
        if (c.Column == column)
            idx = &c;
    if (!idx) {
        columnIndexes_.push_back(ColumnIndex{column, 0, false, {}});
        idx = &columnIndexes_.back();
    }
    if (idx->Revision != table_->Revision) {
        idx->Keys.clear();
        idx->Usable = true;
        // Rows of one value often follow one another (the points of one object): they go to the
        // list found for the first of them.
        QVariant lastValue;
        std::vector<int>* lastKeys = nullptr;
        forEachValue(*table_->Storage, column, [&](int key, const QVariant& value) {
            // The type is compared as well because QVariant can treat values of different numeric
            // types as equal. lastKeys points into the hash, which may move its contents when it
            // grows, but it is set anew after each lookup that could insert.
            if (lastKeys && value.typeId() == lastValue.typeId() && value == lastValue) {
                lastKeys->push_back(key);
                return true;
            }
            const QString k = columnIndexKey(value);
            if (k.isEmpty()) {
                // One value without a key spoils the whole column, as a search through the index
                // would silently miss that row. Returning false ends the scan.
                idx->Usable = false;
                return false;
            }
            lastKeys = &idx->Keys[k];
            // Rows arrive in key order, so each list is ascending. followColumnIndexes relies on
            // this for its binary search.
            lastKeys->push_back(key);
            lastValue = value;
            return true;
        });
        // Recorded for an unusable column too, so that the failed build is not repeated until the
        // table changes.
        idx->Revision = table_->Revision;
    }
    return idx->Usable ? &idx->Keys : nullptr;
}

namespace {
// The language's "Selection": the objects selected in the topmost layer of the map that has a
// selection, as one object (a collection when there are several). False when nothing is selected.
bool MapSelectionObject(Map& map, Feature& out)
{
    for (const auto& layer : map.Layers()) {
        const Features selected = layer->Selection().Clone();
        if (selected.Count() == 0)
            continue;
        // A single object keeps its own style, while several become one collection with a default
        // style.
        if (selected.Count() == 1) {
            out = Feature(selected.Item(1).Geometry(), selected.Item(1).Style());
            return true;
        }
        GeometryData all;
        all.Type = FeatureType::Collection;
        for (int i = 1; i <= selected.Count(); ++i)
            all.Members << selected.Item(i).Geometry();
        out = Feature(all, Style());
        return true;
    }
    return false;
}
} // namespace

// Tries a column index first, then the window of a bound object, then every row. Candidates from
// any of them are tested against the whole condition, so an index may offer too many rows but must
// not leave out a match.
Features Layer::Search(const QString& condition, const Variables& callerVariables)
{
    const ConditionExpression expr = ConditionExpression::Parse(condition);
    Features out(shared_from_this());
    if (!table_)
        return out;
    // "Selection", unless the caller bound it or the table has such a column, is the map's
    // selection (an unbound name fails the search as before when nothing is selected).
    Variables withSelection;
    const Variables* given = &callerVariables;
    const QString selectionName = QStringLiteral("Selection");
    // This is a plain substring test that may also fire on a longer name or quoted text; the
    // selection is then bound without being used.
    if (map_ && condition.contains(selectionName, Qt::CaseInsensitive) &&
        !callerVariables.Find(selectionName)) {
        bool column = false;
        for (const FieldDef& f : Columns())
            column = column || f.Name.compare(selectionName, Qt::CaseInsensitive) == 0;
        Feature selected;
        if (!column && MapSelectionObject(*map_, selected)) {
            // The caller's set is const, so the selection is added to a copy, which lives until
            // the search ends.
            withSelection = callerVariables;
            withSelection.Add(selectionName, selected);
            given = &withSelection;
        }
    }
    const Variables& variables = *given;
    // Rows are tested in the table's system: bound objects are brought into it.
    std::shared_ptr<const CoordConverter> to, from;
    converters(to, from);
    Variables inTable;
    const Variables* vars = &variables;
    if (from) {
        // The set is rebuilt under the same names: objects are converted with their style kept,
        // and plain values pass through unchanged.
        for (int i = 1; i <= variables.Count(); ++i) {
            const Variables::Variable& v = variables.Item(i);
            if (v.IsFeature) {
                GeometryData g = v.Feature.Geometry();
                from->Apply(g);
                inTable.Add(v.Name, Feature(g, v.Feature.Style()));
            } else {
                inTable.AddValue(v.Name, v.Value);
            }
        }
        vars = &inTable;
    }
    LayerConditionContext ctx(Columns(), CoordSys(), vars);
    ConditionEvaluator eval(expr, ctx);
    Record r;
    auto evaluate = [&](const std::vector<int>& keys) {
        for (int key : keys) {
            if (!table_->Storage->ReadRow(key, r))
                continue;
            // r is reused for every row, so the context has to be pointed at it after a successful
            // read and before Matches.
            ctx.SetRow(&r);
            if (eval.Matches())
                out.Add(makeFeature(key, r, to.get()));
        }
    };

    // Candidates from a column index: every matching row has one of the term's values. The
    // indexes are built on demand, so other readers wait while they are.
    std::unique_lock<std::recursive_mutex> indexLock(lazyMutex_);
    // The first term with a usable column index and a key for each of its values decides the
    // candidates; the remaining terms are covered by evaluate. If none of its values occurs in the
    // column, the result is empty without reading a row.
    for (const ConditionIndexTerm& term : eval.IndexTerms()) {
        const QHash<QString, std::vector<int>>* idx = columnIndex(term.FieldIndex);
        if (!idx)
            continue;
        std::vector<int> keys;
        bool usable = true;
        for (const ConditionValue& v : term.Values) {
            const QString k = ConditionValue::IndexKey(v);
            // Rows equal to a value without a key could not be looked up, so the term is given up
            // and not used in part.
            if (k.isEmpty()) {
                usable = false;
                break;
            }
            const auto it = idx->constFind(k);
            if (it != idx->constEnd())
                keys.insert(keys.end(), it->begin(), it->end());
        }
        if (!usable)
            continue;
        // Lists of several values are joined one after another: {3,9} and {1,4} become 1,3,4,9,
        // the order a full scan would give. Values sharing an index key bring the same list twice,
        // hence the removal of duplicates.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // The keys are copied by now, so other readers need not wait while the rows are evaluated.
        indexLock.unlock();
        // The index's candidates mostly match: room for them all at once.
        out.Reserve(int(keys.size()));
        evaluate(keys);
        return out;
    }
    // Released before the slower paths, which no longer use the column indexes.
    indexLock.unlock();

    Rectangle window;
    if (eval.ObjectWindow(window)) {
        // Only rows whose extent meets the variable's object can match.
        if (window.XMin > window.XMax)
            return out;
        evaluate(KeysInRectangle(window));
        return out;
    }
    const int n = table_->Storage->RowCount();
    // Keys start at 1, and those of deleted rows stay within the range, so a failed read means
    // skipping the key, not stopping.
    for (int key = 1; key <= n; ++key) {
        if (!table_->Storage->ReadRow(key, r))
            continue;
        ctx.SetRow(&r);
        if (eval.Matches())
            out.Add(makeFeature(key, r, to.get()));
    }
    return out;
}

} // namespace engine
