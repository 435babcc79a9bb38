/*
 * Creates a land use for the area of a plot that its existing land uses leave free.
 * ExtractResidualLandUse takes the selected plots to CreateResidualLandUses, which checks the
 * layer and passes them one by one to a TResidualRun. There CommonStart decides whether enough
 * area is left, BySplicing or ByErasing builds the geometry, and Store adds the object with its
 * row. These methods answer true to go on with the next plot and false to end the run; land uses
 * stored for earlier plots stay in either case.
 */
#include "cadastre/ResidualLandUse.h"

#include "app/commands/WindowMessages.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/ObjectCounter.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/coords/Units.h"

namespace {

// A residual land use is made only when more than this is left uncovered (square metres).
constexpr double LeastResidualArea = 2.0;
constexpr int RegionType = 0;
// The code written to code_6zem differs by method, so a row shows which of the two made it.
const QString SplicedCode = QStringLiteral("35.3.");
const QString ErasedCode = QStringLiteral("007.01");

void ShowPlotError(const QString& Operation, const QString& Id, const QString& Reason)
{
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: ") + Operation +
                                            QStringLiteral(" для участка с ID: ") + Id +
                                            QStringLiteral(".\r") + Reason);
}

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The land-use layer opened for batch access while the setting CanBlock is on; errors ignored.
class TBatchScope {
public:
    // CanBlock is read once and remembered through Layer_, so a change of the setting during the
    // run cannot leave an access opened but not closed.
    explicit TBatchScope(engine::Layer& Layer) : Layer_(CanBlock ? &Layer : nullptr)
    {
        try {
            if (Layer_)
                Layer_->BeginAccess(1);
        } catch (const std::exception&) {
        }
    }
    ~TBatchScope()
    {
        try {
            if (Layer_)
                Layer_->EndAccess(0);
        } catch (const std::exception&) {
        }
    }
    // A copy would end the same access twice.
    TBatchScope(const TBatchScope&) = delete;
    TBatchScope& operator=(const TBatchScope&) = delete;

private:
    engine::Layer* Layer_;
};

class TNumericCoordSysScope {
public:
    // The constructor only saves; a numeric coordinate system set during the run is undone in the
    // destructor, also on an early return.
    explicit TNumericCoordSysScope(engine::Map& Map) : Map_(Map), Saved_(Map.NumericCoordSys()) {}
    ~TNumericCoordSysScope() { Map_.SetNumericCoordSys(Saved_); }
    TNumericCoordSysScope(const TNumericCoordSysScope&) = delete;
    TNumericCoordSysScope& operator=(const TNumericCoordSysScope&) = delete;

private:
    engine::Map& Map_;
    engine::CoordSys Saved_;
};

// Every point of Ring is, exactly, a point of Other.
bool AllPointsIn(const TDinArrayOfPoints& Ring, const TDinArrayOfPoints& Other)
{
    // Exact equality is usable because BySplicing passes both rings through PointsToRoundedArray
    // first. An empty Ring gives true.
    for (const TMapPoint& p : Ring)
        if (FindPointIndex(Other, p.X, p.Y) < 0)
            return false;
    return true;
}

// The run over the plots: the land-use layer, its map and the window.
class TResidualRun {
public:
    TResidualRun(MapLayersHost& Window, TMapXLayer& LandUses)
        : Window_(Window), LandUses_(LandUses), Map_(Window.Map())
    {
    }

    // Each false stops the run at this plot.
    bool BySplicing(const QString& Id, const engine::Feature& Plot);
    bool ByErasing(const QString& Id, const engine::Feature& Plot);

private:
    // Make goes on to the geometry, Skip passes this plot over and lets the run continue, Stop
    // ends it. The callers turn Skip into true and Stop into false.
    enum class TStart { Make, Skip, Stop };
    TStart CommonStart(const QString& Id, const engine::Feature& Plot, engine::Features& Found);
    bool Store(const QString& Id, const engine::Feature& Region, const QString& Code);

    MapLayersHost& Window_;
    TMapXLayer& LandUses_;
    engine::Map& Map_;
};

TResidualRun::TStart TResidualRun::CommonStart(const QString& Id, const engine::Feature& Plot,
                                               engine::Features& Found)
{
    try {
        Found = FindObjectsById(LandUses_, QStringLiteral("parent_id"), Id);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Запрос угодий для участка с ID: ") +
                                                Id + QStringLiteral(".\r") + ErrorText(e));
        return TStart::Stop;
    }
    if (Found.Count() == 0) {
        ShowWarning(QStringLiteral("К участку еще не присоединены угодья."));
        return TStart::Skip;
    }
    const double plotArea = FeatureArea(Plot, Map_, engine::unit::SquareMeter);
    double covered = 0;
    for (const engine::Feature& landUse : Found)
        covered += FeatureArea(landUse, Map_, engine::unit::SquareMeter);
    // In a plot of 1000 square metres, land uses of 997 leave 3 and a residue is made; 998.5 leave
    // 1.5 and the plot is skipped, as it is with exactly 2 left. Written as a negation, the test
    // also skips when an area is not a number.
    if (!(plotArea - covered > LeastResidualArea)) {
        ShowWarning(QStringLiteral("Сумма площадей угодий соответствует площади участка. Создавать нечего."));
        return TStart::Skip;
    }
    return TStart::Make;
}

// Adds Region with its row; a number or row that cannot be written takes the region away again.
bool TResidualRun::Store(const QString& Id, const engine::Feature& Region, const QString& Code)
{
    // Declared outside the try so that the handler can remove the object again; IsStored tells
    // whether there is one to remove.
    engine::Feature stored;
    try {
        // The object is added first because area and perimeter are taken from the stored feature
        // and the row is written through it.
        stored = LandUses_.Layer->AddFeature(Region);
        const engine::Dataset* dataset = LandUses_.GetDataset();
        if (!dataset)
            throw engine::MapEngineError(QStringLiteral("Нет таблицы слоя \"") + LandUses_.Name +
                                         QStringLiteral("\"."));
        engine::RowValues values(dataset->Fields());
        values.Item(QStringLiteral("parent_id")).SetValue(Id);
        values.Item(QStringLiteral("code_6zem")).SetValue(Code);
        values.Item(QStringLiteral("obj_sq")).SetValue(CatalogueAreaText(stored, Map_));
        values.Item(QStringLiteral("obj_perim")).SetValue(CataloguePerimeterText(stored, Map_));
        int number = 0;
        // The number is drawn last, so a failure in an earlier step does not use one up.
        if (!IssueObjectNumber(Window_, number))
            throw engine::MapEngineError(QStringLiteral("Счетчик объектов каталога не выдал номер."));
        values.Item(QStringLiteral("obj_id")).SetValue(QString::number(number));
        stored.Update(values);
        return true;
    } catch (const std::exception& e) {
        if (stored.IsStored()) {
            // A failed removal is swallowed so that the message names the first error.
            try {
                LandUses_.Layer->DeleteFeature(stored);
            } catch (const std::exception&) {
            }
        }
        ShowPlotError(QStringLiteral("Создание остаточного угодья"), Id, ErrorText(e));
        return false;
    }
}

bool TResidualRun::BySplicing(const QString& Id, const engine::Feature& Plot)
{
    TDinArrayOfPoints ring;
    try {
        if (Plot.Parts().Count() < 1)
            throw engine::MapEngineError(QStringLiteral("У объекта нет координат."));
        PointsToRoundedArray(Plot.Parts().Item(1), ring);
    } catch (const std::exception& e) {
        ShowPlotError(QStringLiteral("Запрос координат"), Id, ErrorText(e));
        return false;
    }
    engine::Features landUses;
    const TStart start = CommonStart(Id, Plot, landUses);
    if (start != TStart::Make)
        return start == TStart::Skip;
    engine::Feature region;
    try {
        engine::FeatureFactory& factory = Map_.FeatureFactory();
        bool spliced = false;
        for (const engine::Feature& landUse : landUses) {
            // Land uses without a contour or clear of the plot are left out; of the others only
            // part 1 is cut in.
            if (landUse.Parts().Count() < 1 || !factory.IntersectionTest(landUse, Plot))
                continue;
            TDinArrayOfPoints hole;
            PointsToRoundedArray(landUse.Parts().Item(1), hole);
            const int m = int(hole.size());
            // A land use on every vertex of the outline covers the plot: nothing to cut in.
            if (m == 0 || AllPointsIn(ring, hole))
                continue;
            // The nearest pair of a land-use vertex and an outline vertex; the first found wins a tie.
            double best = 2147483647.0;
            int k = -1;
            int j = -1;
            // ring has already grown by the land uses cut in before, so the nearest vertex may
            // belong to one of them; the new cut then hangs on that one instead of on the plot's
            // own outline.
            for (int q = 0; q < m; ++q)
                for (int r = 0; r < ring.size(); ++r) {
                    const double d = PointDistance(hole[q].X, hole[q].Y, ring[r].X, ring[r].Y);
                    if (d < best) {
                        best = d;
                        k = r;
                        j = q;
                    }
                }
            if (k < 0)
                continue;
            // From vertex K across to the land use, once around it and back to vertex K.
            TDinArrayOfPoints bridge;
            // Trace: ring A B C D, land use P Q R, nearest pair B and R, so k = 1 and j = 2. The
            // loop gives R P Q, the next statement adds R and B, and ring becomes A B R P Q R B C
            // D. The way from B to R is walked out and back and encloses no area, so a single
            // contour can describe the plot with the land use taken out.
            for (int s = 0; s < m; ++s)
                bridge << hole[(j + s) % m];
            bridge << hole[j] << ring[k];
            for (int s = 0; s < bridge.size(); ++s)
                ring.insert(k + 1 + s, bridge[s]);
            spliced = true;
        }
        if (!spliced) {
            // Unlike a skip in CommonStart, this returns false and ends the whole run.
            ShowWarning(QStringLiteral("Создавать остаточное угодие не из чего."));
            return false;
        }
        engine::Points points;
        ArrayToPoints(ring, points);
        ClosePointRing(RegionType, points);
        region = factory.CreateRegion(points, CadastreSettings.ExtractUgodieStyle);
        SetPartPoints(region, Map_, points, 1);
        // The plot's holes stay holes of the residual land use.
        for (int p = 2; p <= Plot.Parts().Count(); ++p)
            region.Parts().Add(Plot.Parts().Item(p));
    } catch (const std::exception& e) {
        ShowPlotError(QStringLiteral("Создание остаточного угодья"), Id, ErrorText(e));
        return false;
    }
    return Store(Id, region, SplicedCode);
}

bool TResidualRun::ByErasing(const QString& Id, const engine::Feature& Plot)
{
    engine::Features landUses;
    const TStart start = CommonStart(Id, Plot, landUses);
    if (start != TStart::Make)
        return start == TStart::Skip;
    engine::Feature rest = Plot.Clone();
    bool cut = false;
    try {
        engine::FeatureFactory& factory = Map_.FeatureFactory();
        for (const engine::Feature& landUse : landUses) {
            if (landUse.Parts().Count() < 1 || !factory.IntersectionTest(landUse, Plot))
                continue;
            // Each erase starts from the result of the one before; after two land uses rest is the
            // plot minus the first minus the second. The intersection test above still uses the
            // uncut Plot.
            rest = factory.EraseFeature(rest, landUse);
            cut = true;
        }
    } catch (const std::exception& e) {
        ShowPlotError(QStringLiteral("Вырезание остаточного угодья"), Id, ErrorText(e));
        return false;
    }
    // Without a cut rest would be a copy of the whole plot; without parts the land uses have taken
    // everything. Both end the run.
    if (!cut || rest.Parts().Count() == 0) {
        ShowWarning(QStringLiteral("Создавать остаточное угодие не из чего."));
        return false;
    }
    rest.SetStyle(CadastreSettings.ExtractUgodieStyle);
    return Store(Id, rest, ErasedCode);
}

} // namespace

// Variant 0 splices, every other value erases. Plots are handled in order up to the end of the
// shorter list, and the first one that cannot be handled stops the rest.
bool CreateResidualLandUses(MapLayersHost& Window, const QStringList& PlotIds,
                            const QList<engine::Feature>& Plots, int Variant)
{
    const QString name = QStringLiteral("ugodie") + CatalogueSuffix;
    TMapXLayer* landUses = Window.FindLayer(name);
    if (!landUses || !landUses->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + name + QStringLiteral("\" не загружен."));
        return false;
    }
    if (landUses->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + landUses->Name + QStringLiteral("\" открыт для чтения."));
        return false;
    }
    // Destroyed in reverse order: the batch access ends first, then the numeric coordinate system
    // is put back.
    TNumericCoordSysScope numeric(Window.Map());
    TBatchScope batch(*landUses->Layer);
    TResidualRun run(Window, *landUses);
    for (qsizetype i = 0; i < PlotIds.size() && i < Plots.size(); ++i) {
        const bool handled =
            Variant == 0 ? run.BySplicing(PlotIds[i], Plots[i]) : run.ByErasing(PlotIds[i], Plots[i]);
        if (!handled)
            return false;
    }
    return true;
}

void ExtractResidualLandUse(MapLayersHost& Layers, int Variant)
{
    MapLayersHost& layers = Layers;
    const std::optional<TSelectedPlots> plots = SelectedPlotsForRun(
        layers, QStringLiteral("Выделите участок из кадастрового каталога."),
        QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми участками."));
    if (!plots)
        return;
    const QStringList& ids = plots->Ids;
    const QList<engine::Feature>& features = plots->Features;
    bool done = false;
    {
        TLayersUpdateGuard bracket(layers);
        done = CreateResidualLandUses(layers, ids, features, Variant);
    }
    TMapXLayer* landUses = layers.FindLayer(QStringLiteral("ugodie") + CatalogueSuffix);
    // Skipped plots count as handled, so a hidden layer can become visible even when nothing new
    // was stored; after a stopped run it stays hidden.
    if (done && landUses && landUses->Layer && !landUses->Layer->Visible()) {
        landUses->Layer->SetVisible(true);
        layers.SendToMain(WM_LAYER_TREE_REPAINT, 0);
    }
}
