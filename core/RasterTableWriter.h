// The program's one raster-table layout: a MapInfo ".tab" naming an image beside it, four control
// points A, B, C, D and a plan system in metres. Written for images with a world file or a ".kat"
// registration file, one image at a time or for whole folders.
//
// Decisions:
// - numbers are written in the program's general format (15 significant digits, "." as decimal
//   separator); the pixel numbers of a world-file image are whole numbers and are written so;
// - lines end in CR LF and the text is CP1251, as MapInfo on Windows writes it;
// - the table is written under a temporary name and renamed into place: a failure leaves no table.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One control point: ground X, Y in the plan system and the image pixel (column, row).
struct TRasterTablePoint {
    double X = 0, Y = 0;
    double PixelX = 0, PixelY = 0;
};

// The four points in the order A, B, C, D.
using TRasterTablePoints = QList<TRasterTablePoint>;

// The 13 lines of the table (without line ends); ImageName is written without its folder.
QStringList RasterTableLines(const QString& ImageName, const TRasterTablePoints& Points);
// Writes the table; false when it could not be written (nothing is left behind then). A table with
// other than four points, or a value that is not finite, is refused.
bool WriteRasterTable(const QString& TabFile, const QString& ImageName, const TRasterTablePoints& Points);
