// World files (".tfw", ".tifw", ".tfwx", ".sdw"): six numbers on their non-empty lines that place an
// image: A pixel size along X, two rotation terms (not read), E pixel size along Y (negative for a
// north-up image), C and F the X and Y of the image's upper-left corner.
//
// Decisions:
// - a value is stripped of BEL, tab, CR, LF and blanks at both ends; "," is read as "." (files
//   written with a Russian decimal comma); a value that is no number counts as 0;
// - lines made only of those characters count as empty and are skipped;
// - a value that is not finite (INF, NAN, or too large) makes the file unusable, so that no table
//   with such numbers is written;
// - only the first WorldFileMaxBytes of a file are read: the six values lie at its beginning.
#pragma once

#include "core/raster/RasterTableWriter.h"

#include <QString>

struct TWorldFile {
    double A = 0; // pixel size along X
    double E = 0; // pixel size along Y
    double C = 0; // X of the upper-left corner
    double F = 0; // Y of the upper-left corner
};

constexpr qint64 WorldFileMaxBytes = 64 * 1024;

// The number of one value of a registration file (world file or ".kat"); Ok false when the text is
// no number (the result is 0 then).
double RegistrationValue(const QString& Text, bool* Ok = nullptr);
// The values of a world file's text; false with fewer than six non-empty lines or a value that is
// not finite.
bool ParseWorldFileText(const QString& Text, TWorldFile& World);
// The same on a file; false when it cannot be read.
bool ReadWorldFile(const QString& FileName, TWorldFile& World);
// The control points A, B, C, D of a Width x Height image placed by the world file; false when a
// point falls outside the finite numbers.
bool WorldFileControlPoints(const TWorldFile& World, int Width, int Height, TRasterTablePoints& Points);
