// One IN4 import run into a layer of the exchange import table, without a window: each quarter,
// plot and land-use block becomes a region, each adjoining-owner block a polyline, with the row
// values the block's items give (the field set of ExchangeImportFields).
//
// Decisions:
// - an object is stored once, whole, when its block ends (the next block, the end of the file): a
//   block without a point line leaves no row, and no half-built object (a placeholder, part of an
//   outline) is ever written.
// - a value goes only into a character field of its name, cut to the field's width; a table
//   without the field drops it.
// - DS, SD and BC of the last quarter block are kept across the blocks and files of the run; a
//   plot's CADNUM is DS + SD + its SC item (BC 3 characters, SC 4).
// - a point line whose X or Y is not a number fails the file ("Операция: Построение объекта.\r"
//   + the value, the line and the file); a file that cannot be opened fails with "Ошибка доступа к
//   файлу: \"<path>\""; so does a file that holds no block ("Файл \"<path>\" не содержит блоков
//   IN4.", a file of NUL bytes for one) and one with a line longer than In4MaxLineBytes (a damaged
//   file, refused at that line without reading the rest of it). A file is read a block at a time,
//   never whole. A failure is shown through the message service (kept in LastMessage in silent mode)
//   and drops the object being built; objects finished before it stay.
// - points are the table's own coordinates: rounded as new vertices are (SetPartPoints), then
//   written with the table's system as the map's numeric system. The caller restores the map's
//   numeric system (NumericCoordSysScope).
#pragma once

#include "engine/Feature.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/geometry/Rectangle.h"
#include "exchange/import/ExchangeImportBatch.h"
#include "exchange/in4/In4Reader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace engine {
class Layer;
class Map;
} // namespace engine

// The kinds of blocks that become objects.
struct TIn4ImportKinds {
    bool Quarters = false;
    bool Plots = true;
    bool LandUses = false;
    bool Adjoiners = false;
};

class TIn4ImportRun {
public:
    // Objects go to Layer (its table written in one batch, finished by Finish); Map builds them.
    TIn4ImportRun(engine::Layer& Layer, engine::Map& Map, const TIn4ImportKinds& Kinds);
    ~TIn4ImportRun();
    TIn4ImportRun(const TIn4ImportRun&) = delete;
    TIn4ImportRun& operator=(const TIn4ImportRun&) = delete;

    // Reads one file to its end; false on its first failure (see Decisions).
    bool ImportFile(const QString& Path);
    // The same for the bytes of a file; Path names it in messages.
    bool ImportBytes(const QByteArray& Bytes, const QString& Path);
    // Brings the table's files up to date (throws engine::MapEngineError when that write fails).
    void Finish() { Table_.Finish(); }

    // The objects stored by the run, in order, and the rectangle around them (false when none).
    const QList<engine::Feature>& Made() const { return Table_.Made(); }
    bool MadeBounds(engine::Rectangle& Bounds) const { return Table_.MadeBounds(Bounds); }

private:
    // An object being built: its kind, outline so far and row values.
    struct Pending {
        TIn4Block Block = TIn4Block::None;
        engine::Points Points;
        engine::RowValues Values;
    };

    // The reader's lines to its end (ImportFile, ImportBytes).
    bool read(TIn4Reader& Reader, const QString& Path);
    bool imports(TIn4Block Block) const;
    void beginObject(TIn4Block Block);
    void finishObject(const QString& Path);
    void writeValue(const QString& Field, const QString& Value);
    // Table_.Fields().IndexOf, each name looked for once a run.
    int fieldIndex(const QString& Field);
    void takeItem(TIn4Block Block, const QString& Key, const QString& Value);
    bool fail(const QString& Text);

    engine::Map& Map_;
    TIn4ImportKinds Kinds_;
    TExchangeImportBatch Table_;
    QHash<QString, int> FieldIndex_;
    std::unique_ptr<Pending> Current_;
    QString DS_, SD_, BC_;
};
