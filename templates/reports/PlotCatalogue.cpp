/*
 * Builds a plot's catalogue in three stages: the plot's numbered points are read into an index,
 * each ring's vertices are named and placed with its help, and the rows made from them go to a
 * TCatalogueSheet, which returns the text. Angles and distances are computed from the coordinates
 * as placed, not from the raw geometry, so they agree with the printed ones. The block height and
 * the coordinate precision are shared settings that BuildPlotCatalogue puts in order before the
 * stages that read them.
 */
#include "templates/reports/PlotCatalogue.h"

#include "cadastre/CatalogueQueries.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableStorage.h"
#include "templates/expressions/ReportBlockLines.h"
#include "templates/reports/CatalogueSheet.h"

#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace {

const QString ErrorCaption = QStringLiteral("Ошибка");

QString errorText(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

// The plot's number as the points table names it in parent_id.
QString plotNumber(const engine::Feature& Feature)
{
    // Stays empty for a feature that belongs to no layer.
    QString id;
    if (engine::Layer* own = Feature.Layer())
        GetFeatureKeyValue(*own, Feature, QStringLiteral("obj_id"), id);
    return id;
}

// The columns of the points table that the catalogue reads (1-based field indices).
struct PointFields {
    int Node, Name, X, Y;
};

int fieldIndex(const engine::Fields& Fields, const char* Name)
{
    // Indices count from 1, so 0 can only mean that the field is absent. Throwing here stops the
    // reading before a row is read with a wrong index.
    const int i = Fields.IndexOf(QLatin1String(Name));
    if (i == 0)
        throw engine::MapEngineError(QStringLiteral("Поле «%1» не найдено").arg(QLatin1String(Name)));
    return i;
}

// A vertex's coordinates as the catalogue shows them: cut, rounded, then those of its numbered point.
struct Vertex {
    double X = 0, Y = 0;
    QString Name;
};

Vertex vertexAt(const TDinArrayOfPoints& Ring, int Index, int PartNo, const TNamedPointIndex& Points,
                bool TakeName)
{
    // A coordinate of the numbered point wins; only the others are cut and rounded (the same result
    // as rounding first, without the work for a plot whose every vertex is numbered).
    Vertex v;
    // NaN marks a coordinate not supplied yet; 0 could not, being a possible coordinate. X and Y
    // are tested separately, so a point with only one readable number replaces only that one.
    v.X = v.Y = std::numeric_limits<double>::quiet_NaN();
    // The vertex's number names it unless the names come from the plot's numbered points.
    if (!TakeName || Points.Count() == 0)
        v.Name = QString::number(Index + 1);
    // Index counts from 0 but the point keys from 1, and the vertex number starts again in each
    // ring.
    FindNamedPoint(Points, PartNo, Index + 1, v.X, v.Y, v.Name, TakeName);
    if (std::isnan(v.X))
        v.X = RoundCoord(CoordPrecision, TruncCoord(Ring.at(Index).X));
    if (std::isnan(v.Y))
        v.Y = RoundCoord(CoordPrecision, TruncCoord(Ring.at(Index).Y));
    return v;
}

// All vertices are placed before the first row is made, because a row needs its neighbours' final
// coordinates too. Number is the caller's counter and runs on from ring to ring.
void addRing(TCatalogueSheet& Sheet, TCatalogueKind Kind, const TDinArrayOfPoints& Ring, int PartNo,
             const TNamedPointIndex& Points, int& Number, bool LastPart)
{
    // Each vertex is placed once: its next and previous neighbours are the same vertices.
    const int count = int(Ring.size());
    std::vector<Vertex> vertices;
    vertices.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        vertices.push_back(vertexAt(Ring, i, PartNo, Points, true));
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[size_t(i)];
        const Vertex& next = vertices[size_t(RingNextIndex(i, count))];
        TCatalogueVertex row;
        row.Number = QString::number(++Number);
        row.Name = v.Name;
        if (Kind == TCatalogueKind::AreaStatement) {
            const Vertex& prev = vertices[size_t(RingPrevIndex(i, count))];
            row.InnerAngle = DegToDmsText(AngleAtVertex(v.X, v.Y, next.X, next.Y, prev.X, prev.Y));
        }
        row.DirAngle = DegToDmsText(DirAngle(1, v.X, v.Y, next.X, next.Y));
        row.Distance = FloatToStrFixed(2, PointDistance(v.X, v.Y, next.X, next.Y)); // the mask "0.00"
        // The axes change places in print: a vertex at map X 10, Y 20 shows 20 under X and 10
        // under Y. The angle and distance calls above take the map's own order.
        row.X = FloatToStrFixed(CoordPrecision, v.Y);
        row.Y = FloatToStrFixed(CoordPrecision, v.X);
        Sheet.AddVertex(row, LastPart && i == count - 1);
    }
}

void addRows(TCatalogueSheet& Sheet, TCatalogueKind Kind, const engine::Feature& Feature,
             const TNamedPointIndex& Points)
{
    const engine::Parts& parts = Feature.Parts();
    // Declared outside the loop so that rows are numbered through the rings: after a first ring of
    // 4 vertices the second starts at row 5, yet its first vertex is still looked up as "2_1".
    int number = 0;
    for (int p = 1; p <= parts.Count(); ++p) {
        TDinArrayOfPoints ring;
        PointsToArray(parts.Item(p), ring, false, true, false);
        addRing(Sheet, Kind, ring, p, Points, number, p == parts.Count());
    }
}

} // namespace

TNamedPointIndex ReadPlotNamedPoints(const engine::Feature& Feature, TMapXLayer* PointsLayer)
{
    if (!PointsLayer || !PointsLayer->Layer)
        return TNamedPointIndex();
    engine::Features found;
    // Only the search is guarded. Its failure leaves an empty set, which takes the same early
    // return as a plot without points.
    try {
        found = FindObjectsById(*PointsLayer, QStringLiteral("parent_id"), plotNumber(Feature));
    } catch (const std::exception& e) {
        ShowError(ErrorCaption, OperationErrorText(QStringLiteral("Запрос нумерации"), errorText(e)));
        found = PointsLayer->Layer->NoFeatures();
    }
    TDinArrayOfNamedPoints points;
    // Returning before the dataset is touched means that a plot without numbered points needs none
    // of the four columns.
    if (found.IsEmpty())
        return TNamedPointIndex();
    const engine::Dataset* dataset = PointsLayer->GetDataset();
    if (!dataset)
        throw engine::MapEngineError(QStringLiteral("Набор данных слоя точек не найден"));
    // The fields are looked up once; each row is read once.
    const engine::Fields fields = dataset->Fields();
    const PointFields columns{fieldIndex(fields, "parent_node"), fieldIndex(fields, "pt_name"),
                              fieldIndex(fields, "pt_x"), fieldIndex(fields, "pt_y")};
    points.reserve(found.Count());
    // A MapInfo table gives the four values alone; another table its whole row.
    const std::shared_ptr<engine::OpenTable> table = PointsLayer->Layer->Table();
    // A bare pointer into the table's storage; the shared pointer above keeps the table alive
    // while the loop uses it.
    const engine::TableStorage* mapInfo =
        table && table->Storage && table->Storage->KeepsRowsCompact() ? table->Storage.get() : nullptr;
    QList<QVariant> row;
    QVariant value;
    for (const engine::Feature& f : found) {
        const int key = f.FeatureKey();
        // Decided row by row: a key that the storage does not report as live is read as a whole
        // row instead.
        const bool oneByOne = mapInfo && mapInfo->IsLive(key);
        if (!oneByOne)
            row = PointsLayer->Layer->RowData(key);
        // Computed fields are asked of the dataset by their index from 1; stored values count from
        // 0, hence Index - 1. In the whole-row case value() yields an empty QVariant for a row
        // that is too short, where at() would be out of range.
        auto text = [&](int Index) {
            const engine::Field& field = fields.Item(Index);
            if (field.IsComputed())
                return dataset->Value(f, Index);
            if (!oneByOne)
                return field.ToText(row.value(Index - 1));
            mapInfo->ReadValue(key, Index - 1, value);
            return field.ToText(value);
        };
        // The values are matched by position, so their order must follow that of TNamedPoint.
        points.append({text(columns.X), text(columns.Y), text(columns.Node), text(columns.Name)});
    }
    return TNamedPointIndex(std::move(points));
}

void BuildPlotCatalogue(const engine::Feature& Feature, TMapXLayer* PointsLayer, int Kind, QString& Text)
{
    Text.clear();
    LastMessage.clear();
    // The setting itself is changed, not a copy, so the 1000 also holds for later catalogues.
    if (ReportBlockLines < 1)
        ReportBlockLines = 1000;
    if (Feature.Type() != engine::FeatureType::Region) {
        ShowError(ErrorCaption, OperationErrorText(QStringLiteral("Проверка типа объекта"),
                                                   QStringLiteral("Объект не является многоугольником.")));
        return;
    }
    const TCatalogueLayout* layout = CatalogueLayout(Kind);
    // Another kind ends here with an empty text and no error box, before the points are searched.
    if (!layout)
        return;
    // Outside the try block below: an error while the found rows are read reaches the caller, with
    // Text already empty.
    const TNamedPointIndex points = ReadPlotNamedPoints(Feature, PointsLayer);
    // Must come before addRows, which rounds and formats with it. As 0 counts as not set, a
    // catalogue never prints whole-number coordinates through a precision of 0.
    if (CoordPrecision == 0)
        CoordPrecision = 2;
    TCatalogueSheet sheet(*layout, ReportBlockLines);
    try {
        addRows(sheet, layout->Kind, Feature, points);
    } catch (const std::exception& e) {
        ShowError(ErrorCaption, OperationErrorText(QStringLiteral("Экспорт координат"), errorText(e)));
    }
    // Runs after a failure too, so the rows already in the sheet are still closed and returned.
    Text = sheet.Finish();
}

QString PlotCatalogueText(const engine::Feature& Feature, TMapXLayer* PointsLayer, int Kind)
{
    QString text;
    BuildPlotCatalogue(Feature, PointsLayer, Kind, text);
    return text;
}
