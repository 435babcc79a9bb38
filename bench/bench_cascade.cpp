// The plot update cascade over a generated catalogue (plots of six corners in quarters of 50, two
// land uses and a restriction per plot, numbered points, six node marks, six "len" labels and an
// "sq" label, one adjoining owner of nine rows per plot): the batch update of 500 plots
// ("Обновить кад.участки новыми данными") in a catalogue of 20,000 plots,
// - cascade_writes: against a plain GDAL loop rewriting the same rows with the same new geometries
//   and values, their row numbers given;
// - cascade_scaling (no goal): against the same 500 updates in a catalogue of 2,000 plots (each
//   table's files are written once, so that part of the run grows with the catalogue).
// The figures are the best of three rounds, each running the two peers and then ours; every run
// works in a copy of its own of the catalogue, made before its clock starts. The rows the plain
// loop rewrites are those a first run of ours wrote (every run writes the same), which counts in
// no figure.
#include "BenchCatalogue.h"
#include "BenchDurable.h"
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/PlotUpdate.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/TFormGetTables.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableStorage.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace bench;

namespace {

constexpr int Updates = 500;
const char* const PenStyle = "PEN(w:1px,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\")";

OGRLineString* Line(const std::vector<Pt>& C)
{
    auto* line = new OGRLineString;
    for (const Pt& p : C)
        line->addPoint(p.X, p.Y);
    return line;
}

QString Fixed(double V)
{
    return QString::number(V, 'f', 2);
}

// A catalogue of Plots plots in Folder.
bool MakeCatalogue(const QString& Folder, int Plots, const mxProjection& Projection)
{
    if (!CreateCatalogueTables(nullptr, Folder, Projection))
        return false;
    Writer quarters(TablePath(Folder, "kvartal_cdb")), plots(TablePath(Folder, "dilanka_cdb")),
        uses(TablePath(Folder, "ugodie_cdb")), restrictions(TablePath(Folder, "ogranichenie_cdb")),
        adjoiners(TablePath(Folder, "smezhiniki_cdb")), points(TablePath(Folder, "tohki_cdb")),
        marks(TablePath(Folder, "uzly_cdb")), labels(TablePath(Folder, "dliny_cdb"));
    int name = 0;
    auto number = [&](int Parent, int Vertex, const Pt& P, bool Shown) {
        const Values v = {{"parent_id", QString::number(Parent)},
                          {"parent_node", QStringLiteral("1_%1").arg(Vertex)},
                          {"pt_vis", Shown ? QStringLiteral("T") : QStringLiteral("F")},
                          {"pt_name", QString::number(++name)},
                          {"pt_x", Fixed(P.X)},
                          {"pt_y", Fixed(P.Y)}};
        if (Shown)
            points.Text(P.X + 1, P.Y + 1, QString::number(name), v);
        else
            points.Symbol(P.X, P.Y, v);
    };
    for (int q = 0; q * 50 < Plots; ++q) {
        const std::vector<Pt> c = CatalogueQuarter(q);
        quarters.Add(
            Polygon(c), RegionStyle,
            {{"obj_id", QString::number(q + 1)}, {"obj_sq", "80000.0000"}, {"obj_perim", "1200.00"}});
        for (int k = 0; k < 4; ++k)
            number(q + 1, k + 1, c[size_t(k)], false);
    }
    for (int i = 0; i < Plots; ++i) {
        const int id = 100000 + i * 10;
        const QString plot = QString::number(id);
        const std::vector<Pt> c = SixCornerPlot(i);
        plots.Add(Polygon(c), RegionStyle, {{"obj_id", plot}, {"parent_id", QString::number(i / 50 + 1)}});
        const std::vector<Pt> use1 = {c[0], c[1], c[2], c[5]}, use2 = {c[5], c[2], c[3], c[4]};
        const std::vector<Pt> restriction = {
            {c[3].X - 5, c[3].Y - 5}, {c[3].X - 5, c[3].Y}, c[3], {c[3].X, c[3].Y - 5}};
        uses.Add(Polygon(use1), RegionStyle, {{"obj_id", QString::number(id + 1)}, {"parent_id", plot}});
        uses.Add(Polygon(use2), RegionStyle, {{"obj_id", QString::number(id + 2)}, {"parent_id", plot}});
        restrictions.Add(Polygon(restriction), RegionStyle,
                         {{"obj_id", QString::number(id + 3)}, {"parent_id", plot}});
        for (int k = 0; k < 6; ++k) {
            number(id, k + 1, c[size_t(k)], true);
            marks.Symbol(c[size_t(k)].X, c[size_t(k)].Y, {{"parent_id", plot}});
            const Pt& a = c[size_t(k)];
            const Pt& b = c[size_t((k + 1) % 6)];
            labels.Text((a.X + b.X) / 2, (a.Y + b.Y) / 2, Fixed(std::hypot(b.X - a.X, b.Y - a.Y)),
                        {{"parent_id", plot}, {"parent_rel", "len"}});
        }
        labels.Text(c[0].X + 15, c[0].Y + 15, QStringLiteral("P=0.0900га."),
                    {{"parent_id", plot}, {"parent_rel", "sq"}});
        for (int k = 0; k < 4; ++k)
            number(id + 1, k + 1, use1[size_t(k)], false);
        for (int k = 0; k < 4; ++k)
            number(id + 2, k + 1, use2[size_t(k)], false);
        for (int k = 0; k < 4; ++k)
            number(id + 3, k + 1, restriction[size_t(k)], false);
        // The owner along vertices 3 to 5.
        const QString owner = QString::number(id + 4);
        auto row = [&](const char* Relation, const QString& Node = QString()) {
            return Values{
                {"obj_id", owner}, {"parent_id", plot}, {"parent_rel", Relation}, {"parent_node", Node}};
        };
        for (int v = 3; v <= 5; ++v) {
            auto values = row("pts", QStringLiteral("1_%1").arg(v));
            values["pt_x"] = Fixed(c[size_t(v - 1)].X);
            values["pt_y"] = Fixed(c[size_t(v - 1)].Y);
            adjoiners.Symbol(c[size_t(v - 1)].X, c[size_t(v - 1)].Y, values);
        }
        adjoiners.Add(Line({c[2], {c[2].X - 1, c[2].Y + 2}}), PenStyle, row("lin"));
        adjoiners.Add(Line({c[4], {c[4].X + 2, c[4].Y - 1}}), PenStyle, row("lin"));
        adjoiners.Text(c[2].X - 2, c[2].Y + 2, QStringLiteral("А"), row("le1"));
        adjoiners.Text(c[4].X + 2, c[4].Y - 2, QStringLiteral("Б"), row("le2"));
        adjoiners.Text(c[2].X - 3, c[2].Y + 3, QStringLiteral("Сусід"), row("nam"));
        adjoiners.Add(Polygon({{c[2].X - 0.5, c[2].Y + 0.5},
                               c[2],
                               c[3],
                               c[4],
                               {c[4].X + 0.5, c[4].Y + 0.2},
                               {c[4].X + 1, c[4].Y + 0.5},
                               {c[3].X + 0.5, c[3].Y + 1},
                               {c[2].X - 0.5, c[2].Y + 1}}),
                      RegionStyle, row("brd"));
    }
    for (const Writer* w : {&quarters, &plots, &uses, &restrictions, &adjoiners, &points, &marks, &labels})
        if (!w->Ok())
            return false;
    return true;
}

// The table of new outlines: plots 0, Step, 2 Step ... with vertex 4 moved 1 m east.
bool MakeOutlines(const QString& Path, int Step)
{
    OGRLayer* layer = nullptr;
    GDALDataset* ds = bench::createMapInfoTable(Path, "outlines", wkbPolygon, layer);
    if (!ds)
        return false;
    OGRFieldDefn id("n", OFTInteger);
    layer->CreateField(&id);
    bool ok = true;
    for (int k = 0; k < Updates; ++k) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, k + 1);
        f->SetGeometryDirectly(Polygon(SixCornerPlot(k * Step, 1)));
        f->SetStyleString(RegionStyle);
        ok = ok && layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return ok;
}

// One catalogue opened in a map window with the outlines; Run updates every plot under them.
struct Run {
    double Ms = -1;
    // Every row written, by table file name and row number, as the engine stored it last.
    std::map<QString, std::map<int, engine::Record>> Rows;
    std::map<QString, QList<engine::FieldDef>> Fields;
    // The writes in the order made, plot by plot (a plot's update starts with its own row).
    std::vector<std::vector<std::pair<QString, int>>> Plots;
    // Rows of the files that read back otherwise than written (the figures then stand for a
    // failed run).
    int Unlike = 0;
};

// Two objects alike to two steps of a table's grid: a text the peer writes from the place the run
// kept it is found one step off when read (the driver finds a text's place from its rotated box).
bool Alike(const engine::GeometryData& A, const engine::GeometryData& B)
{
    auto near = [](const engine::Point& P, const engine::Point& Q) {
        return std::abs(P.X - Q.X) <= 1e-3 && std::abs(P.Y - Q.Y) <= 1e-3;
    };
    if (A.Type != B.Type || A.Caption != B.Caption || !near(A.Anchor, B.Anchor) ||
        A.Parts.size() != B.Parts.size())
        return false;
    for (qsizetype i = 0; i < A.Parts.size(); ++i) {
        if (A.Parts[i].size() != B.Parts[i].size())
            return false;
        for (qsizetype k = 0; k < A.Parts[i].size(); ++k)
            if (!near(A.Parts[i][k], B.Parts[i][k]))
                return false;
    }
    return true;
}

// How many rows of the tables (each found by PathOf from its file name) read back otherwise than
// the run wrote them: ours and the peer must both leave their files with what the run wrote.
int RowsUnlike(const Run& Written, const char* Who, const std::function<QString(const QString&)>& PathOf)
{
    int unlike = 0;
    for (const auto& [name, rows] : Written.Rows) {
        std::unique_ptr<engine::MapInfoTable> table;
        try {
            table = engine::MapInfoTable::Open(PathOf(name), false);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot read %s %s: %s\n", Who, qPrintable(name), e.what());
            unlike += int(rows.size());
            continue;
        }
        for (const auto& [key, written] : rows) {
            engine::Record stored;
            if (!table->ReadRow(key, stored) || !Alike(stored.Geometry, written.Geometry) ||
                !(stored.ObjectStyle == written.ObjectStyle) || stored.Values != written.Values) {
                if (++unlike <= 3)
                    std::fprintf(stderr, "%s %s row %d reads back otherwise than written\n", Who,
                                 qPrintable(name), key);
            }
        }
    }
    return unlike;
}

// The files of the catalogue in From copied into To.
bool CopyCatalogue(const QString& From, const QString& To)
{
    const QDir from(From), to(To);
    for (const QString& name : from.entryList(QDir::Files))
        if (!QFile::copy(from.filePath(name), to.filePath(name)))
            return false;
    return true;
}

// The update of a copy in Folder of the catalogue of Plots plots in Original.
Run UpdateCatalogue(const QString& Folder, const QString& Original, int Plots)
{
    Run run;
    const QString outlines = Folder + QStringLiteral("/outlines.tab");
    if (!CopyCatalogue(Original, Folder) || !MakeOutlines(outlines, Plots / Updates)) {
        std::fprintf(stderr, "cannot make the catalogue of %d plots\n", Plots);
        return run;
    }
    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* record = nullptr;
    if (!window.OpenCatalogue(Folder + QStringLiteral("/cadastre.tab"), false, record) ||
        !window.OpenTableLayer(outlines, false, record, true)) {
        std::fprintf(stderr, "cannot open the catalogue: %s\n", qPrintable(LastMessage));
        return run;
    }
    engine::SetDialogRunner([](QDialog& d) {
        auto& pick = dynamic_cast<TFormGetTables&>(d);
        pick.ListBoxFiles->setCurrentItem(
            pick.ListBoxFiles->findItems(QStringLiteral("outlines"), Qt::MatchExactly).value(0));
        return int(QDialog::Accepted);
    });
    // The state every written row was left in, taken from the engine's table as it is written (the
    // table's files go with the window).
    CatalogueWriteProbeScope probe([&run](const engine::Feature& Written) {
        const std::shared_ptr<engine::OpenTable> table = Written.Layer()->Table();
        const QString name = QFileInfo(Written.Layer()->FileSpec()).fileName();
        table->Storage->ReadRow(Written.FeatureKey(), run.Rows[name][Written.FeatureKey()]);
        run.Fields.emplace(name, table->Storage->Fields());
        if (name == QStringLiteral("dilanka_cdb.tab") || run.Plots.empty())
            run.Plots.emplace_back();
        run.Plots.back().emplace_back(name, Written.FeatureKey());
    });
    LastMessage.clear();
    const auto t = Clock::now();
    UpdatePlotFromObject(window, true);
    run.Ms = msSince(t);
    engine::SetDialogRunner({});
    if (LastMessage != QStringLiteral("Завершено.")) {
        std::fprintf(stderr, "the batch did not complete: %s\n", qPrintable(LastMessage));
        run.Ms = -1;
        return run;
    }
    // The window's working copies hold what the run wrote.
    const auto workFile = [&](const QString& Name) {
        for (const TMapXLayer* layer : window.FLayers)
            if (QFileInfo(layer->FileName).fileName().compare(Name, Qt::CaseInsensitive) == 0)
                return layer->WorkFile.isEmpty() ? layer->FileName : layer->WorkFile;
        return Name;
    };
    run.Unlike = RowsUnlike(run, "our", workFile);
    if (run.Unlike)
        std::fprintf(stderr, "cascade: %d rows of our files read back otherwise than written\n", run.Unlike);
    return run;
}

// GDAL's errors kept from stderr for a scope.
struct QuietErrors {
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

struct FeatureFree {
    void operator()(OGRFeature* F) const { OGRFeature::DestroyFeature(F); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureFree>;

// The rows the run wrote, rewritten into Peer (a copy of the catalogue as it was before the run)
// by their row numbers with the geometry, style and values the run gave them: a plain GDAL loop
// over the writes in the run's order, each table's files brought up to date once, when the loop
// ends, and synced to the disk, as the run does. GDAL's MapInfo writer keeps the old style of a row rewritten
// in place whose geometry and values did not change, so a row whose style text changes is deleted and written
// again, as the engine does. GDAL's writer breaks a table when a handle that has written goes on
// to rewrite or delete rows, so a table's dataset is opened again before every rewrite or delete
// through a handle that has written, as the engine does. The rows, and which of them change their
// style, are made ready before the clock starts. -1 when a row is refused.
double GdalRewrite(const Run& Written, const QString& Peer)
{
    struct Table {
        QString Path;
        GDALDataset* Ds = nullptr;
        // Ds has written; Reopened: Ds is not the handle the rows were made for.
        bool Wrote = false;
        bool Reopened = false;
        std::map<int, FeaturePtr> Rows;
        // Whether the driver takes texts in UTF-8 and recodes them to the table's charset (as the
        // engine asks it), or takes them in that charset.
        bool Utf8 = false;
    };
    struct Write {
        Table* Target = nullptr;
        OGRFeature* Row = nullptr;
        bool Restyled = false;
    };
    std::map<QString, Table> tables;
    for (const auto& [name, rows] : Written.Rows) {
        const QString path = Peer + QLatin1Char('/') + name;
        Table& t = tables[name];
        t.Path = path;
        t.Ds = static_cast<GDALDataset*>(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        if (!t.Ds)
            return -1;
        OGRFeatureDefn* defn = t.Ds->GetLayer(0)->GetLayerDefn();
        t.Utf8 = t.Ds->GetLayer(0)->TestCapability(OLCStringsAsUTF8);
        const QList<engine::FieldDef>& fields = Written.Fields.at(name);
        for (const auto& [key, record] : rows) {
            FeaturePtr f(OGRFeature::CreateFeature(defn));
            f->SetFID(key);
            for (int i = 0; i < int(fields.size()) && i < int(record.Values.size()); ++i) {
                const QVariant& v = record.Values[i];
                const QString text = v.typeId() == QMetaType::Bool ? (v.toBool() ? "T" : "F") : v.toString();
                f->SetField(fields[i].Name.toUtf8().constData(),
                            engine::mapinfo::encodeText(text, t.Utf8).constData());
            }
            engine::MapInfoSideStore::Entry entry;
            engine::mapinfo::prepareObject(*f, record.Geometry, record.ObjectStyle, t.Utf8, entry);
            t.Rows[key] = std::move(f);
        }
    }
    // The style text each row holds before the loop (as the engine writes it, which is how the
    // engine tells a change of style), read through a table of its own.
    std::map<QString, std::map<int, std::string>> styles;
    for (const auto& [name, rows] : Written.Rows) {
        std::unique_ptr<engine::MapInfoTable> before;
        try {
            before = engine::MapInfoTable::Open(Peer + QLatin1Char('/') + name, false);
        } catch (const std::exception&) {
            return -1;
        }
        const Table& t = tables.at(name);
        OGRFeatureDefn* defn = t.Ds->GetLayer(0)->GetLayerDefn();
        for (const auto& entry : rows) {
            engine::Record was;
            if (!before->ReadRow(entry.first, was))
                return -1;
            FeaturePtr f(OGRFeature::CreateFeature(defn));
            engine::MapInfoSideStore::Entry side;
            engine::mapinfo::prepareObject(*f, was.Geometry, was.ObjectStyle, t.Utf8, side);
            styles[name][entry.first] = f->GetStyleString() ? f->GetStyleString() : "";
        }
    }
    std::vector<std::vector<Write>> plots;
    for (const auto& plot : Written.Plots) {
        std::vector<Write>& writes = plots.emplace_back();
        for (const auto& [name, key] : plot) {
            Table& t = tables.at(name);
            OGRFeature* f = t.Rows.at(key).get();
            std::string& before = styles[name][key];
            const std::string after = f->GetStyleString() ? f->GetStyleString() : "";
            writes.push_back({&t, f, after != before});
            before = after;
        }
    }
    size_t rows = 0, refused = 0;
    const auto start = Clock::now();
    {
        QuietErrors quiet;
        std::set<Table*> touched;
        for (const std::vector<Write>& plot : plots) {
            for (const Write& w : plot) {
                Table& t = *w.Target;
                // A handle that has written is opened again; a row made for an earlier handle
                // is copied into one of this handle's.
                FeaturePtr copy;
                const auto fresh = [&]() -> OGRFeature* {
                    if (t.Wrote) {
                        GDALClose(t.Ds);
                        t.Ds = static_cast<GDALDataset*>(GDALOpenEx(t.Path.toUtf8().constData(),
                                                                    GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr,
                                                                    nullptr, nullptr));
                        if (!t.Ds)
                            return nullptr;
                        t.Reopened = true;
                    }
                    t.Wrote = true;
                    if (!t.Reopened)
                        return w.Row;
                    copy.reset(OGRFeature::CreateFeature(t.Ds->GetLayer(0)->GetLayerDefn()));
                    copy->SetFrom(w.Row);
                    copy->SetFID(w.Row->GetFID());
                    return copy.get();
                };
                OGRFeature* row = fresh();
                if (!row)
                    return -1;
                if (w.Restyled) {
                    if (t.Ds->GetLayer(0)->DeleteFeature(row->GetFID()) != OGRERR_NONE)
                        ++refused;
                    if (!(row = fresh()))
                        return -1;
                }
                OGRLayer* layer = t.Ds->GetLayer(0);
                if (layer->SetFeature(row) != OGRERR_NONE) {
                    if (refused < 3)
                        std::fprintf(stderr, "cascade_writes: GDAL refused row %lld of %s: %s\n",
                                     static_cast<long long>(row->GetFID()), layer->GetName(),
                                     CPLGetLastErrorMsg());
                    ++refused;
                }
                touched.insert(w.Target);
                ++rows;
            }
        }
        for (Table* t : touched)
            if (t->Ds->GetLayer(0)->SyncToDisk() != OGRERR_NONE)
                ++refused;
        for (auto& entry : tables) {
            GDALClose(entry.second.Ds);
            entry.second.Ds = nullptr;
        }
        // The files written reach the disk, as the engine's written tables do.
        for (Table* t : touched)
            if (!syncTable(t->Path))
                ++refused;
    }
    const double ms = msSince(start);
    if (refused)
        std::fprintf(stderr, "cascade_writes: GDAL refused %zu of %zu rewrites\n", refused, rows);
    return rows == 0 ? -1 : ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    PointCoordRoundToUse = false;
    mxProjection plan;
    if (!CataloguePlan(plan))
        return 1;

    // --quick: catalogues of 2,000 and 1,000 plots, for trying a change out (not the figure).
    const bool quick = hasArg(argc, argv, "--quick");
    const int largePlots = quick ? 2000 : 20000, smallPlots = quick ? 1000 : 2000;
    // A folder of its own for every run; a run's folder goes once the run has been checked.
    const auto newFolder = [&](const char* Kind) { return program.Folder(Kind); };
    // Each run works on a copy of one of the two catalogues, made once.
    const QString largeCatalogue = newFolder("catalogue"), smallCatalogue = newFolder("catalogue");
    if (!MakeCatalogue(largeCatalogue, largePlots, plan) ||
        !MakeCatalogue(smallCatalogue, smallPlots, plan)) {
        std::fprintf(stderr, "cannot make the catalogues\n");
        return 1;
    }
    QString folder = newFolder("large");
    const Run written = UpdateCatalogue(folder, largeCatalogue, largePlots);
    QDir(folder).removeRecursively();
    if (written.Ms < 0)
        return 1;
    int unlike = written.Unlike;
    double ours = 1e300, small = 1e300, gdal = 1e300;
    for (int round = 0; round < 3; ++round) {
        folder = newFolder("small");
        const Run peer = UpdateCatalogue(folder, smallCatalogue, smallPlots);
        QDir(folder).removeRecursively();
        if (peer.Ms < 0)
            return 1;
        unlike += peer.Unlike;
        small = std::min(small, peer.Ms);

        // The plain loop rewrites what our run wrote into a fresh copy of its catalogue.
        folder = newFolder("fresh");
        if (!CopyCatalogue(largeCatalogue, folder)) {
            std::fprintf(stderr, "cannot copy the catalogue of %d plots\n", largePlots);
            return 1;
        }
        const double loop = GdalRewrite(written, folder);
        if (loop < 0)
            return 1;
        const int peerUnlike = RowsUnlike(
            written, "the peer's", [&](const QString& Name) { return folder + QLatin1Char('/') + Name; });
        QDir(folder).removeRecursively();
        if (peerUnlike)
            std::fprintf(stderr, "cascade_writes: %d rows of the peer read back otherwise than ours\n",
                         peerUnlike);
        unlike += peerUnlike;
        gdal = std::min(gdal, loop);

        folder = newFolder("large");
        const Run run = UpdateCatalogue(folder, largeCatalogue, largePlots);
        QDir(folder).removeRecursively();
        if (run.Ms < 0)
            return 1;
        if (run.Plots != written.Plots) {
            std::fprintf(stderr, "cascade: a run of ours wrote other rows than the first\n");
            return 1;
        }
        unlike += run.Unlike;
        ours = std::min(ours, run.Ms);
    }
    // The plot update writes each table of the catalogue once, when the run ends (written anew, or
    // from a copy of its files in memory, and synced); the peer's loop must open a table's dataset
    // again before every rewrite, as GDAL's writer breaks a table otherwise.
    line("cascade_writes: 500 plot updates against a GDAL loop over the same rows", ours, gdal, 1.0);
    line("cascade_scaling: 500 plot updates in 20,000 plots against 2,000", ours, small);
    // Figures of runs that left their files otherwise than written do not count.
    return unlike ? 1 : 0;
}
