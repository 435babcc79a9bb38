// Builds the map objects of one cadastral exchange XML file in the exchange import table: the
// file's point table (UIDP, X, Y) and line table (ULID and the points it names), one current
// object at a time with its row values, rings assembled from the line references of a boundary,
// and outlines coloured by the kind of object.
//
// Decisions:
// - an object reaches the table once, whole, when FinishObject closes it: an object that never got
//   an outline (every boundary failed, or it had none) leaves no row, and no placeholder or half-
//   built object is ever written, so a failure or a kill mid-file leaves no stray row behind.
// - a value goes into the field of exactly its name (case matters); a table without the field
//   drops it silently; a character field takes at most its width.
// - outlines take a copy of CurrentStyle: restriction and zone borders black, plot borders blue
//   (0, 0, 255), land-use borders teal (0, 128, 128); an adjoining owner's line a colour drawn from
//   the palette (PickPaletteColor) and width 2.
// - the file's X is the northing and its Y the easting: a file point (X, Y) is the map point (Y, X).
// - points are written as new vertices are (SetPartPoints), with the table's own system as the
//   map's numeric system afterwards; the caller restores the map's system.
// - failures only set LastMessage ("Побудова об`єкту: ", "Оновлення об`єкту:" + the reason).
#pragma once

#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/Style.h"
#include "engine/geometry/Rectangle.h"
#include "exchange/import/ExchangeImportBatch.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TXmlElement;

namespace engine {
class Layer;
class Map;
} // namespace engine

// The kind of the object being built; it chooses the outline's colour.
enum class TXmlObjectKind : int { None = 0, Restriction = 1, Plot = 2, LandUse = 3, Adjoiner = 4, Zone = 5 };

class TXmlObjectBuilder {
public:
    // Objects go to Layer (its files written in one batch, brought up to date by Commit or when the
    // builder goes); Map builds them. The outline style is copied from CurrentStyle now.
    TXmlObjectBuilder(engine::Layer& Layer, engine::Map& Map);
    ~TXmlObjectBuilder();
    TXmlObjectBuilder(const TXmlObjectBuilder&) = delete;
    TXmlObjectBuilder& operator=(const TXmlObjectBuilder&) = delete;

    // The file's tables; SetPoints/SetLines index them for the lookups of AssembleBoundary.
    void AddPoint(const TMapPoint& Point);
    void ClearPoints();
    const TDinArrayOfPoints& Points() const { return Points_; }
    // The points named Id, in table order (none when no point has the name).
    QList<TMapPoint> PointsNamed(const QString& Id) const;
    void AddLine(const TMapPline& Line);
    void ClearLines();
    const TDinArrayOfPlines& Lines() const { return Lines_; }

    TXmlObjectKind Kind = TXmlObjectKind::None;

    // Closes the current object (stored when it has an outline, dropped otherwise) and, with
    // StartNext, starts an empty one.
    bool FinishObject(bool StartNext);
    bool HasObject() const { return bool(Current_); }
    // Drops the current object without storing it (an outer boundary that failed).
    void DropObject() { Current_.reset(); }
    bool WriteImportField(const QString& Value, const QString& FieldName);
    // The ring of the Line references among Lines' children; empty on any error.
    void AssembleBoundary(const TXmlElement& Lines);
    const engine::Points& Ring() const { return Ring_; }
    // The ring as the current object's outline (a region or a polyline), or as one more part of it.
    bool AddOutline(bool AsRegion);

    // Writes what is stored to the table's files (throws engine::MapEngineError when that fails).
    void Commit() { Table_.Finish(); }
    // The objects stored, in order, and the rectangle around them (false when none).
    const QList<engine::Feature>& Made() const { return Table_.Made(); }
    bool MadeBounds(engine::Rectangle& Bounds) const { return Table_.MadeBounds(Bounds); }

private:
    struct Pending {
        engine::RowValues Values;
        std::optional<engine::Feature> Outline;
    };
    engine::Style outlineStyle() const;

    engine::Map& Map_;
    TExchangeImportBatch Table_;
    engine::Style OutlineStyle_;
    TDinArrayOfPoints Points_;
    QHash<QString, QList<int>> PointIndex_;
    TDinArrayOfPlines Lines_;
    QHash<QString, int> LineIndex_;
    engine::Points Ring_;
    std::unique_ptr<Pending> Current_;
};
