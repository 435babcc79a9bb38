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
#include "exchange/import/ExchangeNumbers.h"
#include "exchange/json/JsonText.h"

#include <optional>
#include <string>
#include <vector>

namespace {

bool beginsWithDigit(std::string_view Line)
{
    if (Line.empty())
        return false;
    const char c = Line[0] == '-' && Line.size() > 1 ? Line[1] : Line[0];
    return c >= '0' && c <= '9';
}

bool beginsWith(std::string_view Line, char C)
{
    return !Line.empty() && Line[0] == C;
}

bool readNumber(std::string_view S, double& Value)
{
    // No number QLocale reads holds a bracket, a brace or a quote (the "]," lines between pairs).
    if (S.empty() || S.find_first_of("[]{}\"") != std::string_view::npos)
        return false;
    return ReadCLocaleNumber(S, Value);
}

// The lines of the import as views of one UTF-8 text (see JsonCoordinateLines); a line that is
// a list of two numbers holds its numbers (its text is "0", see AppendJsonPairText).
struct Line {
    std::string_view Text;
    const TJsonNumberPair* Pair = nullptr;
};
struct Lines {
    std::string Text;
    std::vector<TJsonNumberPair> Pairs;
    std::vector<Line> Items;
    TJsonImportMode Mode = TJsonImportMode::Points;
};

// Text broken at every "\r" and inside every "],[" after its comma; a last empty line dropped.
void splitLines(Lines& L)
{
    const std::string_view t(L.Text);
    L.Items.clear();
    // Counted first: a list of lines grown as it goes copies itself over and over.
    size_t count = 1;
    for (size_t i = 0; i < t.size(); ++i)
        count += t[i] == '\r' || (t[i] == '[' && i >= 2 && t[i - 1] == ',' && t[i - 2] == ']') ? 1 : 0;
    L.Items.reserve(count);
    auto pair = L.Pairs.cbegin();
    size_t start = 0;
    const auto add = [&](size_t End) {
        Line line{t.substr(start, End - start)};
        if (pair != L.Pairs.cend() && pair->At == start)
            line.Pair = &*pair++;
        L.Items.push_back(line);
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            add(i);
            start = i + 1;
        } else if (t[i] == '[' && i >= 2 && t[i - 1] == ',' && t[i - 2] == ']') {
            add(i);
            start = i;
        }
    }
    add(t.size());
    if (L.Items.back().Text.empty())
        L.Items.pop_back();
}

// The lines of Tree; with Pairs its lists of two numbers keep their numbers.
void linesOfTree(const nlohmann::ordered_json* Tree, bool Pairs, Lines& L)
{
    L.Text.clear();
    L.Pairs.clear();
    if (Tree && Pairs)
        AppendJsonPairText(*Tree, L.Text, L.Pairs);
    else if (Tree)
        AppendJsonText(*Tree, L.Text);
    const std::string_view t(L.Text);
    L.Mode = t.find("\"MultiPolygon\"") != std::string_view::npos &&
                     t.find("\"MultiPoint\"") == std::string_view::npos
                 ? TJsonImportMode::Regions
                 : TJsonImportMode::Points;
    splitLines(L);
}

bool coordinatePair(const Line& L, engine::Point& Point)
{
    if (!L.Pair)
        return ReadJsonCoordinatePair(L.Text, Point);
    Point.X = L.Pair->X;
    Point.Y = L.Pair->Y;
    return true;
}

QList<engine::Feature> importLines(const std::vector<Line>& Lines, TJsonImportMode Mode, engine::Layer& Layer,
                                   engine::Map& Map, const engine::Style& RegionStyle,
                                   const engine::Style& PointStyle)
{
    QList<engine::Feature> made;
    const engine::CoordSys tableCoordSys = Layer.CoordSys();
    const engine::RowValues values{engine::Fields(Layer.Columns())};
    engine::LayerWriteBatch batch(Layer);
    // The last two lines are never the current one.
    const ptrdiff_t last = ptrdiff_t(Lines.size()) - 3;
    if (Mode == TJsonImportMode::Points) {
        for (ptrdiff_t i = 0; i <= last; ++i) {
            engine::Point p;
            if (!coordinatePair(Lines[size_t(i)], p))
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
    for (ptrdiff_t i = 0; i <= last; ++i) {
        const std::string_view line = Lines[size_t(i)].Text, next = Lines[size_t(i + 1)].Text,
                               after = Lines[size_t(i + 2)].Text;
        engine::Point p;
        if (coordinatePair(Lines[size_t(i)], p))
            ring.Add(p);
        if (beginsWith(line, '[') && beginsWith(next, '[') && beginsWithDigit(after))
            ring.RemoveAll();
        if (!(beginsWithDigit(line) && beginsWith(next, ']') && beginsWith(after, ']')))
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

} // namespace

bool ReadJsonCoordinatePair(std::string_view Line, engine::Point& Point)
{
    const size_t comma = Line.find(',');
    if (comma == std::string_view::npos)
        return false;
    return readNumber(Line.substr(0, comma), Point.X) && readNumber(Line.substr(comma + 1), Point.Y);
}

QStringList JsonCoordinateLines(const nlohmann::ordered_json* Tree, TJsonImportMode& Mode)
{
    Lines lines;
    linesOfTree(Tree, false, lines);
    Mode = lines.Mode;
    QStringList out;
    out.reserve(qsizetype(lines.Items.size()));
    for (const Line& line : lines.Items)
        out << QString::fromUtf8(line.Text.data(), qsizetype(line.Text.size()));
    return out;
}

QList<engine::Feature> ImportJsonLines(const QStringList& Lines, TJsonImportMode Mode, engine::Layer& Layer,
                                       engine::Map& Map, const engine::Style& RegionStyle,
                                       const engine::Style& PointStyle)
{
    std::vector<std::string> texts;
    texts.reserve(size_t(Lines.size()));
    for (const QString& line : Lines)
        texts.push_back(line.toStdString());
    std::vector<Line> lines;
    lines.reserve(texts.size());
    for (const std::string& text : texts)
        lines.push_back({text});
    return importLines(lines, Mode, Layer, Map, RegionStyle, PointStyle);
}

QList<engine::Feature> ImportJsonTree(const nlohmann::ordered_json* Tree, engine::Layer& Layer,
                                      engine::Map& Map, const engine::Style& RegionStyle,
                                      const engine::Style& PointStyle)
{
    Lines lines;
    linesOfTree(Tree, true, lines);
    return importLines(lines.Items, lines.Mode, Layer, Map, RegionStyle, PointStyle);
}

bool ImportJsonCoordinatesFile(MapLayersHost& Layers, const QString& Table, const QString& FileName,
                               bool NoZoom)
{
    nlohmann::ordered_json tree;
    const bool parsed = ParseJsonFile(FileName, tree);
    if (parsed && !tree.is_object()) {
        ShowError(QStringLiteral("Ошибка"),
                  FileName + QStringLiteral("\r") +
                      QStringLiteral("Верхний уровень файла JSON не является объектом."));
        return false;
    }
    TMapXLayer* record = FindImportLayer(Layers.LayerRecords(), Table);
    if (!record || !record->Layer) {
        LastMessage = QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(Table);
        return false;
    }
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return false;
    }
    engine::Map& map = Layers.Map();
    QList<engine::Feature> made;
    {
        const NumericCoordSysScope numeric(map);
        TLayerAccess access(*record->Layer, 2);
        try {
            made = ImportJsonTree(parsed ? &tree : nullptr, *record->Layer, map, CurrentStyle,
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
