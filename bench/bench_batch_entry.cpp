// The batch entry of plots ("Автоматизация") over a generated block: 500 selected square plots
// of eight corners (neighbours share their sides corner for corner) in a source table, one gas zone
// crossing a tenth of them, entered with adjoining owners and restrictions, finishing steps off and
// no workspaces, in a map window on an empty catalogue.
// - batch_entry: against a plain GDAL loop writing every row the run wrote (read back from the
//   run's catalogue: geometry, style and values) into a second empty catalogue, one handle per
//   table, the files of the tables of many rows synced to the disk as ours are, as cascade_writes
//   compares its writes.
// The best of three runs of each, taken in turn, each on a catalogue of its own.
#include "BenchCatalogue.h"
#include "BenchDurable.h"
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CadastreHooks.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/RestrictionTables.h"
#include "cadastre_tools/BatchEntry.h"
#include "cadastre_tools/CadastreToolsHooks.h"
#include "cadastre_tools/TFormCadAuto.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Selection.h"
#include "engine/view/EngineDialog.h"
#include "platform/RecordingMessageService.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

using namespace bench;

namespace {

constexpr int Columns = 25, RowsOfPlots = 20; // 500 plots
constexpr double Side = 20.0;
// The tables the run writes, and the counter.
const std::initializer_list<const char*> Written = {"kvartal_cdb",    "dilanka_cdb",      "ugodie_cdb",
                                                    "smezhiniki_cdb", "ogranichenie_cdb", "cadastre"};

// Plot (c, r): a square with the middle of every side as a corner too, clockwise from the
// south-west corner.
std::vector<Pt> BlockPlot(int C, int R)
{
    const double x = Origin + C * Side, y = Origin + R * Side, h = Side / 2;
    return {
        {x, y},        {x, y + h}, {x, y + Side}, {x + h, y + Side}, {x + Side, y + Side}, {x + Side, y + h},
        {x + Side, y}, {x + h, y}};
}

bool MakeSource(const QString& Path)
{
    OGRLayer* layer = nullptr;
    GDALDataset* ds = createMapInfoTable(Path, "src", wkbPolygon, layer);
    if (!ds)
        return false;
    OGRFieldDefn num("num", OFTString);
    num.SetWidth(20);
    layer->CreateField(&num);
    bool ok = true;
    for (int r = 0; r < RowsOfPlots; ++r)
        for (int c = 0; c < Columns; ++c) {
            OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
            f->SetField(0, QStringLiteral("%1-%2").arg(r + 1).arg(c + 1).toUtf8().constData());
            f->SetGeometryDirectly(Polygon(BlockPlot(c, r)));
            f->SetStyleString(RegionStyle);
            ok = ok && layer->CreateFeature(f) == OGRERR_NONE;
            OGRFeature::DestroyFeature(f);
        }
    GDALClose(ds);
    return ok;
}

// The gas zone: a strip across the first two rows of plots, half of each (a tenth of the plots).
bool MakeZone(const QString& Path, const mxProjection& Plan)
{
    if (!CreateTabFile(Path, Plan, ZoneTableFields(), false))
        return false;
    Writer zones(Path);
    const double y = Origin + Side / 2;
    zones.Add(Polygon({{Origin - 5, y},
                       {Origin - 5, y + Side},
                       {Origin + Columns * Side + 5, y + Side},
                       {Origin + Columns * Side + 5, y}}),
              RegionStyle, {{"code_ogr", "07.01"}});
    return zones.Ok();
}

// One run of ours on a new catalogue in Folder: the milliseconds of the run alone; the rows it
// wrote into Rows. -1 when the run did not do what it should.
double Ours(const QString& Folder, const mxProjection& Plan, CatalogueRows* Rows)
{
    if (!CreateCatalogueTables(nullptr, Folder, Plan) || !MakeSource(Folder + QStringLiteral("/src.tab")) ||
        !MakeZone(Folder + QStringLiteral("/зона_газ.tab"), Plan)) {
        std::fprintf(stderr, "cannot make the catalogue in %s\n", qPrintable(Folder));
        return -1;
    }
    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* record = nullptr;
    TMapXLayer* source = nullptr;
    if (!window.OpenCatalogue(Folder + QStringLiteral("/cadastre.tab"), false, record) ||
        !window.OpenTableLayer(Folder + QStringLiteral("/зона_газ.tab"), false, record, true) ||
        !window.OpenTableLayer(Folder + QStringLiteral("/src.tab"), false, source, true)) {
        std::fprintf(stderr, "cannot open the tables: %s\n", qPrintable(LastMessage));
        return -1;
    }
    source->Layer->SetSelectable(true);
    source->Layer->Selection().Add(source->Layer->AllFeatures());
    window.UpdateSelectionInfo(true);
    platform::RecordingMessageService messages;
    messages.Answer(platform::MessageButton::Yes);
    engine::SetDialogRunner([](QDialog& d) {
        auto& form = dynamic_cast<TFormCadAuto&>(d);
        form.CheckBoxNums->setChecked(false);
        form.CheckBoxNodes->setChecked(false);
        form.CheckBoxLens->setChecked(false);
        form.EditPath->clear();
        form.EditOgr[6][0]->setText(QStringLiteral("07.01"));
        form.done(mrYes);
        return int(mrYes);
    });
    const auto t = Clock::now();
    RunCadastreAutomation(window);
    const double ms = msSince(t);
    engine::SetDialogRunner({});
    for (const platform::ShownMessage& m : messages.Shown)
        if (m.Kind != platform::MessageKind::Question) {
            std::fprintf(stderr, "the run said: %s\n", qPrintable(m.Text));
            return -1;
        }
    const auto workFile = [&](const QString& Name) { return WorkFileOf(window.FLayers, Folder, Name); };
    if (Rows && !ReadCatalogueRows(Written, workFile, *Rows)) {
        std::fprintf(stderr, "cannot read the rows of the run\n");
        return -1;
    }
    return ms;
}

// The plain loop: every row into a new empty catalogue in Folder, one handle per table.
double Peer(const QString& Folder, const mxProjection& Plan, const CatalogueRows& Rows)
{
    if (!CreateCatalogueTables(nullptr, Folder, Plan))
        return -1;
    const auto t = Clock::now();
    if (!AddCatalogueRows(Folder, Rows))
        return -1;
    // The tables that take many rows reach the disk, as ours are written anew and synced; the
    // counter's one row is written in place, as ours is.
    for (const auto& entry : Rows)
        if (entry.first != "cadastre" && !syncTable(TablePath(Folder, entry.first.c_str())))
            return -1;
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    mxProjection plan;
    if (!CatalogueProgram(plan))
        return 1;
    InstallCadastreToolsHooks();
    const auto newFolder = [&] { return program.Folder("run"); };
    CatalogueRows rows;
    if (Ours(newFolder(), plan, &rows) < 0)
        return 1;
    size_t count = 0;
    for (const auto& entry : rows)
        count += entry.second.size();
    const size_t adjoinerRows = rows["smezhiniki_cdb"].size(), restrictions = rows["ogranichenie_cdb"].size();
    if (rows["dilanka_cdb"].size() != size_t(Columns * RowsOfPlots) || restrictions != size_t(2 * Columns) ||
        adjoinerRows == 0) {
        std::fprintf(stderr, "the run wrote %zu plots, %zu restrictions, %zu adjoiner rows\n",
                     rows["dilanka_cdb"].size(), restrictions, adjoinerRows);
        return 1;
    }
    bool failed = false;
    const auto [ours, peer] = bestInTurn(
        [&] {
            const double ms = Ours(newFolder(), plan, nullptr);
            failed = failed || ms < 0;
            return ms;
        },
        [&] {
            const double ms = Peer(newFolder(), plan, rows);
            failed = failed || ms < 0;
            return ms;
        });
    if (failed)
        return 1;
    std::printf("batch_entry: %d plots, %zu rows written\n", Columns * RowsOfPlots, count);
    line("batch_entry", ours, peer, 1.0);
    return 0;
}
