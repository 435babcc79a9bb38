/*
 * Exercises the path a coordinate system takes through the projection code. Catalogue text in the
 * PRJ format becomes groups of entries, an entry's comma-separated parameters become a structured
 * system, and that system is turned into a clause, a caption, a description or an engine system
 * and looked up again. The lookups search the global ProjectionCatalogue, so a test that expects a
 * hit loads the catalogue first, and each load replaces what the previous test left there. Most
 * tests use a small built-in catalogue that mixes good and faulty lines. The last one takes every
 * entry of the shipped list through PROJ and a MapInfo table written by GDAL.
 */
#include "core/coords/Projections.h"
#include "core/base/GlobalVar.h"
#include "core/base/Strings.h"
#include "engine/MapEngineError.h"
#include "platform/RecordingMessageService.h"

#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using platform::MessageKind;
using platform::RecordingMessageService;

// GoogleTest finds this overload by argument-dependent lookup, which works because QString is in
// the global namespace. Moved into the anonymous namespace below, it would no longer be found that
// way and failed comparisons would lose their readable text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// Drops the result of ParseProjectionParams, so a short line would give a partly filled system
// without notice. Tests of such lines call the parser directly. Name stays empty here, which is
// why the caption tests depend on a catalogue lookup.
mxProjection parsed(const QString& params)
{
    mxProjection p;
    p.Params = params;
    ParseProjectionParams(params, p.CoordSys);
    return p;
}

// An empty parameter reads as 0, so an expected 0 does not tell a stored zero from a missing
// value. Where that difference matters the tests ask IsEmptyParam instead.
double num(const QVariant& v)
{
    return IsEmptyParam(v) ? 0.0 : v.toDouble();
}

// The line ends are mixed on purpose for the grammar test: CR LF, a lone LF and, after the degrees
// entry, a lone CR. Other tests rely on the order of the entries, for example on the three-shift
// system being the third entry kept in the second group, so new lines belong after the ones
// already used.
const QString kCatalogue =
    QStringLiteral("\"Вне группы\", 0, 7\r\n"
                   "\r\n"
                   "\"--- План ---\"\r\n"
                   "\"План (м)\", 0, 7\r\n"
                   "\"План (м), свои границы\", 0, 7, 0, 0, 500, 400\r\n"
                   "\"План (км)\", 0, 1\r\n"
                   "\"--- Земля ---\"\n"
                   "\"UTM 33N\", 8, 104, 7, 33, 0, 0.9996, 500000, 0\n"
                   "\"Градусы\", 1, 104\r"
                   "\"Три сдвига\", 8, 999, 3, 28, -130, -95, 7, 21, 0, 1, 4500000, 0\n"
                   "\"Неизвестный датум\", 8, 4321, 7, 33, 0, 0.9996, 500000, 0\n"
                   "\"Обрезанная\", 8, 104, 7, 33, 0\n"
                   "\"Неизвестный эллипсоид\", 1, 9999, 200, 0, 0, 0, 0, 0, 0, 0, 0\n"
                   "без кавычек, 0, 7\n");

QString projectFile()
{
    return testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ"));
}

} // namespace

TEST(Projections, CatalogueGrammar)
{
    ReadProjectionCatalogueText(kCatalogue);
    // Only the two dashed titles make groups. The blank line and the line without quotes add
    // neither a group nor an entry.
    ASSERT_EQ(ProjectionCatalogue.size(), 2);
    EXPECT_EQ(ProjectionCatalogue[0].Name, QStringLiteral("План"));
    EXPECT_EQ(ProjectionCatalogue[1].Name, QStringLiteral("Земля"));
    ASSERT_EQ(ProjectionCatalogue[0].Projections.size(), 3); // the entry before the first group is dropped
    // The comma inside the quoted name does not end the name, and the blanks between parameters
    // are gone: "0, 7, 0, 0, 500, 400" is stored as "0,7,0,0,500,400". Later comparisons of Params
    // need this compact form.
    EXPECT_EQ(ProjectionCatalogue[0].Projections[1].Params, QStringLiteral("0,7,0,0,500,400"));
    QStringList names;
    for (const mxProjection& p : ProjectionCatalogue[1].Projections)
        names << p.Name;
    // Entries the engine cannot build are left out with a line each, the rest load.
    EXPECT_EQ(names, QStringList({QStringLiteral("UTM 33N"), QStringLiteral("Градусы"),
                                  QStringLiteral("Три сдвига")}));
    // The list holds the entries that parsed as lines but could not be built: unknown datum 4321,
    // too few parameters, and ellipsoid 200. The unquoted line and the entry ahead of the first
    // group are dropped without being listed.
    ASSERT_EQ(ProjectionCatalogueSkipped.size(), 3);
    EXPECT_TRUE(ProjectionCatalogueSkipped[0].startsWith(QStringLiteral("Неизвестный датум")));
    EXPECT_TRUE(ProjectionCatalogueSkipped[1].startsWith(QStringLiteral("Обрезанная")));
    EXPECT_TRUE(ProjectionCatalogueSkipped[2].contains(QStringLiteral("эллипсоид")));

    QString name, rest;
    // A name needs both quotes. With two, whatever precedes the first quote is thrown away and the
    // rest starts just after the comma that follows the name, its leading blank kept.
    SplitPrjLine(QStringLiteral("\"only one quote"), name, rest);
    EXPECT_TRUE(name.isEmpty());
    SplitPrjLine(QStringLiteral("x \"Имя\", 8, 104"), name, rest);
    EXPECT_EQ(name, QStringLiteral("Имя"));
    EXPECT_EQ(rest, QStringLiteral(" 8, 104"));
}

TEST(Projections, PlanParameters)
{
    // A plan system without bounds of its own gets the default square of 10000000 to each side,
    // with Explicit false to tell it from bounds that were written out.
    const mxCCoordSys cs = parsed("0,7").CoordSys;
    EXPECT_EQ(cs.Type.toInt(), 0);
    EXPECT_EQ(cs.Units.toInt(), 7);
    EXPECT_FALSE(cs.Datum.Defined);
    EXPECT_TRUE(cs.Bounds.Defined);
    EXPECT_FALSE(cs.Bounds.Explicit);
    EXPECT_EQ(cs.Bounds.XMin, QVariant(-10000000));
    EXPECT_EQ(cs.Bounds.YMax, QVariant(10000000));
    EXPECT_TRUE(IsEmptyParam(cs.OriginLongitude));
    EXPECT_FALSE(cs.Affine.Defined);

    // The bounds come in the order XMin, YMin, XMax, YMax, the two minimums before the two
    // maximums.
    const mxCCoordSys own = parsed("0,7,-100,-200,100,200").CoordSys;
    EXPECT_TRUE(own.Bounds.Explicit);
    EXPECT_EQ(num(own.Bounds.XMin), -100);
    EXPECT_EQ(num(own.Bounds.YMin), -200);
    EXPECT_EQ(num(own.Bounds.XMax), 100);
    EXPECT_EQ(num(own.Bounds.YMax), 200);

    // A type without a unit is too short to be a system: the parser returns false and leaves even
    // the type empty.
    mxCCoordSys none;
    EXPECT_FALSE(ParseProjectionParams("0", none));
    EXPECT_TRUE(IsEmptyParam(none.Type));
}

TEST(Projections, MarkersDatumsAndUnits)
{
    // The text has no unit field, yet the parser fills in 13, the code for degrees. The datum
    // number alone is enough to fill the ellipsoid.
    const mxCCoordSys deg = parsed("1,104").CoordSys;
    EXPECT_EQ(deg.Type.toInt(), 1);
    EXPECT_EQ(deg.Units.toInt(), 13);
    EXPECT_TRUE(deg.Datum.Defined);
    EXPECT_EQ(deg.Datum.DatumNumber, 104);
    EXPECT_EQ(deg.Datum.Ellipsoid.toInt(), 28);

    // Thousands added to the type mark what follows the projection parameters: 1008 is type 8 with
    // 1000 for an affine part. The last seven fields are its six coefficients and a unit code, so
    // in 1,0,10,0,1,20,7 C is 10, F is 20 and the unit is 7.
    mxCCoordSys affine;
    EXPECT_TRUE(ParseProjectionParams("1008,104,7,33,0,0.9996,500000,0,1,0,10,0,1,20,7", affine));
    EXPECT_EQ(affine.Type.toInt(), 8);
    EXPECT_EQ(num(affine.FalseEasting), 500000);
    EXPECT_TRUE(affine.Affine.Defined);
    EXPECT_FALSE(affine.Bounds.Defined);
    EXPECT_EQ(num(affine.Affine.C), 10);
    EXPECT_EQ(num(affine.Affine.F), 20);
    EXPECT_EQ(affine.Affine.Units.toInt(), 7);

    // 2000 marks bounds: four numbers follow the projection parameters directly, with no affine
    // part between them.
    const mxCCoordSys bounds = parsed("2008,104,7,33,0,0.9996,500000,0,-1,-2,3,4").CoordSys;
    EXPECT_FALSE(bounds.Affine.Defined);
    EXPECT_TRUE(bounds.Bounds.Defined);
    EXPECT_EQ(num(bounds.Bounds.YMax), 4);

    // 3000 is both marks together, and the affine part comes before the bounds. Its unit may also
    // be a quoted name, here "m" for code 7.
    const mxCCoordSys both = parsed("3008,104,7,33,0,0.9996,500000,0,1,0,10,0,1,20,\"m\",-1,-2,3,4").CoordSys;
    EXPECT_TRUE(both.Affine.Defined);
    EXPECT_EQ(both.Affine.Units.toInt(), 7);
    EXPECT_EQ(num(both.Bounds.XMin), -1);
    EXPECT_EQ(num(both.Bounds.YMax), 4);

    // Datum 999 carries its own definition in the line: ellipsoid 3 and the shifts 28, -130, -95.
    // These four fields push the unit to 7 and the origin longitude to 21, so a wrong field count
    // would show up in every later value.
    const mxCCoordSys three = parsed("8,999,3,28,-130,-95,7,21,0,1,4500000,0").CoordSys;
    EXPECT_EQ(three.Datum.Ellipsoid.toInt(), 3);
    EXPECT_EQ(num(three.Datum.ShiftY), -130);
    EXPECT_EQ(num(three.Datum.RotateX), 0);
    EXPECT_EQ(num(three.Datum.ScaleAdjust), 0); // no scale change for a three-shift datum
    EXPECT_EQ(num(three.Datum.PrimeMeridian), 0);
    EXPECT_EQ(three.Units.toInt(), 7);
    EXPECT_EQ(num(three.OriginLongitude), 21);

    // Datum 9999 takes nine fields: ellipsoid 3, three shifts, three rotations (0, -0.35, -0.736),
    // the scale 0.5 and the prime meridian 0. Only then come the unit 7 and the longitude 21.
    const mxCCoordSys seven =
        parsed("8,9999,3,25,-141,-78.5,0,-0.35,-0.736,0.5,0,7,21,0,1,4500000,0").CoordSys;
    EXPECT_EQ(num(seven.Datum.RotateZ), -0.736);
    EXPECT_EQ(num(seven.Datum.ScaleAdjust), 0.5);
    EXPECT_EQ(num(seven.OriginLongitude), 21);

    // Bad numbers read as 0; a short line is reported and never read past its end.
    mxCCoordSys shortLine;
    // The exponent form is not accepted, so 1e5 does not come through as 100000. The latitude lies
    // past the end of the line and stays empty.
    EXPECT_FALSE(ParseProjectionParams("8,104,7,1e5", shortLine));
    EXPECT_EQ(num(shortLine.OriginLongitude), 0);
    EXPECT_TRUE(IsEmptyParam(shortLine.OriginLatitude));

    // An unknown datum number throws, while a short line only returns false. Callers have to
    // handle both; the same parameters inside kCatalogue end up as a skipped entry.
    mxCCoordSys unknown;
    EXPECT_THROW(ParseProjectionParams("8,4321,7,33,0,0.9996,500000,0", unknown), engine::MapEngineError);
}

TEST(Projections, ClauseTextsBothWays)
{
    ReadProjectionCatalogueText(kCatalogue);
    QString clause;
    ProjectionClause(parsed("8,104,7,33,0,0.9996,500000,0"), clause);
    EXPECT_EQ(clause, QStringLiteral("Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0"));
    // Default bounds are left out of the clause.
    ProjectionClause(parsed("0,7"), clause);
    EXPECT_EQ(clause, QStringLiteral("NonEarth Units \"m\""));
    ProjectionClause(parsed("8,999,3,28,-130,-95,7,21,0,1,4500000,0"), clause);
    EXPECT_EQ(clause,
              QStringLiteral("Earth Projection 8, 999, 3, 28, -130, -95, \"m\", 21, 0, 1, 4500000, 0"));
    // The parser sets unit 13 for this type, but the clause leaves it out, just as the parameter
    // text does.
    ProjectionClause(parsed("1,104"), clause);
    EXPECT_EQ(clause, QStringLiteral("Earth Projection 1, 104"));

    // Each entry goes to a clause and back through the search, so the writer and the reader of
    // clauses have to agree on field order and unit names.
    for (const mxCoordSys& group : ProjectionCatalogue)
        for (const mxProjection& entry : group.Projections) {
            SCOPED_TRACE(entry.Params.toStdString());
            ProjectionClause(entry, clause);
            mxProjection found;
            ASSERT_TRUE(ProjectionFromClause(clause, found));
            // "0,7" and "0,7,0,0,500,400" give the same clause: the first plan entry in metres answers.
            if (entry.Params.startsWith(QStringLiteral("0,7")))
                EXPECT_EQ(found.Params, QStringLiteral("0,7"));
            else
                EXPECT_EQ(found.Params, entry.Params);
        }

    // The words are matched whatever their case, and a leading CoordSys is accepted.
    mxProjection p;
    ASSERT_TRUE(ProjectionFromClause(QStringLiteral("coordsys nonearth units \"m\""), p));
    EXPECT_EQ(p.Params, QStringLiteral("0,7"));
    EXPECT_EQ(p.CoordSys.Bounds.XMin, QVariant(-10000000));
    // Bounds in the clause count: the same text without them finds "0,7", with them nothing. A
    // clause that starts with neither Earth nor NonEarth is refused.
    EXPECT_FALSE(ProjectionFromClause(QStringLiteral("NonEarth Units \"m\" Bounds (0, 0) (10, 10)"), p));
    EXPECT_FALSE(ProjectionFromClause(QStringLiteral("Layout Units \"m\""), p));

    // The unit name comes back with its quotes. For type 1 it is given even though the clause
    // omits it.
    QString unit;
    ProjectionUnitName(parsed("8,999,3,28,-130,-95,1,21,0,1,4500000,0"), unit);
    EXPECT_EQ(unit, QStringLiteral("\"km\""));
    ProjectionUnitName(parsed("1,104"), unit);
    EXPECT_EQ(unit, QStringLiteral("\"degree\""));
}

TEST(Projections, UnitTexts)
{
    // Quotes, case and blanks do not matter, a number is taken as a code, and empty text means
    // degrees, 13.
    EXPECT_EQ(UnitCodeFromText("m"), 7);
    EXPECT_EQ(UnitCodeFromText("\"m\""), 7);
    EXPECT_EQ(UnitCodeFromText("survey ft"), 8);
    EXPECT_EQ(UnitCodeFromText("SurveyFt"), 8);
    EXPECT_EQ(UnitCodeFromText("12"), 12);
    EXPECT_EQ(UnitCodeFromText("degree"), 13);
    EXPECT_EQ(UnitCodeFromText(""), 13);
    QString r;
    // Only the quoted names are replaced; the numbers and separators around them stay as they are.
    UnitNamesToCodes(QStringLiteral("8, 104, \"m\", \"mm\", \"cm\""), r);
    EXPECT_EQ(r, QStringLiteral("8, 104, 7, 5, 6"));
    UnitCodesToNames(QStringLiteral("3"), r);
    EXPECT_EQ(r, QStringLiteral("\"ft\""));
    // The two directions are not symmetric: "survey ft" reads as 8, but code 8 is left as a number
    // when codes are turned into names.
    UnitCodesToNames(QStringLiteral("8"), r);
    EXPECT_EQ(r, QStringLiteral("8"));
}

TEST(Projections, FindingTheEntryOfASystem)
{
    ReadProjectionCatalogueText(kCatalogue);
    mxProjection p;
    // The bounds take no part in choosing a plan entry. The first one in metres answers, although
    // the next entry has exactly these bounds, and the result then carries the bounds of the
    // system that was searched for.
    const engine::CoordSys plan = engine::CoordSys::NonEarth(7, engine::Rectangle(0, 0, 500, 400));
    ASSERT_TRUE(FindProjectionOfCoordSys(plan, p));
    EXPECT_EQ(p.Name, QStringLiteral("План (м)"));
    EXPECT_EQ(p.CoordSys.Bounds.XMax.toDouble(), 500);
    EXPECT_EQ(p.CoordSys.Bounds.YMax.toDouble(), 400);
    QString caption;
    ProjectionCaption(p, false, caption);
    EXPECT_EQ(caption, QStringLiteral("План (м) (0,0;500,400)"));

    const engine::CoordSys utm =
        engine::CoordSys::FromClause("Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0");
    ASSERT_TRUE(FindProjectionOfCoordSys(utm, p));
    EXPECT_EQ(p.Params, QStringLiteral("8,104,7,33,0,0.9996,500000,0"));
    // nextafter gives the closest double above 0.9996, and 17 significant digits carry it through
    // the text unchanged. That smallest possible difference must already fail, since the search
    // compares exactly and has no tolerance.
    const engine::CoordSys off =
        engine::CoordSys::FromClause(QStringLiteral("Earth Projection 8, 104, \"m\", 33, 0, %1, 500000, 0")
                                         .arg(std::nextafter(0.9996, 1.0), 0, 'g', 17));
    EXPECT_FALSE(FindProjectionOfCoordSys(off, p));
    // A failed search resets the result. Here p still held the UTM entry from the search before.
    EXPECT_TRUE(p.Params.isEmpty());
    EXPECT_EQ(p.CoordSys.Bounds.XMin, QVariant(0));

    engine::CoordSys threeShift;
    ASSERT_TRUE(ProjectionToCoordSys(ProjectionCatalogue[1].Projections[2], threeShift));
    ASSERT_TRUE(FindProjectionOfCoordSys(threeShift, p));
    EXPECT_EQ(p.Name, QStringLiteral("Три сдвига"));
}

TEST(Projections, CaptionsBoundsTextsAndDescriptions)
{
    ReadProjectionCatalogueText(kCatalogue);
    QString caption;
    // The name comes from the catalogue, since parsed leaves it empty. The flag drops the bounds,
    // an earth system without bounds shows none either way, and "0,3" matches no entry and gets
    // the fallback text.
    ProjectionCaption(parsed("0,7"), false, caption);
    EXPECT_EQ(caption, QStringLiteral("План (м) (-10000000,-10000000;10000000,10000000)"));
    ProjectionCaption(parsed("0,7"), true, caption);
    EXPECT_EQ(caption, QStringLiteral("План (м)"));
    ProjectionCaption(parsed("1,104"), false, caption);
    EXPECT_EQ(caption, QStringLiteral("Градусы"));
    ProjectionCaption(parsed("0,3"), false, caption);
    EXPECT_EQ(caption, QStringLiteral("Неизвестная проекция"));

    QString x1, y1, x2, y2;
    ProjectionBoundsTexts(parsed("0,7,-100.5,-200,100,200"), x1, y1, x2, y2);
    EXPECT_EQ(QStringList({x1, y1, x2, y2}), QStringList({"-100.5", "-200", "100", "200"}));

    // Created before the failing calls, so that their messages are recorded in it.
    RecordingMessageService messages;
    // Ellipsoid 200 passes the parser and is refused only when the engine system is built, so the
    // failure is reported by the functions called below and not by parsed.
    mxProjection bad = parsed("1,9999,200,0,0,0,0,0,0,0,0");
    engine::CoordSys cs;
    EXPECT_FALSE(ProjectionToCoordSys(bad, cs));
    ProjectionBoundsTexts(bad, x1, y1, x2, y2);
    EXPECT_EQ(QStringList({x1, y1, x2, y2}), QStringList({"0", "0", "0", "0"}));
    const auto errors = messages.OfKind(MessageKind::Error);
    // One message for each of the two calls. ProjectionBoundsTexts also overwrites the four texts
    // of the earlier call with "0".
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(errors[0].Text.startsWith(
        QStringLiteral("Операция: Преобразование проекции из MAPINFOW.PRJ в Mapx\rОшибка: ")));

    QString text;
    DescribeCoordSys(engine::CoordSys::FromClause("Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0 "
                                                  "Bounds (0, 0) (1000, 1000)"),
                     false, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Type=8\r\rUnits=7 (метры)\rOriginLongitude=33\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("\rScaleFactor=0.9996\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("\rDatum.Ellipsoid=28\r")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\rBounds.XMax=1000\rBounds.YMax=1000")));
    QString noBounds;
    DescribeCoordSys(engine::CoordSys::FromClause("Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0"),
                     true, noBounds);
    EXPECT_FALSE(noBounds.contains(QStringLiteral("Bounds")));
    // The bounds close the description, so the text without them is a prefix of the full one.
    EXPECT_TRUE(text.startsWith(noBounds));
}

TEST(Projections, LocalPlanSystem)
{
    engine::CoordSys cs;
    // The centre is rounded to whole metres with halves to even, then 10000 is added on each side:
    // 1000.5 becomes 1000 and gives -9000 to 11000, while 1001.5 becomes 1002 and gives -8998 to
    // 11002.
    MakeLocalCoordSys(cs, 1000.5, 2000.4);
    EXPECT_EQ(cs.Type(), 0);
    EXPECT_EQ(cs.Units(), 7);
    EXPECT_EQ(cs.Bounds(), engine::Rectangle(-9000, -8000, 11000, 12000));
    MakeLocalCoordSys(cs, 1001.5, -0.5);
    EXPECT_EQ(cs.Bounds(), engine::Rectangle(-8998, -10000, 11002, 10000));
    engine::Rectangle r;
    // The corners may be given in either order; the result has the smaller values first.
    MakeRectangle(r, 5, 6, 1, 2);
    EXPECT_EQ(r, engine::Rectangle(1, 2, 5, 6));
}

TEST(Projections, MissingFileLeavesAnEmptyCatalogue)
{
    // Loaded first so that the test can show a failed load emptying the catalogue and not leaving
    // the old entries in place.
    ReadProjectionCatalogueText(kCatalogue);
    RecordingMessageService messages;
    testsupport::ScratchDir dir;
    EXPECT_FALSE(LoadProjectionCatalogueFrom(dir.file(QStringLiteral("MAPINFOW.PRJ"))));
    EXPECT_TRUE(ProjectionCatalogue.isEmpty());
    const auto errors = messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Загрузка MAPINFOW.PRJ"));
    EXPECT_EQ(errors[0].Text, QStringLiteral("Файл не найден."));
    mxProjection p;
    EXPECT_FALSE(ProjectionFromClause(QStringLiteral("NonEarth Units \"m\""), p));
    EXPECT_FALSE(FindProjectionOfCoordSys(engine::CoordSys(), p));
    QString caption;
    ProjectionCaption(parsed("0,7"), false, caption);
    EXPECT_EQ(caption, QStringLiteral("Неизвестная проекция"));
}

TEST(Projections, LoadsFromTheProgramFolderWhateverTheCaseOfTheName)
{
    // The file is written in lower case, unlike the name used elsewhere. On a case-sensitive file
    // system it is found only if the search ignores case.
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("mapinfow.prj")),
                                        testsupport::readBytes(projectFile())));
    const QString saved = GlobalVar.Settings.AppDir;
    GlobalVar.Settings.AppDir = dir.path();
    RecordingMessageService messages;
    LoadProjectionCatalogue();
    // Put back before the first check that could leave the test early, so the scratch folder does
    // not remain the program folder for later tests.
    GlobalVar.Settings.AppDir = saved;
    EXPECT_TRUE(messages.Shown.isEmpty());
    ASSERT_FALSE(ProjectionCatalogue.isEmpty());
    EXPECT_EQ(ProjectionCatalogue[0].Projections[0].Name, QStringLiteral("План-схема (метры)"));
    EXPECT_EQ(ProjectionCatalogue[0].Projections[0].Params, QStringLiteral("0,7"));
}

// Our own list: every entry parses and builds; each earth system goes to PROJ and back within a
// millimetre, and a MapInfo table written in it by GDAL reopens with the same system.
TEST(Projections, EveryEntryOfOurListWorks)
{
    RecordingMessageService messages;
    ASSERT_TRUE(LoadProjectionCatalogueFrom(projectFile()));
    EXPECT_TRUE(ProjectionCatalogueSkipped.isEmpty()) << ProjectionCatalogueSkipped.join('\n').toStdString();
    EXPECT_TRUE(messages.Shown.isEmpty());
    ASSERT_GE(ProjectionCatalogue.size(), 7);
    QStringList groups;
    for (const mxCoordSys& g : ProjectionCatalogue)
        groups << g.Name;
    EXPECT_EQ(groups.first(), QStringLiteral("План-схема"));
    testsupport::ScratchDir dir;
    OGRSpatialReference wgs;
    wgs.SetWellKnownGeogCS("WGS84");
    // Keeps longitude as x and latitude as y. With GDAL 3 the default follows the authority's axis
    // order, latitude first for WGS84, and the points below would be swapped.
    wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    int earth = 0, n = 0;
    for (const mxCoordSys& group : ProjectionCatalogue)
        for (const mxProjection& entry : group.Projections) {
            SCOPED_TRACE(entry.Name.toStdString() + " " + entry.Params.toStdString());
            engine::CoordSys cs;
            ASSERT_TRUE(ProjectionToCoordSys(entry, cs));
            auto srs = cs.ToSpatialReference();
            ASSERT_TRUE(srs);
            mxProjection found;
            ASSERT_TRUE(FindProjectionOfCoordSys(cs, found));
            QString clause;
            ProjectionClause(entry, clause);
            mxProjection byClause;
            ASSERT_TRUE(ProjectionFromClause(clause, byClause));
            // A local system has no tie to the earth, so it cannot be transformed to WGS84. Its
            // lookups are checked only for success, because several plan entries may share one
            // clause.
            if (!cs.IsEarth()) {
                EXPECT_TRUE(srs->IsLocal());
                continue;
            }
            ++earth;
            EXPECT_EQ(found.Params, entry.Params);
            EXPECT_EQ(byClause.Params, entry.Params);
            EXPECT_EQ(engine::CoordSys::FromClause(clause), cs);

            // A point in the system's own area (east of its central meridian, in Ukraine's latitudes).
            std::unique_ptr<OGRCoordinateTransformation> toSys(
                OGRCreateCoordinateTransformation(&wgs, srs.get()));
            std::unique_ptr<OGRCoordinateTransformation> toWgs(
                OGRCreateCoordinateTransformation(srs.get(), &wgs));
            ASSERT_TRUE(toSys && toWgs);
            // One degree east of the central meridian for type 8, so an origin of 33 gives 34; the
            // other types use 30.5.
            const double lon0 = cs.Type() == 8 ? cs.OriginLongitude() + 1.0 : 30.5;
            double x = lon0, y = 49.5;
            ASSERT_TRUE(toSys->Transform(1, &x, &y));
            double lon = x, lat = y;
            ASSERT_TRUE(toWgs->Transform(1, &lon, &lat));
            EXPECT_NEAR(lon, lon0, 1e-6);
            EXPECT_NEAR(lat, 49.5, 1e-6);
            // The degrees that came back are projected again so that the error is measured in the
            // system's own units. For type 1 these are degrees, where 1e-8 of latitude is about
            // 1.1 mm.
            double x2 = lon, y2 = lat;
            ASSERT_TRUE(toSys->Transform(1, &x2, &y2));
            const double tolerance = cs.Type() == 1 ? 1e-8 : 0.001; // about a millimetre
            EXPECT_NEAR(x2, x, tolerance);
            EXPECT_NEAR(y2, y, tolerance);
            EXPECT_TRUE(cs.DefaultBounds().Contains({x, y}));

            const QByteArray path = dir.file(QStringLiteral("t%1.tab").arg(++n)).toUtf8();
            ASSERT_TRUE(testsupport::WriteGdalPointTable(path, srs.get(), cs.DefaultBounds(), x, y));
            std::unique_ptr<GDALDataset> reopened(GDALDataset::Open(
                path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
            ASSERT_TRUE(reopened);
            // The reference belongs to the layer, so it is valid only while reopened is alive.
            const OGRSpatialReference* back = reopened->GetLayer(0)->GetSpatialRef();
            ASSERT_NE(back, nullptr);
            const engine::CoordSys again = engine::CoordSys::FromSpatialReference(*back);
            // The system read back has no bounds, so they are cleared for the comparison, on a
            // copy that leaves cs whole.
            engine::CoordSys expected = cs;
            expected.ClearBounds();
            EXPECT_EQ(again, expected);
            QString d1, d2;
            DescribeCoordSys(cs, true, d1);
            DescribeCoordSys(again, true, d2);
            EXPECT_EQ(d1, d2);
            // This search is exact, so the parameters must survive the table file without losing a
            // digit.
            ASSERT_TRUE(FindProjectionOfCoordSys(again, found));
            EXPECT_EQ(found.Params, entry.Params);
        }
    // A minimum leaves room for new entries and still fails if the loop skips most systems as
    // plans.
    EXPECT_GE(earth, 27);
}
