// The working set of 200 plots (every 250th) built from a generated catalogue of 50,000 plots
// (plots of six corners in quarters of 50, two land uses, a restriction and an adjoining owner per
// plot, numbered points of plots, land uses and quarters, node marks and length labels):
// - workset_build: the map window's build of the working set against a plain GDAL loop that reads
//   every row of each table, keeps those whose id is in a hash set of the wanted ids and copies them
//   into memory layers.
// The figures are the best of three runs taken in turn (the peer, then ours); each of our runs
// builds the working set in a map window of its own, the catalogue opened before the clock starts.
#include "BenchCatalogue.h"
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/WorkSet.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <vector>

using namespace bench;

namespace {

constexpr int Plots = 50000;
constexpr int Step = 250; // 200 plots

bool MakeCatalogue(const QString& Folder, const mxProjection& Projection)
{
    if (!CreateCatalogueTables(nullptr, Folder, Projection))
        return false;
    Writer quarters(TablePath(Folder, "kvartal_cdb")), plots(TablePath(Folder, "dilanka_cdb")),
        uses(TablePath(Folder, "ugodie_cdb")), restrictions(TablePath(Folder, "ogranichenie_cdb")),
        adjoiners(TablePath(Folder, "smezhiniki_cdb")), points(TablePath(Folder, "tohki_cdb")),
        marks(TablePath(Folder, "uzly_cdb")), labels(TablePath(Folder, "dliny_cdb"));
    auto number = [&](int Parent, int Vertex, const Pt& P) {
        points.Text(P.X + 1, P.Y + 1, QString::number(Vertex),
                    {{"parent_id", QString::number(Parent)},
                     {"parent_node", QStringLiteral("1_%1").arg(Vertex)},
                     {"pt_vis", QStringLiteral("T")},
                     {"pt_name", QString::number(Vertex)},
                     {"pt_x", QString::number(P.X, 'f', 2)},
                     {"pt_y", QString::number(P.Y, 'f', 2)}});
    };
    for (int q = 0; q * 50 < Plots; ++q) {
        const std::vector<Pt> c = CatalogueQuarter(q);
        quarters.Add(Polygon(c), RegionStyle, {{"obj_id", QString::number(q + 1)}});
        for (int k = 0; k < 4; ++k)
            number(q + 1, k + 1, c[size_t(k)]);
    }
    for (int i = 0; i < Plots; ++i) {
        const int id = 100000 + i * 10;
        const QString plot = QString::number(id);
        const std::vector<Pt> c = SixCornerPlot(i);
        plots.Add(Polygon(c), RegionStyle, {{"obj_id", plot}, {"parent_id", QString::number(i / 50 + 1)}});
        const std::vector<Pt> use1 = {c[0], c[1], c[2], c[5]}, use2 = {c[5], c[2], c[3], c[4]};
        uses.Add(Polygon(use1), RegionStyle, {{"obj_id", QString::number(id + 1)}, {"parent_id", plot}});
        uses.Add(Polygon(use2), RegionStyle, {{"obj_id", QString::number(id + 2)}, {"parent_id", plot}});
        restrictions.Add(
            Polygon({{c[3].X - 5, c[3].Y - 5}, {c[3].X - 5, c[3].Y}, c[3], {c[3].X, c[3].Y - 5}}),
            RegionStyle, {{"obj_id", QString::number(id + 3)}, {"parent_id", plot}});
        adjoiners.Text(c[2].X - 2, c[2].Y + 2, QStringLiteral("А"),
                       {{"obj_id", QString::number(id + 4)}, {"parent_id", plot}, {"parent_rel", "le1"}});
        for (int k = 0; k < 6; ++k) {
            const Pt& a = c[size_t(k)];
            const Pt& b = c[size_t((k + 1) % 6)];
            number(id, k + 1, a);
            marks.Symbol(a.X, a.Y, {{"parent_id", plot}});
            labels.Text((a.X + b.X) / 2, (a.Y + b.Y) / 2,
                        QString::number(std::hypot(b.X - a.X, b.Y - a.Y), 'f', 2),
                        {{"parent_id", plot}, {"parent_rel", "len"}});
        }
        for (int k = 0; k < 4; ++k) {
            number(id + 1, k + 1, use1[size_t(k)]);
            number(id + 2, k + 1, use2[size_t(k)]);
        }
    }
    for (const Writer* w : {&quarters, &plots, &uses, &restrictions, &adjoiners, &points, &marks, &labels})
        if (!w->Ok())
            return false;
    return true;
}

// The peer: each table in the copy order read row by row, the rows whose obj_id (plots, quarters) or
// parent_id (the rest) is in a hash set of the wanted ids copied into a memory layer of the same
// fields; the owner ids gathered as the working set gathers them.
double GdalCopy(const QString& Folder, const QStringList& PlotIds, const QStringList& QuarterIds, int& Rows)
{
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
    if (!memory)
        return -1;
    const auto t = Clock::now();
    const auto setOf = [](const QStringList& Ids) {
        QSet<int> set;
        set.reserve(Ids.size());
        for (const QString& id : Ids)
            set.insert(id.toInt());
        return set;
    };
    const QSet<int> plots = setOf(PlotIds), quarters = setOf(QuarterIds);
    QSet<int> owners;
    GDALDataset* out = memory->Create("", 0, 0, 0, GDT_Unknown, nullptr);
    Rows = 0;
    for (const QString& table : WorkSetCopyOrder) {
        const QString path = Folder + QLatin1Char('/') + table + QStringLiteral(".tab");
        auto* ds = static_cast<GDALDataset*>(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        if (!ds)
            return -1;
        OGRLayer* source = ds->GetLayer(0);
        const bool byId = table == QLatin1String("kvartal_cdb") || table == QLatin1String("dilanka_cdb");
        const QSet<int>& ids =
            table == QLatin1String("kvartal_cdb") ? quarters
            : (byId || table == QLatin1String("ugodie_cdb") || table == QLatin1String("ogranichenie_cdb") ||
               table == QLatin1String("smezhiniki_cdb"))
                ? plots
                : owners;
        OGRLayer* target = out->CreateLayer(table.toUtf8().constData(), nullptr, wkbUnknown, nullptr);
        OGRFeatureDefn* defn = source->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            target->CreateField(defn->GetFieldDefn(i));
        const bool gather = byId || table == QLatin1String("ugodie_cdb");
        const int idField = defn->GetFieldIndex("obj_id");
        const int keyField = defn->GetFieldIndex(byId ? "obj_id" : "parent_id");
        QSet<int> gathered;
        source->ResetReading();
        while (OGRFeature* f = source->GetNextFeature()) {
            if (keyField >= 0 && ids.contains(f->GetFieldAsInteger(keyField))) {
                if (gather && idField >= 0)
                    gathered.insert(f->GetFieldAsInteger(idField));
                OGRFeature* copy = OGRFeature::CreateFeature(target->GetLayerDefn());
                copy->SetFrom(f);
                copy->SetStyleString(f->GetStyleString());
                const bool copied = target->CreateFeature(copy) == OGRERR_NONE;
                OGRFeature::DestroyFeature(copy);
                Rows += copied ? 1 : 0;
            }
            OGRFeature::DestroyFeature(f);
        }
        owners.unite(gathered);
        GDALClose(ds);
    }
    GDALClose(out);
    return msSince(t);
}

int WorkSetRows(const TFormMainMap& Window)
{
    int rows = 0;
    for (const TMapXLayer* record : Window.FLayers)
        if (record->IsWorkSet && record->Layer)
            rows += record->Layer->FeatureCount();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QTemporaryDir& dir = program.Dir();
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,400000,400000,2000000,2000000");
    if (!ParseProjectionParams(plan.Params, plan.CoordSys))
        return 1;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("catalogue"));
    QDir().mkpath(folder);
    if (!MakeCatalogue(folder, plan)) {
        std::fprintf(stderr, "cannot make the catalogue\n");
        return 1;
    }
    QStringList plotIds, quarterIds;
    for (int i = 0; i < Plots; i += Step) {
        plotIds << QString::number(100000 + i * 10);
        const QString quarter = QString::number(i / 50 + 1);
        if (!quarterIds.contains(quarter))
            quarterIds << quarter;
    }

    // One build of ours: a fresh window with the catalogue open (outside the clock), as the first
    // build of a working set finds it. -1 when the catalogue does not open or the working set
    // differs from the peer's.
    int peerRows = 0;
    bool failed = false;
    const auto build = [&]() -> double {
        QWidget main;
        TFormMainMap window(&main);
        TMapXLayer* record = nullptr;
        if (!window.OpenCatalogue(folder + QStringLiteral("/cadastre.tab"), false, record)) {
            std::fprintf(stderr, "cannot open the catalogue: %s\n", qPrintable(LastMessage));
            failed = true;
            return -1;
        }
        const auto t = Clock::now();
        BuildWorkSet(window, plotIds, quarterIds);
        const double ms = msSince(t);
        const int ourRows = WorkSetRows(window);
        if (window.FPrintPlots.size() != plotIds.size() || ourRows != peerRows) {
            std::fprintf(stderr, "the working set differs: %d rows against %d (%s)\n", ourRows, peerRows,
                         qPrintable(LastMessage));
            failed = true;
        }
        return ms;
    };
    const auto copy = [&]() -> double {
        const double ms = GdalCopy(folder, plotIds, quarterIds, peerRows);
        if (ms < 0) {
            std::fprintf(stderr, "the peer cannot read the catalogue\n");
            failed = true;
        }
        return ms;
    };
    const auto [ours, peer] = bestInTurn(build, copy);
    if (failed)
        return 1;
    line("workset_build: working set of 200 plots from 50,000 against a GDAL loop with a hash set of ids",
         ours, peer, 1.0);
    return 0;
}
