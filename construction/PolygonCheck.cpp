/*
 * Looks for boundaries that cross themselves and for polygons that overlap among the selected
 * polygons, and marks both in a chosen layer. The search functions only compute and return their
 * findings; the marking functions around them drive the progress window, write the symbols and
 * regions and add to a shared count. CheckPolygons gathers the polygons, asks for the options,
 * checks that the result layer takes the marks and then runs the passes in turn. The options
 * travel through PolygonCheckSettings, which the dialog fills before the passes read it.
 */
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
#include "engine/geometry/SegmentArithmetic.h"
#include "engine/geometry/SpatialIndex.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <exception>

namespace {

constexpr int ToolSymbol = 5;
constexpr int ToolPolygon = 13;

// The crossing of segments A and B of a ring, computed with the earlier segment first.
bool Crossing(const TDinArrayOfPoints& Ring, int A, int B, engine::Point& At)
{
    const int n = static_cast<int>(Ring.size());
    const int first = std::min(A, B), second = std::max(A, B);
    // The ends are truncated before the intersection is computed, so the crossing belongs to the
    // truncated coordinates, not to the stored ones.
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
        // With three sides each side touches both others, and the loop below relies on this test:
        // for n = 3 and i = 0 it would start at j = 2, which is also last, and run round the whole
        // ring, testing side 0 against itself.
        if (n < 4)
            continue;
        for (int i = 0; i < n; ++i) {
            // Every segment that shares no point with segment i.
            const int last = RingPrevIndex(i, n);
            // Segment k runs from point k to the next, so the neighbours i - 1 and i + 1 are left
            // out. For n = 5 and i = 0, j starts at 2 and last is 4, so segments 2 and 3 are
            // tested.
            int j = RingNextIndex(RingNextIndex(i, n), n);
            while (true) {
                const int segment = j;
                j = RingNextIndex(j, n);
                engine::Point at;
                // Each pair comes up twice, once from either segment, and the exact comparison
                // drops the second find. The list spans all parts, so a point already found in an
                // earlier part is not added again either.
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

// Entry i of shapes, bounds, sound and listed belongs to polygon i, and the index hands the same
// numbers back. Its candidates pass the cheap tests first; only the rest are intersected.
std::vector<TPolygonOverlap> FindOverlaps(const QList<engine::Feature>& Polygons,
                                          const engine::FeatureFactory& Factory,
                                          const std::function<bool()>& Step)
{
    const int n = static_cast<int>(Polygons.size());
    std::vector<engine::GeometryData> shapes(static_cast<size_t>(n));
    std::vector<engine::Rectangle> bounds;
    bounds.reserve(size_t(n));
    std::vector<engine::SpatialIndex::Entry> entries;
    entries.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        shapes[size_t(i)] = Polygons.at(i).Geometry();
        bounds.push_back(Polygons.at(i).Bounds());
        entries.push_back({bounds.back(), i});
    }
    engine::SpatialIndex index;
    index.Build(entries);
    // Whether a polygon can be intersected at all (a ring crossing itself makes the intersection
    // fail), learnt when first asked: 1 yes, 0 no, -1 not yet known.
    std::vector<signed char> sound(size_t(n), -1);
    const auto isSound = [&](int i) {
        signed char& s = sound[size_t(i)];
        if (s < 0) {
            // An empty geometry starts as 0, any other as 1, and falls to 0 when the check throws.
            // The answer is written through the reference into sound, so the check runs at most
            // once for a polygon.
            s = !shapes[size_t(i)].IsEmpty();
            try {
                engine::segments::checkRegionSimple(shapes[size_t(i)]);
            } catch (const std::exception&) {
                s = 0;
            }
        }
        return s == 1;
    };
    // Two sound polygons whose boxes share no more than a line have no common area: no
    // intersection is needed for them (one with an unsound polygon fails, as in the plain loop).
    const auto flatMeeting = [&](int a, int b) {
        const engine::Rectangle &p = bounds[size_t(a)], &q = bounds[size_t(b)];
        // Boxes from 0 to 10 and from 10 to 20 in X give w = 10 - 10 = 0, a shared line; a gap
        // gives a negative width.
        const double w = std::min(p.XMax, q.XMax) - std::max(p.XMin, q.XMin);
        const double h = std::min(p.YMax, q.YMax) - std::max(p.YMin, q.YMin);
        // The soundness checks come last so that they run only for boxes that meet flatly. A width
        // or height that is not finite does not count as flat, so such a pair is intersected.
        return std::isfinite(w) && std::isfinite(h) && (w <= 0 || h <= 0) && isSound(a) && isSound(b);
    };
    std::vector<char> listed(size_t(n), 1);
    std::vector<TPolygonOverlap> found;
    for (int i = 0; i < n; ++i) {
        // Asked before the listed test, so the progress also advances for polygons already taken
        // out.
        if (Step && !Step())
            break;
        if (!listed[size_t(i)])
            continue;
        const engine::Feature& a = Polygons.at(i);
        for (const int j : index.QuerySorted(bounds[size_t(i)])) {
            if (!listed[size_t(j)])
                continue;
            const engine::Feature& b = Polygons.at(j);
            if (j == i || b.SameAs(a) || flatMeeting(i, j))
                continue;
            engine::Feature common = Factory.IntersectFeatures(a, b);
            if (common.Type() != engine::FeatureType::Region || common.Parts().Count() < 1)
                continue;
            found.push_back({i, j, std::move(common)});
            // With three polygons that all overlap one another, 0 yields the pairs (0, 1) and (0,
            // 2); 1 and 2 are then off the list and their own overlap is not reported.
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
    // FindOverlaps returns its list in the same way whether it finished or was stopped, so going
    // keeps the difference for the caller. Overlaps found before a stop are still marked.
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
    // findText gives -1 for a name not in the list, which clears the choice; setEditText then
    // shows the remembered name all the same.
    d.ComboBoxTables->setCurrentIndex(d.ComboBoxTables->findText(s.Table, Qt::MatchExactly));
    d.ComboBoxTables->setEditText(s.Table);
    // One polygon has no partner. With the box off and locked, OverlapOn comes back false and
    // CheckPolygons skips the overlap pass.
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
        // This counts changes of layer along the list, so 1 means that all polygons come from one
        // layer; a higher number need not be the number of layers.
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
    // Both tool tests stand before the first pass, so a layer that lacks one of the needed tools
    // is refused before anything is marked.
    if (s.SelfOn && !LayerAdmitsTool(*result, ToolSymbol))
        return;
    if (s.OverlapOn && !LayerAdmitsTool(*result, ToolPolygon))
        return;
    int count = 0;
    {
        // The block ends the access before the closing message is shown.
        TBatchAccess access(layers == 1 ? source : nullptr, source == result ? 0 : 1);
        // A stop in the first pass also drops the second pass and the closing message.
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
