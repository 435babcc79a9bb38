/*
 * Turns geoset text into a Geoset and applies it to a map. Read loads the file and hands its bytes
 * to Parse, which walks the lines through header, preamble and metadata, gathers table settings by
 * number and then checks them as a whole. ApplyTo opens the tables in a scratch map first, and
 * only then refills the real map, converts zoom values to its unit and sets projection and view.
 * Errors raised for a line carry its number, and Read puts the file name in front of whatever
 * Parse throws.
 */
#include "engine/Geoset.h"

#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/support/Cp1251.h"
#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <map>

namespace engine {

namespace {

// Larger files are not geosets: they are refused before being read into memory.
constexpr qint64 MaxGeosetBytes = 16 * 1024 * 1024;
// Table numbers beyond this are taken for a broken file.
constexpr int MaxTableNumber = 100000;

// The leading "строка " is more than wording: parseProjection and setTableKey test for it to
// recognise an error that already has its line number. Changing it here means changing both tests.
[[noreturn]] void fail(int line, const QString& what)
{
    throw MapEngineError(QStringLiteral("строка %1: %2").arg(line).arg(what));
}

bool parseBool(const QString& v, int line)
{
    const QString u = v.trimmed().toUpper();
    if (u == u"TRUE" || u == u"T" || u == u"1" || u == u"-1" || u == u"YES" || u == u"ON")
        return true;
    // A blank value counts as false, so an entry written as "" switches the setting off instead of
    // being refused.
    if (u == u"FALSE" || u == u"F" || u == u"0" || u == u"NO" || u == u"OFF" || u.isEmpty())
        return false;
    fail(line, QStringLiteral("неверное логическое значение «%1»").arg(v));
}

double parseNumber(const QString& v, int line)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(line, QStringLiteral("неверное число «%1»").arg(v));
    return d;
}

int parseInt(const QString& v, int line)
{
    bool ok = false;
    const int i = v.trimmed().toInt(&ok);
    if (!ok)
        fail(line, QStringLiteral("неверное целое число «%1»").arg(v));
    return i;
}

int parseUnit(const QString& v, int line)
{
    // A value is tried as a numeric unit code, then as a unit keyword, then as a long English
    // name. Whichever way it was found, the code must pass IsDistanceUnit at the end, so a number
    // that is not a distance unit is refused too.
    const QString t = v.trimmed();
    bool isNumber = false;
    int code = t.toInt(&isNumber);
    if (!isNumber) {
        code = UnitFromKeyword(t);
        if (code < 0) {
            // Long English names some writers use.
            static const std::map<QString, int> names = {
                {QStringLiteral("MILES"), unit::Mile},
                {QStringLiteral("KILOMETERS"), unit::Kilometer},
                {QStringLiteral("METERS"), unit::Meter},
                {QStringLiteral("FEET"), unit::Foot},
                {QStringLiteral("INCHES"), unit::Inch},
                {QStringLiteral("YARDS"), unit::Yard},
                {QStringLiteral("CENTIMETERS"), unit::Centimeter},
                {QStringLiteral("MILLIMETERS"), unit::Millimeter},
                {QStringLiteral("NAUTICALMILES"), unit::NauticalMile}};
            // Inner spaces are dropped and case is ignored, so "Nautical Miles" is looked up as
            // NAUTICALMILES.
            const auto it = names.find(t.toUpper().remove(QLatin1Char(' ')));
            if (it != names.end())
                code = it->second;
        }
    }
    if (!IsDistanceUnit(code))
        fail(line, QStringLiteral("неизвестная единица карты «%1»").arg(v));
    return code;
}

// "mapinfo:coordsys 8,104,7,..." (the numbers after "Earth Projection"), "mapinfo:coordsys 0,7"
// (a plan system in unit 7, optionally followed by four bounds) or a whole CoordSys clause.
CoordSys parseProjection(const QString& v, int line)
{
    QString t = v.trimmed();
    static const QRegularExpression prefix(QStringLiteral("^mapinfo\\s*:\\s*coordsys\\b\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The prefix is optional: "mapinfo:coordsys 8,104,7" becomes "8,104,7", and a text without it
    // goes on unchanged.
    t.remove(prefix);
    if (t.isEmpty())
        fail(line, QStringLiteral("не указана проекция"));
    try {
        // A first letter marks a whole clause; number lists start with a digit or sign and get
        // their clause built below.
        if (t.front().isLetter())
            return CoordSys::FromClause(t);
        const QStringList parts = t.split(QLatin1Char(','));
        // A leading 0 means a plan system, which needs a unit and either no bounds or all four.
        // "0,7" gives "NonEarth Units 7", and "0,7,0,0,100,50" adds " Bounds (0, 0) (100, 50)".
        if (parts.value(0).trimmed() == QLatin1String("0")) {
            if (parts.size() != 2 && parts.size() != 6)
                fail(line, QStringLiteral("неверная проекция «%1»").arg(v));
            QString clause = QStringLiteral("NonEarth Units ") + parts[1].trimmed();
            if (parts.size() == 6)
                clause +=
                    QStringLiteral(" Bounds (%1, %2) (%3, %4)")
                        .arg(parts[2].trimmed(), parts[3].trimmed(), parts[4].trimmed(), parts[5].trimmed());
            return CoordSys::FromClause(clause);
        }
        return CoordSys::FromClause(QStringLiteral("Earth Projection ") + t);
    } catch (const MapEngineError& e) {
        // The fail call inside the try block lands here as well. It already names the line and is
        // passed on as is; errors from FromClause get the line and the offending value added.
        if (e.text().startsWith(QStringLiteral("строка ")))
            throw;
        fail(line, QStringLiteral("неверная проекция «%1»: %2").arg(v, e.text()));
    }
}

// `"key" = "value"`: the value runs to the last quote of the line, so that a clause with quoted
// unit names inside stays whole.
bool splitEntry(const QString& s, QString& key, QString& value)
{
    if (!s.startsWith(QLatin1Char('"')))
        return false;
    // The key ends at the next quote, so it cannot contain one itself. The value may: from "K" =
    // "Units "m"" the result is K and Units "m".
    const int keyEnd = s.indexOf(QLatin1Char('"'), 1);
    if (keyEnd < 0)
        return false;
    key = s.mid(1, keyEnd - 1);
    QString rest = s.mid(keyEnd + 1).trimmed();
    if (!rest.startsWith(QLatin1Char('=')))
        return false;
    rest = rest.mid(1).trimmed();
    // The length test matters for a lone quote, which both starts and ends with a quote but
    // encloses nothing.
    if (rest.size() < 2 || !rest.startsWith(QLatin1Char('"')) || !rest.endsWith(QLatin1Char('"')))
        return false;
    value = rest.mid(1, rest.size() - 2);
    return !key.isEmpty();
}

// A file named in the geoset: "\" separators, relative to the geoset's folder; when the exact
// name is absent, a file of the same name in another case (Windows users share the folders).
QString resolveFile(const QString& file, const QString& folder)
{
    QString f = file.trimmed();
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute name is used as it stands, a relative one is joined to the geoset's folder;
    // cleanPath then folds parts such as "..", so "C:/maps/sets" with "../roads.tab" gives
    // "C:/maps/roads.tab".
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(f) ? f : QDir(folder).filePath(f));
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    return FindFileNoCase(fi.absolutePath(), fi.fileName());
}

// Stores one table entry, with sub being the upper-case part of the key after the table number. A
// name that matches no branch changes nothing, which is how unknown keys are skipped. When a key
// is repeated, the later value replaces the earlier one.
void setTableKey(GeosetTable& t, const QString& sub, const QString& value, int line)
{
    try {
        if (sub == u"FILE")
            t.File = value;
        else if (sub == u"DESCRIPTION")
            t.Description = value;
        else if (sub == u"ISVISIBLE")
            t.Visible = parseBool(value, line);
        else if (sub == u"ZOOM\\ISVISIBLE")
            t.ZoomLayer = parseBool(value, line);
        else if (sub == u"ZOOM\\MIN")
            t.ZoomMin = parseNumber(value, line);
        else if (sub == u"ZOOM\\MAX")
            t.ZoomMax = parseNumber(value, line);
        else if (sub == u"AUTOLABEL")
            t.AutoLabel = parseBool(value, line);
        else if (sub == u"ISCOSMETIC")
            t.Cosmetic = parseBool(value, line);
        else if (sub == u"LABEL\\EXPRESSION" || sub == u"LABEL\\COLUMN")
            t.Label.SetDataField(value.trimmed());
        else if (sub == u"LABEL\\ZOOM\\ISVISIBLE")
            t.Label.SetLabelZoom(parseBool(value, line));
        else if (sub == u"LABEL\\ZOOM\\MIN")
            t.Label.SetLabelZoomMin(parseNumber(value, line));
        else if (sub == u"LABEL\\ZOOM\\MAX")
            t.Label.SetLabelZoomMax(parseNumber(value, line));
        else if (sub == u"LABEL\\OVERLAP")
            t.Label.SetOverlap(parseBool(value, line));
        else if (sub == u"LABEL\\DUPLICATES")
            t.Label.SetDuplicate(parseBool(value, line));
        else if (sub == u"LABEL\\OFFSET")
            t.Label.SetOffset(parseInt(value, line));
        else if (sub == u"LABEL\\PARALLEL")
            t.Label.SetParallel(parseBool(value, line));
        else if (sub == u"LABEL\\LINE")
            t.Label.SetLineType(parseInt(value, line));
        else if (sub == u"LABEL\\POSITION")
            t.Label.SetPosition(parseInt(value, line));
        else if (sub == u"LABEL\\MAX")
            t.Label.SetLabelMax(parseInt(value, line));
        else if (sub == u"LABEL\\PARTIALOBJECTS")
            t.Label.SetLabelPartialObjects(parseBool(value, line));
    } catch (const MapEngineError& e) {
        // Errors from the parse helpers already name the line; the rest come from the label
        // setters and get it below.
        if (e.text().startsWith(QStringLiteral("строка ")))
            throw;
        // A value out of the setter's range.
        fail(line, e.text());
    }
}

// Applies one table's settings to its layer; zoom values turned from the geoset's unit into the
// map's MapUnit.
void applyTable(Layer& layer, const GeosetTable& t, int fromUnit, int toUnit)
{
    // A negative fromUnit means the geoset named no unit, so values pass through unchanged, as
    // they are then taken to be in the map's unit already.
    auto zoom = [&](double v) { return fromUnit < 0 ? v : ConvertDistance(fromUnit, toUnit, v); };
    layer.SetVisible(t.Visible);
    layer.SetZoomLayer(t.ZoomLayer);
    layer.SetZoomMin(zoom(t.ZoomMin));
    layer.SetZoomMax(zoom(t.ZoomMax));
    layer.SetAutoLabel(t.AutoLabel);
    // The label settings are converted on a copy, so the geoset keeps its own units and can be
    // applied again to a map with another unit.
    LabelProperties lp = t.Label;
    lp.SetLabelZoomMin(zoom(lp.LabelZoomMin()));
    lp.SetLabelZoomMax(zoom(lp.LabelZoomMax()));
    // The label expression is tied to the layer by the layer's final name, which may carry a
    // suffix such as "_2"; this therefore has to follow the naming of the layer.
    if (!lp.DataField().isEmpty())
        lp.SetDataset(layer.Name());
    layer.LabelProperties() = lp;
}

// Returns the title, or the title with the first free suffix from 2 upwards, and records the
// result in taken. Names are compared in lower case: after "roads", the title "Roads" becomes
// "Roads_2", and a third one "Roads_3".
QString uniqueName(const QString& title, QSet<QString>& taken)
{
    QString name = title;
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = title + QStringLiteral("_%1").arg(n);
    taken.insert(name.toLower());
    return name;
}

} // namespace

Geoset Geoset::Read(const QString& fileName)
{
    const QString path = QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw MapEngineError(QStringLiteral("Файл рабочего набора не найден: \"%1\"").arg(fileName));
    if (fi.size() > MaxGeosetBytes)
        throw MapEngineError(QStringLiteral("Файл \"%1\" слишком велик для рабочего набора").arg(fileName));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw MapEngineError(QStringLiteral("Не удалось прочитать файл рабочего набора \"%1\": %2")
                                 .arg(fileName, f.errorString()));
    // The cap holds memory use down even if the file grows after the size test above.
    const QByteArray bytes = f.read(MaxGeosetBytes + 1);
    try {
        // The geoset's own folder is passed on, so relative table names do not depend on the
        // current directory.
        return Parse(bytes, fi.absolutePath());
    } catch (const MapEngineError& e) {
        throw MapEngineError(QStringLiteral("Рабочий набор \"%1\": %2").arg(fileName, e.text()));
    }
}

Geoset Geoset::Parse(const QByteArray& bytes, const QString& folder)
{
    // The two-character ending stands first in the pattern; otherwise a CR LF pair would split
    // twice and the line numbers in messages would double.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = Cp1251Decode(bytes).split(lineEnds);
    Geoset g;
    // The states only move forward, one marker line at a time, and the state left after the loop
    // tells which section was missing.
    enum { Header, Preamble, Metadata, Done } state = Header;
    std::map<int, GeosetTable> tables;
    // Captures the table number and the remaining path: "\TABLE\3\ZOOM\MIN" gives "3" and
    // "ZOOM\MIN". The pattern is in capitals only, because keys are upper-cased before matching.
    static const QRegularExpression tableKey(
        QStringLiteral("^(?:\\\\GEOSET)?\\\\TABLE\\\\([^\\\\]+)(?:\\\\(.*))?$"));

    for (int i = 0; i < lines.size() && state != Done; ++i) {
        const int line = i + 1;
        const QString s = lines[i].trimmed();
        if (s.isEmpty())
            continue;
        switch (state) {
        case Header:
            if (s.compare(QLatin1String("!GEOSET"), Qt::CaseInsensitive) != 0)
                throw MapEngineError(QStringLiteral("это не рабочий набор: нет заголовка !GEOSET"));
            state = Preamble;
            break;
        case Preamble:
            if (s.compare(QLatin1String("begin_metadata"), Qt::CaseInsensitive) == 0) {
                state = Metadata;
            } else if (s.startsWith(QLatin1Char('!'))) {
                // Other "!" lines are accepted and ignored; 8 is the length of "!VERSION".
                if (s.startsWith(QLatin1String("!VERSION"), Qt::CaseInsensitive))
                    g.Version = s.mid(8).trimmed();
            } else {
                fail(line, QStringLiteral("ожидалось begin_metadata, а не «%1»").arg(s.left(80)));
            }
            break;
        case Metadata: {
            if (s.compare(QLatin1String("end_metadata"), Qt::CaseInsensitive) == 0) {
                state = Done;
                // This leaves only the switch; the loop then stops on its own condition, so text
                // after end_metadata is not looked at.
                break;
            }
            QString key, value;
            if (!splitEntry(s, key, value))
                fail(line, QStringLiteral("неверная запись «%1»").arg(s.left(80)));
            key = key.trimmed().toUpper();
            const QRegularExpressionMatch m = tableKey.match(key);
            if (m.hasMatch()) {
                bool ok = false;
                const int n = m.captured(1).toInt(&ok);
                if (!ok || n < 1 || n > MaxTableNumber)
                    fail(line, QStringLiteral("неверный номер таблицы «%1»").arg(m.captured(1)));
                // The first entry for a number creates the table with its defaults, so the entries
                // of one table may stand in any order or be mixed with those of others.
                GeosetTable& t = tables[n];
                t.Number = n;
                setTableKey(t, m.captured(2), value, line);
            } else if (key == u"\\GEOSET\\NAME") {
                g.Name = value;
            } else if (key == u"\\GEOSET\\PROJECTION") {
                g.Projection = parseProjection(value, line);
            } else if (key == u"\\GEOSET\\CENTER") {
                const QStringList xy = value.split(QLatin1Char(','));
                if (xy.size() != 2)
                    fail(line, QStringLiteral("центр карты должен быть задан как «x,y»: «%1»").arg(value));
                // The point is kept as plain numbers here, so the centre may be given before or
                // after the projection.
                g.Center = Point(parseNumber(xy[0], line), parseNumber(xy[1], line));
            } else if (key == u"\\GEOSET\\ZOOMLEVEL") {
                g.ZoomLevel = parseNumber(value, line);
                // Zero is refused because 0 in ZoomLevel stands for a zoom that was not given.
                if (!(g.ZoomLevel > 0))
                    fail(line, QStringLiteral("масштаб карты должен быть больше нуля: «%1»").arg(value));
            } else if (key == u"\\GEOSET\\MAPUNIT") {
                g.MapUnit = parseUnit(value, line);
            }
            break;
        }
        case Done:
            break;
        }
    }
    // A file with no lines but blank ones ends up here, since blank lines are skipped without
    // leaving the first state.
    if (state == Header)
        throw MapEngineError(QStringLiteral("это не рабочий набор: нет заголовка !GEOSET"));
    if (state == Preamble)
        throw MapEngineError(QStringLiteral("нет раздела begin_metadata"));
    if (state == Metadata)
        throw MapEngineError(QStringLiteral("раздел данных не завершён строкой end_metadata"));

    // The map is ordered by number, so tables numbered 2, 5 and 9 become layers 1, 2 and 3. These
    // checks wait until the whole section has been read, because a table's keys can come in any
    // order.
    for (auto& [n, t] : tables) {
        // Skipped before the file test, so a cosmetic entry needs no file.
        if (t.Cosmetic)
            continue;
        if (t.File.trimmed().isEmpty())
            throw MapEngineError(QStringLiteral("для таблицы %1 не указан файл").arg(n));
        // The range is checked only when zoom display is switched on; equal limits are accepted.
        if (t.ZoomLayer && t.ZoomMin > t.ZoomMax)
            throw MapEngineError(
                QStringLiteral("у таблицы %1 наименьший масштаб показа больше наибольшего").arg(n));
        // Whether the file exists is not decided here: a geoset with a missing table still parses,
        // and ApplyTo reports it.
        t.Path = resolveFile(t.File, folder);
        g.Tables.append(t);
    }
    if (g.Tables.isEmpty())
        throw MapEngineError(QStringLiteral("в рабочем наборе нет таблиц"));
    return g;
}

void Geoset::ApplyTo(Map& map) const
{
    // The fields are public, so a Geoset filled in by hand can arrive here without tables;
    // stopping now keeps the map's layers from being removed for nothing.
    if (Tables.isEmpty())
        throw MapEngineError(QStringLiteral("В рабочем наборе нет таблиц"));
    // First every table is opened in a scratch map: a failure leaves the map as it is, and the
    // scratch layers keep the tables open, so that the map's own layers below share them.
    Map scratch;
    QSet<QString> taken;
    QStringList names;
    for (const GeosetTable& t : Tables) {
        if (!QFileInfo::exists(t.Path))
            throw MapEngineError(QStringLiteral("Таблица рабочего набора не найдена: \"%1\"").arg(t.File));
        // Names are fixed once in this pass and reused for the real layers, so both passes give
        // table i the same name.
        names << uniqueName(QFileInfo(t.Path).completeBaseName(), taken);
        LayerInfo info(LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), t.Path);
        info.AddParameter(QStringLiteral("Name"), names.last());
        try {
            // Adding at Count() + 1 puts each layer below the earlier ones, which keeps the first
            // table on top.
            scratch.Layers().Add(info, scratch.Layers().Count() + 1);
        } catch (const MapEngineError& e) {
            throw MapEngineError(QStringLiteral("Не удалось открыть таблицу рабочего набора \"%1\": %2")
                                     .arg(t.File, e.text()));
        }
    }
    // Zoom values in the map's unit; the unit conversions cannot fail past this point.
    const int toUnit = map.MapUnit();
    // Converted only when the geoset gives both a zoom and a unit; otherwise the value stays as it
    // is, and 0 still means not given.
    const double zoom =
        ZoomLevel > 0 && MapUnit >= 0 ? ConvertDistance(MapUnit, toUnit, ZoomLevel) : ZoomLevel;

    try {
        map.Layers().RemoveAll();
        for (int i = 0; i < Tables.size(); ++i) {
            LayerInfo info(LayerInfo::Table);
            info.AddParameter(QStringLiteral("FileSpec"), Tables[i].Path);
            info.AddParameter(QStringLiteral("Name"), names[i]);
            Layer& layer = map.Layers().Add(info, map.Layers().Count() + 1);
            applyTable(layer, Tables[i], MapUnit, toUnit);
        }
        // The projection goes before the view, because the centre below is given in its
        // coordinates. Without a projection the map keeps its current systems.
        if (Projection) {
            map.SetDisplayCoordSys(*Projection);
            map.SetNumericCoordSys(*Projection);
        }
        // ZoomTo sets centre and zoom together when both are known. With only one of them, just
        // that part of the view is changed; with neither, no view call is made.
        if (Center && zoom > 0)
            map.ZoomTo(zoom, Center->X, Center->Y);
        else if (Center) {
            map.SetCenterX(Center->X);
            map.SetCenterY(Center->Y);
        } else if (zoom > 0)
            map.SetZoom(zoom);
    } catch (...) {
        // Only a table changed on disk between the two openings gets here: no half-filled map.
        map.Layers().RemoveAll();
        // Passes on the original exception, whatever its type, after the layers are cleared.
        throw;
    }
}

void Map::SetGeoSet(const QString& file)
{
    // Read finishes before ApplyTo begins, so a missing or malformed geoset throws while the map
    // is still unchanged.
    Geoset::Read(file).ApplyTo(*this);
}

} // namespace engine
