/*
 * Enters the selected polygons of one layer into the catalogue in a single run. Check() gathers
 * and tests the polygons, asks the user and creates the editing forms whose write routines are
 * used; Run() may follow only a successful Check(), since it relies on the source layer, the forms
 * and the options. A polygon becomes a quarter, a plot and a land use, after which come the
 * optional adjoiners, restrictions and labels, and a workspace file per plot. The lists of plots
 * and ids share the index of the polygons. Smaller failures are collected and shown once at the
 * end, while a failed main step skips what depends on it.
 */
#include "cadastre_tools/BatchEntry.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueEntry.h"
#include "cadastre/CatalogueLayerVisibility.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/ObjectCounter.h"
#include "cadastre/PlotAnnotations.h"
#include "cadastre/PointNumbering.h"
#include "cadastre/TFormCadEditBase.h"
#include "cadastre/TFormCadEditDilanka.h"
#include "cadastre/TFormCadEditKvartal.h"
#include "cadastre/TFormCadEditUgodie.h"
#include "cadastre/WorkSet.h"
#include "cadastre_tools/RestrictionOverlay.h"
#include "cadastre_tools/TFormCadAuto.h"
#include "cadastre_tools/adjoiners/AdjoinerStore.h"
#include "cadastre_tools/adjoiners/BatchAdjoiners.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "documents/WorkspaceWriter.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/Map.h"
#include "engine/Selection.h"
#include "engine/Style.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QString KvartalName = QStringLiteral("kvartal_cdb");
const QString DilankaName = QStringLiteral("dilanka_cdb");
const QString UgodieName = QStringLiteral("ugodie_cdb");
const QString RestrictionsName = QStringLiteral("ogranichenie_cdb");
const QString CounterName = QStringLiteral("cadastre");
// An overlap of this area or less (m²) is a touch, not a restriction.
constexpr double SmallestPiece = 0.000001;
// The objects each polygon becomes, in the order they are numbered.
constexpr int LevelsPerPolygon = 3;

// The fixed info text of each zone kind's restrictions, in the order of ZoneLayerNames.
const char* const ZoneInfo[OgranichenieKindCount] = {
    "ЛЭП",        "ЛЭП",        "Канализация",  "Телефонная линия", "Теплотрасса",
    "Водопровод", "Газопровод", "Водоохранная", "Другое",           "Другое"};

// The extra tables of a plot's workspace: file, the check box asking for it, a copy of the polygon.
struct TExtraTable {
    const char* File;
    // A pointer to member, so the table can be a constant made before the form exists; it is read
    // as Options.*table.Box.
    QCheckBox* TFormCadAuto::*Box;
    bool CopyPolygon;
};
const TExtraTable ExtraTables[] = {{"схема.tab", &TFormCadAuto::CheckBoxAddSchema, true},
                                   {"привязка.tab", &TFormCadAuto::CheckBoxAddCresl, false},
                                   {"план.tab", &TFormCadAuto::CheckBoxAddPlan, false}};

QString NotLoaded(const QString& Name)
{
    return QStringLiteral("Слой: \"") + Name + QStringLiteral("\" не загружен.");
}

bool IsOpen(const TMapXLayer* Layer)
{
    // A record may exist without a layer or without a dataset, so all three are tested before a
    // caller dereferences them.
    return Layer && Layer->Layer && Layer->GetDataset();
}

struct TSourcePolygon {
    engine::Feature Object;
    // Empty until CheckNumbers fills it; used afterwards in messages and file names.
    QString Number;
};

// The run over the window's selection: what the steps share.
class TBatchRun {
public:
    TBatchRun(MapWindowContext& Window, TFormCadAuto& Options) : W(Window), Options(Options), Layers(Window)
    {
    }

    // When false, the run must not start: the user has either been told the reason or has
    // declined.
    bool Check();
    void Run();

private:
    // Checks.
    bool CollectPolygons();
    bool CheckNumbers();
    bool CheckLayers();
    void SelectAlone(const engine::Feature& Polygon);
    // The catalogue.
    bool EnterPolygons();
    bool EnterPolygon(const TSourcePolygon& Polygon, int& Number);
    std::optional<engine::Feature> CopyInto(TMapXLayer& Target, const engine::Feature& Polygon,
                                            bool KeepFill);
    void StoreAdjoiners();
    void FindRestrictions();
    // A plot's piece of a zone, before it has its number.
    struct TRestrictionPiece {
        // Index into Polygons, Plots and PlotIds.
        int K;
        engine::Feature Overlap;
        TRestrictionValues Values;
        // The beginning of a message about this piece, made during the search because the zone
        // layer's name is not kept otherwise.
        QString Where;
    };
    void FindRestrictions(int K, QList<TRestrictionPiece>& Pieces);
    bool RunFinishingSteps();
    // Workspaces.
    void WriteWorkspaces();
    void WritePlotWorkspace(int K);
    void AddExtraTable(int K, const QString& Folder, const TExtraTable& Table, QStringList& Opened);
    bool WriteWorkspaceFile(const QString& File);
    void CloseWorkSet();
    void Finish();

    TMapXLayer* Record(const QString& Name) { return Layers.FindLayer(Name); }
    QString PlotName(int K) const;
    void Problem(const QString& Text) { Problems << Text; }

    MapWindowContext& W;
    TFormCadAuto& Options;
    // The same window as W, seen as the host that the catalogue routines take.
    MapLayersHost& Layers;
    // Not null once Check() has succeeded, because Polygons can be filled only from an open source
    // layer.
    TMapXLayer* Source = nullptr;
    QList<TSourcePolygon> Polygons;
    int Column = 1;
    // The three forms exist from the accepted options dialog until Finish().
    std::unique_ptr<TFormCadEditKvartal> Kvartal;
    std::unique_ptr<TFormCadEditDilanka> Dilanka;
    std::unique_ptr<TFormCadEditUgodie> Ugodie;
    // Entry k belongs to polygon k.
    QList<engine::Feature> Plots;
    // Both grow together with Plots, as soon as a plot is written and before its land use. They
    // are shorter than Polygons when the run broke off.
    QStringList PlotIds, QuarterIds;
    QStringList Problems;
};

QString PlotNumber(const TMapXLayer& Layer, const engine::Feature& Polygon)
{
    const engine::Dataset* dataset = Layer.GetDataset();
    if (!dataset)
        return {};
    try {
        // The number is the first column of the source table, made fit for a file name at once, so
        // the test for duplicates compares the cleaned texts.
        return MakeSafeFileName(dataset->Value(Polygon, 1).trimmed());
    } catch (const std::exception&) {
        // A value that cannot be read is treated like an empty one, and CheckNumbers stops at it.
        return {};
    }
}

bool TBatchRun::CollectPolygons()
{
    const QString selection = Layers.SelectionLayerName();
    if (IsNoLayer(selection)) {
        ShowWarning(QStringLiteral("Выделите участки."));
        return false;
    }
    Source = Record(selection);
    CatalogueSuffix = QStringLiteral("_cdb");
    // Selected objects that are not regions are passed over; the user hears of them only when no
    // polygon remains.
    if (Source && Source->Layer)
        for (const engine::Feature& f : Source->Layer->Selection().Clone())
            if (f.Type() == engine::FeatureType::Region)
                Polygons << TSourcePolygon{f, QString()};
    if (Polygons.isEmpty()) {
        ShowWarning(QStringLiteral("Среди выделенных нет многоугольников."));
        return false;
    }
    return true;
}

void TBatchRun::SelectAlone(const engine::Feature& Polygon)
{
    try {
        // The selection of every open layer is cleared first, the source included, so that the
        // polygon in question is the only object selected afterwards.
        for (TMapXLayer* layer : Layers.LayerRecords())
            if (layer->Layer)
                layer->Layer->Selection().ClearSelection();
        Source->Layer->Selection().Add(Polygon);
        Layers.SelectionChanged();
        CenterMapOnRect(Layers.Map(), Polygon.Bounds());
    } catch (const std::exception&) {
        // The run stops anyway; the view stays as it was.
    }
}

bool TBatchRun::CheckNumbers()
{
    // One "Ignore" holds for the rest of the run. With numbers 1, 2, 1, 2 the question comes at
    // the third polygon and not at the fourth, but empty numbers are still looked for.
    bool ignoreDuplicates = false;
    for (int k = 0; k < Polygons.size(); ++k) {
        TSourcePolygon& polygon = Polygons[k];
        polygon.Number = PlotNumber(*Source, polygon.Object);
        if (polygon.Number.isEmpty()) {
            ShowWarning(QStringLiteral("Для этого объекта не заполнено поле № участка."));
            SelectAlone(polygon.Object);
            return false;
        }
        // Comparing with the earlier polygons alone meets each pair once. Case is ignored, so 12a
        // and 12A count as equal; as file names they would be the same on a system that ignores
        // case.
        for (int i = 0; i < k && !ignoreDuplicates; ++i) {
            if (Polygons[i].Number.compare(polygon.Number, Qt::CaseInsensitive) != 0)
                continue;
            const int answer = AskConfirmation(QStringLiteral("Для этого объекта № участка совпал с другим."),
                                               mbAbort | mbIgnore);
            if (answer == mrAbort) {
                SelectAlone(polygon.Object);
                return false;
            }
            if (answer == mrIgnore)
                ignoreDuplicates = true;
        }
    }
    return true;
}

// A zone layer of the window that holds objects.
bool ZonesExist(MapLayersHost& Layers)
{
    for (const QString& kind : ZoneLayerNames) {
        TMapXLayer* zones = Layers.FindLayer(QStringLiteral("зона_") + kind);
        // A zone layer without objects counts as absent, so that it does not make the restrictions
        // table necessary.
        if (zones && zones->Layer && !zones->Layer->AllFeatures().IsEmpty())
            return true;
    }
    return false;
}

bool TBatchRun::CheckLayers()
{
    QStringList needed{KvartalName, DilankaName, UgodieName, CounterName};
    // The restrictions table is demanded only when the option is set and there are zones to cut
    // with; otherwise the run works without it.
    if (Options.CheckBoxOgr->isChecked() && ZonesExist(Layers))
        needed << RestrictionsName;
    for (const QString& name : needed)
        if (!IsOpen(Record(name))) {
            ShowWarning(NotLoaded(name));
            return false;
        }
    return true;
}

bool TBatchRun::Check()
{
    // The numbers come second because they are read from the polygons just collected and stored
    // beside them.
    if (!CollectPolygons() || !CheckNumbers())
        return false;
    if (AskConfirmation(QStringLiteral("Печатный масштаб точно подходящий?"), mbYes | mbCancel) == mrCancel)
        return false;
    if (Options.ShowModal() != mrYes)
        return false;
    Kvartal = std::make_unique<TFormCadEditKvartal>();
    Dilanka = std::make_unique<TFormCadEditDilanka>();
    Ugodie = std::make_unique<TFormCadEditUgodie>();
    // Tested after the dialog, because the restrictions box ticked there decides which tables are
    // needed.
    if (!CheckLayers())
        return false;
    Column = Options.ColumnNumber();
    return true;
}

// ---- The catalogue ----

std::optional<engine::Feature> TBatchRun::CopyInto(TMapXLayer& Target, const engine::Feature& Polygon,
                                                   bool KeepFill)
{
    engine::Features copies = Target.Layer->NoFeatures();
    try {
        // The snapshot routines take collections, so the single polygon is wrapped in one.
        engine::Features one = Source->Layer->NoFeatures();
        one.Add(Polygon);
        TMapXFeatures snapshots;
        snapshots.ReadFeatures(one, nullptr);
        snapshots.AddToLayer(Target, Layers.Map(), copies);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Копирование объектов в слой: \"") +
                                                Target.Name + QStringLiteral("\"\r") + EditorErrorText(e));
        return std::nullopt;
    }
    // Adding may yield no object without throwing, and Item(1) below needs one.
    if (copies.Count() == 0) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Объекты не скопированны."));
        return std::nullopt;
    }
    engine::Feature copy = copies.Item(1);
    try {
        engine::Style style = copy.Style();
        style.SetRegionBorderStyle(1);
        style.SetRegionBorderColor(0);
        // Quarter, plot and land use lie on the same outline. Only the land use is copied with
        // KeepFill, so it is the one of the three that still carries the polygon's fill.
        if (!KeepFill)
            style.SetRegionPattern(0);
        copy.SetStyle(style);
        copy.Update();
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("Не удалось обновить заливки кадастровых объектов\r") +
                    EditorErrorText(e));
        return std::nullopt;
    }
    return copy;
}

bool TBatchRun::EnterPolygon(const TSourcePolygon& Polygon, int& Number)
{
    engine::Map& map = Layers.Map();
    // Dereferenced without a test, because CheckLayers has found the three tables open.
    TMapXLayer& kvartals = *Record(KvartalName);
    TMapXLayer& plots = *Record(DilankaName);
    TMapXLayer& uses = *Record(UgodieName);

    // The order is fixed by the parents: the plot needs the quarter's number and the land use the
    // plot's.
    std::optional<engine::Feature> quarter = CopyInto(kvartals, Polygon.Object, false);
    if (!quarter)
        return false;
    Kvartal->PrepareNew();
    // A number is used up before the write. With a block starting at 100 the first polygon takes
    // 100, 101 and 102, and the next begins at 103.
    const int quarterId = Number++;
    if (!Kvartal->WriteFeature(*quarter, *kvartals.GetDataset(), map, quarterId))
        return false;
    // Window-wide state that the plot below reads as its parent, so it has to be set before the
    // plot's PrepareNew.
    CatalogueParents(W).FParentKvartalId = QString::number(quarterId);
    if (!Kvartal->FixTraversalDirection(*quarter, map))
        return false;

    std::optional<engine::Feature> plot = CopyInto(plots, Polygon.Object, false);
    if (!plot)
        return false;
    const int plotId = Number++;
    Dilanka->PrepareNew(CatalogueParents(W).FParentKvartalId);
    Dilanka->FKvartalLayer = &kvartals;
    Dilanka->EditShifr->setText(Options.EditShifr->text());
    Dilanka->EditCI->setText(Options.EditCI->text());
    if (!Dilanka->WriteFeature(*plot, *plots.GetDataset(), map, plotId))
        return false;
    // Read below as the parent of the land use, and as the plot's entry in PlotIds.
    CatalogueParents(W).FParentDilankaId = QString::number(plotId);
    if (!Dilanka->FixTraversalDirection(*plot, map))
        return false;
    // The three lists are extended together here, which keeps index k of each on polygon k.
    Plots << *plot;
    PlotIds << CatalogueParents(W).FParentDilankaId;
    QuarterIds << CatalogueParents(W).FParentKvartalId;

    std::optional<engine::Feature> use = CopyInto(uses, Polygon.Object, true);
    if (!use)
        return false;
    const int useId = Number++;
    Ugodie->PrepareNew(CatalogueParents(W).FParentDilankaId);
    Ugodie->FDilankaLayer = &plots;
    Ugodie->EditCode->setText(Options.Edit6zem->text());
    // The direction is corrected only after the row has been written; a failed write ends the step
    // with false.
    return Ugodie->WriteFeature(*use, *uses.GetDataset(), map, useId) &&
           Ugodie->FixTraversalDirection(*use, map);
}

bool TBatchRun::EnterPolygons()
{
    int number = 0;
    // The numbers are taken in one block: 5 polygons need 15, and with 200 as the first they are
    // 200 to 214. When this fails nothing has been entered yet.
    if (!ReserveObjectNumbers(Layers, LevelsPerPolygon * int(Polygons.size()), number))
        return false;
    // The three batches have to exist before the first row is written and stay alive until their
    // Commit() below.
    engine::LayerWriteBatch kvartals(*Record(KvartalName)->Layer);
    engine::LayerWriteBatch plots(*Record(DilankaName)->Layer);
    engine::LayerWriteBatch uses(*Record(UgodieName)->Layer);
    // Each table gets a row a polygon (added, then written again): a table that writes so many
    // rows faster all at once does so from the first.
    for (const QString& name : {KvartalName, DilankaName, UgodieName})
        engine::ExpectLayerWrites(*Record(name)->Layer, int(Polygons.size()));
    bool entered = true;
    for (const TSourcePolygon& polygon : Polygons)
        if (!EnterPolygon(polygon, number)) {
            // The commits below still run, so the rows written up to here stay; the false result
            // keeps the adjoiners, restrictions, labels and workspaces from being started.
            entered = false;
            break;
        }
    // The tables' files are written once; a failure there is the run's error.
    kvartals.Commit();
    plots.Commit();
    uses.Commit();
    return entered;
}

void TBatchRun::StoreAdjoiners()
{
    TBatchAdjoinerOptions options;
    options.NearText = Options.EditAdjNearText->text();
    options.StateLandText = Options.EditAdjArroundText->text();
    options.Column = Column;
    // Every plot's sections first, so that their numbers are taken in one block.
    QList<QList<TOwnerSection>> sections;
    // Three plots with 4, 0 and 5 sections ask for one block of 9 numbers.
    int count = 0;
    for (int k = 0; k < Plots.size(); ++k) {
        bool truncated = false;
        // An entry is added for a plot without sections too, so sections[k] stays the list of plot
        // k in the second loop.
        sections << PlotOwnerSections(Plots[k], Polygons[k].Object, *Source, options, truncated);
        count += int(sections.last().size());
        if (truncated)
            Problem(QStringLiteral("Участок %1: смежников больше, чем букв; занесены первые 83.")
                        .arg(Polygons[k].Number));
    }
    // Without the block each store takes its own number (and reports it when it cannot).
    int first = 0;
    // Stays alive to the end of the function, so the stores in the loop below run while the block
    // is in force. With no sections at all no numbers are asked for.
    std::optional<TAdjoinerNumberBlock> numbers;
    if (count > 0 && ReserveObjectNumbers(Layers, count, first))
        numbers.emplace(first, count);
    std::optional<engine::LayerWriteBatch> batch;
    // Without an open table there is no batch, yet the stores are still called and their failures
    // are reported plot by plot.
    if (TMapXLayer* adjoiners = Record(QStringLiteral("smezhiniki_cdb")); adjoiners && adjoiners->Layer) {
        batch.emplace(*adjoiners->Layer);
        engine::ExpectLayerWrites(*adjoiners->Layer, count);
    }
    for (int k = 0; k < Plots.size(); ++k) {
        const TBatchAdjoinerOutcome outcome = StoreOwnerSections(W, Plots[k], PlotIds[k], sections[k]);
        // A failed section is counted and reported, and the remaining plots are still stored.
        if (outcome.Failed > 0)
            Problem(QStringLiteral("Участок %1: не записано смежников: %2.")
                        .arg(Polygons[k].Number)
                        .arg(outcome.Failed));
    }
    if (batch)
        batch->Commit();
}

void TBatchRun::FindRestrictions(int K, QList<TRestrictionPiece>& Pieces)
{
    engine::Map& map = Layers.Map();
    const engine::FeatureFactory& factory = map.FeatureFactory();
    const engine::Feature& source = Polygons[K].Object;
    // Taken once per polygon for the quick rectangle test against every zone.
    const engine::Rectangle bounds = source.Bounds();
    for (int kind = 0; kind < OgranichenieKindCount; ++kind) {
        const QString layerName = QStringLiteral("зона_") + ZoneLayerNames[kind];
        TMapXLayer* zones = Record(layerName);
        if (!zones || !zones->Layer)
            continue;
        // The dialog has texts for the first RestrictionRows kinds, which it counts from 1. Later
        // kinds get three empty texts, so that texts[0] to texts[2] exist in either case.
        const QStringList texts = kind < TFormCadAuto::RestrictionRows
                                      ? Options.RestrictionTexts(kind + 1)
                                      : QStringList{QString(), QString(), QString()};
        const TRestrictionValues values{{QStringLiteral("info"), QString::fromUtf8(ZoneInfo[kind])},
                                        {QStringLiteral("code_ogr"), texts[0]},
                                        {QStringLiteral("text_ogr"), texts[1]},
                                        {QStringLiteral("termin_ogr"), QStringLiteral("Постійно")},
                                        {QStringLiteral("pay_ogr"), QStringLiteral("Безоплатно")},
                                        {QStringLiteral("code_pi"), QStringLiteral("01")},
                                        {QStringLiteral("text_pi"), texts[2]},
                                        {QStringLiteral("pi_person_jur_phiz"), QStringLiteral("юр")},
                                        {QStringLiteral("jur_phiz"), QStringLiteral("юр")}};
        for (const engine::Feature& zone : zones->Layer->AllFeatures()) {
            const QString where = QStringLiteral("Участок %1, %2: ").arg(Polygons[K].Number, layerName);
            try {
                // The rectangles are compared first, as the exact test on the outlines costs far
                // more and most distant zones drop out before it.
                if (!zone.Bounds().Intersects(bounds) || !factory.IntersectionTest(zone, source, 1))
                    continue;
                const engine::Feature overlap = factory.IntersectFeatures(zone, source);
                // The negated form also drops an area that is not a number. An area of exactly
                // 0.000001 is skipped, 0.000002 is kept.
                if (!(FeatureArea(overlap, map, engine::unit::SquareMeter) > SmallestPiece))
                    continue;
                Pieces.append({K, overlap, values, where});
            } catch (const std::exception& e) {
                // An error costs this zone alone; the search goes on with the next one.
                Problem(where + QString::fromUtf8(e.what()));
            }
        }
    }
}

void TBatchRun::FindRestrictions()
{
    if (!ZonesExist(Layers))
        return;
    TMapXLayer* restrictions = Record(RestrictionsName);
    // The table is looked up afresh and its absence ends the step quietly.
    if (!IsOpen(restrictions))
        return;
    // Every plot's pieces first, so that their numbers are taken in one block, in the same order.
    QList<TRestrictionPiece> pieces;
    for (int k = 0; k < Plots.size(); ++k)
        FindRestrictions(k, pieces);
    // Leaves before a number is reserved or the table is opened for writing.
    if (pieces.isEmpty())
        return;
    int first = 0;
    const bool numbered = ReserveObjectNumbers(Layers, int(pieces.size()), first);
    engine::LayerWriteBatch batch(*restrictions->Layer);
    engine::ExpectLayerWrites(*restrictions->Layer, int(pieces.size()));
    for (int i = 0; i < pieces.size(); ++i) {
        const TRestrictionPiece& piece = pieces[i];
        // There is no fallback to single numbers here: without the block the pieces are reported
        // and none is written.
        if (!numbered) {
            Problem(piece.Where + QStringLiteral("номер ограничения не получен."));
            continue;
        }
        try {
            // The number follows the place in the list: with 500 as the first, the third piece
            // gets 502. A piece that cannot be written leaves its number unused, and the others
            // keep theirs.
            if (!AddRestrictionPiece(Layers.Map(), piece.Overlap, *restrictions, PlotIds[piece.K], first + i,
                                     piece.Values))
                Problem(piece.Where + QStringLiteral("ограничение не записано."));
        } catch (const std::exception& e) {
            Problem(piece.Where + QString::fromUtf8(e.what()));
        }
    }
    batch.Commit();
}

bool TBatchRun::RunFinishingSteps()
{
    // An option that is not ticked counts as done. The first step that fails ends the chain, and
    // Run() then writes no workspaces.
    if (Options.CheckBoxNums->isChecked() && !BeginPointNumbering(Layers, PlotIds, Plots, true))
        return false;
    if (Options.CheckBoxNodes->isChecked() && !CreateNodeMarksForPlots(Layers, PlotIds, Plots))
        return false;
    if (Options.CheckBoxLens->isChecked() && !CreateLengthLabelsForPlots(Layers, PlotIds, Plots))
        return false;
    return true;
}

// ---- Workspaces ----

QString TBatchRun::PlotName(int K) const
{
    // Numbered names count from 1 in the order of the polygons; otherwise the plot's own number is
    // used. Either way the text passes through SafePlotFileName.
    return SafePlotFileName(Options.RadioButtonSaveNum->isChecked() ? QString::number(K + 1)
                                                                    : Polygons[K].Number);
}

// True when Path lies inside Folder (both made absolute and clean).
bool LiesInside(const QString& Path, const QString& Folder)
{
    const QString folder = QDir::cleanPath(QDir(Folder).absolutePath());
    // A relative path is resolved against Folder, not against the program's current directory.
    const QString path = QDir::cleanPath(QDir(Folder).absoluteFilePath(Path));
    // The slash is part of the comparison: for /a/b the path /a/b/c passes and /a/bc does not. A
    // path like /a/b/../c has been cleaned to /a/c before and fails too.
    return path.startsWith(folder + QLatin1Char('/')) && path != folder;
}

void TBatchRun::AddExtraTable(int K, const QString& Folder, const TExtraTable& Table, QStringList& Opened)
{
    const QString file = Folder + QLatin1Char('/') + QString::fromUtf8(Table.File);
    const QString where = QStringLiteral("Участок %1, таблица \"%2\": ").arg(Polygons[K].Number, file);
    // mkpath also succeeds for a folder that exists, so the second and third table of a plot pass
    // here.
    if (!QDir().mkpath(Folder)) {
        Problem(where + QStringLiteral("папка не создана."));
        return;
    }
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("nnn"), 32);
    if (!CreateTabFile(file, DefaultProjection, fields, false)) {
        Problem(where + LastMessage);
        return;
    }
    engine::Map& map = Layers.Map();
    // Stays null until the layer is registered, which tells the handler below whether there is
    // something to remove.
    TMapXLayer* record = nullptr;
    try {
        std::shared_ptr<engine::Layer> layer;
        OpenTableLayer(map, W.LayerRecords(), file, 99, layer);
        record = W.AddLayerRecord(layer);
        record->FileName = file;
        record->ReadOnly = false;
        // Noted as soon as the record exists, since the caller closes what is listed here after
        // the workspace is written.
        Opened << record->Name;
        layer->SetSelectable(true);
        map.Datasets().Add(6, *layer, record->Name);
        if (Table.CopyPolygon) {
            engine::Features one = Source->Layer->NoFeatures();
            one.Add(Polygons[K].Object);
            TMapXFeatures snapshots;
            snapshots.ReadFeatures(one, nullptr);
            engine::Features copies = layer->NoFeatures();
            snapshots.AddToLayer(*record, map, copies);
            for (engine::Feature copy : copies) {
                engine::Style style = copy.Style();
                style.SetRegionBorderColor(255);
                style.SetRegionBorderWidth(3);
                copy.SetStyle(style);
                copy.Update();
            }
        }
    } catch (const std::exception& e) {
        Problem(where + QString::fromUtf8(e.what()));
        if (record) {
            // Taken off the list along with the layer, so that the caller does not remove it a
            // second time.
            Opened.removeAll(record->Name);
            W.RemoveLayer(record->Name);
        }
    }
}

bool TBatchRun::WriteWorkspaceFile(const QString& File)
{
    // Written under a second name and renamed when complete, so a failed write leaves an earlier
    // workspace of this name as it was.
    const QString temp = File + QStringLiteral(".writing");
    {
        // The inner block closes the file before WriteWorkspace works on it by name.
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("!version 1\r\n") < 0) {
            LastMessage = QStringLiteral("Ошибка открытия файла \"%1\" для записи.").arg(File);
            return false;
        }
    }
    // Cleared so that a text found here after a failure belongs to this write; if there is none, a
    // general one is put in its place.
    LastMessage.clear();
    // The rename is tried only after a successful write. std::rename replaces an existing file on
    // POSIX systems, which QFile::rename refuses to do.
    if (!WriteWorkspace(W, temp) ||
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(File).constData()) != 0) {
        QFile::remove(temp);
        if (LastMessage.isEmpty())
            LastMessage = QStringLiteral("Ошибка записи файла \"%1\".").arg(File);
        return false;
    }
    return true;
}

// Hides the free function of the same name inside this class: this one asks no question and does
// not call ShowCatalogueLayers, which Finish() does once for the whole run.
void TBatchRun::CloseWorkSet()
{
    QStringList names;
    for (const TMapXLayer* record : Layers.LayerRecords())
        if (record->IsWorkSet)
            names << record->Name;
    if (!names.isEmpty())
        W.CloseLayers(names, true);
    W.PrintPlots().clear();
}

void TBatchRun::WritePlotWorkspace(int K)
{
    const QString folder = RemoveTrailingBackslash(Options.EditPath->text());
    const QString name = PlotName(K);
    const QString file = folder + QStringLiteral("/набор_") + name + QStringLiteral(".gwp");
    const QString plotFolder = folder + QLatin1Char('/') + name;
    // Tested before a layer is opened, so an unfit name costs this plot's workspace and needs no
    // cleaning up.
    if (!LiesInside(file, folder) || !LiesInside(plotFolder, folder)) {
        Problem(
            QStringLiteral("Участок %1: имя \"%2\" не подходит для файла.").arg(Polygons[K].Number, name));
        return;
    }
    // Builds the set of this one plot and hides the catalogue layers while it is open.
    BuildWorkSet(W, {PlotIds[K]}, {QuarterIds[K]});
    CenterMapOnRect(Layers.Map(), Polygons[K].Object.Bounds());
    QStringList extra;
    for (const TExtraTable& table : ExtraTables)
        if ((Options.*table.Box)->isChecked())
            AddExtraTable(K, plotFolder, table, extra);
    // The workspace is written from the window as it stands, so the set, the view and the extra
    // tables have to be in place before this call and may be closed only after it.
    if (!WriteWorkspaceFile(file))
        Problem(QStringLiteral("Рабочий набор \"%1\": %2").arg(file, LastMessage));
    CloseWorkSet();
    // Done after a failed write as well, so that the next plot does not start with the tables of
    // this one.
    for (const QString& layer : std::as_const(extra))
        W.RemoveLayer(layer);
}

void TBatchRun::WriteWorkspaces()
{
    // An empty folder means that no workspaces are wanted; the catalogue entries are complete
    // without them.
    if (Options.EditPath->text().isEmpty())
        return;
    // Hidden so that the source polygons do not show in the saved workspaces; Finish() makes the
    // layer visible again.
    if (Source->Layer)
        Source->Layer->SetVisible(false);
    for (int k = 0; k < Plots.size(); ++k)
        WritePlotWorkspace(k);
}

void TBatchRun::Finish()
{
    Kvartal.reset();
    Dilanka.reset();
    Ugodie.reset();
    // An error in showing the source layer is swallowed, so that the catalogue layers and the main
    // window are still brought up to date.
    try {
        if (Source && Source->Layer)
            Source->Layer->SetVisible(true);
    } catch (const std::exception&) {
    }
    // Needed because building the working set of a plot hides the catalogue layers.
    ShowCatalogueLayers(W, 1, 1);
    Layers.SendToMain(WM_MAP_LAYERS_CHANGED, 0);
}

void TBatchRun::Run()
{
    {
        // The inner block ends this bracket before Finish() and the closing message run.
        TLayersUpdateGuard bracket(Layers);
        try {
            const bool entered = EnterPolygons();
            if (entered && Options.CheckBoxAdjoiners->isChecked())
                StoreAdjoiners();
            if (entered && Options.CheckBoxOgr->isChecked())
                FindRestrictions();
            // The labels are made only when every polygon was entered, and the workspaces only
            // when the labels succeeded, since they save what is in the tables by then.
            if (entered && RunFinishingSteps())
                WriteWorkspaces();
        } catch (const std::exception& e) {
            ShowOperationError(QStringLiteral("Автоматизация"), QString::fromUtf8(e.what()));
        }
    }
    // Stands outside the try, so the layers are shown again after a failed step or a caught error
    // too.
    Finish();
    // The collected texts are shown in one box, one to a line, instead of interrupting the run for
    // each plot.
    if (!Problems.isEmpty())
        ShowWarning(QStringLiteral("Не всё удалось сделать:\r") + Problems.join(QLatin1Char('\r')));
}

} // namespace

QString SafePlotFileName(const QString& Name)
{
    QString safe = MakeSafeFileName(Name);
    // Control characters become "_": a tab inside a name leaves an underscore at its place.
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    safe = safe.trimmed();
    // A name made of dots alone would mean the folder itself or its parent, so ".." becomes "__";
    // "1.2" stays as it is.
    if (!safe.isEmpty() && safe.count(QLatin1Char('.')) == safe.size())
        safe.fill(QLatin1Char('_'));
    // Blanks alone are trimmed to nothing and give "_", so the result is never empty.
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

void RunCadastreAutomation(MapWindowContext& Window)
{
    // Has to come first, as the global form is dereferenced in the next line.
    CreateFormCadAuto();
    TBatchRun run(Window, *FormCadAuto);
    if (run.Check())
        run.Run();
}
