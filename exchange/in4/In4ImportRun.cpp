/*
 * Turns the lines of IN4 files into rows of one table. ImportFile and ImportBytes both lead to
 * read, which keeps at most one object pending in Current_: a block start stores the previous
 * object and begins a new one if its kind is wanted, point lines add to its points, and item lines
 * go through takeItem to its field values. finishObject builds the feature and hands it to Table_.
 * Quarter codes are remembered in DS_ and SD_ because later plots need them for their cadastral
 * number. Errors thrown below read are caught there and shown by fail.
 */
#include "exchange/in4/In4ImportRun.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/ToolFeatures.h"
#include "core/layers/MapTools.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportBatch.h"
#include "exchange/import/ExchangeObjectStyle.h"

#include <QFile>

namespace {

// The plot items stored whole, and the two whose third comma-separated part is stored.
const char* const WholePlotItems[] = {"AD", "NM", "TX", "AU", "KZ", "CV", "AS"};
const char* const ThirdPartPlotItems[] = {"TD", "PZ"};

bool isOneOf(const QString& Key, const auto& Keys)
{
    for (const char* k : Keys)
        if (Key == QLatin1String(k))
            return true;
    return false;
}

} // namespace

TIn4ImportRun::TIn4ImportRun(engine::Layer& Layer, engine::Map& Map, const TIn4ImportKinds& Kinds)
    : Map_(Map), Kinds_(Kinds), Table_(Layer)
{
}

TIn4ImportRun::~TIn4ImportRun() = default;

bool TIn4ImportRun::imports(TIn4Block Block) const
{
    switch (Block) {
    case TIn4Block::Quarter:
        return Kinds_.Quarters;
    case TIn4Block::Plot:
        return Kinds_.Plots;
    case TIn4Block::LandUse:
        return Kinds_.LandUses;
    case TIn4Block::Adjoiner:
        return Kinds_.Adjoiners;
    case TIn4Block::None:
        break;
    }
    return false;
}

bool TIn4ImportRun::fail(const QString& Text)
{
    // The unfinished object is dropped, so a block that failed halfway is not stored later.
    Current_.reset();
    ShowError(QString(), Text);
    return false;
}

void TIn4ImportRun::beginObject(TIn4Block Block)
{
    Current_ = std::make_unique<Pending>();
    Current_->Block = Block;
    Current_->Values = engine::RowValues(Table_.Fields());
}

void TIn4ImportRun::finishObject(const QString& Path)
{
    // Taking ownership first leaves Current_ empty however this method ends. With nothing pending,
    // or no points, the call does nothing, so it can run at each block start.
    const std::unique_ptr<Pending> object = std::move(Current_);
    if (!object || object->Points.Count() == 0)
        return;
    engine::Points points = object->Points;
    // Short outlines are filled up with their first point: A becomes A, A, A and A, B becomes A,
    // B, A.
    while (points.Count() < 3)
        points.Add(points.Item(1));
    const bool line = object->Block == TIn4Block::Adjoiner;
    // The cast relies on TIn4Block and TExchangeObjectKind using the same numbers for the same
    // kinds; change them together.
    const engine::Style style = ExchangeObjectStyle(static_cast<TExchangeObjectKind>(object->Block));
    engine::Feature feature;
    try {
        // An adjoiner becomes a line, the other kinds areas. The exception thrown here is caught
        // below and gets the same operation heading as the rest.
        if (!CreateToolFeature(line ? mtPolyline : mtPolygon, Map_, points, style, false, feature))
            throw engine::MapEngineError(
                QStringLiteral("Недостаточно точек для объекта в файле \"%1\".").arg(Path));
        SetPartPoints(feature, Map_, points, 1);
        // The file's numbers are the table's own: they go in unchanged, whatever system the
        // rounding left the map in (an earth table would refuse a local plan system).
        Map_.SetNumericCoordSys(Table_.TableCoordSys());
    } catch (const std::exception& e) {
        throw engine::MapEngineError(QStringLiteral("Операция: Построение объекта.\r") +
                                     ExchangeErrorText(e));
    }
    try {
        Table_.Add(feature, object->Values);
    } catch (const std::exception& e) {
        throw engine::MapEngineError(QStringLiteral("Операция: Создание объекта.\r") + ExchangeErrorText(e));
    }
}

int TIn4ImportRun::fieldIndex(const QString& Field)
{
    auto it = FieldIndex_.constFind(Field);
    // Failed lookups are cached too, so a field the table lacks is searched for only once.
    if (it == FieldIndex_.constEnd())
        it = FieldIndex_.insert(Field, Table_.Fields().IndexOf(Field));
    return *it;
}

void TIn4ImportRun::writeValue(const QString& Field, const QString& Value)
{
    const int index = fieldIndex(Field);
    // A table without this field is no error: the value is dropped. The same holds when no object
    // is pending.
    if (index <= 0 || !Current_)
        return;
    const engine::Field& field = Table_.Fields().Item(index);
    // Only text fields are filled; a field of another type keeps its initial value.
    if (field.Type() != engine::FieldType::String)
        return;
    try {
        // Cut to the column's width: 60 characters for a field of 50 store the first 50.
        Current_->Values.Item(index).SetValue(Value.left(field.Width()));
    } catch (const std::exception& e) {
        throw engine::MapEngineError(QStringLiteral("Операция: Запись полей объекта.\r") +
                                     ExchangeErrorText(e));
    }
}

void TIn4ImportRun::takeItem(TIn4Block Block, const QString& Key, const QString& Value)
{
    switch (Block) {
    // The codes are remembered even when quarters are not imported, since plots build CADNUM from
    // them.
    case TIn4Block::Quarter:
        if (Key == QLatin1String("DS"))
            DS_ = Value;
        else if (Key == QLatin1String("SD"))
            SD_ = Value;
        else if (Key == QLatin1String("BC"))
            BC_ = Value;
        else
            return;
        if (Kinds_.Quarters)
            writeValue(Key, Value);
        return;
    case TIn4Block::Plot:
        if (!Kinds_.Plots)
            return;
        // The value is split by position: "0010023" gives BC "001" and SC "0023". With DS_ "12"
        // and SD_ "34", CADNUM becomes "12340010023".
        if (Key == QLatin1String("SC")) {
            const QString bc = Value.left(3);
            const QString sc = Value.mid(3, 4);
            writeValue(QStringLiteral("CADNUM"), DS_ + SD_ + bc + sc);
            writeValue(QStringLiteral("DS"), DS_);
            writeValue(QStringLiteral("SD"), SD_);
            writeValue(QStringLiteral("BC"), bc);
            writeValue(QStringLiteral("SC"), sc);
        } else if (isOneOf(Key, WholePlotItems)) {
            writeValue(Key, Value);
        } else if (isOneOf(Key, ThirdPartPlotItems)) {
            // "a,b,c" stores "c"; a value with fewer than three parts stores an empty text.
            writeValue(Key, Value.section(QLatin1Char(','), 2, 2));
        } else if (Key == QLatin1String("LE")) {
            writeValue(Key, Value.left(250));
        }
        return;
    case TIn4Block::Adjoiner:
        if (Kinds_.Adjoiners && Key == QLatin1String("NM"))
            writeValue(Key, Value);
        return;
    case TIn4Block::None:
    // A land use is stored with its outline alone; its items are ignored.
    case TIn4Block::LandUse:
        return;
    }
}

bool TIn4ImportRun::ImportFile(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(Path));
    TIn4Reader reader(file, true, false);
    return read(reader, Path);
}

bool TIn4ImportRun::ImportBytes(const QByteArray& Bytes, const QString& Path)
{
    TIn4Reader reader(Bytes, true, false);
    return read(reader, Path);
}

bool TIn4ImportRun::read(TIn4Reader& Reader, const QString& Path)
{
    // Each file starts with no pending object.
    Current_.reset();
    TIn4Block block = TIn4Block::None;
    bool anyBlock = false;
    TIn4Line line;
    try {
        while (Reader.Next(line)) {
            switch (line.Kind) {
            case TIn4LineKind::Comment:
                break;
            case TIn4LineKind::BlockStart:
                block = line.Block;
                anyBlock = true;
                // Must come before beginObject, which replaces Current_. The finished object uses
                // its own Block, so the new value in block does not affect it.
                finishObject(Path);
                if (imports(block))
                    beginObject(block);
                break;
            case TIn4LineKind::Point: {
                // Points of unwanted blocks are skipped unparsed, so a malformed one there does
                // not fail the file.
                if (!Current_ || !imports(block))
                    break;
                engine::Point point;
                QString reason;
                // Only the pending object is lost; those finished earlier in the file have already
                // gone to Table_.
                if (!In4PointOfLine(line.Bytes, point, reason))
                    return fail(QStringLiteral("Операция: Построение объекта.\r%1 Строка %2 файла \"%3\".")
                                    .arg(reason)
                                    .arg(line.Number)
                                    .arg(Path));
                Current_->Points.Add(point);
                break;
            }
            case TIn4LineKind::Item:
                takeItem(block, line.Key, line.Value);
                break;
            }
        }
        // Tested before the last object is finished, so a block cut short by a reading error is
        // not stored as if it were whole.
        if (Reader.Stop() != TIn4Stop::End)
            return fail(Reader.StopText(Path));
        // An empty file or one of comments alone fails here, while a file whose blocks are all of
        // unwanted kinds succeeds without making objects.
        if (!anyBlock)
            return fail(QStringLiteral("Файл \"%1\" не содержит блоков IN4.").arg(Path));
        // No block start follows the last object, so it is stored here.
        finishObject(Path);
    } catch (const std::exception& e) {
        return fail(ExchangeErrorText(e));
    }
    return true;
}
