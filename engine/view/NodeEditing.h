// Node edits of the select tool on the Editable layer: finding, moving and deleting nodes of an
// object's regions, polylines and multipoints, the members of a collection included, and the
// same edits applied to the coincident nodes of the other objects of the layer. Writes go through
// the layer at once (Feature::Update).
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QList>
#include <memory>

namespace engine {

class Layer;

// A node of an object: `Member` -1 for the object itself, else the index of a collection member.
struct NodeRef {
    int Member = -1;
    int Part = -1;
    int Node = -1;
    bool Valid() const { return Part >= 0 && Node >= 0; }
};

class NodeEditing {
public:
    // The pieces of a geometry that hold nodes: the object itself (member -1) or each member of a
    // collection that is a region, polyline or multipoint.
    static QList<std::pair<int, const GeometryData*>> Pieces(const GeometryData& g);
    static const GeometryData* Piece(const GeometryData& g, int member);
    static GeometryData* Piece(GeometryData& g, int member);
    static bool HasNodes(const GeometryData& g) { return !Pieces(g).isEmpty(); }
    // The point of a node; throws MapEngineError for a ref that is not there.
    static Point NodeAt(const GeometryData& g, const NodeRef& r);
    // Moves a node; a region's closing point moves with its first point.
    static void MoveNode(GeometryData& g, const NodeRef& r, const Point& to);
    // Deletes a node (and a region's closing copy of it); false, nothing changed, when the part
    // would keep too few nodes (a region 3 distinct, a line 2, a multipoint 1).
    static bool DeleteNode(GeometryData& g, const NodeRef& r);
    // Every node exactly at `from`, in every piece: moved to `to` / deleted (parts that would keep
    // too few nodes are left alone). Returns how many nodes changed.
    static int MoveNodesAt(GeometryData& g, const Point& from, const Point& to);
    static int DeleteNodesAt(GeometryData& g, const Point& at);

    // Deletes a node of a stored object and writes it; with `coincident`, the nodes at the same
    // place in the layer's other objects go too. False, nothing written, when the node cannot go
    // (too few nodes), the object is gone or its node is no longer at `expected` (the object was
    // changed since the node was taken); throws MapEngineError when a write is refused.
    static bool DeleteStoredNode(Layer& layer, int key, const NodeRef& r, const Point& expected,
                                 bool coincident);
    // Moves the nodes at `from` in the layer's objects other than `except` to `to` and writes them.
    static void MoveCoincident(Layer& layer, int except, const Point& from, const Point& to);
};

} // namespace engine
