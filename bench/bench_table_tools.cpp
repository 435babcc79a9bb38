// The main window's table tools on the 100,000-parcel set: "Импорт ESRI Shape (*.shp)" of one
// 100,000-polygon shapefile against GDAL's own vector translation into a MapInfo table, and
// "Собрать таблицы" of 20 tables of 5,000 records each against a plain GDAL loop writing them into a
// new table (and, without a goal, against appending them to a copy of the first). Both
// commands run whole, as from the menu, up to the result table opened in a map window; the opening
// is also timed apart (no goal) so that a miss shows where the time went. Each figure is the best of
// three runs taken in turn with its peer, every run from and into files of its own; the opening is
// timed after each of our runs and its line shows the best of those openings beside the best run
// of the peer (the same peer figure as its command's line).
#include "BenchDurable.h"
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/dialogs/TFormProposeOpen.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/MapGlobal.h"
#include "documents/TableTools.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngine.h"
#include "engine/view/EngineDialog.h"

#include <gdal_utils.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace bench;

namespace {

constexpr int MergeTables = 20;
constexpr int MergeRecords = 5000;

// The parcel table of makeTable written as a shapefile: the same objects and fields, no style.
bool makeShapefile(const QString& Path, int Parcels, int Grid, unsigned Seed)
{
    GDALDriver* driver = engine::GdalDriver("ESRI Shapefile");
    GDALDataset* ds = driver->Create(Path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRLayer* layer = ds->CreateLayer("parcels", nullptr, wkbPolygon, nullptr);
    OGRFieldDefn id("obj_id", OFTInteger);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(30);
    OGRFieldDefn area("area", OFTReal);
    area.SetWidth(16);
    area.SetPrecision(4);
    layer->CreateField(&id);
    layer->CreateField(&name);
    layer->CreateField(&area);
    std::mt19937 rng(Seed);
    for (int i = 0; i < Parcels; ++i) {
        OGRPolygon poly = parcel(i, Grid, rng);
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, i + 1);
        f->SetField(1, "parcel");
        f->SetField(2, poly.get_Area());
        f->SetGeometry(&poly);
        const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
        if (!ok) {
            GDALClose(ds);
            return false;
        }
    }
    GDALClose(ds);
    return true;
}

// GDAL's own translation of the shapefile into a MapInfo table, with the bounds and the charset
// (Windows Cyrillic) of the tables our import makes: the same fields, values and objects, and no
// style text on either side (a shapefile has none).
double gdalTranslate(const QString& Source, const QString& Target, long& Count)
{
    const auto t = Clock::now();
    GDALDatasetH src = GDALOpenEx(Source.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!src)
        return -1;
    const auto n = [](auto V) { return QString::number(double(V), 'f', 0); };
    const QByteArray bounds = (QStringLiteral("BOUNDS=") + n(DefaultPlanBounds.XMin) + QLatin1Char(',') +
                               n(DefaultPlanBounds.YMin) + QLatin1Char(',') + n(DefaultPlanBounds.XMax) +
                               QLatin1Char(',') + n(DefaultPlanBounds.YMax))
                                  .toUtf8();
    const char* args[] = {"-f",    "MapInfo File",    "-lco", bounds.constData(), "-lco", "ENCODING=CP1251",
                          "-dsco", "ENCODING=CP1251", nullptr};
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(const_cast<char**>(args), nullptr);
    int failed = 0;
    GDALDatasetH out = GDALVectorTranslate(Target.toUtf8().constData(), nullptr, 1, &src, options, &failed);
    GDALVectorTranslateOptionsFree(options);
    if (out)
        GDALClose(out);
    GDALClose(src);
    const double ms = msSince(t);
    Count = out ? gdalCount(Target) : -1;
    return ms;
}

// The peer of the merge: a new table made by GDAL with the fields of the first, every record of
// every table (with its style) written into it.
double gdalMergeNew(const QStringList& Sources, const QString& Target, long& Count)
{
    const auto t = Clock::now();
    OGRLayer* target = nullptr;
    GDALDataset* out = bench::createMapInfoTable(Target, "merged", wkbPolygon, target);
    if (!out)
        return -1;
    for (int i = 0; i < Sources.size(); ++i) {
        GDALDataset* in = static_cast<GDALDataset*>(
            GDALOpenEx(Sources[i].toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        if (!in) {
            GDALClose(out);
            return -1;
        }
        OGRLayer* source = in->GetLayer(0);
        if (i == 0)
            for (int f = 0; f < source->GetLayerDefn()->GetFieldCount(); ++f)
                target->CreateField(source->GetLayerDefn()->GetFieldDefn(f));
        for (auto& f : *source) {
            OGRFeature* copy = OGRFeature::CreateFeature(target->GetLayerDefn());
            copy->SetFrom(f.get());
            copy->SetFID(OGRNullFID);
            const bool ok = target->CreateFeature(copy) == OGRERR_NONE;
            OGRFeature::DestroyFeature(copy);
            if (!ok) {
                GDALClose(in);
                GDALClose(out);
                return -1;
            }
        }
        GDALClose(in);
    }
    GDALClose(out);
    // The new table reaches the disk, as ours is synced when its files are written.
    if (!syncTable(Target))
        return -1;
    const double ms = msSince(t);
    Count = gdalCount(Target);
    return ms;
}

// The plain append loop: the first table copied, every record of the others added to it (GDAL's
// slow path; a line without a goal).
double gdalAppend(const QStringList& Sources, const QString& Target, long& Count)
{
    const auto t = Clock::now();
    if (!copyTable(Sources.first(), Target))
        return -1;
    GDALDataset* out = static_cast<GDALDataset*>(
        GDALOpenEx(Target.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!out)
        return -1;
    OGRLayer* target = out->GetLayer(0);
    for (int i = 1; i < Sources.size(); ++i) {
        GDALDataset* in = static_cast<GDALDataset*>(
            GDALOpenEx(Sources[i].toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        if (!in) {
            GDALClose(out);
            return -1;
        }
        for (auto& f : *in->GetLayer(0)) {
            OGRFeature* copy = OGRFeature::CreateFeature(target->GetLayerDefn());
            copy->SetFrom(f.get());
            copy->SetFID(OGRNullFID);
            const bool ok = target->CreateFeature(copy) == OGRERR_NONE;
            OGRFeature::DestroyFeature(copy);
            if (!ok) {
                GDALClose(in);
                GDALClose(out);
                return -1;
            }
        }
        GDALClose(in);
    }
    GDALClose(out);
    const double ms = msSince(t);
    Count = gdalCount(Target);
    return ms;
}

// The next parameter dialog gets these texts and check marks, then OK.
void fillParameters(const QList<std::pair<QString, QString>>& Texts,
                    const QList<std::pair<QString, bool>>& Checks)
{
    engine::SetDialogRunner([Texts, Checks](QDialog&) {
        for (const auto& [name, text] : Texts)
            if (auto* edit = qobject_cast<QLineEdit*>(FormDialog->FieldControl(name)))
                edit->setText(text);
        for (const auto& [name, on] : Checks)
            if (auto* box = qobject_cast<QCheckBox*>(FormDialog->FieldControl(name)))
                box->setChecked(on);
        FormDialog->BSave->click();
        return FormDialog->result();
    });
}

// Every map window of Main closed, without questions (nothing in them is edited).
void closeMaps(TFormMain& Main)
{
    for (TFormMainMap* w : Main.MapForms())
        delete w;
    QCoreApplication::processEvents();
}

// The time of opening Path into a fresh map window.
double openTime(const QString& Path)
{
    QWidget host;
    TFormMainMap window(&host);
    TMapXLayer* rec = nullptr;
    const auto t = Clock::now();
    window.OpenTableLayer(Path, false, rec, true);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QTemporaryDir& dir = program.Dir();
    InitMapEngine();
    const Scale scale = scaleOf(argc, argv);
    const QDir d(dir.path());
    FormDialog = new TFormDialog();
    TFormMainMap::InstallFactory();

    // The import: each run from its own copy of the shapefile, into its own folder.
    const QString shape = d.filePath(QStringLiteral("parcels.shp"));
    if (!makeShapefile(shape, scale.Parcels, scale.Grid, 7))
        return 1;
    const auto copyShape = [&](const QString& Folder) {
        for (const char* ext : {".shp", ".shx", ".dbf"})
            QFile::copy(d.filePath(QStringLiteral("parcels")) + QLatin1String(ext),
                        Folder + QStringLiteral("/parcels") + QLatin1String(ext));
        return Folder + QStringLiteral("/parcels.shp");
    };
    // No question about the last session's workspace at start.
    TFormMain::ProposeOpenExec = [](TFormProposeOpen&) { return int(QDialog::Rejected); };
    auto main = std::make_unique<TFormMain>();
    main->resize(1000, 700);
    main->show();
    // A peer's run that fails is reported and fails the benchmark.
    bool failed = false;
    double ours = 0, peer = 0, opening = 1e300;
    std::tie(ours, peer) = bestInTurn(
        [&] {
            const QString source = copyShape(program.Folder("ours"));
            fillParameters({{QStringLiteral("B0"), source}},
                           {{QStringLiteral("B1"), false}, {QStringLiteral("B2"), true}});
            const auto t = Clock::now();
            ImportShapeExecute(*main);
            const double ms = msSince(t);
            engine::SetDialogRunner({});
            const QString imported = QString(source).replace(QStringLiteral(".shp"), QStringLiteral(".tab"));
            const long ourCount = gdalCount(imported);
            if (ourCount != scale.Parcels || main->MapForms().size() != 1)
                std::fprintf(stderr, "import incomplete: %ld records, %lld windows; %s\n", ourCount,
                             static_cast<long long>(main->MapForms().size()), qPrintable(LastMessage));
            closeMaps(*main);
            opening = std::min(opening, openTime(imported));
            return ms;
        },
        [&] {
            const QString source = copyShape(program.Folder("peer"));
            long count = 0;
            const double ms = gdalTranslate(
                source, QString(source).replace(QStringLiteral(".shp"), QStringLiteral(".tab")), count);
            failed = failed || ms < 0;
            if (count != scale.Parcels)
                std::fprintf(stderr, "GDAL's import incomplete: %ld records\n", count);
            return ms;
        });
    if (failed)
        return 1;
    line("shapefile import, 100,000 polygons", ours, peer, 1.0);
    line("  of which opening the table in a map window", opening, peer);

    // The merge: the same 20 tables each run, merged into a table of the run's own.
    QStringList sources;
    Scale part;
    part.Parcels = MergeRecords;
    part.Grid = 71;
    for (int i = 0; i < MergeTables; ++i) {
        const QString file = d.filePath(QStringLiteral("part%1.tab").arg(i + 1, 2, 10, QLatin1Char('0')));
        if (!makeTable(file, part, 100 + i))
            return 1;
        sources << file;
    }
    opening = 1e300;
    std::tie(ours, peer) = bestInTurn(
        [&] {
            const QString folder = program.Folder("ours");
            const QString merged = QDir(folder).filePath(QStringLiteral("merged.tab"));
            fillParameters(
                {{QStringLiteral("B0"), sources.join(QLatin1Char(';'))}, {QStringLiteral("B1"), merged}},
                {{QStringLiteral("B3"), false}});
            const auto t = Clock::now();
            MergeTablesExecute(*main);
            const double ms = msSince(t);
            engine::SetDialogRunner({});
            const long mergedCount = gdalCount(merged);
            if (mergedCount != MergeTables * MergeRecords || main->MapForms().size() != 1)
                std::fprintf(stderr, "merge incomplete: %ld records, %lld windows; %s\n", mergedCount,
                             static_cast<long long>(main->MapForms().size()), qPrintable(LastMessage));
            // Opened again while the merge's own map window still shows it.
            opening = std::min(opening, openTime(merged));
            closeMaps(*main);
            return ms;
        },
        [&] {
            const QString folder = program.Folder("peer");
            long count = 0;
            const double ms =
                gdalMergeNew(sources, QDir(folder).filePath(QStringLiteral("merged.tab")), count);
            failed = failed || ms < 0;
            if (count != MergeTables * MergeRecords)
                std::fprintf(stderr, "GDAL's merge incomplete: %ld records\n", count);
            return ms;
        });
    if (failed)
        return 1;
    // The merged table is written by GDAL's MapInfo writer as the peer's is (anew, once, at the
    // end); every record is first read from its source table, matched to the target's fields by
    // name and kept in the target's rows in memory.
    line("merging 20 tables of 5,000 records", ours, peer, 1.0);
    line("  of which opening the table in a map window", opening, peer);
    {
        // The append loop, against the best of our runs above.
        double append = 1e300;
        for (int i = 0; i < 3; ++i) {
            const QString folder = program.Folder("append");
            long count = 0;
            const double ms = gdalAppend(sources, QDir(folder).filePath(QStringLiteral("merged.tab")), count);
            if (ms < 0 || count != MergeTables * MergeRecords)
                return 1;
            append = std::min(append, ms);
        }
        line("merging 20 tables, against GDAL appending to a copy of the first", ours, append);
    }
    closeMaps(*main);
    main.reset();
    delete FormDialog;
    DoneMapEngine();
    return 0;
}
