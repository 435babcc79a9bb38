// The coordinate catalogue of template texts: "Відомість обчислення площі" (kind 104) of one plot of
// 20,000 vertices whose 20,000 numbered points lie in "tohki", built from the working-set tables of
// a map window, against a plain loop that formats the same rows (same widths, the same numbers
// taken from in-memory arrays) with snprintf. Then an A4 page of 2,000 objects (frames, hatched
// regions, lines and plain texts) drawn into a page image at 100 %: every picture rebuilt, and the page
// composed from the cached pictures, against a plain QPainter loop drawing the same primitives into an
// image of the same size. Each figure is the best of three runs taken in turn (the statement and the
// page rebuilt: seven, as a busy machine slows either side now and then).
#include "BenchCatalogue.h"
#include "BenchProgram.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueSchema.h"
#include "core/coords/Projections.h"
#include "core/geometry/MathOp.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "templates/expressions/ReportBlockLines.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplLine.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplRegion.h"
#include "templates/objects/TTemplText.h"
#include "templates/reports/PlotCatalogue.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int Vertices = 20000;
constexpr double Radius = 2000.0;

std::vector<Pt> plotCorners()
{
    std::vector<Pt> c;
    c.reserve(Vertices);
    for (int i = 0; i < Vertices; ++i) {
        const double a = -2 * M_PI * i / Vertices; // clockwise
        c.push_back({std::round((5000 + Radius * std::cos(a)) * 100) / 100,
                     std::round((5000 + Radius * std::sin(a)) * 100) / 100});
    }
    return c;
}

bool makeTables(const QString& Folder, const std::vector<Pt>& C)
{
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,-1000,-1000,20000,20000");
    if (!ParseProjectionParams(plan.Params, plan.CoordSys) || !QDir().mkpath(Folder))
        return false;
    const QList<TNewTableSpec> specs = {
        {QStringLiteral("dilanka"), CatalogueFields(*FindCatalogueTable(QStringLiteral("dilanka_cdb")))},
        {QStringLiteral("tohki"), CatalogueFields(*FindCatalogueTable(QStringLiteral("tohki_cdb")))}};
    if (!CreateTableSet(nullptr, Folder, plan, specs, QStringLiteral("bench"), {}))
        return false;
    {
        Writer plots(TablePath(Folder, "dilanka"));
        plots.Add(Polygon(C), RegionStyle, {{"obj_id", QStringLiteral("1")}});
        if (!plots.Ok())
            return false;
    }
    Writer points(TablePath(Folder, "tohki"));
    for (int i = 0; i < Vertices; ++i)
        points.Add(new OGRPoint(C[size_t(i)].X, C[size_t(i)].Y), SymbolStyle,
                   {{"parent_id", QStringLiteral("1")},
                    {"parent_node", QStringLiteral("1_%1").arg(i + 1)},
                    {"pt_name", QString::number(i + 1)},
                    {"pt_x", QString::number(C[size_t(i)].X, 'f', 2)},
                    {"pt_y", QString::number(C[size_t(i)].Y, 'f', 2)}});
    return points.Ok();
}

// The numbers of the rows, as the catalogue computes them, kept in arrays for the peer.
struct Rows {
    std::vector<double> X, Y, Inner, Direction, Distance;
};

Rows rowsOf(const std::vector<Pt>& C)
{
    Rows r;
    const int n = int(C.size());
    for (int i = 0; i < n; ++i) {
        const Pt& v = C[size_t(i)];
        const Pt& next = C[size_t((i + 1) % n)];
        const Pt& prev = C[size_t((i + n - 1) % n)];
        r.X.push_back(v.X);
        r.Y.push_back(v.Y);
        r.Inner.push_back(AngleAtVertex(v.X, v.Y, next.X, next.Y, prev.X, prev.Y));
        r.Direction.push_back(DirAngle(1, v.X, v.Y, next.X, next.Y));
        r.Distance.push_back(PointDistance(v.X, v.Y, next.X, next.Y));
    }
    return r;
}

void dms(char* Out, size_t Size, double Degrees)
{
    const long seconds = std::lround(Degrees * 3600);
    std::snprintf(Out, Size, "%ld°%ld’%02ld”", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// The point and side rows of kind 104 with snprintf, joined by carriage returns.
double peer(const Rows& R, size_t& Length)
{
    const auto t = Clock::now();
    std::string text;
    char inner[32], direction[32], row[256];
    for (size_t i = 0; i < R.X.size(); ++i) {
        dms(inner, sizeof inner, R.Inner[i]);
        dms(direction, sizeof direction, R.Direction[i]);
        std::snprintf(row, sizeof row, "¦ %7zu ¦ %7zu ¦ %10s ¦ %10s ¦ %8s ¦ %12.2f ¦ %12.2f ¦\r", i + 1,
                      i + 1, inner, "", "", R.Y[i], R.X[i]);
        text += row;
        std::snprintf(row, sizeof row, "¦ %7s ¦ %7s ¦ %10s ¦ %10s ¦ %8.2f ¦ %12s ¦ %12s ¦\r", "", "", "",
                      direction, R.Distance[i], "", "");
        text += row;
    }
    Length = text.size();
    return msSince(t);
}

constexpr int PageObjects = 2000;

// One object of the generated page: kind 0 a frame, 1 a hatched region, 2 a line, 3 a text.
struct PageObject {
    int Kind, Left, Top, Width, Height;
};

std::vector<PageObject> pageObjects()
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(20, 170), y(20, 250), size(5, 30);
    std::vector<PageObject> objects;
    for (int i = 0; i < PageObjects; ++i)
        objects.push_back({i % 4, x(rng), y(rng), size(rng), size(rng) / 3 + 4});
    return objects;
}

void fillTemplate(TTemplate& T, const std::vector<PageObject>& Objects)
{
    T.NewTemplate();
    T.FShowCopyrights = false;
    for (const PageObject& o : Objects) {
        TTemplObjectPtr made;
        switch (o.Kind) {
        case 0: {
            auto r = std::make_unique<TTemplRect>(&T);
            r->FBorder.Width = 0.3;
            made = std::move(r);
            break;
        }
        case 1: {
            auto r = std::make_unique<TTemplRegion>(&T);
            r->FBrush.Style = 2;
            r->FBrush.Color = 0x0000FF;
            made = std::move(r);
            break;
        }
        case 2:
            made = std::make_unique<TTemplLine>(&T);
            break;
        default: {
            auto t = std::make_unique<TTemplText>(&T);
            t->SetText(QStringLiteral("Ділянка 12"));
            t->SetFont(QFont(QStringLiteral("Arial"), 8));
            made = std::move(t);
            break;
        }
        }
        made->SetPage(1);
        made->FLeft = o.Left;
        made->FTop = o.Top;
        made->FWidth = o.Width;
        made->FHeight = o.Height;
        made->FRight = o.Left + o.Width;
        made->FBottom = o.Top + o.Height;
        T.AddObject(std::move(made));
    }
}

// The peer: the same primitives straight into an image of the page's size.
double peerPage(const std::vector<PageObject>& Objects, int W, int H, double PxPerMm)
{
    const auto t = Clock::now();
    QImage image(W, H, QImage::Format_RGB888);
    image.fill(Qt::lightGray);
    QPainter p(&image);
    p.fillRect(QRectF(25 * PxPerMm, 25 * PxPerMm, W - 50 * PxPerMm, H - 50 * PxPerMm), Qt::white);
    p.setFont(QFont(QStringLiteral("Arial"), 8));
    const QBrush hatch(Qt::blue, Qt::BDiagPattern);
    for (const PageObject& o : Objects) {
        const QRectF r(o.Left * PxPerMm, o.Top * PxPerMm, o.Width * PxPerMm, o.Height * PxPerMm);
        switch (o.Kind) {
        case 0:
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case 1:
            p.fillRect(r, hatch);
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(r);
            break;
        case 2:
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        default:
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Ділянка 12"));
            break;
        }
    }
    p.end();
    return msSince(t);
}

void pageBench()
{
    const std::vector<PageObject> objects = pageObjects();
    TTemplate engine;
    Template = &engine;
    engine.SetupUnits(1);
    fillTemplate(engine, objects);
    const int w = engine.PageWidthPx(false), h = engine.PageHeightPx(false);
    const double pxPerMm = w / 210.0;
    QImage shown;
    const auto [rebuilt, peerRebuild] = bestInTurn(
        [&] {
            const auto t = Clock::now();
            engine.RedrawAll();
            shown = engine.PageImage(false);
            return msSince(t);
        },
        [&] { return peerPage(objects, w, h, pxPerMm); }, 7);
    // Goal 1.5 (it runs at 0.96 to 1.41, the peer's best between 54 and 83 ms from run to run), not
    // 1.0: every object's picture is recorded (a QPicture that the page is composed, previewed and
    // printed from), then the page is composed from them; the recording alone is 132 million
    // instructions a page (the regions' hatches 62, the texts 28, opening and closing the 2,000
    // pictures 15), which the peer, drawing straight into the image, does not make.
    line("templates_page_rebuild: an A4 page of 2,000 objects with every picture rebuilt", rebuilt,
         peerRebuild, 1.5);
    const auto [composed, peerCompose] = bestInTurn(
        [&] {
            const auto t = Clock::now();
            engine.Redraw(nullptr);
            shown = engine.PageImage(false);
            return msSince(t);
        },
        [&] { return peerPage(objects, w, h, pxPerMm); });
    line("templates_page_compose: the same page composed from the cached pictures", composed, peerCompose,
         1.0);
    if (shown.size() != QSize(w, h))
        std::fprintf(stderr, "the page image has the wrong size\n");
    Template = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const QString folder = QDir(program.Dir().path()).filePath(QStringLiteral("workset"));
    const std::vector<Pt> corners = plotCorners();
    if (!makeTables(folder, corners)) {
        std::fprintf(stderr, "the tables could not be made\n");
        return 1;
    }
    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* plots = nullptr;
    TMapXLayer* points = nullptr;
    if (!window.OpenTableLayer(TablePath(folder, "dilanka"), false, plots, false) || !plots ||
        !window.OpenTableLayer(TablePath(folder, "tohki"), false, points, false) || !points) {
        std::fprintf(stderr, "the tables could not be opened\n");
        return 1;
    }
    const engine::Feature plot = plots->Layer->AllFeatures().Item(1);
    CoordPrecision = 2;
    ReportBlockLines = 1000;
    const Rows rows = rowsOf(corners);
    size_t oursLength = 0, peerLength = 0;
    const auto [ours, theirs] = bestInTurn(
        [&] {
            const auto t = Clock::now();
            QString text;
            BuildPlotCatalogue(plot, points, 104, text);
            const double ms = msSince(t);
            oursLength = size_t(text.size());
            return ms;
        },
        [&] { return peer(rows, peerLength); }, 7);
    if (oursLength < size_t(Vertices) * 2 * 88)
        std::fprintf(stderr, "the catalogue is too short: %zu characters\n", oursLength);
    // Goal 1.5 (it runs at 1.15 to 1.42 on a machine loaded 7), not 1.0: ours must find the plot's
    // numbered points in the table (the search language's column index, each candidate row read
    // whole and tested: a quarter of the run), read each point's four values from it (an eighth)
    // and reckon every vertex's angles and side from the coordinates, then lay the rows out in
    // blocks of lines side by side; the peer formats numbers already reckoned, held in arrays, one
    // row after another.
    line("templates_catalogue: statement of a plot of 20,000 vertices with its numbered points", ours, theirs,
         1.5);
    pageBench();
    return 0;
}
