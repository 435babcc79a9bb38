// One index-map run into a layer, without a window: each IN4 file becomes one region (the first
// run of point lines in it) with the KOATUU, zone and quarter codes of the file.
//
// Decisions:
// - lines are read as they stand (TIn4Reader without trimming): an indented " N=" line is no
//   point line, an indented "#" line no comment.
// - codes: with FromNameFull the file's title (lower case) gives KOATUU = characters 1-10, zone =
//   11-12, quarter = 13-15; then with FromNameShort KOATUU is empty, zone = 1-2, quarter = 3-5.
//   DS, SD and BC of the file fill a code only while it is still empty. Codes are cut to the
//   fields' widths.
// - the first item after a point line ends the file's outline; a point line whose X or Y is not a
//   number ends it too. A file without point lines adds nothing and says nothing.
// - a region of one or two points is made of three (the first repeated); points are the table's
//   own coordinates (rounded as new vertices are, written with the table's system as the map's
//   numeric system; the caller restores the map's numeric system).
// - a file that cannot be read fails the run ("Ошибка доступа к файлу: \"<path>\""); a region the
//   engine refuses is shown as "Операция: Построение объекта.\r" + the reason and only that file
//   adds nothing; so does a file with a line longer than In4MaxLineBytes (damaged, see TIn4Reader).
//   A file is read a block at a time, never whole.
#pragma once

#include "engine/Feature.h"
#include "engine/Style.h"
#include "engine/geometry/Rectangle.h"
#include "exchange/import/ExchangeImportBatch.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TIn4Reader;

namespace engine {
class Layer;
class Map;
} // namespace engine

// Where the codes of a file come from besides its items.
struct TIndexMapCodeSource {
    bool FromNameFull = false;  // "коатуу|зона|квартал"
    bool FromNameShort = false; // "зона|квартал"
};

// The three codes of one file.
struct TIndexMapCodes {
    QString Koatuu, Zone, Quarter;
};

// The codes a file's name gives (see Decisions).
TIndexMapCodes IndexMapCodesOfName(const QString& Path, const TIndexMapCodeSource& Source);

class TIn4IndexMapRun {
public:
    TIn4IndexMapRun(engine::Layer& Layer, engine::Map& Map, const engine::Style& Style,
                    const TIndexMapCodeSource& Source);
    ~TIn4IndexMapRun();
    TIn4IndexMapRun(const TIn4IndexMapRun&) = delete;
    TIn4IndexMapRun& operator=(const TIn4IndexMapRun&) = delete;

    // False only when the file cannot be read (shown).
    bool ImportFile(const QString& Path);
    // One file's bytes; Path names it (codes, messages). False when its region was refused.
    bool ImportBytes(const QByteArray& Bytes, const QString& Path);
    // Brings the table's files up to date (throws engine::MapEngineError when that write fails).
    void Finish() { Table_.Finish(); }

    const QList<engine::Feature>& Made() const { return Table_.Made(); }
    bool MadeBounds(engine::Rectangle& Bounds) const { return Table_.MadeBounds(Bounds); }

private:
    // The region of the reader's first outline; false when it was refused or the reading stopped.
    bool importOutline(TIn4Reader& Reader, const QString& Path);

    engine::Map& Map_;
    engine::Style Style_;
    TIndexMapCodeSource Source_;
    TExchangeImportBatch Table_;
};
