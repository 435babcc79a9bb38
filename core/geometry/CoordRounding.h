// The program's three coordinate rounding rules and the routines that write rounded coordinates into
// features: TruncCoord (the four-decimal form in which vertices are compared), RoundCoord (new
// vertices, by the map settings or by given decimals) and RoundXYByDigits (the round-coordinates
// construction's digit rule). Every text here uses "." as decimal separator whatever the locale.
#pragma once

#include "engine/Feature.h"
#include "engine/Map.h"
#include "engine/Points.h"
#include "engine/geometry/Point.h"

#include <QString>

// Value cut after its fifth decimal (never rounded there), then rounded to four decimals with halves to
// even: 123.456749 gives 123.4567, -5.000071 gives -5.0001.
double TruncCoord(double Value);

// Digits -2: Value unchanged. Digits -1: the setting PointCoordRoundTo, applied only while
// PointCoordRoundToUse is on. Digits 0: the nearest whole number, halves to even. More digits: decimal
// rounding of the value's shortest decimal text, halves away from zero (2.345 at 2 gives 2.35).
double RoundCoord(int Digits, double Value);

// Both values to CoordDigits decimals (0 to 4; other values change nothing) by their shortest decimal
// text: cut after the digits, then raised by one unit of the last kept decimal when the next digit is
// 6-9, or 5 followed by anything but "0" (not at 4 digits). Negative values are raised away from zero
// like positive ones (-1.236 at 2 gives -1.24). False, with the values untouched, for a value that is
// not a finite number.
bool RoundXYByDigits(double& X, double& Y);
// The same rule for one value at given digits.
bool RoundValueByDigits(double& Value, int Digits);

// The map's numeric system := the local plan system around Point (MakeLocalCoordSys): the step taken
// before each vertex is written, so that the value keeps its decimals whatever the map's system.
void UseLocalCoordSys(engine::Map& Map, const engine::Point& Point);
// Puts the map's numeric system back however the scope is left (the routines below change it point
// by point).
class NumericCoordSysScope {
public:
    explicit NumericCoordSysScope(engine::Map& Map) : Map_(Map), Saved_(Map.NumericCoordSys()) {}
    ~NumericCoordSysScope() { Map_.SetNumericCoordSys(Saved_); }
    NumericCoordSysScope(const NumericCoordSysScope&) = delete;
    NumericCoordSysScope& operator=(const NumericCoordSysScope&) = delete;
    const engine::CoordSys& Saved() const { return Saved_; }

private:
    engine::Map& Map_;
    engine::CoordSys Saved_;
};
// The symbol's or text's point := (RoundCoord(-1, X), RoundCoord(-1, Y)); the map's numeric system
// becomes the local plan system around the point. The feature is not written to its layer.
void SetFeaturePoint(engine::Feature& Feature, engine::Map& Map, const engine::Point& Point);
// Points 1..n of part PartIndex (from 1) := the rounded Points, point by point, each after setting the
// map's numeric system to the local system around it; stops when the part has fewer points. Points of
// the part beyond Points keep their coordinates. Throws engine::MapEngineError for a missing part.
void SetPartPoints(engine::Feature& Feature, engine::Map& Map, const engine::Points& Points, int PartIndex);
// Every coordinate of Feature := RoundCoord(-1, TruncCoord(v)) of the same coordinate of Source
// (Feature itself when nil): regions and polylines part by part (the first only with FirstPartOnly),
// symbols and texts their point; other types are left alone.
void RoundFeatureCoords(engine::Feature& Feature, const engine::Feature* Source, engine::Map& Map,
                        bool FirstPartOnly);
// "X,Y;" for every vertex (regions and polylines, parts in order) or for the point (symbols and texts),
// each coordinate cut by TruncCoord and written with five decimals; other types give an empty text.
void FeatureCoordsToText(const engine::Feature& Feature, QString& Text);
