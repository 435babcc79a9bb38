#include "exchange/json/JsonCoordinatesImport.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/json/JsonText.h"

#include <QLocale>
#include <memory>
#include <optional>

namespace {

bool beginsWithDigit(const QString& Line)
{
    if (Line.isEmpty())
        return false;
    const QChar c = Line.at(0) == QLatin1Char('-') && Line.size() > 1 ? Line.at(1) : Line.at(0);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool beginsWith(const QString& Line, char C)
{
    return !Line.isEmpty() && Line.at(0) == QLatin1Char(C);
}

// The two numbers of a "x,y" line (split at its first comma).
bool coordinatePair(const QString& Line, engine::Point& Point)
{
    const qsizetype comma = Line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    bool okX = false, okY = false;
    const QLocale c = QLocale::c();
    Point.X = c.toDouble(QStringView(Line).left(comma), &okX);
    Point.Y = c.toDouble(QStringView(Line).mid(comma + 1), &okY);
    return okX && okY;
}

} // namespace

QStringList JsonCoordinateLines(const nlohmann::ordered_json* Tree, TJsonImportMode& Mode)
{
    QString text;
    if (Tree) {
        int level = 0;
        text = JsonToText(*Tree, level);
    }
    text.replace(QStringLiteral("],["), QStringLiteral("],\r["));
    Mode =
        text.contains(QStringLiteral("\"MultiPolygon\"")) && !text.contains(QStringLiteral("\"MultiPoint\""))
            ? TJsonImportMode::Regions
            : TJsonImportMode::Points;
    QStringList lines = text.split(QLatin1Char('\r'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<engine::Feature> ImportJsonLines(const QStringList& Lines, TJsonImportMode Mode, engine::Layer& Layer,
                                       engine::Map& Map, const engine::Style& RegionStyle,
                                       const engine::Style& PointStyle)
{
    QList<engine::Feature> made;
    const engine::CoordSys tableCoordSys = Layer.CoordSys();
    const engine::RowValues values{engine::Fields(Layer.Columns())};
    engine::LayerWriteBatch batch(Layer);
    const qsizetype last = Lines.size() - 3; // the last two lines are never the current one
    if (Mode == TJsonImportMode::Points) {
        for (qsizetype i = 0; i <= last; ++i) {
            engine::Point p;
            if (!coordinatePair(Lines[i], p))
                continue;
            engine::Feature point = Map.FeatureFactory().CreateSymbol(p, PointStyle);
            SetFeaturePoint(point, Map, p);
            Map.SetNumericCoordSys(tableCoordSys);
            made.append(Layer.AddFeature(point, values));
        }
        batch.Commit();
        return made;
    }
    std::optional<engine::Feature> region;
    engine::Points ring;
    for (qsizetype i = 0; i <= last; ++i) {
        engine::Point p;
        if (coordinatePair(Lines[i], p))
            ring.Add(p);
        if (beginsWith(Lines[i], '[') && beginsWith(Lines[i + 1], '[') && beginsWithDigit(Lines[i + 2]))
            ring.RemoveAll();
        if (!(beginsWithDigit(Lines[i]) && beginsWith(Lines[i + 1], ']') && beginsWith(Lines[i + 2], ']')))
            continue;
        try {
            if (!region) {
                engine::Feature f = Map.FeatureFactory().CreateRegion(ring, RegionStyle);
                SetPartPoints(f, Map, ring, 1);
                region = f;
            } else {
                engine::Feature f = *region;
                f.Parts().Add(ring);
                SetPartPoints(f, Map, ring, f.Parts().Count());
                region = f;
            }
        } catch (const engine::MapEngineError&) {
            // A ring the engine cannot make a region of is left out; the others stay.
        }
    }
    if (region) {
        Map.SetNumericCoordSys(tableCoordSys);
        made.append(Layer.AddFeature(*region, values));
    }
    batch.Commit();
    return made;
}

bool ImportJsonCoordinatesFile(MapLayersHost& Layers, const QString& FileName, bool NoZoom)
{
    nlohmann::ordered_json tree;
    const bool parsed = ParseJsonFile(FileName, tree);
    if (parsed && !tree.is_object()) {
        ShowError(QStringLiteral("Ошибка"),
                  FileName + QStringLiteral("\r") +
                      QStringLiteral("Верхний уровень файла JSON не является объектом."));
        return false;
    }
    TMapXLayer* record = FindImportLayer(Layers.LayerRecords(), XmlImportTable);
    if (!record || !record->Layer) {
        LastMessage = QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(XmlImportTable);
        return false;
    }
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return false;
    }
    TJsonImportMode mode = TJsonImportMode::Points;
    const QStringList lines = JsonCoordinateLines(parsed ? &tree : nullptr, mode);
    engine::Map& map = Layers.Map();
    QList<engine::Feature> made;
    {
        const NumericCoordSysScope numeric(map);
        TLayerAccess access(*record->Layer, 2);
        try {
            made = ImportJsonLines(lines, mode, *record->Layer, map, CurrentStyle,
                                   RememberedParams.PicketsCsvStyle);
        } catch (const engine::MapEngineError& e) {
            record->ForceReload = true;
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            return false;
        }
    }
    if (made.isEmpty()) {
        LastMessage = QStringLiteral("Feature not build");
        return false;
    }
    if (!NoZoom)
        Layers.ShowObjectsIn(made.last().Bounds());
    record->ForceReload = true;
    return true;
}
