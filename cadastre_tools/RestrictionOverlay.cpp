/*
 * Turns the overlaps between one selected plot and the zones of the open zone layers into
 * restriction rows of that plot. The run first checks layers and selection, then collects all
 * pieces in memory, takes one block of numbers for them, and only then writes. A failure while
 * collecting therefore ends the run before any row is added. Each piece passes through
 * CopyZoneToRestriction, which gathers the zone's texts, to AddRestrictionPiece, which stores
 * object and row together and reports success as a bool that the run counts.
 */
#include "cadastre_tools/RestrictionOverlay.h"

#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/ObjectCounter.h"
#include "core/base/Messages.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/Style.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"

#include <vector>

namespace {

const QString PlotsName = QStringLiteral("dilanka_cdb");
const QString RestrictionsName = QStringLiteral("ogranichenie_cdb");
// An overlap of this area or less (m²) is a touch, not a restriction.
constexpr double SmallestPiece = 0.000001;

// A zone's fields in the order they are read, and the restriction's field each goes to.
struct FieldPair {
    const char* Zone;
    const char* Restriction;
};
// ZoneValues returns its texts in this order and CopyZoneToRestriction pairs them again by index,
// so both names of a pair must stay in one entry. For example, the text of date_pi, at index 3,
// ends in date_reg.
constexpr FieldPair ZoneToRestriction[] = {{"code_ogr", "code_ogr"},    {"code_pi", "code_pi"},
                                           {"termin_pi", "termin_ogr"}, {"date_pi", "date_reg"},
                                           {"nomer_pi", "nomer_reg"},   {"inn_pi", "inn"}};

// One overlap waiting to be written. Dataset belongs to the zone's layer, not to the piece, and
// must stay valid until the writing loop ends; it is null for a layer without a table, and the six
// values then become blanks.
struct Piece {
    engine::Feature Zone;
    engine::Feature Overlap;
    const engine::Dataset* Dataset = nullptr;
};

QString NotLoaded(const QString& Name)
{
    return QStringLiteral("Слой: \"") + Name + QStringLiteral("\" не загружен.");
}

bool IsOpen(const TMapXLayer* Layer)
{
    return Layer && Layer->Layer;
}

// The six zone values; reading stops at the first failure, and what is empty then is " ".
QStringList ZoneValues(const engine::Feature& Zone, const engine::Dataset* Dataset)
{
    QStringList values;
    // All six places exist before reading starts, so the result has full length even when a read
    // throws. If the third field fails, the first two keep their texts and the last four come out
    // as " ".
    for (int i = 0; i < int(std::size(ZoneToRestriction)); ++i)
        values << QString();
    if (Dataset) {
        try {
            for (int i = 0; i < values.size(); ++i)
                values[i] = Dataset->Value(Zone, QString::fromLatin1(ZoneToRestriction[i].Zone));
        } catch (const std::exception&) {
        }
    }
    for (QString& value : values)
        if (value.isEmpty())
            value = QStringLiteral(" ");
    return values;
}

} // namespace

bool AddRestrictionPiece(engine::Map& Map, const engine::Feature& Overlap, TMapXLayer& Restrictions,
                         const QString& PlotId, int Number, const TRestrictionValues& Values)
{
    const engine::Dataset* target = Restrictions.GetDataset();
    if (!target || !Restrictions.Layer)
        return false;
    CatalogueRowKeeper keeper(Map);
    try {
        engine::Feature object = Overlap;
        engine::Style style = object.Style();
        style.SetRegionBorderStyle(4);
        style.SetRegionPattern(0);
        object.SetStyle(style);
        engine::RowValues row = target->RowValues(engine::Feature());
        row.Item(QStringLiteral("obj_id")).SetValue(Number);
        row.Item(QStringLiteral("parent_id")).SetValue(PlotId);
        // Area and perimeter are measured on the overlap itself, so the row describes the part
        // inside the plot and not the whole zone.
        row.Item(QStringLiteral("obj_sq")).SetValue(CatalogueAreaText(object, Map));
        row.Item(QStringLiteral("obj_perim")).SetValue(CataloguePerimeterText(object, Map));
        for (const auto& [field, value] : Values)
            row.Item(field).SetValue(value.isEmpty() ? QStringLiteral(" ") : value);
        keeper.Add(*Restrictions.Layer, object, &row);
        keeper.Finish();
        return true;
    } catch (const std::exception&) {
        QString message;
        // The text from PutBack is not shown here; the caller learns of the failure from the false
        // and counts the piece.
        keeper.PutBack(message);
        return false;
    }
}

bool CopyZoneToRestriction(engine::Map& Map, const engine::Feature& Overlap, const engine::Feature& Zone,
                           const engine::Dataset* ZoneDataset, TMapXLayer& Restrictions,
                           const QString& PlotId, int Number)
{
    const QStringList values = ZoneValues(Zone, ZoneDataset);
    TRestrictionValues row;
    for (int i = 0; i < values.size(); ++i)
        row << qMakePair(QString::fromLatin1(ZoneToRestriction[i].Restriction), values[i]);
    return AddRestrictionPiece(Map, Overlap, Restrictions, PlotId, Number, row);
}

TOverlayOutcome OverlayZonesOnPlot(MapLayersHost& Layers, const QString& SelectionLayer,
                                   const TObjectNumberIssuer& IssueNumber)
{
    TOverlayOutcome outcome;
    if (IsNoLayer(SelectionLayer)) {
        ShowWarning(QStringLiteral("Выделите участок из кадастрового каталога."));
        return outcome;
    }
    if (SelectionLayer != PlotsName) {
        ShowWarning(QStringLiteral("Выделите участок на слое \"dilanka_cdb\"."));
        return outcome;
    }
    TMapXLayer* plots = Layers.FindLayer(PlotsName);
    TMapXLayer* restrictions = Layers.FindLayer(RestrictionsName);
    // Both tables are needed: the plot's id is read from one and the rows go into the other. The
    // plots come first, so when both are absent the warning names dilanka_cdb.
    for (const auto& [layer, name] : {std::pair{plots, PlotsName}, std::pair{restrictions, RestrictionsName}})
        if (!IsOpen(layer) || !layer->GetDataset()) {
            ShowWarning(NotLoaded(name));
            return outcome;
        }
    if (plots->Layer->Selection().Count() == 0) {
        ShowWarning(QStringLiteral("Выделите участок из кадастрового каталога."));
        return outcome;
    }
    // Items are counted from 1. With several plots selected only the first is processed.
    const engine::Feature plot = plots->Layer->Selection().Clone().Item(1);
    QString plotId;
    ReadFeatureIdField(*plots, plot, plotId, QStringLiteral("obj_id"));
    // An id of "0" is taken to mean that the object has no catalogue entry, so no restriction
    // could refer to it.
    if (plotId == QLatin1String("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не является кадастровым участком."));
        return outcome;
    }
    engine::Map& map = Layers.Map();
    std::vector<Piece> pieces;
    try {
        // Rows written by an earlier run carry this parent_id, so a repeat would double them. This
        // also holds after a run that wrote only some of its pieces: those must be deleted before
        // trying again.
        if (!FindObjectsById(*restrictions, QStringLiteral("parent_id"), plotId).IsEmpty()) {
            ShowWarning(QStringLiteral("Данная функция требует отсутствия ранее созданных ограничений на "
                                       "участке.\rУдалите ограничения и начните заново."));
            return outcome;
        }
        // Separates "no zones at all", which gets a warning, from "zones exist but none meets the
        // plot", which ends as a normal run with zero rows.
        bool zonesExist = false;
        const engine::FeatureFactory& factory = map.FeatureFactory();
        const engine::Rectangle plotBounds = plot.Bounds();
        for (const QString& kind : ZoneLayerNames) {
            TMapXLayer* zones = Layers.FindLayer(QStringLiteral("зона_") + kind);
            if (!IsOpen(zones))
                continue;
            const engine::Features all = zones->Layer->AllFeatures();
            if (all.IsEmpty())
                continue;
            zonesExist = true;
            const engine::Dataset* dataset = zones->GetDataset();
            for (const engine::Feature& zone : all) {
                // Boxes apart: no overlap (the box test is much cheaper than the engine's).
                if (!zone.Bounds().Intersects(plotBounds) || !factory.IntersectionTest(zone, plot, 1))
                    continue;
                engine::Feature overlap = factory.IntersectFeatures(zone, plot);
                // Tested with "greater than": a zone sharing just an edge with the plot has an
                // overlap of area 0 and is dropped, while a corner of 0.01 × 0.01 m gives 0.0001
                // m² and is kept.
                if (FeatureArea(overlap, map, engine::unit::SquareMeter) > SmallestPiece)
                    pieces.push_back({zone, overlap, dataset});
            }
        }
        if (!zonesExist) {
            ShowWarning(QStringLiteral("Зоны ограничения не созданы или ничего содержат."));
            return outcome;
        }
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Наложение зон ограничений"), QString::fromUtf8(e.what()));
        return outcome;
    }
    int first = 0;
    // With no pieces the issuer is not called and no number is used up. An empty issuer, or one
    // returning false, makes every piece count as failed and nothing is written.
    if (!pieces.empty() && (!IssueNumber || !IssueNumber(int(pieces.size()), first)))
        outcome.Failed = int(pieces.size());
    else if (!pieces.empty()) {
        TLayersUpdateGuard update(Layers);
        try {
            engine::LayerWriteBatch batch(*restrictions->Layer);
            for (const Piece& piece : pieces) {
                // The number advances whether or not the write succeeds. With first = 120 and
                // three pieces, a failure of the second leaves 121 unused and the third still gets
                // 122.
                if (CopyZoneToRestriction(map, piece.Overlap, piece.Zone, piece.Dataset, *restrictions,
                                          plotId, first++))
                    ++outcome.Written;
                else
                    ++outcome.Failed;
            }
            batch.Commit();
        } catch (const std::exception& e) {
            ShowOperationError(QStringLiteral("Наложение зон ограничений"), QString::fromUtf8(e.what()));
            return outcome;
        }
    }
    if (outcome.Failed > 0)
        ShowWarning(QStringLiteral("Завершено.\rНе удалось записать ограничений: %1.").arg(outcome.Failed));
    else
        ShowInfo(QStringLiteral("Завершено."));
    return outcome;
}

void OverlayRestrictionZones(MapLayersHost& Layers)
{
    // The lambda may hold Layers by reference because the issuer is called only during this call
    // and is not kept.
    OverlayZonesOnPlot(Layers, Layers.SelectionLayerName(), [&Layers](int Count, int& First) {
        return ReserveObjectNumbers(Layers, Count, First);
    });
}
