/*
 * Edits the nodes of region, polyline and multipoint geometry in memory, and carries such edits
 * into the objects a layer stores. MoveNode and DeleteNode check their NodeRef through NodeAt,
 * then change the point list of the piece it names, keeping a closed ring closed. DeleteStoredNode
 * and MoveCoincident work on the layer: an object is read by key, a copy of its geometry is
 * changed, set back and written with Update. Both reach the other objects through changeOthersAt,
 * which finds candidates by a tiny rectangle and leaves the matching of nodes to its callback. No
 * state is kept between calls.
 */
#include "engine/view/NodeEditing.h"

#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/Rectangle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool nodeType(FeatureType t)
{
    return t == FeatureType::Region || t == FeatureType::Polyline || t == FeatureType::MultiPoint;
}

int minimumNodes(FeatureType t)
{
    return t == FeatureType::Region ? 3 : t == FeatureType::Polyline ? 2 : 1;
}

// Distinct nodes of a part (a region's closing copy not counted).
int distinctNodes(const GeometryData& g, const PointList& part)
{
    int n = int(part.size());
    if (g.Type == FeatureType::Region && n > 1 && part.first() == part.last())
        --n;
    return n;
}

// The indexes must exist, as only the node count is checked here. Ring A B C D A has four distinct
// nodes, so one may go; A B C A has three and is refused unchanged.
bool removeNode(GeometryData& g, int part, int node)
{
    PointList& pts = g.Parts[part];
    if (distinctNodes(g, pts) <= minimumNodes(g.Type))
        return false;
    // Read before the removal, because first and last differ after it: taking node 0 from A B C D
    // A leaves B C D A, whose last point must then become B.
    const bool closed = g.Type == FeatureType::Region && pts.size() > 1 && pts.first() == pts.last();
    if (closed && node == pts.size() - 1)
        node = 0; // the closing copy stands for the first node
    pts.removeAt(node);
    if (closed && node == 0)
        pts.last() = pts.first(); // the ring's start went: close it on its new first point
    return true;
}

// Applies `change` to every other object of the layer with a node at `at` (the map's numeric
// system) and stores the objects it changed (it returns how many nodes it touched).
template <class Change> void changeOthersAt(Layer& layer, int except, const Point& at, Change change)
{
    // The margin grows with the coordinates, since rounding does too: at (1000, 2000) it is 3e-6,
    // and near the origin it stays at 1e-9. It only widens the search; `change` still compares the
    // points itself.
    const double eps = 1e-9 * std::max(1.0, std::abs(at.X) + std::abs(at.Y));
    for (int key : layer.KeysInRectangle(
             layer.WindowToTable(Rectangle(at.X - eps, at.Y - eps, at.X + eps, at.Y + eps)))) {
        // The caller has already stored this object, and another pass could take further nodes it
        // has at the same place.
        if (key == except)
            continue;
        Feature o = layer.GetFeatureByID(key);
        GeometryData og = o.Geometry();
        // A candidate found by the rectangle may have no matching node; it is then not written.
        if (change(og) > 0) {
            o.SetGeometry(og);
            o.Update();
        }
    }
}

} // namespace

QList<std::pair<int, const GeometryData*>> NodeEditing::Pieces(const GeometryData& g)
{
    // The pointers lead into `g`, so the list is good only while `g` lives and its members stay in
    // place.
    QList<std::pair<int, const GeometryData*>> out;
    if (nodeType(g.Type))
        out.append({-1, &g});
    else if (g.Type == FeatureType::Collection)
        for (int i = 0; i < g.Members.size(); ++i)
            if (nodeType(g.Members[i].Type))
                out.append({i, &g.Members[i]});
    return out;
}

// Null for an index past the members, and for -1 when the object itself holds no nodes, which
// includes a collection.
const GeometryData* NodeEditing::Piece(const GeometryData& g, int member)
{
    if (member < 0)
        return nodeType(g.Type) ? &g : nullptr;
    return g.Type == FeatureType::Collection && member < g.Members.size() ? &g.Members[member] : nullptr;
}

GeometryData* NodeEditing::Piece(GeometryData& g, int member)
{
    return const_cast<GeometryData*>(Piece(static_cast<const GeometryData&>(g), member));
}

Point NodeEditing::NodeAt(const GeometryData& g, const NodeRef& r)
{
    const GeometryData* p = Piece(g, r.Member);
    if (!p || r.Part < 0 || r.Part >= p->Parts.size() || r.Node < 0 || r.Node >= p->Parts[r.Part].size())
        throw MapEngineError(QStringLiteral("Узел объекта не найден"));
    return p->Parts[r.Part][r.Node];
}

void NodeEditing::MoveNode(GeometryData& g, const NodeRef& r, const Point& to)
{
    // NodeAt throws before anything changes, so the dereference of Piece below cannot meet null.
    // The old point is kept because the closing test must compare with it after the node has been
    // overwritten.
    const Point from = NodeAt(g, r);
    GeometryData& p = *Piece(g, r.Member);
    PointList& pts = p.Parts[r.Part];
    pts[r.Node] = to;
    if (p.Type == FeatureType::Region && pts.size() > 1) {
        if (r.Node == 0 && pts.last() == from)
            pts.last() = to;
        else if (r.Node == pts.size() - 1 && pts.first() == from)
            pts.first() = to;
    }
}

bool NodeEditing::DeleteNode(GeometryData& g, const NodeRef& r)
{
    NodeAt(g, r); // throws for a ref that is not there
    return removeNode(*Piece(g, r.Member), r.Part, r.Node);
}

int NodeEditing::MoveNodesAt(GeometryData& g, const Point& from, const Point& to)
{
    int n = 0;
    for (const auto& [member, piece] : Pieces(g)) {
        GeometryData& p = *Piece(g, member);
        for (PointList& part : p.Parts)
            for (Point& q : part)
                if (q == from) {
                    // A ring's closing copy equals its first point, so both are moved here without
                    // special care and count as two.
                    q = to;
                    ++n;
                }
    }
    return n;
}

int NodeEditing::DeleteNodesAt(GeometryData& g, const Point& at)
{
    int n = 0;
    for (const auto& [member, piece] : Pieces(g)) {
        GeometryData& p = *Piece(g, member);
        for (int part = 0; part < p.Parts.size(); ++part) {
            // From the end, so that the indexes still to visit stay valid; a ring's closing copy
            // goes with its first point.
            for (int i = int(p.Parts[part].size()) - 1; i >= 0; --i) {
                PointList& pts = p.Parts[part];
                if (i >= pts.size() || !(pts[i] == at))
                    continue;
                const bool closingCopy = p.Type == FeatureType::Region && i == pts.size() - 1 && i > 0 &&
                                         pts.first() == pts.last();
                if (closingCopy)
                    continue; // handled with node 0
                // A refusal is not an error, and the count covers only nodes that went: for line A
                // B A and point A, the last node goes, then the first is refused because two nodes
                // remain.
                if (removeNode(p, part, i))
                    ++n;
            }
        }
    }
    return n;
}

bool NodeEditing::DeleteStoredNode(Layer& layer, int key, const NodeRef& r, const Point& expected,
                                   bool coincident)
{
    Feature f;
    try {
        f = layer.GetFeatureByID(key);
    } catch (const MapEngineError&) {
        return false;
    }
    GeometryData g = f.Geometry();
    Point at;
    try {
        at = NodeAt(g, r);
    } catch (const MapEngineError&) {
        return false;
    }
    // Compared before deleting, since the same indexes may name a different node after another
    // edit.
    if (!(at == expected) || !DeleteNode(g, r))
        return false;
    f.SetGeometry(g);
    f.Update();
    if (!coincident)
        return true;
    // Runs after the object's own write, so a refused Update there leaves the neighbours
    // untouched.
    changeOthersAt(layer, key, at, [&](GeometryData& og) { return DeleteNodesAt(og, at); });
    return true;
}

void NodeEditing::MoveCoincident(Layer& layer, int except, const Point& from, const Point& to)
{
    changeOthersAt(layer, except, from, [&](GeometryData& og) { return MoveNodesAt(og, from, to); });
}

} // namespace engine
