// Converting between MapInfo tables and the two foreign vector formats the table tools exchange:
// ESRI shapefiles and MapInfo interchange files (.mif/.mid). The direction is given by the two
// paths' extensions alone; the result is a code the tools report.
//
// Decisions:
// - tables are written by the engine's MapInfo writer (CP1251, BOUNDS from the coordinate system,
//   multipoints and collections whole); a shapefile's ".prj" becomes the table's CoordSys, one
//   without gets PlanSystem (the caller's plan bounds) or, without that, a plan system round the data;
//   a shapefile holds no styles: its rows are written without one, as GDAL's own translation
//   writes them, and read back in the MapInfo writer's default style (the engine's default but
//   for the fore colour of the hollow brush, which is never drawn);
// - shapefiles are written in CP1251 with a ".cpg" of "1251", so that Cyrillic values survive; a
//   shapefile holds one kind of object, so a table mixing regions, lines and points is refused
//   (code 4) rather than written in part; texts become points;
// - every target is built in a staging folder beside it and replaces the old one as a whole
//   (TableReplacement): a failure, a kill or a power loss at any step leaves the old target (or
//   none) or the new one, and no temporary files.
#pragma once

#include "engine/coords/CoordSys.h"

#include <QString>

namespace engine {

// Result codes: 0 success; shapefiles: 1 the source cannot be opened, 2 no GDAL driver for the
// format, 3 the target cannot be created, 4 the layer cannot be converted, 5 anything else; MIF:
// 1 the source, 2 the target, 3 anything else; -1 a pair of extensions not converted here.
enum VectorConversionResult : int {
    vcOk = 0,
    vcShapeOpenSource = 1,
    vcShapeDriver = 2,
    vcShapeCreateTarget = 3,
    vcShapeConvertLayer = 4,
    vcShapeGeneral = 5,
    vcMifOpenSource = 1,
    vcMifCreateTarget = 2,
    vcMifGeneral = 3,
    vcNotImplemented = -1,
};

// Converts Source into Target: ".shp" or ".mif" to ".tab", ".tab" to ".shp" or ".mif". Detail, when
// given, gets the reason of a failure. PlanSystem is the system of shapefiles without a ".prj".
int ConvertVectorFile(const QString& Source, const QString& Target, QString* Detail = nullptr,
                      const CoordSys* PlanSystem = nullptr);

// The GDAL driver a conversion between these paths needs ("ESRI Shapefile" or "MapInfo File"),
// and whether this GDAL has it.
QString VectorConversionDriver(const QString& Source, const QString& Target);
bool VectorConversionDriverPresent(const QString& Source, const QString& Target);

} // namespace engine
