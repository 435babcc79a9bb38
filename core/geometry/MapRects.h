// Helpers on map points and rectangles (four-corner map rectangles used to place images and frames,
// window rectangles scaled between resolutions), and the conversion of screen or device pixels to
// hundredths of a millimetre (HiMetric).
#pragma once

#include "core/base/Types.h"

class QPaintDevice;

// Sets X and Y; the name stays.
void SetMapPoint(TMapPoint& P, double X, double Y);
// Euclidean distance, not rounded.
double MapPointDistance(const TMapPoint& A, const TMapPoint& B);
// Corners (X1,Y1), (X1,Y2), (X2,Y1), (X2,Y2).
void MakeMapRect(TMapRect& R, double X1, double Y1, double X2, double Y2);
// Corner 1 := P1 and corner 4 := P2 (names included), corners 2 and 3 derived.
void MapRectFromPoints(const TMapPoint& P1, const TMapPoint& P2, TMapRect& R);
double MapRectWidth(const TMapRect& R);
double MapRectHeight(const TMapRect& R);
// Mode 0 map rectangles (corner 1 upper left, largest Y), Mode 1 screen rectangles (Y downwards):
// true when they have no point in common; touching edges overlap. Any other Mode: false.
bool MapRectsApart(const TMapRect& A, const TMapRect& B, int Mode);
// Common part of two map rectangles into R: 0 none, 1 a point, 2 a segment, 3 an area.
int IntersectMapRects(const TMapRect& A, const TMapRect& B, TMapRect& R);

// Left and Right times XFactor, Top and Bottom times YFactor, rounded to the nearest (halves to even).
void ScaleRect(const TRect& R, TRect& Out, double XFactor, double YFactor);
TDoubleRect MakeDoubleRect(double A, double B, double C, double D);

// Pixels * 2540 / PixelsPerInch rounded to the nearest (halves away from zero); 0 for a
// resolution that is not positive.
int PixelsToHiMetric(int Pixels, int PixelsPerInch);
// With the horizontal or vertical resolution of the device; a null device means the screen.
int PixelsToHiMetricX(const QPaintDevice* DC, int Pixels);
int PixelsToHiMetricY(const QPaintDevice* DC, int Pixels);
