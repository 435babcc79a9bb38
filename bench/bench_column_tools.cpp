// The table tools of the map window on the 100,000-parcel table: "Площадь объекта (га)" over every
// object and a replace in one text field, each against a plain GDAL loop doing the same to a copy of
// the table, and "Кол-во пересечений объектов" of 10,000 parcels against the 100,000 against a GEOS
// STRtree query loop with the same predicate, its counts written into a copy. Each figure is the
// best of three runs taken in turn with its peer. Every run has fresh tables of its own, made before
// the clocks start: ours, copies of both tables opened in a map window of its own; the peer, its own
// copies. As in a single run, the replace follows the area update on the same tables, and the
// intersection count follows both.
#include "BenchDurable.h"
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/layers/MapXLayer.h"
#include "documents/ColumnUpdate.h"
#include "documents/TFormFindReplaceTable.h"
#include "documents/TableSearchSettings.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <geos_c.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

using namespace bench;

namespace {

// Opens a copy of the table for update and runs Body over every feature (writing it back when Body
// says so), then syncs the files to the disk; the time of the loop.
template <typename Body> double gdalLoop(const QString& Path, Body&& Change)
{
    const auto t = Clock::now();
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!ds)
        return -1;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    OGRFeature* f;
    while ((f = layer->GetNextFeature()) != nullptr) {
        if (Change(*f) && layer->SetFeature(f) != OGRERR_NONE) {
            std::fprintf(stderr, "GDAL could not write feature %lld of %s\n",
                         static_cast<long long>(f->GetFID()), qPrintable(Path));
            OGRFeature::DestroyFeature(f);
            GDALClose(ds);
            return -1;
        }
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    // The files written reach the disk, as ours are synced when the table is written.
    if (!syncTable(Path))
        return -1;
    return msSince(t);
}

// The 10,000 parcels' intersections with the 100,000 through a GEOS STRtree, written into "obj_id" of
// a copy of the small table, as ours writes them into the table. The tree is built before the clock
// starts, as the table's index is when it opens (GEOS builds it at the first query).
double geosCounts(const QString& Big, const QString& Small, const QString& SmallCopy, long& Total)
{
    GEOSContextHandle_t ctx = GEOS_init_r();
    auto read = [&](const QString& Path) {
        std::vector<GEOSGeometry*> geoms;
        GDALDataset* ds = static_cast<GDALDataset*>(
            GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        for (auto& f : *ds->GetLayer(0))
            geoms.push_back(f->GetGeometryRef()->exportToGEOS(ctx));
        GDALClose(ds);
        return geoms;
    };
    const std::vector<GEOSGeometry*> big = read(Big), small = read(Small);
    GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
    for (GEOSGeometry* g : big)
        GEOSSTRtree_insert_r(ctx, tree, g, g);
    GEOSGeometry* away = GEOSGeom_createPointFromXY_r(ctx, -1e9, -1e9);
    GEOSSTRtree_query_r(
        ctx, tree, away, [](void*, void*) {}, nullptr);
    GEOSGeom_destroy_r(ctx, away);
    const auto t = Clock::now();
    std::vector<long> counts;
    counts.reserve(small.size());
    Total = 0;
    for (GEOSGeometry* g : small) {
        struct Query {
            GEOSContextHandle_t Ctx;
            const GEOSPreparedGeometry* Prepared;
            long Count;
        } q{ctx, GEOSPrepare_r(ctx, g), 0};
        GEOSSTRtree_query_r(
            ctx, tree, g,
            [](void* Item, void* Data) {
                auto* query = static_cast<Query*>(Data);
                if (GEOSPreparedIntersects_r(query->Ctx, query->Prepared, static_cast<GEOSGeometry*>(Item)) ==
                    1)
                    ++query->Count;
            },
            &q);
        GEOSPreparedGeom_destroy_r(ctx, q.Prepared);
        Total += q.Count;
        counts.push_back(q.Count);
    }
    const double searched = msSince(t);
    size_t row = 0;
    const double written = gdalLoop(SmallCopy, [&](OGRFeature& F) {
        F.SetField("obj_id", static_cast<int>(row < counts.size() ? counts[row] : 0));
        ++row;
        return true;
    });
    const double ms = written < 0 ? -1 : searched + written;
    GEOSSTRtree_destroy_r(ctx, tree);
    for (GEOSGeometry* g : big)
        GEOSGeom_destroy_r(ctx, g);
    for (GEOSGeometry* g : small)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QDir dir(program.Dir().path());
    const Scale scale = scaleOf(argc, argv);
    const QString file = dir.filePath(QStringLiteral("parcels.tab"));
    Scale smallScale = scale;
    smallScale.Parcels = scale.Parcels / 10;
    const QString smallFile = dir.filePath(QStringLiteral("small.tab"));
    if (!makeTable(file, scale, 7) || !makeTable(smallFile, smallScale, 11))
        return 1;

    // The three runs' tables: for ours, copies of both opened in a map window of its own; for the
    // peer, copies of both.
    struct Window {
        QWidget Host;
        TFormMainMap Map{&Host};
        TWindowLayers Layers{Map};
        TMapXLayer* Parcels = nullptr;
        TMapXLayer* Small = nullptr;
    };
    std::vector<std::unique_ptr<Window>> windows;
    QStringList peerFiles, smallPeerFiles;
    for (int run = 1; run <= 3; ++run) {
        const QString ours = dir.filePath(QStringLiteral("parcels%1.tab").arg(run));
        const QString smallOurs = dir.filePath(QStringLiteral("small%1.tab").arg(run));
        peerFiles << dir.filePath(QStringLiteral("peer%1.tab").arg(run));
        smallPeerFiles << dir.filePath(QStringLiteral("small_peer%1.tab").arg(run));
        if (!copyTable(file, ours) || !copyTable(smallFile, smallOurs) ||
            !copyTable(file, peerFiles.last()) || !copyTable(smallFile, smallPeerFiles.last()))
            return 1;
        windows.push_back(std::make_unique<Window>());
        Window& w = *windows.back();
        if (!w.Map.OpenTableLayer(ours, false, w.Parcels, true) || !w.Parcels ||
            !w.Map.OpenTableLayer(smallOurs, false, w.Small, true) || !w.Small)
            return 1;
    }
    // A peer's run that fails is reported by it and fails the benchmark.
    bool failed = false;
    const auto peerTime = [&failed](double Ms) {
        failed = failed || Ms < 0;
        return Ms;
    };

    // "Площадь объекта (га)" at 2 decimals into "area".
    int run = 0, peerRun = 0;
    double ours = 0, peer = 0;
    std::tie(ours, peer) = bestInTurn(
        [&] {
            Window& w = *windows[run++];
            TColumnUpdate area;
            area.TableName = w.Parcels->Name;
            area.FieldName = QStringLiteral("area");
            area.Function = TUpdateFunction::AreaHectare;
            area.SourceTable = w.Parcels->Name;
            area.Precision = 2;
            const auto t = Clock::now();
            UpdateColumnValues(w.Layers, area);
            const double ms = msSince(t);
            const QString written = w.Parcels->GetDataset()->Value(1, QStringLiteral("area"));
            if (written.isEmpty() || written.toDouble() > 1.0 || !LastMessage.isEmpty())
                std::fprintf(stderr, "area not written: \"%s\" %s\n", qPrintable(written),
                             qPrintable(LastMessage));
            return ms;
        },
        [&] {
            return peerTime(gdalLoop(peerFiles[peerRun++], [](OGRFeature& F) {
                const double ha = static_cast<OGRPolygon*>(F.GetGeometryRef())->get_Area() / 10000.0;
                F.SetField("area", std::round(ha * 100.0) / 100.0);
                return true;
            }));
        });
    if (failed)
        return 1;
    line("column update, area in hectares", ours, peer, 1.0);

    // "parcel" replaced by "plot" in "name".
    run = peerRun = 0;
    std::tie(ours, peer) = bestInTurn(
        [&] {
            Window& w = *windows[run++];
            engine::SetDialogRunner([&w](QDialog& D) {
                auto& find = dynamic_cast<TFormFindReplaceTable&>(D);
                find.ComboBoxTables->setCurrentIndex(find.ComboBoxTables->findText(w.Parcels->Name));
                find.ComboBoxFields->setCurrentIndex(find.ComboBoxFields->findText(QStringLiteral("name")));
                find.EditWhat->setText(QStringLiteral("parcel"));
                find.CheckBoxReplase->setChecked(true);
                find.EditReplaceTo->setText(QStringLiteral("plot"));
                return int(QDialog::Accepted);
            });
            const auto t = Clock::now();
            FindAndReplace(w.Map);
            const double ms = msSince(t);
            engine::SetDialogRunner({});
            if (w.Parcels->GetDataset()->Value(scale.Parcels, QStringLiteral("name")) !=
                QStringLiteral("plot"))
                std::fprintf(stderr, "replace not written\n");
            return ms;
        },
        [&] {
            return peerTime(gdalLoop(peerFiles[peerRun++], [](OGRFeature& F) {
                QString name = QString::fromUtf8(F.GetFieldAsString("name"));
                if (!name.contains(QStringLiteral("parcel"), Qt::CaseInsensitive))
                    return false;
                name.replace(QStringLiteral("parcel"), QStringLiteral("plot"), Qt::CaseInsensitive);
                F.SetField("name", name.toUtf8().constData());
                return true;
            }));
        });
    if (failed)
        return 1;
    line("find and replace in a text field", ours, peer, 1.0);

    // "Кол-во пересечений объектов" of the 10,000 against the 100,000 into "obj_id".
    long total = 0;
    run = peerRun = 0;
    std::tie(ours, peer) = bestInTurn(
        [&] {
            Window& w = *windows[run++];
            TColumnUpdate count;
            count.TableName = w.Small->Name;
            count.FieldName = QStringLiteral("obj_id");
            count.Function = TUpdateFunction::Intersections;
            count.SourceTable = w.Parcels->Name;
            const auto t = Clock::now();
            UpdateColumnValues(w.Layers, count);
            const double ms = msSince(t);
            long ourTotal = 0;
            for (const engine::Feature& f : w.Small->Layer->AllFeatures())
                ourTotal += w.Small->GetDataset()->Value(f, QStringLiteral("obj_id")).toLong();
            if (ourTotal != total)
                std::fprintf(stderr, "intersection counts differ: %ld (GEOS: %ld)\n", ourTotal, total);
            return ms;
        },
        [&] { return peerTime(geosCounts(file, smallFile, smallPeerFiles[peerRun++], total)); });
    if (failed)
        return 1;
    line("column update, intersections 10,000 x 100,000", ours, peer, 1.0);
    return 0;
}
