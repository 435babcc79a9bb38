// ".kat" registration files: at least 13 lines of "key=value"; line 1 names the image (its folder
// is ignored), lines 2-9 the pixels of the control points A, B, D and C, lines 10-13 the ground
// values G10..G13: A (G11, G10), B (G11, G12), C (G13, G12), D (G13, G10).
//
// Decisions:
// - a value is the text between the first "=" and the next "=" or the line's end, stripped as in
//   world files; a line without "=" has an empty value;
// - every number must be a finite number ("," read as "."); otherwise the file is refused, since
//   a table at a guessed place is worse than none;
// - the image name is reduced to its file name; a name that is empty, "." or "..", or holds a
//   double quote or a control character is refused (the table could not name it);
// - only the first WorldFileMaxBytes of a file are read.
#pragma once

#include "core/raster/RasterTableWriter.h"

#include <QString>

struct TKatFile {
    QString ImageName;         // without folder
    TRasterTablePoints Points; // A, B, C, D
};

// The value part of one ".kat" line.
QString KatLineValue(const QString& Line);
// The image name and the control points of a ".kat" text; false when it is not usable.
bool ParseKatText(const QString& Text, TKatFile& Kat);
// The same on a file (CP1251); false when it cannot be read.
bool ReadKatFile(const QString& FileName, TKatFile& Kat);
