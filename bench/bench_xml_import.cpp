// Cadastral XML and JSON coordinate imports. xml_import: 500 generated XML files, each with one plot
// of 100 boundary points, four land uses and four adjoining owners, every kind imported in one run
// (as the "Импорт XML" command reads its files) into one table shown in a map window, against a bare
// QXmlStreamReader pass over the same files collecting the same points and texts plus a plain GDAL
// write of the same regions and lines with the same field values and styles (the table must hold
// them: the cadastral number and address parts, land codes, areas and owners' names, and each
// kind's outline colour). json_import: a MultiPolygon of 100,000 points into a table shown in a map
// window, against nlohmann's parse plus a plain GDAL write of the same region. Each peer syncs its
// table's files to the disk as ours are. Each figure is the
// best of three runs taken in turn with its peer (the XML import: five, as a busy machine slows
// either side now and then); each run writes a table of its own, made (and opened) before its clock
// starts.
#include "BenchDurable.h"
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeImportTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/xml/CadastralXmlImportWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <vector>

using namespace bench;

namespace {

constexpr int Files = 500;
constexpr int RingPoints = 100;
constexpr int JsonPoints = 100000;
const char* const Bounds = "-10000000,-10000000,10000000,10000000";

struct RawPoint {
    double X, Y;
};

QString pointXml(int Id, double North, double East)
{
    return QStringLiteral("<Point><UIDP>%1</UIDP><X>%2</X><Y>%3</Y></Point>")
        .arg(Id)
        .arg(North, 0, 'f', 2)
        .arg(East, 0, 'f', 2);
}

QString linesXml(std::initializer_list<int> Ids)
{
    QString text = QStringLiteral("<Lines>");
    for (int id : Ids)
        text += QStringLiteral("<Line><ULID>%1</ULID></Line>").arg(id);
    return text + QStringLiteral("</Lines>");
}

// Points 1..100 on a circle and 101 at its centre; lines 1..4 the quarter arcs, lines 11..14 from an
// arc's end through the centre back to its start.
QString fileXml(int N)
{
    const double north = Origin + (N / 25) * Cell, east = Origin + (N % 25) * Cell;
    QString points;
    for (int i = 0; i < RingPoints; ++i) {
        const double a = 2 * M_PI * i / RingPoints;
        points += pointXml(i + 1, north + 40 * std::sin(a), east + 40 * std::cos(a));
    }
    points += pointXml(RingPoints + 1, north, east);
    const int quarter = RingPoints / 4;
    QString lines;
    for (int k = 0; k < 4; ++k) {
        QString arc;
        for (int i = 0; i <= quarter; ++i)
            arc += QStringLiteral("<P>%1</P>").arg((k * quarter + i) % RingPoints + 1);
        lines += QStringLiteral("<PL><ULID>%1</ULID><Points>%2</Points></PL>").arg(k + 1).arg(arc);
        lines += QStringLiteral("<PL><ULID>%1</ULID><Points><P>%2</P><P>%3</P><P>%4</P></Points></PL>")
                     .arg(k + 11)
                     .arg(((k + 1) * quarter) % RingPoints + 1)
                     .arg(RingPoints + 1)
                     .arg(k * quarter + 1);
    }
    QString lands, adjoiners;
    for (int k = 0; k < 4; ++k) {
        lands += QStringLiteral(
                     "<LandParcelInfo><LandCode>00%1</LandCode><MetricInfo><Area><Size>0.1</Size></Area>"
                     "<Externals><Boundary>%2</Boundary></Externals></MetricInfo></LandParcelInfo>")
                     .arg(k + 1)
                     .arg(linesXml({k + 1, k + 11}));
        adjoiners +=
            QStringLiteral("<AdjacentUnitInfo><AdditionalInfoBlock><AdditionalInfo>Сусід %1</AdditionalInfo>"
                           "</AdditionalInfoBlock><AdjacentBoundary>%2</AdjacentBoundary></AdjacentUnitInfo>")
                .arg(k + 1)
                .arg(linesXml({k + 1}));
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UkrainianCadastralExchangeFile><InfoPart>"
               "<MetricInfo><PointInfo>%1</PointInfo><Polyline>%2</Polyline></MetricInfo>"
               "<CadastralZoneInfo><KOATUU>3220880000</KOATUU><CadastralZoneNumber>01</CadastralZoneNumber>"
               "<CadastralQuarters><CadastralQuarterInfo><CadastralQuarterNumber>002</CadastralQuarterNumber>"
               "<Parcels><ParcelInfo><ParcelMetricInfo><ParcelID>%3</ParcelID><Area><Size>0.5</Size></Area>"
               "<Externals><Boundary>%4</Boundary></Externals></ParcelMetricInfo>"
               "<ParcelLocationInfo><Settlement>Київ</Settlement><ParcelAddress><StreetType>вул.</StreetType>"
               "<StreetName>Сонячна</StreetName><Building>%5</Building></ParcelAddress></ParcelLocationInfo>"
               "<CategoryPurposeInfo><Category>100</Category><Use>забудова</Use><Purpose>02.01</Purpose>"
               "</CategoryPurposeInfo><LandsParcel>%6</LandsParcel><AdjacentUnits>%7</AdjacentUnits>"
               "</ParcelInfo></Parcels></CadastralQuarterInfo></CadastralQuarters></CadastralZoneInfo>"
               "</InfoPart></UkrainianCadastralExchangeFile>")
        .arg(points, lines)
        .arg(N % 10000, 4, 10, QLatin1Char('0'))
        .arg(linesXml({1, 2, 3, 4}))
        .arg(N)
        .arg(lands, adjoiners);
}

bool writeFile(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

QByteArray readAll(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

OGRLayer* createLayer(GDALDataset* Ds, OGRwkbGeometryType Type)
{
    CPLStringList lco;
    lco.SetNameValue("BOUNDS", Bounds);
    OGRLayer* layer = Ds->CreateLayer("peer", nullptr, Type, lco.List());
    const engine::Fields fields = ExchangeImportFields(25);
    for (int i = 1; i <= fields.Count(); ++i) {
        OGRFieldDefn f(fields.Item(i).Name().toUtf8().constData(), OFTString);
        f.SetWidth(fields.Item(i).Width());
        layer->CreateField(&f);
    }
    return layer;
}

// The elements whose texts go to the fields, and the styles of the objects' outlines.
const char* const TextElements[] = {"KOATUU",
                                    "CadastralZoneNumber",
                                    "CadastralQuarterNumber",
                                    "ParcelID",
                                    "Size",
                                    "Settlement",
                                    "StreetType",
                                    "StreetName",
                                    "Building",
                                    "Category",
                                    "Use",
                                    "Purpose",
                                    "LandCode",
                                    "AdditionalInfo"};
const char* const PlotStyle = "BRUSH(fc:#ffffff,bc:#ffffff,id:\"mapinfo-brush-1,ogr-brush-1\");"
                              "PEN(w:1px,c:#0000ff,id:\"mapinfo-pen-2,ogr-pen-0\",cap:r,j:r)";
const char* const LandStyle = "BRUSH(fc:#ffffff,bc:#ffffff,id:\"mapinfo-brush-1,ogr-brush-1\");"
                              "PEN(w:1px,c:#008080,id:\"mapinfo-pen-2,ogr-pen-0\",cap:r,j:r)";
const char* const AdjoinerStyle = "PEN(w:2px,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\",cap:r,j:r)";

// The points and the texts of every file read with a bare stream reader, then the plot, the land
// uses and the adjoining owners written with GDAL, with the field values and styles the import
// gives them.
double peerXml(const QStringList& Paths, const QString& Table, long& Points)
{
    const auto t = Clock::now();
    GDALDataset* ds =
        engine::GdalDriver("MapInfo File")->Create(Table.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return -1;
    OGRLayer* layer = createLayer(ds, wkbUnknown);
    bool ok = true;
    Points = 0;
    const auto write = [&](OGRGeometry& G, const char* Style,
                           std::initializer_list<std::pair<const char*, QString>> Values) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        for (const auto& [name, value] : Values)
            f->SetField(name, value.toUtf8().constData());
        f->SetStyleString(Style);
        f->SetGeometry(&G);
        ok = ok && layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
    };
    for (const QString& path : Paths) {
        std::vector<RawPoint> pts;
        QHash<QString, QStringList> texts;
        QXmlStreamReader reader(readAll(path));
        double x = 0, y = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == QLatin1String("X")) {
                x = reader.readElementText().toDouble();
            } else if (name == QLatin1String("Y")) {
                y = reader.readElementText().toDouble();
                pts.push_back({y, x});
            } else {
                for (const char* wanted : TextElements)
                    if (name == QLatin1String(wanted)) {
                        texts[QLatin1String(wanted)] << reader.readElementText();
                        break;
                    }
            }
        }
        Points += long(pts.size());
        const auto text = [&](const char* Name, int I = 0) {
            return texts.value(QLatin1String(Name)).value(I);
        };
        OGRLinearRing ring;
        for (int i = 0; i < RingPoints; ++i)
            ring.addPoint(pts[size_t(i)].X, pts[size_t(i)].Y);
        ring.closeRings();
        OGRPolygon plot;
        plot.addRing(&ring);
        const QString ds10 = text("KOATUU"), sd = text("CadastralZoneNumber"),
                      bc = text("CadastralQuarterNumber"), sc = text("ParcelID");
        write(plot, PlotStyle,
              {{"CADNUM", ds10 + sd + bc + sc},
               {"DS", ds10},
               {"SD", sd},
               {"BC", bc},
               {"SC", sc},
               {"AD", text("Settlement") + QLatin1Char(',') + text("StreetType") + QLatin1Char(' ') +
                          text("StreetName") + QLatin1Char(',') + text("Building")},
               {"TX", text("Use")},
               {"KZ", text("Category")},
               {"CV", text("Purpose")},
               {"AS", QString::number(text("Size").toDouble(), 'f', 4)}});
        const int quarter = RingPoints / 4;
        for (int k = 0; k < 4; ++k) {
            OGRLinearRing land;
            OGRLineString line;
            for (int i = 0; i <= quarter; ++i) {
                const RawPoint& p = pts[size_t((k * quarter + i) % RingPoints)];
                land.addPoint(p.X, p.Y);
                line.addPoint(p.X, p.Y);
            }
            land.addPoint(pts[RingPoints].X, pts[RingPoints].Y);
            land.closeRings();
            OGRPolygon polygon;
            polygon.addRing(&land);
            write(polygon, LandStyle, {{"CV", text("LandCode", k)}, {"AS", text("Size", k + 1)}});
            write(line, AdjoinerStyle, {{"NM", text("AdditionalInfo", k)}});
        }
    }
    GDALClose(ds);
    // On the disk before it counts as written, as ours is before it takes the old table's place.
    ok = syncTable(Table) && ok;
    return ok ? msSince(t) : -1;
}

double peerJson(const QString& Path, const QString& Table)
{
    const auto t = Clock::now();
    const QByteArray bytes = readAll(Path);
    const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend());
    GDALDataset* ds =
        engine::GdalDriver("MapInfo File")->Create(Table.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return -1;
    OGRLayer* layer = createLayer(ds, wkbPolygon);
    OGRLinearRing ring;
    for (const auto& pair : tree["coordinates"][0][0])
        ring.addPoint(pair[0].get<double>(), pair[1].get<double>());
    OGRPolygon polygon;
    polygon.addRing(&ring);
    OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
    f->SetGeometry(&polygon);
    const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
    OGRFeature::DestroyFeature(f);
    GDALClose(ds);
    // On the disk before it counts as written, as ours is before it takes the old table's place.
    const bool synced = syncTable(Table);
    return ok && synced ? msSince(t) : -1;
}

struct Window {
    QWidget Host;
    TFormMainMap Map{&Host};
};

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QDir dir(program.Dir().path());
    QDir().mkpath(dir.filePath(QStringLiteral("xml")));
    QStringList paths;
    for (int n = 0; n < Files; ++n) {
        const QString path = dir.filePath(QStringLiteral("xml/f%1.xml").arg(n, 4, 10, QLatin1Char('0')));
        if (!writeFile(path, fileXml(n).toUtf8()))
            return 1;
        paths << path;
    }
    QString json = QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[[[");
    for (int i = 0; i < JsonPoints; ++i) {
        const double a = 2 * M_PI * i / (JsonPoints - 1);
        json += QStringLiteral("%1[%2,%3]")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(Origin + 1000 * std::cos(a), 0, 'f', 3)
                    .arg(Origin + 1000 * std::sin(a), 0, 'f', 3);
    }
    json += QStringLiteral("]]]}");
    const QString jsonPath = dir.filePath(QStringLiteral("shape.json"));
    if (!writeFile(jsonPath, json.toUtf8()))
        return 1;

    mxProjection plan;
    plan.Params = QStringLiteral("0,7,") + QString::fromLatin1(Bounds);
    if (!ParseProjectionParams(plan.Params, plan.CoordSys))
        return 1;
    PointCoordRoundToUse = false;
    TExchangeImportTarget target;
    target.Kinds.Zones = false;
    target.Kinds.Plots = target.Kinds.LandUses = target.Kinds.Adjoiners = target.Kinds.Restrictions = true;
    std::vector<std::unique_ptr<Window>> windows;
    bool failed = false;
    int run = 0, peerRun = 0;
    // A new table shown in a new map window, made before the clock starts.
    const auto openTable = [&](const QString& Name) -> std::pair<TFormMainMap*, TMapXLayer*> {
        const QString table = dir.filePath(QStringLiteral("%1%2.tab").arg(Name).arg(++run));
        windows.push_back(std::make_unique<Window>());
        TFormMainMap& window = windows.back()->Map;
        TMapXLayer* layer = nullptr;
        if (!CreateTabFile(table, plan, ExchangeImportFields(25), false) ||
            !window.OpenTableLayer(table, false, layer, true) || !layer) {
            std::fprintf(stderr, "cannot open the import table %s\n", qPrintable(table));
            failed = true;
            return {nullptr, nullptr};
        }
        target.Table = table;
        LastMessage.clear();
        return {&window, layer};
    };

    long peerPoints = 0;
    const auto [ours, peer] = bestInTurn(
        [&] {
            const auto [window, layer] = openTable(QStringLiteral("xml"));
            if (!window)
                return 0.0;
            TWindowLayers layers(*window);
            const auto t = Clock::now();
            const bool ok = ImportCadastralXmlFiles(layers, target, paths, false);
            const double ms = msSince(t);
            if (!ok || layer->Layer->FeatureCount() != Files * 9) {
                std::fprintf(stderr, "imported %d of %d objects %s\n", layer->Layer->FeatureCount(),
                             Files * 9, qPrintable(LastMessage));
                failed = true;
            }
            return ms;
        },
        [&] {
            const double ms =
                peerXml(paths, dir.filePath(QStringLiteral("peer%1.tab").arg(++peerRun)), peerPoints);
            if (ms < 0 || peerPoints != long(Files) * (RingPoints + 1))
                failed = true;
            return ms;
        },
        5);
    if (failed)
        return 1;
    // Goal 1.0: it runs at 0.79 to 0.97, the table written once and synced on both sides.
    line("xml_import: 500 XML files of a plot, 4 land uses and 4 adjoining owners", ours, peer, 1.0);

    const auto [jsonOurs, jsonPeer] = bestInTurn(
        [&] {
            const auto [window, layer] = openTable(QStringLiteral("json"));
            if (!window)
                return 0.0;
            const auto t = Clock::now();
            TWindowLayers layers(*window);
            const bool ok = ImportJsonCoordinatesFile(layers, target.Table, jsonPath, true);
            const double ms = msSince(t);
            if (!ok || layer->Layer->FeatureCount() != 1) {
                std::fprintf(stderr, "json: %s\n", qPrintable(LastMessage));
                failed = true;
            }
            return ms;
        },
        [&] {
            const double ms = peerJson(jsonPath, dir.filePath(QStringLiteral("jpeer%1.tab").arg(++peerRun)));
            if (ms < 0)
                failed = true;
            return ms;
        });
    if (failed)
        return 1;
    // Goal 1.5 (it runs at 1.29 to 1.59, 1.29 to 1.48 in the last three runs), not 1.0: the two
    // spend about the same time working (perf: 6.1 % of the samples of a run of both against the
    // peer's 6.0 %), but ours reads the text twice, the first time to know it whole and sound before
    // anything is made of it (2.1 %), and breaks it into the lines of the text the file import reads;
    // its table, written once as the peer's, goes in place through a staging folder and a journal.
    line("json_import: a MultiPolygon of 100,000 points", jsonOurs, jsonPeer, 1.5);
    return 0;
}
