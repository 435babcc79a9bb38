// Plane geometry of raster registration and drawing: the image corners from control points, the
// picture's rotation, rectangles turned about a centre, screen/map conversion of a raster's frame,
// the zoom of a picture on screen and the choice of a resolution level for it.
#pragma once

#include "core/base/Types.h"

#include <QList>
#include <QString>

namespace engine {
class Map;
}

// One control point of a raster table: world coordinates and the pixel (column, row) counted from
// the image's top-left corner.
struct mxRastrPoint {
    QString Label;
    double X = 0.0;
    double Y = 0.0;
    int PixelX = 0;
    int PixelY = 0;
};
using TRastrPoints = QList<mxRastrPoint>;

// World corners of a Width x Height image (top-left, bottom-left, top-right, bottom-right) from its
// control points in table order: 0 done, 1 fewer than three points, 2 no pair of neighbouring points
// in different columns, 3 none in different rows.
int RegisterRasterPoints(const TRastrPoints& Points, int Width, int Height, TMapRect& Corners);
// Angle of the image's upward axis, counter-clockwise from north, in [0, 360).
double RasterRotation(const TMapRect& Corners);
// Every corner turned about Centre by Angle (Sign true) or by minus Angle (Sign false),
// counter-clockwise positive.
void RotateMapRect(const TMapRect& Rect, const TMapPoint& Centre, bool Sign, TMapRect& Result, double Angle);
// Mode 0: a rectangle of the raster's unrotated frame turned back by Angle about Centre into the
// world and converted to screen pixels; Mode 1: screen pixels converted to the map and turned into
// the unrotated frame. The result is the axis-parallel box of the four corners (corner 1 upper left
// in the result's own sense); any other Mode gives all corners 0.
void MapRectToScreen(const TMapRect& Rect, const TMapPoint& Centre, const engine::Map& Map, TMapRect& Result,
                     int Mode, double Angle);
// Horizontal screen distance of two world points, in per cent of Pixels (0 when Pixels is not
// positive).
double ImageZoomPercent(const engine::Map& Map, const TMapPoint& P1, const TMapPoint& P2, int Pixels);
// The level (1 = full resolution) of an N-level picture shown at Percent of its full size: 1 from 100
// per cent up; below, step s = 100 / N and the intervals [0, s/2], (s/2, 3s/2], ... give N, N-1, ...,
// kept within 1..N.
int ChooseRasterLevel(double Percent, int LevelCount);
// Pixel position (column, row of a Width x Height image) of a point of the unrotated frame Frame
// (top-left, bottom-left, top-right, bottom-right).
TMapPoint FramePointToPixel(const TMapRect& Frame, int Width, int Height, const TMapPoint& P);
// Axis-parallel box of a rectangle's four corners in map order: corner 1 (min X, max Y), 2 (min X,
// min Y), 3 (max X, max Y), 4 (max X, min Y).
void NormalizeMapRect(const TMapRect& Rect, TMapRect& Result);
