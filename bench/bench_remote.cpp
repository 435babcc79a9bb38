// A server table of 100,000 parcels (the test PostGIS that bench.sh starts): opening it into a map
// window as a layer, as the program opens a ".сервер" name, and reading every object with its
// values, against a plain GDAL loop reading the same rows over its own connection. The figure is the
// best of five runs of each, taken in turn (on a busy machine either side is slowed now and then).
#include "BenchParcels.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapXLayer.h"
#include "core/remote/RemoteConnections.h"
#include "core/remote/RemoteNames.h"
#include "core/remote/RemotePasswords.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngine.h"

#include <QApplication>

using namespace bench;

namespace {

QString Env(const char* Name)
{
    return qEnvironmentVariable(Name);
}

// The GDAL connection string of the server's database for its owner.
QByteArray Connect()
{
    return QStringLiteral("PG:host='%1' port='%2' dbname='%3' user='%4' password='%5'")
        .arg(Env("VELDMARK_TEST_PG_HOST"), Env("VELDMARK_TEST_PG_PORT"), Env("VELDMARK_TEST_PG_DB"),
             Env("VELDMARK_TEST_PG_USER"), Env("VELDMARK_TEST_PG_PASSWORD"))
        .toUtf8();
}

// The parcels written into the server table "bench_parcels" (replaced), by COPY in one transaction.
bool MakeServerTable(const Scale& S)
{
    CPLSetConfigOption("PG_USE_COPY", "YES");
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Connect().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!ds)
        return false;
    CPLStringList lco;
    lco.SetNameValue("OVERWRITE", "YES");
    lco.SetNameValue("GEOMETRY_NAME", "geom");
    lco.SetNameValue("FID", "id");
    lco.SetNameValue("SPATIAL_INDEX", "GIST");
    OGRLayer* layer = ds->CreateLayer("bench_parcels", nullptr, wkbPolygon, lco.List());
    bool ok = layer != nullptr;
    if (ok) {
        OGRFieldDefn id("obj_id", OFTInteger);
        OGRFieldDefn name("name", OFTString);
        name.SetWidth(30);
        OGRFieldDefn area("area", OFTReal);
        ok = layer->CreateField(&id) == OGRERR_NONE && layer->CreateField(&name) == OGRERR_NONE &&
             layer->CreateField(&area) == OGRERR_NONE;
    }
    std::mt19937 rng(11);
    ok = ok && layer->StartTransaction() == OGRERR_NONE;
    for (int i = 0; ok && i < S.Parcels; ++i) {
        OGRPolygon poly = parcel(i, S.Grid, rng);
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, i + 1);
        f->SetField(1, "parcel");
        f->SetField(2, poly.get_Area());
        f->SetGeometry(&poly);
        ok = layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
    }
    ok = ok && layer->CommitTransaction() == OGRERR_NONE;
    GDALClose(ds);
    CPLSetConfigOption("PG_USE_COPY", nullptr);
    return ok;
}

// The peer: every row's geometry and values read by GDAL; the number of vertices read.
double ReadWithGdal(long long& Vertices)
{
    const auto t = Clock::now();
    Vertices = 0;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Connect().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds ? ds->GetLayerByName("bench_parcels") : nullptr;
    if (layer)
        for (auto& f : *layer) {
            if (const OGRGeometry* g = f->GetGeometryRef())
                if (g->getGeometryType() == wkbPolygon)
                    Vertices += g->toPolygon()->getExteriorRing()->getNumPoints();
            for (int i = 0; i < f->GetFieldCount(); ++i)
                (void)f->GetFieldAsString(i);
        }
    if (ds)
        GDALClose(ds);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    engine::RegisterGdalDrivers();
    if (Env("VELDMARK_TEST_PG_HOST").isEmpty()) {
        std::printf("server table open and read: skipped, no test server (bench.sh starts one)\n");
        return 0;
    }
    const Scale scale = scaleOf(argc, argv);
    if (!MakeServerTable(scale)) {
        std::fprintf(stderr, "the server table could not be written: %s\n", CPLGetLastErrorMsg());
        return 1;
    }

    TRemoteConnection connection;
    connection.Kind = QStringLiteral("POSTGIS");
    connection.Server = Env("VELDMARK_TEST_PG_HOST") + QLatin1Char(',') + Env("VELDMARK_TEST_PG_PORT");
    connection.User = Env("VELDMARK_TEST_PG_USER");
    connection.Database = Env("VELDMARK_TEST_PG_DB");
    connection.Password = Env("VELDMARK_TEST_PG_PASSWORD");
    remotepasswords::Remember(connection);
    // Server layers of the PostGIS kind read the program's own PostGIS data source.
    RemotePostgis.Server = Env("VELDMARK_TEST_PG_HOST");
    RemotePostgis.Port = Env("VELDMARK_TEST_PG_PORT").toInt();
    RemotePostgis.Database = connection.Database;
    RemotePostgis.User = connection.User;
    RemotePostgis.Password = connection.Password;
    QString name;
    RemoteConnectionToFileName(connection, QStringLiteral("bench_parcels"), true, name);

    long long peerVertices = 0;
    ReadWithGdal(peerVertices); // the server's caches warmed for both sides
    QWidget main;
    long long ourVertices = 0;
    bool opened = true;
    // Each run of ours opens the table into a map window of its own, made before the clock starts.
    const auto [ours, peer] = bestInTurn(
        [&] {
            if (!opened)
                return 0.0;
            TFormMainMap window(&main);
            const auto t = Clock::now();
            TMapXLayer* rec = nullptr;
            if (!window.OpenRemoteLayer(name, true, rec) || !rec) {
                opened = false;
                return 0.0;
            }
            ourVertices = 0;
            const engine::Features all = rec->Layer->AllFeatures();
            for (const engine::Feature& f : all) {
                ourVertices += f.Parts().PointCount();
                (void)rec->Layer->RowData(f.FeatureKey());
            }
            return msSince(t);
        },
        [&] { return ReadWithGdal(peerVertices); }, 5);
    if (!opened) {
        std::fprintf(stderr, "the server table did not open\n");
        return 1;
    }
    // The engine keeps a ring without its closing vertex, GDAL with it.
    if (ourVertices != peerVertices && ourVertices + scale.Parcels != peerVertices)
        std::fprintf(stderr, "vertices read: %lld, GDAL: %lld\n", ourVertices, peerVertices);
    line("server table open and read", ours, peer, 1.0);
    return 0;
}
