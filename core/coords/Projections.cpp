/*
 * Turns MAPINFOW.PRJ entries into engine coordinate systems, and finds the entry that fits a given
 * engine system or CoordSys clause. Text goes through SplitPrjLine and ParseProjectionParams into
 * an mxCCoordSys record, from which buildCoordSys makes the engine object. The accepted entries
 * live in the global ProjectionCatalogue, so it has to be loaded before a search or caption can
 * find anything. Searches by clause and captions compare the blank-free Params text, while a
 * search by engine system compares numbers. DefaultPlanBounds supplies the limits of plan systems
 * that name none.
 */
#include "core/coords/Projections.h"

#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/support/Cp1251.h"
#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

QVariant emptyParam()
{
    QVariant v;
    InitEmptyParam(v);
    return v;
}

// Two forms count as omitted: a default-constructed QVariant and the marker from emptyParam. A
// written 0 is neither, so it stays a value.
bool omitted(const QVariant& v)
{
    return !v.isValid() || IsEmptyParam(v);
}

// An omitted member reads as 0.
double num(const QVariant& v)
{
    return omitted(v) ? 0.0 : v.toDouble();
}
int integer(const QVariant& v)
{
    return omitted(v) ? 0 : v.toInt();
}

// Unlike num, keeps an omitted number apart from a written 0: CoordSys::Set then gets nullopt.
std::optional<double> optNum(const QVariant& v)
{
    if (omitted(v))
        return std::nullopt;
    return v.toDouble();
}

// The nine projection numbers of a record in the engine's order (see CoordSys::ProjectionParameters).
QVariant* projectionNumber(mxCCoordSys& cs, int index)
{
    // The order is shared: FindProjectionOfCoordSys compares slot i with CS.Parameter(i), and
    // ProjectionParameters hands out indexes into it. The index must lie in 0 to 8.
    QVariant* fields[9] = {&cs.OriginLongitude,     &cs.OriginLatitude, &cs.StandardParallelOne,
                           &cs.StandardParallelTwo, &cs.Azimuth,        &cs.ScaleFactor,
                           &cs.FalseEasting,        &cs.FalseNorthing,  &cs.Range};
    return fields[index];
}

const QVariant& projectionNumber(const mxCCoordSys& cs, int index)
{
    // The const_cast lets both overloads use one field table; nothing is written through the
    // pointer.
    return *projectionNumber(const_cast<mxCCoordSys&>(cs), index);
}

QString writtenUnit(const QString& token)
{
    QString r;
    UnitCodesToNames(token, r);
    return r;
}

// Builds the engine system of a record; throws engine::MapEngineError.
engine::CoordSys buildCoordSys(const mxCCoordSys& r)
{
    std::optional<engine::Datum> datum;
    if (r.Datum.Defined) {
        // Only the low 16 bits are passed on, so 65564 becomes 28. FindProjectionOfCoordSys masks
        // the same way and so agrees with this.
        const int ellipsoid = integer(r.Datum.Ellipsoid) & 0xFFFF;
        engine::Datum d;
        d.Set(ellipsoid, num(r.Datum.ShiftX), num(r.Datum.ShiftY), num(r.Datum.ShiftZ), num(r.Datum.RotateX),
              num(r.Datum.RotateY), num(r.Datum.RotateZ), num(r.Datum.ScaleAdjust),
              num(r.Datum.PrimeMeridian));
        // A listed datum keeps its number, so that PROJ sees the named datum and not a bare ellipsoid.
        const int number = r.Datum.DatumNumber;
        // 999 and 9999 mark datums whose values stand in the entry itself, so they have no list
        // number to restore.
        if (number > 0 && number != 999 && number != 9999) {
            engine::Datum listed = engine::Datum::FromList(number);
            // The listed values go through Set just as the record's did, so both sides of the
            // comparison are made the same way. A record whose values differ from the list keeps
            // its own.
            engine::Datum same = listed;
            same.Set(listed.Ellipsoid(), listed.ShiftX(), listed.ShiftY(), listed.ShiftZ(), listed.RotateX(),
                     listed.RotateY(), listed.RotateZ(), listed.ScaleAdjust(), listed.PrimeMeridian());
            if (same == d)
                d = listed;
        }
        datum = d;
    }
    std::optional<engine::AffineTransform> affine;
    if (r.Affine.Defined)
        affine = engine::AffineTransform(integer(r.Affine.Units), num(r.Affine.A), num(r.Affine.B),
                                         num(r.Affine.C), num(r.Affine.D), num(r.Affine.E), num(r.Affine.F));
    std::optional<engine::Rectangle> bounds;
    if (r.Bounds.Defined)
        bounds =
            engine::Rectangle(num(r.Bounds.XMin), num(r.Bounds.YMin), num(r.Bounds.XMax), num(r.Bounds.YMax));
    // Omitted units stay nullopt; integer() would turn them into 0, which is a unit code in its
    // own right.
    std::optional<int> units;
    if (!omitted(r.Units))
        units = r.Units.toInt();
    engine::CoordSys cs;
    cs.Set(integer(r.Type), datum, units, optNum(r.OriginLongitude), optNum(r.OriginLatitude),
           optNum(r.StandardParallelOne), optNum(r.StandardParallelTwo), optNum(r.Azimuth),
           optNum(r.ScaleFactor), optNum(r.FalseEasting), optNum(r.FalseNorthing), optNum(r.Range), bounds,
           affine);
    return cs;
}

// Gives an empty text for an omitted member. Doubles go through FloatToStrGeneral, like the
// numbers in the other texts built here.
QString variantText(const QVariant& v)
{
    if (omitted(v))
        return QString();
    if (v.typeId() == QMetaType::Double)
        return FloatToStrGeneral(v.toDouble());
    return v.toString();
}

} // namespace

QList<mxCoordSys> ProjectionCatalogue;
TDefaultPlanBounds DefaultPlanBounds;
// Must stay below DefaultPlanBounds: variables of one source file are initialised from top to
// bottom, and parsing the start projection copies those limits.
mxProjection DefaultProjection = DefaultProjectionStart();
QStringList ProjectionCatalogueSkipped;

// Takes the text between the first two quotes as the name; later quotes stay in Rest. In
// "Plan",0,7 the closing quote is at index 5 and Rest starts at 7, giving 0,7. With fewer than two
// quotes both results are empty.
void SplitPrjLine(const QString& Line, QString& Name, QString& Rest)
{
    Name.clear();
    Rest.clear();
    const qsizetype open = Line.indexOf(u'"');
    if (open < 0)
        return;
    const qsizetype close = Line.indexOf(u'"', open + 1);
    if (close < 0)
        return;
    Name = Line.mid(open + 1, close - open - 1);
    if (close + 2 < Line.size())
        Rest = Line.mid(close + 2); // the comma after the name is skipped
}

void ClearCoordSysRecord(mxCCoordSys& CS)
{
    const QVariant e = emptyParam();
    // Replacing the whole struct resets its flags and datum number. The markers have to follow, or
    // this assignment would wipe them.
    CS.Datum = mxCDatum();
    CS.Datum.Ellipsoid = CS.Datum.ShiftX = CS.Datum.ShiftY = CS.Datum.ShiftZ = e;
    CS.Datum.RotateX = CS.Datum.RotateY = CS.Datum.RotateZ = CS.Datum.ScaleAdjust = CS.Datum.PrimeMeridian =
        e;
    CS.Type = CS.Units = e;
    for (int i = 0; i < 9; ++i)
        *projectionNumber(CS, i) = e;
    CS.Bounds = mxCBounds();
    CS.Bounds.XMin = CS.Bounds.YMin = CS.Bounds.XMax = CS.Bounds.YMax = e;
    CS.Affine = mxCAffine();
    CS.Affine.Units = CS.Affine.A = CS.Affine.B = CS.Affine.C = CS.Affine.D = CS.Affine.E = CS.Affine.F = e;
}

mxProjection DefaultProjectionStart()
{
    // The text has no limits of its own, so the parser fills the bounds from DefaultPlanBounds.
    mxProjection p;
    p.Params = QStringLiteral("0,7");
    ParseProjectionParams(p.Params, p.CoordSys);
    return p;
}

// Blanks the texts and sets the limits to 0; the rest of CoordSys is left as it was.
void ClearProjection(mxProjection& P)
{
    P.Name.clear();
    P.Params.clear();
    P.CoordSys.Bounds.XMin = P.CoordSys.Bounds.YMin = P.CoordSys.Bounds.XMax = P.CoordSys.Bounds.YMax =
        QVariant(0);
}

// Reads tokens from left to right through the shared index next: type, datum, units, projection
// numbers, then the optional blocks. Returns false if a token was missing, with CS filled only as
// far as the text went; surplus tokens do not fail it. Throws engine::MapEngineError for a datum
// number that is out of range or not in the list.
bool ParseProjectionParams(const QString& Params, mxCCoordSys& CS)
{
    ClearCoordSysRecord(CS);
    const QStringList t = Params.split(u',');
    // Besides rejecting short texts, this makes the two direct t[next++] reads below valid.
    if (t.size() < 2)
        return false;
    bool complete = true;
    qsizetype next = 0;
    // Each read takes the next token; past the last one the member stays omitted.
    auto take = [&](QString& token) {
        if (next >= t.size()) {
            complete = false;
            return false;
        }
        token = t[next++];
        return true;
    };
    auto takeInt = [&](QVariant& v) {
        QString s;
        if (take(s))
            v = IntFromText(s);
    };
    auto takeReal = [&](QVariant& v) {
        QString s;
        if (take(s))
            v = FloatFromText(s);
    };
    auto takeUnits = [&](QVariant& v) {
        QString s;
        if (take(s))
            v = UnitCodeFromText(s);
    };

    // The thousands of the type are flags for extra blocks: 1000 for affine, 2000 for bounds, 3000
    // for both. So 3008 is stored as type 8 with both blocks expected.
    int type = IntFromText(t[next++]);
    bool affine = false, bounds = false;
    if (type == 0) {
        bounds = true;
    } else if (type >= 1000 && type < 2000) {
        type -= 1000;
        affine = true;
    } else if (type >= 2000 && type < 3000) {
        type -= 2000;
        bounds = true;
    } else if (type >= 3000 && type < 4000) {
        type -= 3000;
        affine = bounds = true;
    }
    CS.Type = type;

    if (type != 0) {
        CS.Datum.Defined = true;
        const int number = IntFromText(t[next++]);
        // DatumNumber has 16 bits. Without this test 65640 would wrap round to 104 and pick a
        // different datum.
        if (number < -32768 || number > 32767)
            throw engine::MapEngineError(QStringLiteral("Неизвестный датум: %1").arg(number));
        CS.Datum.DatumNumber = int16_t(number);
        if (number == 999) {
            takeInt(CS.Datum.Ellipsoid);
            takeReal(CS.Datum.ShiftX);
            takeReal(CS.Datum.ShiftY);
            takeReal(CS.Datum.ShiftZ);
            CS.Datum.RotateX = CS.Datum.RotateY = CS.Datum.RotateZ = 0;
            // Three shifts only: no scale change (a scale adjustment is in parts per million).
            CS.Datum.ScaleAdjust = 0;
            CS.Datum.PrimeMeridian = 0;
        } else if (number == 9999) {
            takeInt(CS.Datum.Ellipsoid);
            for (QVariant* v :
                 {&CS.Datum.ShiftX, &CS.Datum.ShiftY, &CS.Datum.ShiftZ, &CS.Datum.RotateX, &CS.Datum.RotateY,
                  &CS.Datum.RotateZ, &CS.Datum.ScaleAdjust, &CS.Datum.PrimeMeridian})
                takeReal(*v);
        } else {
            const engine::Datum d = engine::Datum::FromList(number); // throws for an unknown number
            // The listed values are copied into the record so that FindProjectionOfCoordSys can
            // compare them without looking the number up again.
            CS.Datum.Ellipsoid = d.Ellipsoid();
            CS.Datum.ShiftX = d.ShiftX();
            CS.Datum.ShiftY = d.ShiftY();
            CS.Datum.ShiftZ = d.ShiftZ();
            CS.Datum.RotateX = d.RotateX();
            CS.Datum.RotateY = d.RotateY();
            CS.Datum.RotateZ = d.RotateZ();
            CS.Datum.ScaleAdjust = d.ScaleAdjust();
            CS.Datum.PrimeMeridian = d.PrimeMeridian();
        }
    }

    // Type 1 has no units token, its units being fixed as degrees. The other types up to 31 give
    // the units first, and the type decides which projection numbers follow; those it does not use
    // stay omitted.
    if (type == 1) {
        CS.Units = engine::unit::Degree;
    } else if (type >= 0 && type <= 31) {
        takeUnits(CS.Units);
        for (int index : engine::CoordSys::ProjectionParameters(type))
            takeReal(*projectionNumber(CS, index));
    }

    if (affine) {
        for (QVariant* v :
             {&CS.Affine.A, &CS.Affine.B, &CS.Affine.C, &CS.Affine.D, &CS.Affine.E, &CS.Affine.F})
            takeReal(*v);
        takeUnits(CS.Affine.Units);
        CS.Affine.Defined = true;
    }

    if (bounds) {
        CS.Bounds.Defined = true;
        // A plan entry has its own limits only with exactly six tokens: 0,7,-10,-10,10,10 sets
        // Explicit, while 0,7 takes the defaults. With another type the limits are always read, so
        // 2001,104,-180,-90,180,90 takes them from tokens 2 to 5 and leaves Explicit false.
        if (type != 0 || t.size() == 6) {
            CS.Bounds.Explicit = type == 0;
            takeReal(CS.Bounds.XMin);
            takeReal(CS.Bounds.YMin);
            takeReal(CS.Bounds.XMax);
            takeReal(CS.Bounds.YMax);
        } else {
            CS.Bounds.XMin = DefaultPlanBounds.XMin;
            CS.Bounds.YMin = DefaultPlanBounds.YMin;
            CS.Bounds.XMax = DefaultPlanBounds.XMax;
            CS.Bounds.YMax = DefaultPlanBounds.YMax;
        }
    }
    return complete;
}

// Lines without a quoted name are passed over, a name starting with --- opens a group, and other
// names become entries of the latest group. Both lists are rebuilt from nothing, so repeated calls
// do not add up.
void ReadProjectionCatalogueText(const QString& Text)
{
    ProjectionCatalogue.clear();
    ProjectionCatalogueSkipped.clear();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression blanks(QStringLiteral("[ \t]"));
    const QStringList lines = Text.split(lineBreak);
    for (const QString& line : lines) {
        QString name, rest;
        SplitPrjLine(line, name, rest);
        if (name.isEmpty())
            continue;
        if (name.startsWith(QStringLiteral("---"))) {
            mxCoordSys group;
            // Both replacements change name in place: "--- Europe ---" becomes "Europe ---" and
            // then "Europe".
            group.Name =
                name.replace(QStringLiteral("--- "), QString()).replace(QStringLiteral(" ---"), QString());
            ProjectionCatalogue.append(group);
            continue;
        }
        if (ProjectionCatalogue.isEmpty())
            continue; // entries before the first group line belong nowhere
        mxProjection p;
        p.Name = name;
        p.Params = rest;
        // Blanks and tabs go before the text is stored, because ProjectionFromClause looks for an
        // exact match with blank-free text.
        p.Params.remove(blanks);
        // An entry the engine cannot build is left out with a line saying why, never half-loaded.
        try {
            if (!ParseProjectionParams(p.Params, p.CoordSys)) {
                ProjectionCatalogueSkipped.append(
                    QStringLiteral("%1 (%2): недостаточно параметров").arg(p.Name, p.Params));
                continue;
            }
            // A trial build whose result is dropped: an exception here puts the entry on the
            // skipped list now instead of failing when it is chosen later.
            buildCoordSys(p.CoordSys);
        } catch (const engine::MapEngineError& e) {
            ProjectionCatalogueSkipped.append(QStringLiteral("%1 (%2): %3").arg(p.Name, p.Params, e.text()));
            continue;
        }
        ProjectionCatalogue.last().Projections.append(p);
    }
}

// Shows a message and returns false when the file is missing or cannot be opened; the old
// catalogue is already gone by then. True means the file was read, not that each entry was
// accepted: the rejected ones are in ProjectionCatalogueSkipped.
bool LoadProjectionCatalogueFrom(const QString& FileName)
{
    ProjectionCatalogue.clear();
    ProjectionCatalogueSkipped.clear();
    QFile f(FileName);
    if (!QFileInfo(FileName).isFile()) {
        ShowError(QStringLiteral("Загрузка MAPINFOW.PRJ"), QStringLiteral("Файл не найден."));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Загрузка MAPINFOW.PRJ"), f.errorString());
        return false;
    }
    ReadProjectionCatalogueText(engine::Cp1251Decode(f.readAll()));
    return true;
}

void LoadProjectionCatalogue()
{
    // Settings.AppDir has to be set before this. The lookup ignores letter case, which matters on
    // file systems that tell cases apart.
    LoadProjectionCatalogueFrom(
        engine::FindFileNoCase(GlobalVar.Settings.AppDir, QStringLiteral("MAPINFOW.PRJ")));
}

// Shows build errors itself, so callers need only test the result. On false CS keeps its old
// value, because the assignment is reached only after a successful build.
bool ProjectionToCoordSys(const mxProjection& P, engine::CoordSys& CS)
{
    try {
        CS = buildCoordSys(P.CoordSys);
        return true;
    } catch (const engine::MapEngineError& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Преобразование проекции из MAPINFOW.PRJ в Mapx\rОшибка: ") +
                      e.text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Преобразование проекции из MAPINFOW.PRJ в "
                                 "Mapx\rОшибка: ") +
                      QString::fromUtf8(e.what()));
    }
    return false;
}

// Takes the first entry in file order whose type, units and nine numbers equal those of CS, then
// checks the blocks that the entry defines. Doubles are compared exactly, and an omitted number
// counts as 0. Without a match P stays as ClearProjection left it.
bool FindProjectionOfCoordSys(const engine::CoordSys& CS, mxProjection& P)
{
    ClearProjection(P);
    for (const mxCoordSys& group : std::as_const(ProjectionCatalogue)) {
        for (const mxProjection& entry : group.Projections) {
            // The try stands inside the loops, so an entry that fails is reported and the search
            // goes on with the next.
            try {
                const mxCCoordSys& r = entry.CoordSys;
                if (integer(r.Type) != CS.Type() || integer(r.Units) != CS.Units())
                    continue;
                bool same = true;
                for (int i = 0; i < 9 && same; ++i)
                    same = num(projectionNumber(r, i)) == CS.Parameter(i);
                if (!same)
                    continue;
                if (r.Datum.Defined) {
                    const engine::Datum d = CS.GetDatum();
                    if ((integer(r.Datum.Ellipsoid) & 0xFFFF) != d.Ellipsoid() ||
                        num(r.Datum.ShiftX) != d.ShiftX() || num(r.Datum.ShiftY) != d.ShiftY() ||
                        num(r.Datum.ShiftZ) != d.ShiftZ() || num(r.Datum.RotateX) != d.RotateX() ||
                        num(r.Datum.RotateY) != d.RotateY() || num(r.Datum.RotateZ) != d.RotateZ() ||
                        num(r.Datum.ScaleAdjust) != d.ScaleAdjust() ||
                        num(r.Datum.PrimeMeridian) != d.PrimeMeridian())
                        continue;
                }
                if (r.Affine.Defined) {
                    const engine::AffineTransform a = CS.Affine();
                    if (integer(r.Affine.Units) != a.Units() || num(r.Affine.A) != a.A() ||
                        num(r.Affine.B) != a.B() || num(r.Affine.C) != a.C() || num(r.Affine.D) != a.D() ||
                        num(r.Affine.E) != a.E() || num(r.Affine.F) != a.F())
                        continue;
                }
                // Plan limits are left out of the test, so an entry with default limits can match
                // a map that has its own.
                if (r.Bounds.Defined && CS.Type() != 0) {
                    const engine::Rectangle b = CS.Bounds();
                    if (!(engine::Rectangle(num(r.Bounds.XMin), num(r.Bounds.YMin), num(r.Bounds.XMax),
                                            num(r.Bounds.YMax)) == b))
                        continue;
                }
                P = entry;
                // P is a copy, so giving it the limits of CS leaves the catalogue entry alone.
                // Params still holds the entry's text.
                const engine::Rectangle b = CS.Bounds();
                P.CoordSys.Bounds.XMin = b.XMin;
                P.CoordSys.Bounds.YMin = b.YMin;
                P.CoordSys.Bounds.XMax = b.XMax;
                P.CoordSys.Bounds.YMax = b.YMax;
                return true;
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Ошибка поиска проекции таблицы в MAPINFOW.PRJ:\r\rназвание: ") +
                              entry.Name + QStringLiteral("\rпараметры: ") + entry.Params +
                              QStringLiteral("\rошибка: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    return false;
}

// Ignores letter case, turns quoted units into codes and strips blanks, then needs an entry with
// exactly the same Params; 1 and 1.0 therefore differ. If "m" has code 7, Earth Projection 8,
// 1001, "m", 39 is looked up as 8,1001,7,39. P is untouched when the result is false.
bool ProjectionFromClause(const QString& Clause, mxProjection& P)
{
    const QString upper = Clause.toUpper();
    static const QString nonEarth = QStringLiteral("NONEARTH UNITS");
    static const QString earth = QStringLiteral("EARTH PROJECTION");
    QString params;
    qsizetype at = upper.indexOf(nonEarth);
    if (at >= 0) {
        // The + 1 steps over the blank after the keyword.
        UnitNamesToCodes(upper.mid(at + nonEarth.size() + 1), params);
        params = QStringLiteral("0, ") + params;
    } else if ((at = upper.indexOf(earth)) >= 0) {
        UnitNamesToCodes(upper.mid(at + earth.size() + 1), params);
    } else {
        return false;
    }
    params.remove(u' ');
    for (const mxCoordSys& group : std::as_const(ProjectionCatalogue))
        for (const mxProjection& entry : group.Projections)
            if (entry.Params == params) {
                P = entry;
                if (entry.CoordSys.Bounds.Defined) {
                    P.CoordSys.Bounds.XMin = DefaultPlanBounds.XMin;
                    P.CoordSys.Bounds.YMin = DefaultPlanBounds.YMin;
                    P.CoordSys.Bounds.XMax = DefaultPlanBounds.XMax;
                    P.CoordSys.Bounds.YMax = DefaultPlanBounds.YMax;
                }
                return true;
            }
    return false;
}

namespace {

// Index of the units token in a parameter text's tokens (type and datum tokens first).
qsizetype unitsTokenIndex(const QStringList& t)
{
    // After 999 come an ellipsoid and three shifts, so the units move from index 2 to 6; after
    // 9999 come an ellipsoid and eight values, which puts them at 11. Keep these counts in step
    // with ParseProjectionParams.
    if (t.size() > 1 && t[1] == u"999")
        return 6;
    if (t.size() > 1 && t[1] == u"9999")
        return 11;
    return 2;
}

} // namespace

// Writes the form that ProjectionFromClause reads, with the units as a quoted keyword. In
// 8,1001,7,39 only the token at index 2 changes. For a plan system just the units are written, not
// its limits.
void ProjectionClause(const mxProjection& P, QString& Clause)
{
    QStringList t = P.Params.split(u',');
    // split gives at least one element even for an empty text, so t[0] is valid; value(1) gives an
    // empty text if there is no second token.
    if (t[0] == u"0") {
        Clause = QStringLiteral("NonEarth Units ") + writtenUnit(t.value(1));
        return;
    }
    if (t[0] != u"1") {
        const qsizetype u = unitsTokenIndex(t);
        if (u < t.size())
            t[u] = writtenUnit(t[u]);
    }
    Clause = QStringLiteral("Earth Projection ") + t.join(QStringLiteral(", "));
}

void ProjectionUnitName(const mxProjection& P, QString& Name)
{
    const QStringList t = P.Params.split(u',');
    if (t[0] == u"0")
        Name = writtenUnit(t.value(1));
    else if (t[0] == u"1")
        Name = QStringLiteral("\"degree\"");
    else
        Name = writtenUnit(t.value(unitsTokenIndex(t)));
}

// Looks the name up by exact Params text, and the first match wins. Without one the caption stays
// at the "unknown projection" text set first.
void ProjectionCaption(const mxProjection& P, bool NoBounds, QString& Caption)
{
    Caption = QStringLiteral("Неизвестная проекция");
    for (const mxCoordSys& group : std::as_const(ProjectionCatalogue))
        for (const mxProjection& entry : group.Projections)
            if (entry.Params == P.Params) {
                Caption = entry.Name;
                if (integer(entry.CoordSys.Type) == 0 && !NoBounds) {
                    // The limits come from P, not from the entry, since P may carry those of a
                    // particular map. Limits 0, 0, 100 and 50 add " (0,0;100,50)".
                    const mxCBounds& b = P.CoordSys.Bounds;
                    Caption += QStringLiteral(" (%1,%2;%3,%4)")
                                   .arg(variantText(b.XMin), variantText(b.YMin), variantText(b.XMax),
                                        variantText(b.YMax));
                }
                return;
            }
}

// Asks the built system for its limits, because the record itself may define none. If the build
// fails, ProjectionToCoordSys has already shown the error and the four texts stay "0".
void ProjectionBoundsTexts(const mxProjection& P, QString& XMin, QString& YMin, QString& XMax, QString& YMax)
{
    XMin = YMin = XMax = YMax = QStringLiteral("0");
    engine::CoordSys cs;
    if (!ProjectionToCoordSys(P, cs))
        return;
    const engine::Rectangle b = cs.Bounds();
    XMin = FloatToStrGeneral(b.XMin);
    YMin = FloatToStrGeneral(b.YMin);
    XMax = FloatToStrGeneral(b.XMax);
    YMax = FloatToStrGeneral(b.YMax);
}

// Lists the system as name=value lines separated by carriage returns. Text is set only once the
// list is complete, so after an exception it holds just the error message and no partial list.
void DescribeCoordSys(const engine::CoordSys& CS, bool NoBounds, QString& Text)
{
    try {
        auto g = [](double v) { return FloatToStrGeneral(v); };
        QStringList l;
        l << QStringLiteral("Type=%1").arg(CS.Type()) << QString();
        l << QStringLiteral("Units=%1 (%2)").arg(CS.Units()).arg(engine::UnitLongName(CS.Units()));
        // The names must keep the index order of Parameter(i), the same as in projectionNumber.
        const char* names[9] = {"OriginLongitude",     "OriginLatitude", "StandardParallelOne",
                                "StandardParallelTwo", "Azimuth",        "ScaleFactor",
                                "FalseEasting",        "FalseNorthing",  "Range"};
        for (int i = 0; i < 9; ++i)
            l << QString::fromLatin1(names[i]) + u'=' + g(CS.Parameter(i));
        l << QString();
        const engine::Datum d = CS.GetDatum();
        l << QStringLiteral("Datum.Ellipsoid=%1").arg(d.Ellipsoid())
          << QStringLiteral("Datum.ShiftX=") + g(d.ShiftX())
          << QStringLiteral("Datum.ShiftY=") + g(d.ShiftY())
          << QStringLiteral("Datum.ShiftZ=") + g(d.ShiftZ())
          << QStringLiteral("Datum.RotateX=") + g(d.RotateX())
          << QStringLiteral("Datum.RotateY=") + g(d.RotateY())
          << QStringLiteral("Datum.RotateZ=") + g(d.RotateZ())
          << QStringLiteral("Datum.ScaleAdjust=") + g(d.ScaleAdjust())
          << QStringLiteral("Datum.PrimeMeridian=") + g(d.PrimeMeridian()) << QString();
        const engine::AffineTransform a = CS.Affine();
        l << QStringLiteral("Affine.Units=%1").arg(a.Units()) << QStringLiteral("Affine.A=") + g(a.A())
          << QStringLiteral("Affine.B=") + g(a.B()) << QStringLiteral("Affine.C=") + g(a.C())
          << QStringLiteral("Affine.D=") + g(a.D()) << QStringLiteral("Affine.E=") + g(a.E())
          << QStringLiteral("Affine.F=") + g(a.F()) << QString();
        if (!NoBounds) {
            const engine::Rectangle b = CS.Bounds();
            l << QStringLiteral("Bounds.XMin=") + g(b.XMin) << QStringLiteral("Bounds.YMin=") + g(b.YMin)
              << QStringLiteral("Bounds.XMax=") + g(b.XMax) << QStringLiteral("Bounds.YMax=") + g(b.YMax);
        }
        Text = l.join(u'\r');
    } catch (const std::exception& e) {
        Text = QString::fromUtf8(e.what());
    }
}

int UnitCodeFromText(const QString& S)
{
    const QString s = S.trimmed();
    // A whole number is taken as a code as it stands; one too large for int becomes degrees.
    if (IsIntegerText(s)) {
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok ? v : engine::unit::Degree;
    }
    // Keywords of distance units only ("SURVEYFT" written without the blank too); anything else is
    // taken for degrees.
    const int code = engine::UnitFromKeyword(s);
    if (engine::IsDistanceUnit(code))
        return code;
    return engine::unit::Degree;
}

// The quotes are part of the search text, so "M" cannot match inside "KM". The whole text comes
// back in upper case, not only the units.
void UnitNamesToCodes(const QString& S, QString& R)
{
    R = S.toUpper();
    for (int code = 0; code < 8; ++code)
        R.replace(QLatin1Char('"') + engine::UnitKeyword(code).toUpper() + QLatin1Char('"'), QString::number(code));
}

// Reverses UnitNamesToCodes for a single token. Codes above 7 stay numbers, as that routine does
// not translate them either.
void UnitCodesToNames(const QString& S, QString& R)
{
    if (S.size() == 1 && S[0] >= u'0' && S[0] <= u'7')
        R = QLatin1Char('"') + engine::UnitKeyword(S[0].unicode() - u'0') + QLatin1Char('"');
    else
        R = S;
}

void MakeRectangle(engine::Rectangle& R, double X1, double Y1, double X2, double Y2)
{
    R.Set(X1, Y1, X2, Y2);
}

void MakePoint(engine::Point& Pt, double X, double Y)
{
    Pt.Set(X, Y);
}

// Builds a metre plan 20 km square around the point, with whole-metre limits: X = 1234.6 rounds to
// 1235 and gives -8765 and 11235.
void MakeLocalCoordSys(engine::CoordSys& CS, double X, double Y)
{
    const double x = std::nearbyint(X); // the default rounding mode sends halves to the even metre
    const double y = std::nearbyint(Y);
    CS = engine::CoordSys::NonEarth(engine::unit::Meter,
                                    engine::Rectangle(x - 10000, y - 10000, x + 10000, y + 10000));
}
