// The projection catalogue (MAPINFOW.PRJ: named groups of named projections) and every conversion
// between its parameter texts, the engine's CoordSys and the MapInfo "CoordSys" clause text.
#pragma once

#include "engine/coords/CoordSys.h"
#include "engine/geometry/Point.h"
#include "engine/geometry/Rectangle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

// An omitted member is the InitEmptyParam variant; flags start False.
struct mxCDatum {
    bool Defined = false;
    int16_t DatumNumber = 0; // 999 and 9999: the datum's numbers follow in the text
    QVariant Ellipsoid;
    QVariant ShiftX, ShiftY, ShiftZ;
    QVariant RotateX, RotateY, RotateZ;
    QVariant ScaleAdjust;
    QVariant PrimeMeridian;
};

struct mxCBounds {
    bool Defined = false;
    bool Explicit = false; // a plan system whose catalogue line gave its own bounds
    QVariant XMin, YMin, XMax, YMax;
};

struct mxCAffine {
    bool Defined = false;
    QVariant Units;
    QVariant A, B, C, D, E, F;
};

// The arguments of the engine's coordinate-system Set call, one per argument.
struct mxCCoordSys {
    mxCDatum Datum;
    QVariant Type; // projection type without the marker thousands
    QVariant Units;
    QVariant OriginLongitude, OriginLatitude, StandardParallelOne, StandardParallelTwo, Azimuth, ScaleFactor,
        FalseEasting, FalseNorthing, Range;
    mxCBounds Bounds;
    mxCAffine Affine;
};

// One catalogue entry or one chosen projection; two are the same entry when their Params are equal.
struct mxProjection {
    QString Name;
    QString Params; // the parameter text without blanks, "0,7" for a plan system in metres
    mxCCoordSys CoordSys;
};

// One catalogue group.
struct mxCoordSys {
    QString Name;
    QList<mxProjection> Projections;
};

// The default plan bounds (settings BOUNDS_XMIN... of section DEFAULTS): plan systems without bounds
// of their own take these.
struct TDefaultPlanBounds {
    int XMin = -10000000;
    int YMin = -10000000;
    int XMax = 10000000;
    int YMax = 10000000;
};

extern QList<mxCoordSys> ProjectionCatalogue;
extern TDefaultPlanBounds DefaultPlanBounds;
// The default projection of new tables: starts as DefaultProjectionStart.
extern mxProjection DefaultProjection;
// The plan system "0,7" (metres, no bounds of its own), the start value of DefaultProjection.
mxProjection DefaultProjectionStart();
// Entries the loader left out (unknown datum or ellipsoid, too few numbers), one line each.
extern QStringList ProjectionCatalogueSkipped;

// Reads MAPINFOW.PRJ from the program folder (GlobalVar.Settings.AppDir) into ProjectionCatalogue.
void LoadProjectionCatalogue();
// The same from a given file. A missing file shows "Загрузка MAPINFOW.PRJ" / "Файл не найден." and
// leaves the catalogue empty. False when the file could not be read.
bool LoadProjectionCatalogueFrom(const QString& FileName);
// Fills ProjectionCatalogue from the text of a catalogue file (lines separated by CR, LF or CRLF).
void ReadProjectionCatalogueText(const QString& Text);

// Name: the text between the first two double quotes; Rest: from the second character after the
// closing quote. Without two quotes Name and Rest are empty.
void SplitPrjLine(const QString& Line, QString& Name, QString& Rest);
// Clears CS and fills it from a parameter text. Throws engine::MapEngineError for a datum number the
// engine does not know. False when the text holds fewer tokens than its type and markers call for
// (the numbers present are filled, the others stay omitted).
bool ParseProjectionParams(const QString& Params, mxCCoordSys& CS);
void ClearCoordSysRecord(mxCCoordSys& CS);
void ClearProjection(mxProjection& P);

// Sets CS from P's record; on failure shows the error box and returns false.
bool ProjectionToCoordSys(const mxProjection& P, engine::CoordSys& CS);
// The first catalogue entry equal to CS (exact comparison; plan systems never compare bounds), with
// CS's bounds. False (P cleared) when none.
bool FindProjectionOfCoordSys(const engine::CoordSys& CS, mxProjection& P);
// The catalogue entry named by a clause text ("Earth Projection ..." / "NonEarth Units ...").
bool ProjectionFromClause(const QString& Clause, mxProjection& P);
void ProjectionClause(const mxProjection& P, QString& Clause);
void ProjectionUnitName(const mxProjection& P, QString& Name);
void ProjectionCaption(const mxProjection& P, bool NoBounds, QString& Caption);
void ProjectionBoundsTexts(const mxProjection& P, QString& XMin, QString& YMin, QString& XMax, QString& YMax);
// Multi-line description (lines separated by a carriage return) used to compare coordinate systems.
void DescribeCoordSys(const engine::CoordSys& CS, bool NoBounds, QString& Text);

int UnitCodeFromText(const QString& S);
void UnitNamesToCodes(const QString& S, QString& R);
void UnitCodesToNames(const QString& S, QString& R);

void MakeRectangle(engine::Rectangle& R, double X1, double Y1, double X2, double Y2);
void MakePoint(engine::Point& Pt, double X, double Y);
// A plan system in metres, 20 km square, centred on (X, Y) brought to whole metres (halves to even).
void MakeLocalCoordSys(engine::CoordSys& CS, double X, double Y);
