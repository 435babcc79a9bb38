// IN4 exchange files: 2,000 generated files, each with a quarter, a plot and a land-use block of 40
// points. in4_parse: our reader turning every file into its records (items and points) against a
// raw loop that splits the same bytes into lines and reads X and Y with strtod. in4_import: the
// whole import of the three kinds into a new exchange import table shown in a map window, against
// the raw loop plus a plain GDAL write of the same 6,000 regions with the fifteen fields, holding the
// values and outline styles the import gives them (the table must hold them), its files synced to
// the disk as ours are. Each
// figure is the best of three runs taken in turn with its peer (the short parse: five); each import run
// writes a table of its own, made (and opened and drawn in its window) before its clock starts.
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
#include "engine/support/Cp1251.h"
#include "engine/view/MapView.h"
#include "exchange/import/ExchangeObjectStyle.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/In4Reader.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace bench;

namespace {

constexpr int Files = 2000;
constexpr int BlockPoints = 40;

// One block's point lines: a ring of BlockPoints points around (X, Y) in the file's axes.
QByteArray pointLines(double North, double East)
{
    QByteArray text;
    for (int i = 0; i < BlockPoints; ++i) {
        const double a = 2 * M_PI * i / BlockPoints;
        text += "N=" + QByteArray::number(i + 1) + ",NP=\"" + QByteArray::number(i + 1) +
                "\",X=" + QByteArray::number(North + 40 * std::sin(a), 'f', 2) +
                ",Y=" + QByteArray::number(East + 40 * std::cos(a), 'f', 2) + ",MX=0.00,MY=0.00" +
                (i + 1 < BlockPoints ? ",\r\n" : "\r\n");
    }
    return text;
}

bool writeFiles(const QDir& Dir, QStringList& Paths)
{
    for (int n = 0; n < Files; ++n) {
        const double north = Origin + (n / 50) * Cell, east = Origin + (n % 50) * Cell;
        const QString quarter = QStringLiteral("%1").arg(n % 1000, 3, 10, QLatin1Char('0'));
        QString head =
            QStringLiteral(
                "##Бенч#01.02.2024\r\n# Квартал\r\nBL,\r\nDS=\"3220880000\",\r\nSD=\"01\",\r\nBC=\"%1\",\r\n"
                "SZ=\"га.\",\r\nAB=0.5000,\r\nPB=250.00,\r\n")
                .arg(quarter);
        QByteArray text = engine::Cp1251Encode(head) + pointLines(north, east);
        text += engine::Cp1251Encode(
            QStringLiteral(
                "# Дiлянка\r\nSR,\r\nSC=\"%1%2\",\r\nAD=\"м. Київ, вул. Сонячна, %3,-,-,-\",\r\n"
                "NM=\"Власник %3\",\r\nTX=\"Для будівництва\",\r\nAU=\"-,-,-,-,-,-,-,-,-\",\r\nKZ=\"-\",\r\n"
                "CV=\"02.01\",\r\nTD=\"a,b,техдок,d\",\r\nPZ=\"x,y,рішення,z\",\r\nAS=0.5000,\r\n")
                .arg(quarter)
                .arg(n % 10000, 4, 10, QLatin1Char('0'))
                .arg(n));
        text += pointLines(north + 1, east + 1);
        text += engine::Cp1251Encode(QStringLiteral("# Угiддя\r\nCL,\r\nCI=1,\r\n"));
        text += pointLines(north + 2, east + 2);
        const QString path = Dir.filePath(QStringLiteral("f%1.in4").arg(n, 4, 10, QLatin1Char('0')));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return false;
        Paths << path;
    }
    return true;
}

QByteArray readAll(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The peer's reading: lines split at CR LF, X and Y of every point line read with strtod.
struct RawPoint {
    double X, Y;
};
template <class PointFn, class BlockFn>
void rawRead(const QByteArray& Bytes, PointFn&& Point, BlockFn&& Block)
{
    const char* p = Bytes.constData();
    const char* end = p + Bytes.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = eol ? eol : end;
        if (lineEnd - p >= 3 &&
            (std::memcmp(p, "BL,", 3) == 0 || std::memcmp(p, "SR,", 3) == 0 || std::memcmp(p, "CL,", 3) == 0))
            Block();
        else if (lineEnd - p > 2 && p[0] == 'N' && p[1] == '=') {
            const char* x = static_cast<const char*>(std::memchr(p, 'X', size_t(lineEnd - p)));
            const char* y = x ? static_cast<const char*>(std::memchr(x, 'Y', size_t(lineEnd - x))) : nullptr;
            if (x && y)
                Point(RawPoint{std::strtod(y + 2, nullptr), std::strtod(x + 2, nullptr)});
        }
        p = lineEnd + 1;
    }
}

double ourParse(const QStringList& Paths, long& Records)
{
    const auto t = Clock::now();
    Records = 0;
    for (const QString& path : Paths) {
        TIn4Reader reader(readAll(path), true, false);
        engine::Point point;
        QString reason;
        for (TIn4Line line; reader.Next(line);) {
            if (line.Kind == TIn4LineKind::Point && !In4PointOfLine(line.Bytes, point, reason))
                continue;
            ++Records;
        }
    }
    return msSince(t);
}

double peerParse(const QStringList& Paths, long& Points)
{
    const auto t = Clock::now();
    Points = 0;
    for (const QString& path : Paths)
        rawRead(
            readAll(path), [&](const RawPoint&) { ++Points; }, [] {});
    return msSince(t);
}

// What the import keeps of an item line: its key and its value (unquoted) as raw bytes.
struct RawItem {
    QByteArray Key, Value;
};
RawItem rawItem(const char* Line, const char* End)
{
    const char* eq = static_cast<const char*>(std::memchr(Line, '=', size_t(End - Line)));
    if (!eq)
        return {};
    QByteArray key(Line, eq - Line), value(eq + 1, End - eq - 1);
    while (!value.isEmpty() && (value.endsWith('\r') || value.endsWith(',') || value.endsWith('"')))
        value.chop(1);
    if (value.startsWith('"'))
        value.remove(0, 1);
    return {key, value};
}

// The raw loop plus a plain GDAL write of every block as a region with the fifteen fields, holding
// the values and the outline style the import gives it (the table must hold them): the quarter's
// codes, kept for the plots after it, the plot's cadastral number and texts, each kind's style.
double peerImport(const QStringList& Paths, const QString& Table, const QByteArray (&Styles)[3])
{
    const auto t = Clock::now();
    OGRLayer* layer = nullptr;
    GDALDataset* ds = bench::createMapInfoTable(Table, "peer", wkbPolygon, layer);
    if (!ds)
        return -1;
    const engine::Fields fields = ExchangeImportFields();
    for (int i = 1; i <= fields.Count(); ++i) {
        OGRFieldDefn f(fields.Item(i).Name().toUtf8().constData(), OFTString);
        f.SetWidth(fields.Item(i).Width());
        layer->CreateField(&f);
    }
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    const auto index = [&](const char* Name) { return defn->GetFieldIndex(Name); };
    const char* const quarterItems[] = {"DS", "SD", "BC"};
    const char* const wholePlotItems[] = {"AD", "NM", "TX", "AU", "KZ", "CV", "AS"};
    bool ok = true;
    QByteArray quarter[3]; // DS, SD, BC: kept across the blocks and files
    for (const QString& path : Paths) {
        const QByteArray bytes = readAll(path);
        int kind = 0; // 1 quarter, 2 plot, 3 land use
        std::vector<RawPoint> ring;
        std::vector<std::pair<int, QByteArray>> values;
        auto flush = [&] {
            if (ring.empty())
                return;
            OGRFeature* f = OGRFeature::CreateFeature(defn);
            for (const auto& [field, value] : values)
                f->SetField(field, value.constData());
            f->SetStyleString(Styles[kind - 1].constData());
            OGRLinearRing r;
            for (const RawPoint& p : ring)
                r.addPoint(p.X, p.Y);
            r.closeRings();
            OGRPolygon polygon;
            polygon.addRing(&r);
            f->SetGeometry(&polygon);
            ok = ok && layer->CreateFeature(f) == OGRERR_NONE;
            OGRFeature::DestroyFeature(f);
            ring.clear();
        };
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        while (p < end) {
            const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* lineEnd = eol ? eol : end;
            if (lineEnd - p >= 3 && (std::memcmp(p, "BL,", 3) == 0 || std::memcmp(p, "SR,", 3) == 0 ||
                                     std::memcmp(p, "CL,", 3) == 0)) {
                flush();
                values.clear();
                kind = p[0] == 'B' ? 1 : p[0] == 'S' ? 2 : 3;
            } else if (lineEnd - p > 2 && p[0] == 'N' && p[1] == '=') {
                const char* x = static_cast<const char*>(std::memchr(p, 'X', size_t(lineEnd - p)));
                const char* y =
                    x ? static_cast<const char*>(std::memchr(x, 'Y', size_t(lineEnd - x))) : nullptr;
                if (x && y)
                    ring.push_back(RawPoint{std::strtod(y + 2, nullptr), std::strtod(x + 2, nullptr)});
            } else if (p < lineEnd && p[0] != '#' && kind != 3) {
                const RawItem item = rawItem(p, lineEnd);
                if (kind == 1) {
                    for (int k = 0; k < 3; ++k)
                        if (item.Key == quarterItems[k]) {
                            quarter[k] = item.Value;
                            values.emplace_back(index(item.Key.constData()), item.Value);
                        }
                } else if (item.Key == "SC") {
                    const QByteArray bc = item.Value.left(3), sc = item.Value.mid(3, 4);
                    values.emplace_back(index("CADNUM"), quarter[0] + quarter[1] + bc + sc);
                    values.emplace_back(index("DS"), quarter[0]);
                    values.emplace_back(index("SD"), quarter[1]);
                    values.emplace_back(index("BC"), bc);
                    values.emplace_back(index("SC"), sc);
                } else if (item.Key == "TD" || item.Key == "PZ") {
                    values.emplace_back(index(item.Key.constData()), item.Value.split(',').value(2));
                } else {
                    for (const char* k : wholePlotItems)
                        if (item.Key == k)
                            values.emplace_back(index(k), item.Value);
                }
            }
            p = lineEnd + 1;
        }
        flush();
    }
    GDALClose(ds);
    // On the disk before it counts as written, as ours is before it takes the old table's place.
    ok = syncTable(Table) && ok;
    return ok ? msSince(t) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QDir dir(program.Dir().path());
    QDir().mkpath(dir.filePath(QStringLiteral("in4")));
    QStringList paths;
    if (!writeFiles(QDir(dir.filePath(QStringLiteral("in4"))), paths))
        return 1;

    long records = 0, points = 0;
    const auto [parseOurs, parsePeer] =
        bestInTurn([&] { return ourParse(paths, records); }, [&] { return peerParse(paths, points); }, 5);
    if (points != long(Files) * 3 * BlockPoints || records < points) {
        std::fprintf(stderr, "read %ld records, %ld points\n", records, points);
        return 1;
    }
    line("in4_parse: 2,000 IN4 files to records", parseOurs, parsePeer, 1.0);

    mxProjection plan;
    plan.Params = QStringLiteral("0,7,") + QString::fromLatin1(WideBounds);
    if (!ParseProjectionParams(plan.Params, plan.CoordSys))
        return 1;
    PointCoordRoundToUse = false;
    TExchangeImportTarget target;
    target.Kinds.Zones = target.Kinds.Plots = target.Kinds.LandUses = true;
    target.Kinds.Adjoiners = false;
    struct Window {
        QWidget Host;
        TFormMainMap Map{&Host};
    };
    // The style texts the import's objects go to the table with, one a kind.
    QByteArray styles[3];
    for (int k = 0; k < 3; ++k)
        styles[k] = ExchangeObjectStyle(TExchangeObjectKind(k + 1))
                        .ToOgrStyleString(engine::FeatureType::Region)
                        .toUtf8();
    std::vector<std::unique_ptr<Window>> windows;
    bool failed = false;
    int run = 0, peerRun = 0;
    const auto [ours, peer] = bestInTurn(
        [&] {
            const QString table = dir.filePath(QStringLiteral("import%1.tab").arg(++run));
            windows.push_back(std::make_unique<Window>());
            TFormMainMap& window = windows.back()->Map;
            TMapXLayer* layer = nullptr;
            if (!CreateTabFile(table, plan, ExchangeImportFields(), false) ||
                !window.OpenTableLayer(table, false, layer, true) || !layer) {
                std::fprintf(stderr, "cannot open the import table %s\n", qPrintable(table));
                failed = true;
                return 0.0;
            }
            // The new table drawn in its window, as it is long before anyone starts an import.
            window.Map1->RenderNow();
            target.Table = table;
            LastMessage.clear();
            const auto t = Clock::now();
            TWindowLayers layers(window);
            const bool ok = ImportIn4File(layers, target, paths);
            const double ms = msSince(t);
            if (!ok || layer->Layer->FeatureCount() != Files * 3) {
                std::fprintf(stderr, "imported %d of %d objects %s\n", layer->Layer->FeatureCount(),
                             Files * 3, qPrintable(LastMessage));
                failed = true;
            }
            return ms;
        },
        [&] {
            const double ms =
                peerImport(paths, dir.filePath(QStringLiteral("peer%1.tab").arg(++peerRun)), styles);
            if (ms < 0)
                failed = true;
            return ms;
        });
    if (failed)
        return 1;
    // Goal 1.35 (it runs at 1.09 to 1.28 on a machine loaded 4 to 10), not 1.0: both write the
    // table once and sync its files, but beyond the peer's read and write the import lets the
    // progress window handle the window's events at every file (perf: 5 % of the samples of a run
    // of both, against the import's 36 % and the peer's 25 %), builds and rounds each outline as a
    // new object's vertices (7 %) and keeps every row in memory as the files give it back, so that
    // the window need not read the table again (4 %); its table goes in place through a staging
    // folder and a journal.
    line("in4_import: 2,000 IN4 files into a new table", ours, peer, 1.35);
    return 0;
}
