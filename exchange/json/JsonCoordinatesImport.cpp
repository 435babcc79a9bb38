/*
 * Turns the lines of a JSON geometry text into features of a map layer, either one region of many
 * parts or one symbol per coordinate pair. Both ImportJsonLines and ImportJsonText feed a
 * LineImporter line by line and then call its Finish, which stores the region and commits the
 * batch. Without that last call no region reaches the layer. ImportJsonCoordinatesFile stands
 * before them: it reads, decodes and scans the file, looks up the writable table, and starts the
 * import when the scan calls the text sound.
 */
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
#include "exchange/json/JsonCoordinateStream.h"
#include "exchange/json/JsonText.h"

#include <QFile>

#include <optional>
#include <string>
#include <vector>

namespace {

// A leading minus is looked through: "-5,3" is judged by its 5, while a lone "-" is judged by
// itself and fails.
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

// The objects of the lines, made as the lines come: a line is looked at as the current one once the
// two after it are there (the last two lines are never the current one).
class LineImporter {
public:
    LineImporter(TJsonImportMode Mode, engine::Layer& Layer, engine::Map& Map,
                 const engine::Style& RegionStyle, const engine::Style& PointStyle,
                 QList<engine::Feature>* All)
        : Mode_(Mode), Layer_(Layer), Map_(Map), RegionStyle_(RegionStyle), PointStyle_(PointStyle),
          All_(All), TableCoordSys_(Layer.CoordSys()), Values_(engine::Fields(Layer.Columns())), Batch_(Layer)
    {
    }

    void Feed(const TJsonStreamLine& Line)
    {
        // The three slots are used in turn, so each new line overwrites the one that came three
        // lines before it. After the fourth line Count_ is 4, and slots 1, 2 and 0 hold the
        // current line, the next and the one after.
        Window& w = Lines_[Count_ % 3];
        w.IsPair = Line.IsPair;
        w.X = Line.X;
        w.Y = Line.Y;
        // The characters are copied, because the line is looked at again during the next two
        // calls, when the caller's text may be gone.
        w.Text.assign(Line.Text);
        if (++Count_ >= 3)
            look(Lines_[(Count_ - 3) % 3], Lines_[(Count_ - 2) % 3].Text, Lines_[(Count_ - 1) % 3].Text);
    }

    // The region stored, the table's batch written; the number of objects made.
    qsizetype Finish()
    {
        // Region_ is empty when no ring was completed or none was accepted, and always in Points
        // mode; then nothing is added here.
        if (Region_) {
            // Set again before the add, so that the feature is stored under the table's system
            // whatever system was in force while it was built.
            Map_.SetNumericCoordSys(TableCoordSys_);
            made(Layer_.AddFeature(*Region_, Values_));
        }
        Batch_.Commit();
        return Made_;
    }
    const std::optional<engine::Feature>& Last() const { return Last_; }

private:
    struct Window {
        std::string Text;
        bool IsPair = false;
        double X = 0, Y = 0;
    };

    // A line already read as a pair brings its numbers and is not parsed again. Its text still
    // matters, since the ring tests in look go by the first character.
    static bool coordinatePair(const Window& L, engine::Point& Point)
    {
        if (!L.IsPair)
            return ReadJsonCoordinatePair(L.Text, Point);
        Point.X = L.X;
        Point.Y = L.Y;
        return true;
    }

    void made(const engine::Feature& F)
    {
        ++Made_;
        Last_ = F;
        if (All_)
            All_->append(F);
    }

    void look(const Window& Current, std::string_view Next, std::string_view After)
    {
        engine::Point p;
        if (Mode_ == TJsonImportMode::Points) {
            if (!coordinatePair(Current, p))
                return;
            // An engine error here or in the add below is not caught by the importer, so it ends
            // the whole import, unlike a refused ring in Regions mode.
            engine::Feature point = Map_.FeatureFactory().CreateSymbol(p, PointStyle_);
            SetFeaturePoint(point, Map_, p);
            Map_.SetNumericCoordSys(TableCoordSys_);
            made(Layer_.AddFeature(point, Values_));
            return;
        }
        const std::string_view line = Current.Text;
        if (coordinatePair(Current, p))
            Ring_.Add(p);
        // A ring starts at two opening lines followed by a number: "[", "[", "30,20". Between the
        // pairs of one ring the lines run "],", "[", "45,40", which does not match, so the
        // vertices gathered so far are kept.
        if (beginsWith(line, '[') && beginsWith(Next, '[') && beginsWithDigit(After))
            Ring_.RemoveAll();
        // A ring ends at a number followed by two closing lines: "45,40", "]", "]". An inner pair
        // is followed by "]," and "[" and goes no further. The last pair was added to Ring_ above,
        // so it is part of the ring built here.
        if (!(beginsWithDigit(line) && beginsWith(Next, ']') && beginsWith(After, ']')))
            return;
        try {
            if (!Region_) {
                engine::Feature f = Map_.FeatureFactory().CreateRegion(Ring_, RegionStyle_);
                SetPartPoints(f, Map_, Ring_, 1);
                Region_ = f;
            } else {
                engine::Feature f = *Region_;
                // Parts are counted from 1, so the count after this add is the index of the new
                // ring: 2 for the second one. Region_ is replaced after both calls have returned.
                f.Parts().Add(Ring_);
                SetPartPoints(f, Map_, Ring_, f.Parts().Count());
                Region_ = f;
            }
        } catch (const engine::MapEngineError&) {
            // A ring the engine cannot make a region of is left out; the others stay.
        }
    }

    TJsonImportMode Mode_;
    engine::Layer& Layer_;
    engine::Map& Map_;
    const engine::Style& RegionStyle_;
    const engine::Style& PointStyle_;
    QList<engine::Feature>* All_;
    const engine::CoordSys TableCoordSys_;
    const engine::RowValues Values_;
    // Opened with the importer and committed in Finish, so it spans every add made in between.
    engine::LayerWriteBatch Batch_;
    Window Lines_[3];
    qsizetype Count_ = 0;
    std::optional<engine::Feature> Region_;
    engine::Points Ring_;
    qsizetype Made_ = 0;
    std::optional<engine::Feature> Last_;
};

} // namespace

// The first number may already be in Point.X when the second one fails, so Point counts only when
// the result is true.
bool ReadJsonCoordinatePair(std::string_view Line, engine::Point& Point)
{
    const size_t comma = Line.find(',');
    if (comma == std::string_view::npos)
        return false;
    return readNumber(Line.substr(0, comma), Point.X) && readNumber(Line.substr(comma + 1), Point.Y);
}

QStringList JsonCoordinateLines(const nlohmann::ordered_json* Tree, TJsonImportMode& Mode)
{
    std::string text;
    if (Tree)
        AppendJsonText(*Tree, text);
    // The whole printed text is searched, so either name counts wherever it stands in quotes, even
    // as a property value. When both occur the mode is Points.
    Mode =
        text.find("\"MultiPolygon\"") != std::string::npos && text.find("\"MultiPoint\"") == std::string::npos
            ? TJsonImportMode::Regions
            : TJsonImportMode::Points;
    QStringList out;
    SplitJsonLines(text, [&](const TJsonStreamLine& L) {
        out << QString::fromUtf8(L.Text.data(), qsizetype(L.Text.size()));
    });
    return out;
}

QList<engine::Feature> ImportJsonLines(const QStringList& Lines, TJsonImportMode Mode, engine::Layer& Layer,
                                       engine::Map& Map, const engine::Style& RegionStyle,
                                       const engine::Style& PointStyle)
{
    QList<engine::Feature> made;
    LineImporter importer(Mode, Layer, Map, RegionStyle, PointStyle, &made);
    for (const QString& line : Lines) {
        const std::string text = line.toStdString();
        importer.Feed({text});
    }
    importer.Finish();
    return made;
}

qsizetype ImportJsonText(const std::string& Utf8, TJsonImportMode Mode, engine::Layer& Layer,
                         engine::Map& Map, const engine::Style& RegionStyle, const engine::Style& PointStyle,
                         std::optional<engine::Feature>& Last, QList<engine::Feature>* All)
{
    LineImporter importer(Mode, Layer, Map, RegionStyle, PointStyle, All);
    ForEachJsonLine(Utf8, [&](const TJsonStreamLine& L) { importer.Feed(L); });
    const qsizetype made = importer.Finish();
    // Read after Finish, since in Regions mode the single feature is made there. It is assigned
    // even when nothing was made, which clears what the caller had in Last.
    Last = importer.Last();
    return made;
}

bool ImportJsonCoordinatesFile(MapLayersHost& Layers, const QString& Table, const QString& FileName,
                               bool NoZoom)
{
    // A file that cannot be read is no JSON: it makes nothing, as any other text that is not.
    std::string utf8;
    {
        QFile file(FileName);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                utf8 = JsonUtf8(bytes);
        }
    }
    const TJsonTextFacts facts = ScanJsonText(utf8);
    // Text that is neither too deep nor sound passes this test without a box: the table is still
    // looked up, and the call then ends at "Feature not build" below.
    if (facts.Kind == TJsonText::TooDeep || (facts.Kind == TJsonText::Sound && !facts.TopIsObject)) {
        ShowError(
            QStringLiteral("Ошибка"),
            FileName + QStringLiteral("\r") +
                (facts.Kind == TJsonText::TooDeep
                     ? QStringLiteral("Вложенность списков и объектов глубже %1 уровней.").arg(MaxJsonDepth)
                     : QStringLiteral("Верхний уровень файла JSON не является объектом.")));
        return false;
    }
    TMapXLayer* record = WritableImportLayer(Layers.LayerRecords(), Table, TMissingImportTable::Message);
    if (!record)
        return false;
    engine::Map& map = Layers.Map();
    std::optional<engine::Feature> last;
    if (facts.Kind == TJsonText::Sound) {
        // Declared before the access and the batch, so it is destroyed after both of them.
        const NumericCoordSysScope numeric(map);
        TLayerAccess access(*record->Layer, 2);
        try {
            // The objects reach the files together, in one write when the table holds no rows yet.
            engine::LayerWriteBatch batch(*record->Layer);
            ImportJsonText(utf8, facts.Mode, *record->Layer, map, CurrentStyle,
                           RememberedParams.PicketsCsvStyle, last);
            batch.Commit();
        } catch (const engine::MapEngineError& e) {
            // The error can come after some objects were added, so the record is marked for reload
            // just as on success.
            record->ForceReload = true;
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            return false;
        }
    }
    if (!last) {
        LastMessage = QStringLiteral("Feature not build");
        return false;
    }
    if (!NoZoom)
        Layers.ShowObjectsIn(last->Bounds());
    record->ForceReload = true;
    return true;
}
