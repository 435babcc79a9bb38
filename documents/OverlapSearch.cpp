/*
 * Finds the objects of chosen tables that overlap the selected one, selects them in their layers
 * and reports them. FindIntersections drives the run: it takes the picked tables and the
 * parameters kept in DocumentParams, searches table by table and passes the finds to
 * SearchLayerOverlaps. That function measures an object and its common part with the selection,
 * and judge turns the areas and types into a keep-or-drop answer with a report line.
 * TInteriorBoxTest is a shortcut on this path, sparing the intersection for regions lying well
 * inside the selected one.
 */
#include "documents/OverlapSearch.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "documents/TFormGetTables.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/geometry/SegmentArithmetic.h"
#include "engine/view/EngineDialog.h"

#include <QListWidget>

#include <exception>
#include <optional>
#include <vector>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HectareUnit = 29;
constexpr int SquareMetreUnit = 21;
const QChar Cr(13);

bool isPointType(engine::FeatureType Type)
{
    return Type == engine::FeatureType::Symbol || Type == engine::FeatureType::MultiPoint;
}

// The report line of a kept object; none for the kinds the report leaves out. A region whose
// overlap has no area is kept only in mode 1.
struct TOverlapVerdict {
    bool Keep = false;
    QString Line;
};

// The object's own type picks the branch, and for a line the type of the common part picks the
// wording. An empty Line with Keep set means the object is selected and counted but not listed.
TOverlapVerdict judge(const engine::Feature& Object, const engine::Feature& Overlap, double Area,
                      double OverlapArea, int Mode, int Number)
{
    const QString head = QStringLiteral("Объект № ") + QString::number(Number);
    const auto area = [](double Value) { return FloatToStrFixed(4, Value); };
    switch (Object.Type()) {
    case engine::FeatureType::Region:
        // The comparison with zero is exact, so an overlap with an area, however small, passes in
        // mode 0 too. A region that shares just a border or a corner comes here with 0 and depends
        // on Mode.
        if (OverlapArea != 0)
            return {true, head + QStringLiteral(", S=") + area(Area) + QStringLiteral(", Sнакл.=") +
                              area(OverlapArea)};
        if (Mode == 1)
            return {true, head + QStringLiteral(", S=") + area(Area) + QStringLiteral(", Sнакл.=касание")};
        return {false, QString()};
    case engine::FeatureType::Polyline:
        if (Overlap.Type() == engine::FeatureType::Polyline)
            return {true, head + QStringLiteral(", S=0 линия, Sнакл.=0 линия")};
        if (isPointType(Overlap.Type()))
            return {true, head + QStringLiteral(", S=0 линия, Sнакл.=0 точка")};
        return {true, QString()};
    default:
        if (isPointType(Object.Type()))
            return {true, head + QStringLiteral(", S=0 точка, Sнакл.=0 точка")};
        return {true, QString()};
    }
}

// The search parameters; false when cancelled.
bool askParameters(TDocumentParams& R)
{
    const QStringList modes{QStringLiteral("Те, что внутри или накладываются"),
                            QStringLiteral("Все пересечения и соприкосновения")};
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Параметры"));
    FormDialog->AddField(dfCombo, QStringLiteral("Поиск пересечений"), QStringLiteral("B0"), QString(), false,
                         true, 300);
    FormDialog->AddComboItems(QStringLiteral("B0"), modes);
    FormDialog->SetComboIndex(QStringLiteral("B0"), R.OverlapSearchMode);
    FormDialog->AddField(dfCheck, QStringLiteral("Показать подробности наложений"), QStringLiteral("B1"),
                         R.OverlapShowDetails ? QStringLiteral("1") : QStringLiteral("0"), false, true, 50);
    FormDialog->AddField(dfCombo, QStringLiteral("Единица измерений"), QStringLiteral("B2"),
                         R.OverlapAreaUnit, false, true, 50);
    FormDialog->AddComboItems(QStringLiteral("B2"), {QStringLiteral("га"), QStringLiteral("кв.м")});
    // A remembered unit other than "кв.м" shows as hectares, the same reading OverlapAreaUnitCode
    // gives it.
    FormDialog->SetComboIndex(QStringLiteral("B2"), R.OverlapAreaUnit == QStringLiteral("кв.м") ? 1 : 0);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return false;
    // R is written only from here on, so a cancelled dialog leaves the remembered values as they
    // were. An index other than 1, including none chosen, becomes mode 0.
    R.OverlapSearchMode = FormDialog->FieldItemIndex(QStringLiteral("B0")) == 1 ? 1 : 0;
    R.OverlapShowDetails = FormDialog->FieldChecked(QStringLiteral("B1"));
    FormDialog->GetFieldText(QStringLiteral("B2"), R.OverlapAreaUnit);
    return true;
}

// Whether a box lies in the interior of a region (its rings taken by the even-odd rule): no edge
// of the region comes into the box widened by a margin, and the box's centre is inside. An object
// within such a box has itself as its common part with the region. The margin keeps rounding from
// taking a box that an edge touches or nearly touches for one inside; such boxes are answered no.
class TInteriorBoxTest {
public:
    explicit TInteriorBoxTest(const engine::GeometryData& Region)
    {
        if (Region.Type != engine::FeatureType::Region)
            return;
        for (const engine::PointList& ring : Region.Parts) {
            for (qsizetype k = 0; k + 1 < ring.size(); ++k)
                edges_.push_back({ring[k], ring[k + 1]});
            // A ring stored without its repeated first point needs the closing edge too, or the
            // even-odd count would see a gap. The triangle (0,0), (4,0), (0,3) gives two edges in
            // the loop and the third, (0,3) to (0,0), here.
            if (ring.size() > 2 && !(ring.first() == ring.last()))
                edges_.push_back({ring.last(), ring.first()});
        }
        for (const TEdge& e : edges_)
            for (const engine::Point& p : {e.A, e.B}) {
                // One infinite or NaN coordinate makes the comparisons in Holds meaningless, so
                // the shortcut is given up for the whole region and the objects go through the
                // full intersection.
                if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
                    edges_.clear();
                    return;
                }
                scale_ = std::max({scale_, std::abs(p.X), std::abs(p.Y)});
            }
    }
    bool Holds(const engine::Rectangle& Box) const
    {
        // The bounds are tested as a negated <= so that a NaN bound also fails. Fewer than three
        // edges cannot enclose an area.
        if (edges_.size() < 3 || !(Box.XMin <= Box.XMax) || !(Box.YMin <= Box.YMax))
            return false;
        // The margin grows with the size of the coordinates, as their rounding error does: with
        // values up to 6,500,000 it is 0.0065 in the same units. The 1.0 keeps it at 1e-9 or more
        // near the origin.
        const double pad = 1e-9 * std::max({scale_, std::abs(Box.XMin), std::abs(Box.XMax),
                                            std::abs(Box.YMin), std::abs(Box.YMax), 1.0});
        const engine::Rectangle b(Box.XMin - pad, Box.YMin - pad, Box.XMax + pad, Box.YMax + pad);
        for (const TEdge& e : edges_)
            if (meets(e, b))
                return false;
        // No edge comes into the box: it is wholly inside or wholly outside; its centre tells.
        const double cx = (Box.XMin + Box.XMax) / 2, cy = (Box.YMin + Box.YMax) / 2;
        bool inside = false;
        // Casts a ray from the centre to the right and flips at each edge it crosses. For the
        // square (0,0) to (10,10) and centre (5,5) the left edge is met at x = 0 and ignored,
        // while the right one at x = 10 flips once: inside. Using > on both ends keeps a vertex on
        // the ray from counting twice where the ring passes through it, and skips horizontal
        // edges, so the division is never by zero.
        for (const TEdge& e : edges_)
            if ((e.A.Y > cy) != (e.B.Y > cy) && cx < e.A.X + (cy - e.A.Y) * (e.B.X - e.A.X) / (e.B.Y - e.A.Y))
                inside = !inside;
        return inside;
    }

private:
    struct TEdge {
        engine::Point A, B;
    };
    // The segment and the box share a point: their boxes meet and the box's corners are not all
    // strictly on one side of the segment's line.
    static bool meets(const TEdge& E, const engine::Rectangle& B)
    {
        if (std::max(E.A.X, E.B.X) < B.XMin || std::min(E.A.X, E.B.X) > B.XMax ||
            std::max(E.A.Y, E.B.Y) < B.YMin || std::min(E.A.Y, E.B.Y) > B.YMax)
            return false;
        // The side signs tell a slanting edge from its bounding box. The edge (0,0) to (10,10) and
        // the box (6,0) to (9,3) overlap by bounds, but the corners give -60, -90, -60 and -30:
        // all on one side, so they do not meet. A corner exactly on the line gives 0 and counts as
        // meeting, which errs towards the full intersection.
        const double dx = E.B.X - E.A.X, dy = E.B.Y - E.A.Y;
        const auto side = [&](double X, double Y) { return dx * (Y - E.A.Y) - dy * (X - E.A.X); };
        const double s[4] = {side(B.XMin, B.YMin), side(B.XMax, B.YMin), side(B.XMax, B.YMax),
                             side(B.XMin, B.YMax)};
        const bool allAbove = s[0] > 0 && s[1] > 0 && s[2] > 0 && s[3] > 0;
        const bool allBelow = s[0] < 0 && s[1] < 0 && s[2] < 0 && s[3] < 0;
        return !allAbove && !allBelow;
    }
    std::vector<TEdge> edges_;
    double scale_ = 0;
};

} // namespace

int OverlapAreaUnitCode(const QString& Unit)
{
    return Unit == QStringLiteral("кв.м") ? SquareMetreUnit : HectareUnit;
}

TOverlapResult SearchLayerOverlaps(engine::Map& Map, const engine::Features& Found,
                                   const engine::Feature& Selected, int OwnKey, int Mode, int AreaUnit)
{
    TOverlapResult result{Found, {}};
    result.Kept.RemoveAll();
    // A region whose box lies inside the selected region is its own common part with it: its
    // area is measured once and no intersection is computed. An object that cannot be measured or
    // intersected is left out.
    const engine::GeometryData selected = Selected.Geometry();
    const TInteriorBoxTest interior(selected);
    QList<engine::Feature> objects;
    objects.reserve(Found.Count());
    for (const engine::Feature& object : Found)
        if (OwnKey <= 0 || object.FeatureKey() != OwnKey)
            objects.append(object);
    std::vector<char> within(size_t(objects.size()), 0);
    std::vector<engine::GeometryData> shapes(size_t(objects.size()));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        shapes[size_t(i)] = objects[i].Geometry();
        // Bounds inside the region are enough: what lies within the box lies within the region. A
        // box that reaches or contains a hole is refused by the test and falls back to the
        // intersection.
        within[size_t(i)] = shapes[size_t(i)].Type == engine::FeatureType::Region &&
                            !shapes[size_t(i)].IsEmpty() && interior.Holds(shapes[size_t(i)].PointBounds());
    }
    int number = 0;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const engine::Feature& object = objects[i];
        // The try is inside the loop so that one failing object costs only itself. The number is
        // raised after judging, which leaves no gap for such an object.
        try {
            const double area = FeatureArea(object, Map, AreaUnit);
            engine::Feature overlap = object;
            double overlapArea = area;
            if (within[size_t(i)]) {
                // The intersection would refuse a ring that crosses itself; so is the object.
                engine::segments::checkRegionSimple(shapes[size_t(i)]);
            } else {
                overlap = engine::Feature(engine::GeometryOps::IntersectFeatures(shapes[size_t(i)], selected),
                                          object.Style());
                overlap.SetMap(&Map);
                overlapArea = FeatureArea(overlap, Map, AreaUnit);
            }
            const TOverlapVerdict verdict = judge(object, overlap, area, overlapArea, Mode, number + 1);
            if (!verdict.Keep)
                continue;
            // Kept objects without a line still use up a number. With a region, a text and a
            // region kept, the lines read № 1 and № 3. The count starts again at 1 for the next
            // table.
            ++number;
            result.Kept.Add(object);
            if (!verdict.Line.isEmpty())
                result.Lines << verdict.Line;
        } catch (const std::exception&) {
            // An object that cannot be measured is left out of the result.
        }
    }
    return result;
}

void FindIntersections(MapWindowContext& M)
{
    const QString selectedLayer = M.SelectionLayerName();
    if (IsNoLayer(selectedLayer) || M.SelectedFeature().Type() == engine::FeatureType::Null)
        return;
    engine::Map& map = M.Map();
    TFormGetTables pick(M.DialogParent());
    pick.ListBoxFiles->addItems(ListMapLayers(&map, M.LayerRecords(), lfNormal));
    if (engine::RunDialog(pick) != QDialog::Accepted || pick.SelectedNames().isEmpty())
        return;
    const QStringList tables = pick.SelectedNames();
    TDocumentParams& r = DocumentParams;
    if (!askParameters(r))
        return;
    const int mode = r.OverlapSearchMode;
    const int unit = OverlapAreaUnitCode(r.OverlapAreaUnit);
    // Fetched before the selections are cleared below, since the search and the report still need
    // it.
    const engine::Feature selected = M.SelectedFeature();
    const int selectedKey = selected.FeatureKey();

    QString lines;
    int total = 0;
    bool failed = false;
    {
        TLayersUpdateGuard update(M);
        // Layers count from 1. Clearing them first keeps the finds of this run from mixing with an
        // older selection; the selected object itself drops out as well.
        for (int i = 1; i <= map.Layers().Count(); ++i)
            map.Layers().Item(i).Selection().ClearSelection();
        for (const QString& table : tables) {
            TMapXLayer* rec = FindLayerByName(M.LayerRecords(), table);
            if (!rec || !rec->Layer)
                continue;
            engine::Layer& layer = *rec->Layer;
            TLayerAccess access(layer, 0);
            engine::Features found = layer.NoFeatures();
            try {
                found = layer.SearchWithinFeature(selected, 1);
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Ошибка MapX (поиск пересечений): ") + QString::fromUtf8(e.what()));
                // Tables finished before the failure keep their new selection; the count and the
                // report are skipped.
                failed = true;
                break;
            }
            // Keys are compared inside the selected object's own table alone: in another table the
            // same number belongs to a different object, which must stay.
            const bool ownTable = rec->Name.compare(selectedLayer, Qt::CaseInsensitive) == 0;
            const TOverlapResult result =
                SearchLayerOverlaps(map, found, selected, ownTable ? selectedKey : 0, mode, unit);
            const engine::Features& kept = result.Kept;
            for (const QString& line : result.Lines)
                lines += Cr + line;
            total += kept.Count();
            if (kept.Count() > 0)
                layer.Selection().Replace(kept);
        }
    }
    M.UpdateSelectionInfo(false);
    if (failed)
        return;
    if (!r.OverlapShowDetails) {
        ShowInfo(QStringLiteral("Найдено объектов: ") + QString::number(total));
        return;
    }
    double selectedArea = 0;
    try {
        selectedArea = FeatureArea(selected, map, unit);
    } catch (const std::exception&) {
    }
    const QString report = QStringLiteral("Найдено объектов: ") + QString::number(total) + Cr + Cr +
                           QStringLiteral("Площадь исходного объекта: ") + FloatToStrFixed(4, selectedArea) +
                           Cr + Cr + lines;
    QString fileName = QStringLiteral("Проверка.txt");
    ShowTextEditor(QStringLiteral("Результат проверки наложений"), report, fileName);
}
