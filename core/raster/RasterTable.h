// Reading a MapInfo raster table of our own: the image file, the "CoordSys" clause and the control
// points, and the test whether a table's image comes with a geocontainer (".gdc") beside it.
#pragma once

#include "core/coords/Projections.h"
#include "core/raster/RasterRegistration.h"

#include <QString>
#include <QStringList>

// Parses one control point: Coords "(X,Y) (PixelX,PixelY)", Label the text after the word Label.
// X and Y must be plain decimals, the pixel numbers plain integers; a point that parses is appended.
bool ParseRasterControlPoint(const QString& Coords, const QString& Label, TRastrPoints& Points);
// The raster table's lines: image name (completed with the table's folder), clause and control
// points. Returns an empty text on success, else the operation and the reason as the error box shows
// them ("Операция: ...\rОшибка: ..."). The clause is resolved against the projection catalogue.
QString ReadRasterTableLines(const QStringList& Lines, const QString& TabFile, QString& ImageFile,
                             TRastrPoints& Points, mxProjection& Projection);
// Reads the table file (CP1251) and shows a failure in an error box captioned "Ошибка".
bool ReadRasterTable(const QString& TabFile, QString& ImageFile, TRastrPoints& Points,
                     mxProjection& Projection);
// Whether the image named by the table's first "File" line has a ".gdc" file beside it.
bool TabHasGeoContainer(const QString& TabFile);
// The image name of a "File" line (from the sixth character, trimmed, one quote removed at each
// end, "\" read as "/"), completed with the table's folder when it names none.
QString RasterTableImagePath(const QString& Line, const QString& TabFile);
// ImageFile with its extension replaced by ".gdc".
QString GeoContainerFileOf(const QString& ImageFile);
