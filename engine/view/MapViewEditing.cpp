// The map view's editing of objects by the mouse: moving, adding and deleting nodes, and moving a
// label with the label tool.
#include "engine/view/MapView.h"

#include "engine/MapEngineError.h"
#include "engine/Points.h"
#include "engine/view/Labels.h"
#include "engine/view/MapExport.h"
#include "engine/view/ToolInfoTip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {

namespace {

double segDistance(const QPointF& p, const QPointF& a, const QPointF& b, double* t = nullptr)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    if (t)
        *t = u;
    return std::hypot(p.x() - (a.x() + u * dx), p.y() - (a.y() + u * dy));
}

} // namespace

// ---------------------------------------------------------------- editing

bool MapView::startEdit(const QPointF& px, int mode)
{
    Layer* editable = nullptr;
    std::shared_ptr<Layer> ptr;
    for (const auto& lp : map_->Layers())
        if (lp->Editable() && lp->Visible() && !lp->IsUserDrawn()) {
            editable = lp.get();
            ptr = lp;
            break;
        }
    if (!editable || editable->Selection().Count() == 0)
        return false;
    const double tol = std::max(3, map_->SnapTolerance());
    for (int i = 1; i <= editable->Selection().Count(); ++i) {
        const Feature f = editable->Selection().Item(i);
        const GeometryData g = f.Geometry();
        const auto pieces =
            (mode & 2) ? NodeEditing::Pieces(g) : QList<std::pair<int, const GeometryData*>>();
        for (const auto& [member, piece] : pieces) {
            // A node under the cursor (of the object or of a collection member)?
            for (int part = 0; part < piece->Parts.size(); ++part)
                for (int n = 0; n < piece->Parts[part].size(); ++n) {
                    const QPointF s = map_->MapToScreen(piece->Parts[part][n]);
                    if (std::hypot(s.x() - px.x(), s.y() - px.y()) <= tol) {
                        edit_ = Edit{ptr, f.FeatureKey(), part, n, bool(mode & 4), piece->Parts[part][n], g};
                        edit_->Member = member;
                        return true;
                    }
                }
        }
        for (const auto& [member, piece] : pieces) {
            if (mode & 64 && piece->Type != FeatureType::MultiPoint) {
                // Add a node on the segment under the cursor, then drag it.
                for (int part = 0; part < piece->Parts.size(); ++part) {
                    const PointList& pts = piece->Parts[part];
                    for (int n = 0; n + 1 < pts.size(); ++n) {
                        if (segDistance(px, map_->MapToScreen(pts[n]), map_->MapToScreen(pts[n + 1])) > tol)
                            continue;
                        GeometryData ng = g;
                        NodeEditing::Piece(ng, member)->Parts[part].insert(n + 1, map_->ScreenToMap(px));
                        Feature stored = f;
                        stored.SetGeometry(ng);
                        stored.Update();
                        edit_ = Edit{ptr, f.FeatureKey(), part, n + 1, false, map_->ScreenToMap(px), g};
                        edit_->NodeAdded = true;
                        edit_->Member = member;
                        map_->Refresh();
                        return true;
                    }
                }
            }
        }
        if (mode & 1) {
            // Inside the object (or on it)?
            const Features hit = editable->SearchAtPoint(map_->ScreenToMap(px));
            if (hit.Contains(f)) {
                edit_ = Edit{ptr, f.FeatureKey(), -1, -1, false, map_->ScreenToMap(px), g};
                return true;
            }
        }
    }
    return false;
}

void MapView::moveEdit(const QPointF& px)
{
    lastPx_ = px;
    update(); // the rubber shape follows in the overlay
}

void MapView::finishEdit(const QPointF& px)
{
    Edit e = *edit_;
    edit_.reset();
    currentNode_.reset();
    if (px == pressPx_ && e.Node >= 0 && !e.NodeAdded) {
        currentNode_ = e; // a click on a node takes it (Delete removes it)
        update();
        return;
    }
    if (px == pressPx_ && e.Node < 0)
        return; // a plain click on a selected object
    const Point to = e.Node >= 0 ? SnapPoint(px) : map_->ScreenToMap(px);
    try {
        Feature f = e.L->GetFeatureByID(e.Key);
        GeometryData g = f.Geometry();
        if (e.Node >= 0) {
            const NodeRef ref{e.Member, e.Part, e.Node};
            const Point from = NodeEditing::NodeAt(g, ref);
            NodeEditing::MoveNode(g, ref, to); // a region's closing point moves with its first point
            f.SetGeometry(g);
            f.Update();
            if (e.Coincident) // the same node of other objects of the layer moves with it
                NodeEditing::MoveCoincident(*e.L, e.Key, from, to);
        } else {
            f.Offset(to.X - e.Start.X, to.Y - e.Start.Y);
            f.Update();
        }
    } catch (const MapEngineError&) {
        // The object went away or the write was refused: the table keeps what it had.
    }
    map_->Refresh();
}

bool MapView::deleteCurrentNode()
{
    const Edit n = *currentNode_;
    currentNode_.reset();
    update();
    if (!(map_->FeatureEditMode() & 2) || !n.L->Editable())
        return false; // node editing is off now: the key is the program's
    try {
        if (NodeEditing::DeleteStoredNode(*n.L, n.Key, NodeRef{n.Member, n.Part, n.Node}, n.Start,
                                          map_->FeatureEditMode() & 8))
            map_->Refresh();
    } catch (const MapEngineError&) {
        // The write was refused: the table keeps what it had.
    }
    return true;
}

void MapView::leaveEvent(QEvent* e)
{
    infoTip_->hide(); // the tip follows the cursor only over the map
    QWidget::leaveEvent(e);
}

QString MapView::InfoTipText() const
{
    return infoTip_->isHidden() ? QString() : infoTip_->text();
}

bool MapView::startLabelDrag(const QPointF& px)
{
    for (int i = int(shownLabels_.size()) - 1; i >= 0; --i) {
        const ShownLabel& s = shownLabels_[i];
        if (!s.Box.containsPoint(px, Qt::OddEvenFill) || map_->Layers().IndexOf(s.SourceLayer) == 0)
            continue;
        labelDrag_ = LabelDrag{s.SourceLayer, s.FeatureKey, s.Text, s.Anchor};
        Labels& set = Labels::Of(*s.SourceLayer);
        for (int k = 1; k <= set.Count(); ++k)
            set.Item(k).SetSelected(set.Item(k).FeatureKey() == s.FeatureKey);
        return true;
    }
    return false;
}

void MapView::finishLabelDrag(const QPointF& px)
{
    const LabelDrag d = *labelDrag_;
    labelDrag_.reset();
    if (std::hypot(px.x() - pressPx_.x(), px.y() - pressPx_.y()) < 3.0 || map_->Layers().IndexOf(d.L) == 0)
        return;
    // An automatic label becomes an edited one when it is moved.
    Labels& set = Labels::Of(*d.L);
    Label* l = set.ForFeature(d.Key);
    if (!l) {
        const LabelProperties& lp = d.L->LabelProperties();
        Label n;
        const Point at = map_->ScreenToMap(d.AnchorPx);
        n.SetAnchor(at.X, at.Y);
        n.SetCaption(d.Text);
        n.SetPosition(lp.Position());
        n.SetOffset(lp.Offset());
        n.SetLineType(lp.LineType());
        n.SetStyle(lp.Style());
        n.SetFeatureKey(d.Key);
        n.SetVisible(true);
        n.ClearMarks();
        l = &set.Add(n);
    }
    const Point to = map_->ScreenToMap(d.AnchorPx + (px - pressPx_));
    l->SetAnchor(to.X, to.Y);
    l->SetSelected(true);
    map_->Refresh();
}

} // namespace engine
