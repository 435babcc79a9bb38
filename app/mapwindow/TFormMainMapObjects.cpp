// The object-creation state machine of a map window: the vertex list of the object being drawn,
// its live preview on the creation service layer, and at the finish the new object built by the
// drawing tool and stored in the editable layer. Constructions, restriction zones and snapshot
// moves run their own branches (MapWindowHooks); text rotation is handled here.
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/geometry/MathOp.h"
#include "core/base/Messages.h"
#include "core/geometry/ToolFeatures.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"

#include <exception>

namespace {
const QString StoreCaption = QStringLiteral("MapX \"Создание объекта\"");

bool InRange(int Tool, std::initializer_list<int> Tools)
{
    for (int t : Tools)
        if (t == Tool)
            return true;
    return false;
}

// The number of different vertices (as the list holds them, already cut to four decimals).
int DistinctPoints(const TDinArrayOfPoints& Points)
{
    QList<QPair<double, double>> seen;
    for (const TMapPoint& p : Points) {
        const QPair<double, double> xy(p.X, p.Y);
        if (!seen.contains(xy))
            seen.append(xy);
    }
    return static_cast<int>(seen.size());
}

// The last vertex onto the perpendicular to the previous side through the previous vertex.
void Orthogonalise(TDinArrayOfPoints& Points)
{
    const qsizetype n = Points.size();
    if (n < 3)
        return;
    const TMapPoint& a = Points.at(n - 3);
    const TMapPoint& b = Points.at(n - 2);
    TMapPoint& c = Points[n - 1];
    double x = 0, y = 0;
    ProjectOntoPerpendicular(x, y, a.X, a.Y, b.X, b.Y, c.X, c.Y);
    c.X = TruncCoord(x);
    c.Y = TruncCoord(y);
}

void Append(TDinArrayOfPoints& Points, double X, double Y)
{
    TMapPoint p;
    p.X = X;
    p.Y = Y;
    Points.append(p);
}
} // namespace

void TFormMainMap::SendObjectEvent(int Event)
{
    SendWindowMessage(this, WM_MAP_OBJECT_EVENT, MessageParam(this), Event);
}

void TFormMainMap::CancelObjectProcess()
{
    SendObjectEvent(oeCancel);
}

engine::Layer* TFormMainMap::CreationLayer() const
{
    return Map1 ? Map1->Map().Layers().Find(ObjProcessCreateLayerName) : nullptr;
}

bool TFormMainMap::AddPreview(std::optional<engine::Feature>& Slot, const engine::Feature& Feature)
{
    engine::Layer* layer = CreationLayer();
    if (!layer)
        return false;
    try {
        Slot = layer->AddFeature(Feature);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TFormMainMap::UpdatePreview(std::optional<engine::Feature>& Slot, const engine::Feature& Source)
{
    engine::Layer* layer = CreationLayer();
    if (!Slot || !layer)
        return;
    try {
        layer->UpdateFeature(*Slot, &Source);
    } catch (const std::exception&) {
        // A preview that cannot follow keeps its last shape.
    }
}

void TFormMainMap::RemovePreview(std::optional<engine::Feature>& Slot)
{
    if (!Slot)
        return;
    if (engine::Layer* layer = CreationLayer()) {
        try {
            layer->DeleteFeature(*Slot);
        } catch (const std::exception&) {
            // A preview already gone is not a failure.
        }
    }
    Slot.reset();
}

void TFormMainMap::ProcessObjectEvent(qintptr Event)
{
    if (Event < oeButtonDown || Event > oeAddCursorPoint)
        return;
    if (FBusy)
        return;
    const int tool = CurrentMapTool;
    const TMapToolKind kind = ToolKind(tool);
    // Zones and snapshot moves need no editable layer; every other object tool does.
    if (kind != TMapToolKind::RestrictionZone && kind != TMapToolKind::SnapshotMove &&
        IsNoLayer(GetEditableLayerName()) && IsObjectTool(tool))
        return;
    // Only the cancel means anything for a tool that draws nothing.
    if (!IsObjectTool(tool) && Event != oeCancel)
        return;

    engine::Map& map = Map();
    // Rounding routines switch the numeric system while they run; an event that ends normally puts
    // the window's own back. Hand-overs to a construction, a text rotation or a snapshot move leave
    // it to the routine they hand over to.
    const engine::CoordSys savedCoordSys = map.NumericCoordSys();
    bool restore = true;
    TObjectProcessBranch* branch = MapWindowHooks().Branch(kind);

    // A branch or a builder that throws must not escape into the view's event handling.
    try {
        switch (Event) {
        case oeButtonDown: {
            if (!FDrawing) {
                if (TMapWindowHooks::RunsInBranch(kind) && !branch)
                    return;
                if (kind == TMapToolKind::TextRotation &&
                    (!FHasSelFeature || FSelFeature.Type() != engine::FeatureType::Text || FSelCount != 1)) {
                    ShowWarning(QStringLiteral("Для поворота выделите один текстовый объект."));
                    return;
                }
                FDrawing = true;
                FPoints.clear();
                if (kind == TMapToolKind::Drawing) {
                    try {
                        const engine::Feature draft =
                            map.FeatureFactory().CreateSymbol(engine::Point(0, 0), FDraftStyle);
                        AddPreview(FDraftFeature, draft);
                    } catch (const std::exception&) {
                        // No preview; the drawing goes on.
                    }
                } else if (kind == TMapToolKind::TextRotation) {
                    if (engine::Layer* layer = CreationLayer()) {
                        TMapXFeature copy(&FSelFeature);
                        engine::Feature added;
                        if (copy.AddGeometryToLayer(*layer, map, added))
                            FDraftFeature = added;
                    }
                } else if (!branch->Begin(*this)) {
                    if (FDrawing)
                        SendObjectEvent(oeCancel);
                    return;
                }
            }
            Append(FPoints, FLastPointX, FLastPointY);
            break;
        }

        case oeToolUsed:
            if (branch) {
                branch->ToolUsed(*this);
                if (kind == TMapToolKind::SnapshotMove)
                    restore = false;
            } else if (tool == mtSymbol || tool == mtText) {
                SendObjectEvent(oeFinish);
            } else if (InRange(tool, {mtLine, mtArc, mtRect, mtCircle, mtEllipse})) {
                Append(FPoints, FLastPointX, FLastPointY);
                SendObjectEvent(oeFinish);
            } else if (tool == mtOrtho) {
                Orthogonalise(FPoints);
            }
            break;

        case oeMouseMove: {
            engine::Points points;
            ArrayToPoints(FPoints, points);
            points.AddXY(FCursorX, FCursorY);
            if (branch) {
                branch->MouseMove(*this, points);
            } else if (kind == TMapToolKind::Drawing) {
                if (tool == mtText || !FDraftFeature)
                    break;
                try {
                    engine::Feature made;
                    if (CreateToolFeature(tool, map, points, FDraftStyle, true, made))
                        UpdatePreview(FDraftFeature, made);
                } catch (const std::exception&) {
                    // The preview stays as it was.
                }
            } else if (kind == TMapToolKind::TextRotation && FDraftFeature) {
                try {
                    if (CreateToolFeature(mtRotateText, map, points, FSelFeature.Style(), true,
                                          *FDraftFeature))
                        FDraftFeature->Update();
                } catch (const std::exception&) {
                }
            }
            break;
        }

        case oeCancel:
            FDrawing = false;
            RemovePreview(FDraftFeature);
            for (auto& marker : FPointMarkers)
                RemovePreview(marker);
            RemovePreview(FQueryMarker);
            if (FPendingObject) {
                RemovePreview(FPendingObject);
                FPendingFeature.reset();
            }
            FPoints.clear();
            if (!FToolChanging &&
                InRange(tool, {ctExtendLine, ctParallelShift, ctParallelSide, ctCircleAtNode, ctRecalcShift,
                               ctRecalcRotate, ctPerpendicularToLine}))
                SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
            break;

        case oeFinish:
            restore = finishObject(tool, kind, branch, savedCoordSys);
            break;

        case oeDropVertex:
            if (FPoints.isEmpty())
                break;
            if (branch)
                branch->DropVertex(*this);
            if (!FPoints.isEmpty())
                FPoints.removeLast();
            break;

        case oeAddCursorPoint:
            Append(FPoints, FCursorX, FCursorY);
            if (tool == mtOrtho)
                Orthogonalise(FPoints);
            break;

        default:
            break;
        }

    } catch (const std::exception& e) {
        ShowError(StoreCaption, QString::fromUtf8(e.what()));
    }

    if (restore)
        map.SetNumericCoordSys(savedCoordSys);
}

bool TFormMainMap::finishObject(int Tool, TMapToolKind Kind, TObjectProcessBranch* Branch,
                                const engine::CoordSys& WindowCoordSys)
{
    engine::Map& map = Map();

    // Hand-overs: the construction runs, the text turns, the snapshot moves.
    if (Kind == TMapToolKind::Construction && !FPendingObject) {
        if (Branch)
            Branch->Finish(*this);
        return false;
    }
    if (Kind == TMapToolKind::TextRotation) {
        rotateSelectedText();
        SendObjectEvent(oeCancel);
        return false;
    }
    if (Kind == TMapToolKind::SnapshotMove) {
        if (Branch)
            Branch->Finish(*this);
        return false;
    }

    if (Kind == TMapToolKind::RestrictionZone) {
        if (!Branch) {
            SendObjectEvent(oeCancel);
            return true;
        }
        try {
            TMapUpdateGuard bracket(*this);
            Branch->Finish(*this);
            bracket.Finish();
        } catch (const std::exception& e) {
            ShowError(StoreCaption, QString::fromUtf8(e.what()));
        }
        SendObjectEvent(oeCancel);
        return true;
    }

    // A drawing, or a construction with its constructed object waiting.
    const QString layerName = GetEditableLayerName();
    TMapXLayer* record = FindLayerByName(FLayers, layerName);
    if (!record || !record->Layer) {
        // A constructed object stays pending until a layer can take it.
        if (Kind == TMapToolKind::Construction)
            return true;
        SendObjectEvent(oeCancel);
        return true;
    }
    // A constructed object is a point: the layer is tested as for the point tool.
    if (!ToolFitsLayer(Kind == TMapToolKind::Construction ? int(mtSymbol) : Tool, *record)) {
        SendObjectEvent(oeCancel);
        QString caption;
        ObjectKindCaption(record->PreferredKind, caption);
        ShowWarning(QStringLiteral("Для слоя \"") + record->Name +
                    QStringLiteral("\" разрешено создавать только объекты \"") + caption +
                    QStringLiteral("\"."));
        return false;
    }

    engine::Feature object;
    try {
        engine::Points points;
        ArrayToPoints(FPoints, points);
        if (Kind == TMapToolKind::Drawing) {
            if (points.Count() == 0) {
                SendObjectEvent(oeCancel);
                return true;
            }
            // A region needs three different vertices; fewer would store a ring without area.
            if ((Tool == mtPolygon || Tool == mtOrtho) && DistinctPoints(FPoints) < 3) {
                SendObjectEvent(oeCancel);
                return true;
            }
            if (!CreateToolFeature(Tool, map, points, CurrentStyle, false, object)) {
                SendObjectEvent(oeCancel);
                return true;
            }
            // The stored coordinates, fixed before the one write so that the table never holds
            // an object that is only partly made.
            // The first point of the list as the builder left it: a text's point raised above the
            // click.
            if (Tool == mtSymbol || Tool == mtText)
                SetFeaturePoint(object, map, points.Item(1));
            else if (InRange(Tool, {mtLine, mtPolyline, mtChord, mtRect, mtPolygon, mtOrtho}))
                SetPartPoints(object, map, points, 1);
            else if (InRange(Tool, {mtArc, mtCircle, mtEllipse, mtMiddleLine}))
                RoundFeatureCoords(object, nullptr, map, true);
        } else {
            object = FPendingFeature ? *FPendingFeature : engine::Feature();
            object.Detach();
            if ((Tool >= ctMiddlePoint && Tool <= ctPolarPoint) || Tool == ctPointsAtDistance)
                RoundFeatureCoords(object, FPendingFeature ? &*FPendingFeature : nullptr, map, true);
        }
        // The write itself takes the window's own numeric system.
        map.SetNumericCoordSys(WindowCoordSys);
        TMapUpdateGuard bracket(*this);
        record->Layer->AddFeature(object);
        bracket.Finish();
    } catch (const std::exception& e) {
        ShowError(StoreCaption, QString::fromUtf8(e.what()));
    }
    SendObjectEvent(oeCancel);
    return true;
}

void TFormMainMap::rotateSelectedText()
{
    if (!FHasSelFeature)
        return;
    engine::Points points;
    ArrayToPoints(FPoints, points);
    try {
        TMapUpdateGuard bracket(*this);
        CreateToolFeature(mtRotateText, Map(), points, FSelFeature.Style(), false, FSelFeature);
        FSelFeature.Update();
        bracket.Finish();
    } catch (const std::exception& e) {
        ShowError(StoreCaption, QString::fromUtf8(e.what()));
    }
}
