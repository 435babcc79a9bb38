// Writing the MapInfo raster table (".tab") of a GeoTIFF opened without one: the corner coordinates
// come from libgeotiff's listing tool "listgeo", the pixel size from the image, the coordinate system
// from the layer.
#pragma once

#include <QString>
#include <QStringList>

class TMapXLayer;
struct mxProjection;

struct TGeoTiffCorners {
    bool HasUpperLeft = false, HasUpperRight = false, HasLowerLeft = false;
    double UpperLeftX = 0, UpperLeftY = 0, UpperRightX = 0, UpperRightY = 0, LowerLeftX = 0, LowerLeftY = 0;
    bool Complete() const { return HasUpperLeft && HasUpperRight && HasLowerLeft; }
};

// The listing tool: "listgeo" beside the program first, then on the PATH; empty when neither.
QString FindListGeoProgram();
// The corners named on lines with "Upper Left", "Upper Right", "Lower Left" of a listing (lines end
// with CR LF, CR or LF); a later line replaces an earlier one.
TGeoTiffCorners ParseListGeoOutput(const QString& Output);
// The 12 lines of the table (without line ends).
QStringList GeoTiffTabLines(const QString& ImageFile, const TGeoTiffCorners& Corners, int Width, int Height,
                            const mxProjection& Projection);
// Writes the table beside the layer's GeoTIFF. False with the reason in LastMessage ("Операция:
// Создание файла привязки (.TAB) для растра.\rОшибка: ..."); no box is shown, no table is left
// half-written, and a listing without all three corners writes nothing. ListGeo overrides the tool.
bool CreateGeoTiffTab(const TMapXLayer& Layer, const QString& ListGeo = QString());
