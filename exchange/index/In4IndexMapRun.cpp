/*
 * Turns each IN4 file into at most one polygon with its three codes in the index-map table.
 * ImportFile and ImportBytes differ in how they feed a TIn4Reader; both pass it to importOutline.
 * That takes codes from the file name, lets readOutline collect points and fill the codes still
 * empty, and adds the finished feature through Table_. Finish belongs after the last file, as it
 * brings the table's files up to date.
 */
#include "exchange/index/In4IndexMapRun.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/ToolFeatures.h"
#include "core/layers/MapTools.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "exchange/in4/In4Reader.h"
#include "exchange/index/IndexMapTable.h"

#include <QFile>

namespace {

// A failure shown, and kept in LastMessage also outside silent mode.
void showFailure(const QString& Text)
{
    LastMessage = Text;
    ShowError(QString(), Text);
}

// The first value that is not empty wins. An empty item leaves the code open for a later one.
void fillOnce(QString& Code, const QString& Value)
{
    if (Code.isEmpty())
        Code = Value;
}

// The first run of point lines of the file, and the codes its items give.
engine::Points readOutline(TIn4Reader& Reader, TIndexMapCodes& Codes)
{
    engine::Points points;
    // The loop also ends when the reader stops on an error; importOutline asks Stop() afterwards
    // to tell the cases apart.
    for (TIn4Line line; Reader.Next(line);) {
        // Skipped before the other tests, so a comment between two point lines does not end the
        // outline.
        if (line.Kind == TIn4LineKind::Comment)
            continue;
        if (line.Kind == TIn4LineKind::Point) {
            engine::Point p;
            QString reason;
            // The points read so far are kept and the reason is not shown. If the very first point
            // line is bad, the outline stays empty.
            if (!In4PointOfLine(line.Bytes, p, reason))
                break;
            points.Add(p);
            continue;
        }
        // Because of this test, codes are taken only from items above the first point line.
        if (points.Count() > 0)
            break;
        if (line.Kind != TIn4LineKind::Item)
            continue;
        if (line.Key == QLatin1String("DS"))
            fillOnce(Codes.Koatuu, line.Value);
        else if (line.Key == QLatin1String("SD"))
            fillOnce(Codes.Zone, line.Value);
        else if (line.Key == QLatin1String("BC"))
            fillOnce(Codes.Quarter, line.Value);
    }
    return points;
}

} // namespace

TIndexMapCodes IndexMapCodesOfName(const QString& Path, const TIndexMapCodeSource& Source)
{
    TIndexMapCodes codes;
    const QString title = ExtractFileTitle(Path, false);
    if (Source.FromNameFull) {
        // For example "123456789001002" gives "1234567890", "01" and "002". A shorter title gives
        // shorter or empty codes, since mid() past the end returns an empty string.
        codes.Koatuu = title.mid(0, 10);
        codes.Zone = title.mid(10, 2);
        codes.Quarter = title.mid(12, 3);
    }
    if (Source.FromNameShort) {
        // With both flags set the short form replaces all three codes: "01002" gives zone "01" and
        // quarter "002". The emptied KOATUU can then be filled from the file.
        codes.Koatuu.clear();
        codes.Zone = title.mid(0, 2);
        codes.Quarter = title.mid(2, 3);
    }
    return codes;
}

TIn4IndexMapRun::TIn4IndexMapRun(engine::Layer& Layer, engine::Map& Map, const engine::Style& Style,
                                 const TIndexMapCodeSource& Source)
    : Map_(Map), Style_(Style), Source_(Source), Table_(Layer)
{
}

TIn4IndexMapRun::~TIn4IndexMapRun() = default;

bool TIn4IndexMapRun::ImportFile(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        showFailure(QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(Path));
        return false;
    }
    TIn4Reader reader(file, false, false);
    importOutline(reader, Path);
    // A refused region has already been shown and still gives true, so the caller can go on with
    // the next file.
    return reader.Stop() != TIn4Stop::ReadError;
}

bool TIn4IndexMapRun::ImportBytes(const QByteArray& Bytes, const QString& Path)
{
    TIn4Reader reader(Bytes, false, false);
    return importOutline(reader, Path);
}

bool TIn4IndexMapRun::importOutline(TIn4Reader& Reader, const QString& Path)
{
    TIndexMapCodes codes = IndexMapCodesOfName(Path, Source_);
    engine::Points points = readOutline(Reader, codes);
    // Tested before the points are used, so a file that breaks off adds nothing, even if some
    // points were read.
    if (Reader.Stop() != TIn4Stop::End) {
        showFailure(Reader.StopText(Path));
        return false;
    }
    if (points.Count() == 0)
        return true;
    // Points count from 1. One point A becomes A, A, A; two points A, B become A, B, A.
    while (points.Count() < 3)
        points.Add(points.Item(1));
    try {
        engine::Feature feature;
        // Thrown so that a refusal is reported by the same handler as the engine's own errors.
        if (!CreateToolFeature(mtPolygon, Map_, points, Style_, false, feature))
            throw engine::MapEngineError(
                QStringLiteral("Недостаточно точек для объекта в файле \"%1\".").arg(Path));
        SetPartPoints(feature, Map_, points, 1);
        Map_.SetNumericCoordSys(Table_.TableCoordSys());
        const engine::Fields& fields = Table_.Fields();
        engine::RowValues values(fields);
        for (const auto& [field, value] :
             {std::pair{IndexKoatuuField, codes.Koatuu}, std::pair{IndexZoneField, codes.Zone},
              std::pair{IndexQuarterField, codes.Quarter}}) {
            const int index = fields.IndexOf(field);
            // A column that is missing or not of string type is passed over, and the row is still
            // added with the other codes.
            if (index > 0 && fields.Item(index).Type() == engine::FieldType::String)
                values.Item(index).SetValue(value.left(fields.Item(index).Width()));
        }
        Table_.Add(feature, values);
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("Операция: Построение объекта.\r") + ExchangeErrorText(e));
        return false;
    }
    return true;
}
