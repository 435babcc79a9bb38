#include "construction/PolygonCheck.h"

#include "construction/ConstructionSettings.h"
#include "construction/FeatureWriting.h"
#include "construction/MapOperation.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/TFormGeoBuildAnaliticCheck.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/gui/EditFilters.h"
#include "core/gui/UnitCombos.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

namespace {

constexpr int ToolSymbol = 5;
constexpr int ToolPolygon = 13;

// The crossing of segments A and B of a ring, computed with the earlier segment first.
bool Crossing(const TDinArrayOfPoints& Ring, int A, int B, engine::Point& At)
{
    const int n = static_cast<int>(Ring.size());
    const int first = std::min(A, B), second = std::max(A, B);
    const auto x = [&](int i) { return TruncCoord(Ring[i].X); };
    const auto y = [&](int i) { return TruncCoord(Ring[i].Y); };
    const int f2 = RingNextIndex(first, n), s2 = RingNextIndex(second, n);
    double cx = 0, cy = 0;
    if (!SegmentIntersection(cx, cy, x(first), y(first), x(f2), y(f2), x(second), y(second), x(s2), y(s2)))
        return false;
    At = engine::Point(cx, cy);
    return true;
}

} // namespace

QList<engine::Point> SelfCrossings(const engine::Feature& Polygon)
{
    QList<engine::Point> found;
    const engine::Parts& parts = Polygon.Parts();
    for (int p = 1; p <= parts.Count(); ++p) {
        TDinArrayOfPoints ring;
        PointsToArray(parts.Item(p), ring, true, true, false);
        const int n = static_cast<int>(ring.size());
        if (n < 4)
            continue;
        for (int i = 0; i < n; ++i) {
            // Every segment that shares no point with segment i.
            const int last = RingPrevIndex(i, n);
            int j = RingNextIndex(RingNextIndex(i, n), n);
            while (true) {
                const int segment = j;
                j = RingNextIndex(j, n);
                engine::Point at;
                if (Crossing(ring, i, segment, at) &&
                    std::none_of(found.begin(), found.end(),
                                 [&](const engine::Point& f) { return f.X == at.X && f.Y == at.Y; }))
                    found.append(at);
                if (j == last)
                    break;
            }
        }
    }
    return found;
}

std::vector<TPolygonOverlap> FindOverlaps(const QList<engine::Feature>& Polygons,
                                          const engine::FeatureFactory& Factory,
                                          const std::function<bool()>& Step)
{
    const int n = static_cast<int>(Polygons.size());
    std::vector<engine::Rectangle> bounds;
    bounds.reserve(size_t(n));
    for (const engine::Feature& f : Polygons)
        bounds.push_back(f.Bounds());
    std::vector<char> listed(size_t(n), 1);
    std::vector<TPolygonOverlap> found;
    for (int i = 0; i < n; ++i) {
        if (Step && !Step())
            break;
        if (!listed[size_t(i)])
            continue;
        const engine::Feature& a = Polygons.at(i);
        const engine::Rectangle& box = bounds[size_t(i)];
        for (int j = 0; j < n; ++j) {
            if (!listed[size_t(j)] || !box.Intersects(bounds[size_t(j)]))
                continue;
            const engine::Feature& b = Polygons.at(j);
            if (j == i || b.SameAs(a))
                continue;
            engine::Feature common = Factory.IntersectFeatures(a, b);
            if (common.Type() != engine::FeatureType::Region || common.Parts().Count() < 1)
                continue;
            found.push_back({i, j, std::move(common)});
            listed[size_t(j)] = 0;
        }
    }
    return found;
}

namespace {

// Both passes show the progress window also for a few polygons; false after "Стоп".
bool MarkSelfCrossings(TOperationRun& Run, const QList<engine::Feature>& Polygons, engine::Layer& Result,
                       int& Count)
{
    MapLayersHost& w = Run.Layers;
    Run.Stage = QStringLiteral("Проверка самопересечений");
    w.BeginLongOperation(static_cast<int>(Polygons.size()), false);
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    for (const engine::Feature& polygon : Polygons) {
        if (!w.StepLongOperation())
            return false;
        for (const engine::Point& at : SelfCrossings(polygon)) {
            AddFeatureRounded(w.Map(), Result, factory.CreateSymbol(at, PolygonCheckSettings.SelfStyle));
            ++Count;
        }
    }
    return true;
}

bool MarkOverlaps(TOperationRun& Run, const QList<engine::Feature>& Polygons, engine::Layer& Result,
                  int& Count)
{
    MapLayersHost& w = Run.Layers;
    Run.Stage = QStringLiteral("Проверка наложений");
    w.BeginLongOperation(static_cast<int>(Polygons.size()), false);
    bool going = true;
    const std::vector<TPolygonOverlap> overlaps = FindOverlaps(Polygons, w.Map().FeatureFactory(), [&] {
        going = going && w.StepLongOperation();
        return going;
    });
    for (const TPolygonOverlap& overlap : overlaps) {
        engine::Feature mark = overlap.Common;
        mark.SetStyle(PolygonCheckSettings.OverlapStyle);
        AddFeatureRounded(w.Map(), Result, mark);
        ++Count;
    }
    return going;
}

// Fills the dialog from the remembered settings, shows it and stores its answers back.
bool AskOptions(MapLayersHost& W, int PolygonCount)
{
    TPolygonCheckSettings& s = PolygonCheckSettings;
    TFormGeoBuildAnaliticCheck d(QApplication::activeWindow());
    d.FLoading = true;
    d.CheckBoxSelf->setChecked(s.SelfOn);
    d.CheckBoxCross->setChecked(s.OverlapOn);
    d.CheckBoxEmpty->setChecked(s.VoidOn);
    d.FSelfStyle = s.SelfStyle;
    d.FOverlapStyle = s.OverlapStyle;
    d.FVoidStyle = s.VoidStyle;
    d.EditEmptySq->setText(FloatToStrGeneral(s.VoidMaxArea));
    FillUnitCombo(2, d.ComboBoxEmptySqUnit, s.VoidAreaUnit);
    d.ComboBoxTables->addItems(ListMapLayers(&W.Map(), W.LayerRecords(), lfEditable));
    d.ComboBoxTables->setCurrentIndex(d.ComboBoxTables->findText(s.Table, Qt::MatchExactly));
    d.ComboBoxTables->setEditText(s.Table);
    if (PolygonCount == 1) {
        d.CheckBoxCross->setChecked(false);
        d.CheckBoxCross->setEnabled(false);
        d.CheckBoxEmpty->setChecked(false);
        d.CheckBoxEmpty->setEnabled(false);
    }
    d.FLoading = false;
    if (engine::RunDialog(d) != QDialog::Accepted)
        return false;
    s.SelfOn = d.CheckBoxSelf->isChecked();
    s.OverlapOn = d.CheckBoxCross->isChecked();
    s.VoidOn = d.CheckBoxEmpty->isChecked();
    s.SelfStyle = d.FSelfStyle;
    s.OverlapStyle = d.FOverlapStyle;
    s.VoidStyle = d.FVoidStyle;
    ReadTypedNumber(d.EditEmptySq, s.VoidMaxArea);
    s.VoidAreaUnit = ChosenUnitCode(2, d.ComboBoxEmptySqUnit, s.VoidAreaUnit);
    s.Table = d.ComboBoxTables->currentText();
    return true;
}

void CheckPolygons(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    const QList<TTakenObject> taken = TakeObjects(w, TObjectScope::AllLayers, otRegion);
    QList<engine::Feature> polygons;
    TMapXLayer* source = nullptr;
    int layers = 0;
    for (const TTakenObject& object : taken) {
        if (object.Layer != source) {
            source = object.Layer;
            ++layers;
        }
        polygons.append(object.Feature);
    }
    if (!AskOptions(w, static_cast<int>(polygons.size())))
        return;
    const TPolygonCheckSettings& s = PolygonCheckSettings;
    TMapXLayer* result = FindLayerByName(w.LayerRecords(), s.Table);
    if (!result || !result->Layer)
        return;
    if (s.SelfOn && !LayerAdmitsTool(*result, ToolSymbol))
        return;
    if (s.OverlapOn && !LayerAdmitsTool(*result, ToolPolygon))
        return;
    int count = 0;
    {
        TBatchAccess access(layers == 1 ? source : nullptr, source == result ? 0 : 1);
        if (s.SelfOn && !MarkSelfCrossings(Run, polygons, *result->Layer, count))
            return;
        if (s.OverlapOn && !MarkOverlaps(Run, polygons, *result->Layer, count))
            return;
    }
    if (count == 0)
        ShowInfo(QStringLiteral("Не обнаружено ошибок в полигонах."));
}

} // namespace

void RegisterPolygonCheck()
{
    RegisterGisOperation(moCheckPolygons, CheckPolygons);
}
