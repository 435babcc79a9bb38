// Snapping the next point to an object's vertex ("Привязаться к узлу", the P key) and the cut-in
// area that masks the map outside a chosen region.
//
// Decisions:
// - The snap radius is worked out in the map's distance unit from the scale, and the search
//   circle is made in that unit, so the radius is SnapToNodeRadius millimetres of paper whatever
//   the unit.
// - The first vertex inside the circle wins, not the nearest: layers top first, objects in the
//   order the search gives them, then parts and vertices in order. A vertex counts when its
//   distance from the cursor is at most the radius.
// - The map view takes the keyboard focus directly instead of a synthesized click.
// - The search circle never stays on the cosmetic layer, whatever happens in between.
#include "app/mapwindow/TFormMainMap.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/Rectangle.h"
#include "engine/view/MapView.h"

#include <QTimer>
#include <exception>
#include <optional>

namespace {

// The adjoiner construction's first step waits for this operation's selection.
constexpr int AdjoinerStartOperation = 52;
// The adjoiner's mouse-down step.
constexpr int AdjoinerMouseDownStep = 55;

enum class TSnapPurpose { None, Drawing, Adjoiner };

engine::Style SearchCircleStyle()
{
    engine::Style style = CurrentStyle;
    style.SetRegionPattern(0);
    style.SetRegionBorderStyle(1);
    style.SetRegionBorderColor(0x0000FF);
    style.SetLineStyle(0);
    style.SetSymbolCharacter(1);
    return style;
}

// The search circle on the cosmetic layer for the time of one snap.
class TSearchCircle {
public:
    TSearchCircle(engine::Layer& Cosmetic, const engine::Feature& Circle) : Layer_(Cosmetic)
    {
        Stored_ = Layer_.AddFeature(Circle);
    }
    ~TSearchCircle()
    {
        try {
            Layer_.DeleteFeature(Stored_);
        } catch (const std::exception&) {
            // Already gone.
        }
    }
    TSearchCircle(const TSearchCircle&) = delete;
    TSearchCircle& operator=(const TSearchCircle&) = delete;
    const engine::Feature& Feature() const { return Stored_; }

private:
    engine::Layer& Layer_;
    engine::Feature Stored_;
};

// The vertices of an object in part and vertex order; a symbol's or text's point.
QList<engine::Point> Vertices(const engine::Feature& Feature)
{
    QList<engine::Point> result;
    switch (Feature.Type()) {
    case engine::FeatureType::Region:
    case engine::FeatureType::Polyline:
        for (int p = 1; p <= Feature.Parts().Count(); ++p) {
            const engine::Points& part = Feature.Parts().Item(p);
            for (int i = 1; i <= part.Count(); ++i)
                result << part.Item(i);
        }
        break;
    case engine::FeatureType::Symbol:
    case engine::FeatureType::Text:
        result << Feature.Point();
        break;
    default:
        break;
    }
    return result;
}

} // namespace

double TFormMainMap::SnapRadius() const
{
    return DistancePerCm() / 10 * SnapToNodeRadius;
}

void TFormMainMap::SnapToNode()
{
    TSnapPurpose purpose = TSnapPurpose::None;
    if (IsObjectTool(CurrentMapTool))
        purpose = TSnapPurpose::Drawing;
    else if (WaitsForSelection(AdjoinerStartOperation) && AdjoinBorderUseDirection)
        purpose = TSnapPurpose::Adjoiner;
    if (purpose == TSnapPurpose::None)
        return;
    if (Map1 && !Map1->hasFocus())
        Map1->setFocus(Qt::OtherFocusReason);

    engine::Map& map = Map();
    TMapXLayer* cosmeticRecord = FindLayerByName(FLayers, CosmeticLayerName);
    engine::Layer* cosmetic = map.Layers().Find(CosmeticLayerName);
    if (!cosmetic)
        return;
    const double radius = SnapRadius();
    const engine::Point cursor(FCursorX, FCursorY);
    const engine::Feature circle =
        map.FeatureFactory().CreateCircularRegion(0, cursor, radius, map.MapUnit(), 32, SearchCircleStyle());
    std::optional<engine::Point> node;
    bool found = false;
    {
        TSearchCircle search(*cosmetic, circle);
        QList<engine::Feature> candidates;
        for (const auto& layer : map.Layers()) {
            TMapXLayer* rec = FindLayerByName(FLayers, layer->Name());
            if (!IsSelectableVisibleLayer(rec))
                continue;
            const bool isCosmetic = rec == cosmeticRecord;
            if (isCosmetic && purpose == TSnapPurpose::Adjoiner)
                continue;
            engine::Features within = layer->SearchWithinFeature(search.Feature(), 1);
            if (isCosmetic)
                within.Remove(search.Feature());
            for (const engine::Feature& f : within)
                candidates << f;
        }
        found = !candidates.isEmpty();
        for (const engine::Feature& candidate : candidates) {
            for (const engine::Point& vertex : Vertices(candidate)) {
                const engine::Point p(TruncCoord(vertex.X), TruncCoord(vertex.Y));
                if (map.Distance(cursor.X, cursor.Y, p.X, p.Y) <= radius) {
                    node = p;
                    break;
                }
            }
            if (node)
                break;
        }
    }
    if (!found || !node) {
        ShowBalloonHint(QStringLiteral("Предупреждение"),
                        found ? QStringLiteral("Узел для привязки не найден.")
                              : QStringLiteral("Объект для привязки не найден."),
                        2, nullptr);
        return;
    }
    if (purpose == TSnapPurpose::Drawing) {
        FLastPointX = node->X;
        FLastPointY = node->Y;
        SendObjectEvent(oeButtonDown);
        SendObjectEvent(oeToolUsed);
    } else {
        FCursorX = node->X;
        FCursorY = node->Y;
        CreateAdjoiner(AdjoinerMouseDownStep);
        if (TimerMouseDownWaiting)
            TimerMouseDownWaiting->start();
    }
}

void TFormMainMap::SetCutObject(int Mode)
{
    if (Mode == 0) {
        FCutActive = false;
        CreateServiceLayer(ObjProcessCutLayerName, 1, nullptr);
        FCutMask.reset();
        return;
    }
    if (Mode != 1)
        return;
    if (FCutActive)
        SetCutObject(0);
    if (!FHasSelFeature)
        return;
    FCutArea = FSelFeature;
    if (FCutArea.Type() != engine::FeatureType::Region)
        return;
    if (!CreateServiceLayer(ObjProcessCutLayerName, 0, nullptr))
        return;
    FCutMask.reset();
    if (BuildCutMask())
        FCutActive = true;
}

bool TFormMainMap::BuildCutMask()
{
    engine::Map& map = Map();
    engine::Layer* layer = map.Layers().Find(ObjProcessCutLayerName);
    try {
        if (FCutMask) {
            if (layer) {
                try {
                    layer->DeleteFeature(*FCutMask);
                } catch (const std::exception&) {
                    // Gone with the layer's last re-creation.
                }
            }
            FCutMask.reset();
        }
        if (!layer)
            throw engine::MapEngineError(QStringLiteral("Нет слоя \"") + ObjProcessCutLayerName +
                                         QLatin1Char('"'));
        const engine::Rectangle b = map.NumericCoordSys().Bounds();
        engine::Points ring;
        ring.AddXY(b.XMin, b.YMax);
        ring.AddXY(b.XMin, b.YMin);
        ring.AddXY(b.XMax, b.YMin);
        ring.AddXY(b.XMax, b.YMax);
        ring.AddXY(b.XMin, b.YMax);
        const engine::Feature outer = map.FeatureFactory().CreateRegion(ring, FCutMaskStyle);
        engine::Feature mask = map.FeatureFactory().EraseFeature(outer, FCutArea);
        mask.SetStyle(FCutMaskStyle);
        FCutMask = layer->AddFeature(mask);
        return true;
    } catch (const engine::MapEngineError& e) {
        ShowError(QStringLiteral("MapX \"Область врезки\""), e.text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Область врезки\""), QString::fromUtf8(e.what()));
    }
    return false;
}
