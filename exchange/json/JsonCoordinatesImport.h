// Coordinates of a JSON geometry file ("MultiPolygon" or "MultiPoint" in the manner of GeoJSON) as
// objects of the exchange import table: the tree printed with JsonToText, every "],[" broken into
// "],\r[", and the lines scanned: a line of two numbers joined by "," is a coordinate pair (x, y),
// the bracket lines around it mark where a ring begins and ends. A multipolygon becomes one region
// whose parts are all its rings in file order; anything else one point object per pair.
//
// Decisions:
// - the mode is regions when the text holds "\"MultiPolygon\"" and not "\"MultiPoint\"", points in
//   every other case; JSON keys are not walked.
// - a line that begins with "-" and a digit counts as beginning with a digit in the ring start and
//   ring end tests, so that rings whose first or last pair is negative are split as the others.
// - the lines are scanned from the first to the third-last; lines that are not two numbers are
//   skipped (three numbers do not read as two).
// - regions take CurrentStyle, points the picket style (RememberedParams.PicketsCsvStyle); no
//   attribute values are written. A ring the map engine refuses as a region is left out.
// - the region is stored whole, once its last ring is read; points one by one, in one batch.
#pragma once

#include "engine/Feature.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

class MapLayersHost;

namespace engine {
class Layer;
class Map;
class Style;
} // namespace engine

enum class TJsonImportMode { Regions, Points };

// The two numbers of a "x,y" line, split at its first comma, each read as QLocale::c() reads it.
bool ReadJsonCoordinatePair(std::string_view Line, engine::Point& Point);

// The lines the import scans, from the tree (none without a tree), and the mode they are read in.
QStringList JsonCoordinateLines(const nlohmann::ordered_json* Tree, TJsonImportMode& Mode);

// The objects the lines give, stored in Layer; the map's numeric system is left as the table's.
QList<engine::Feature> ImportJsonLines(const QStringList& Lines, TJsonImportMode Mode, engine::Layer& Layer,
                                       engine::Map& Map, const engine::Style& RegionStyle,
                                       const engine::Style& PointStyle);

// The objects of a sound JSON text (JsonCoordinateStream), in Mode, stored in Layer as the lines
// come: the objects ImportJsonLines makes of the lines of its tree, without the tree or its text (a
// list of two numbers is never printed and read back). The number made; Last the last of them, All
// (when given) every one.
qsizetype ImportJsonText(const std::string& Utf8, TJsonImportMode Mode, engine::Layer& Layer,
                         engine::Map& Map, const engine::Style& RegionStyle, const engine::Style& PointStyle,
                         std::optional<engine::Feature>& Last, QList<engine::Feature>* All = nullptr);

// TFormMainMap.ImportJsonCoordinates, installed into the map window's entry: the file into the
// layer of the exchange import table Table, read through JsonCoordinateStream (memory follows the
// file's bytes, not a tree of them). A top level that is not an object, or lists and objects nested
// deeper than MaxJsonDepth, show the error box ("Ошибка", the file name, "\r" and the reason: "Верхний
// уровень файла JSON не является объектом." / "Вложенность списков и объектов глубже 512 уровней.")
// and give false; a read-only layer the warning "Таблица: \"<layer name>\" доступна только для
// чтения." and false; no object made gives false with LastMessage "Feature not build" and no box (also
// for a file that is not JSON). Unless NoZoom the view then shows the last object made (centred on it
// when the zoom is locked).
bool ImportJsonCoordinatesFile(MapLayersHost& Layers, const QString& Table, const QString& FileName,
                               bool NoZoom = false);
