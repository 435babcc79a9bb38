// The program's one raster-table writer: a MapInfo ".tab" naming an image beside it, four control
// points A, B, C, D and a plan system in metres. Two layouts: the 13 lines of images with a world
// file or a ".kat" registration file ("!version 500" and a blank line), one image at a time or for
// whole folders, and the 12 lines of web-map snapshots ("!version 300", no blank line).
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

enum class TRasterTableLayout {
    Registered, // 13 lines: "!version 500" and a blank line before "Definition Table"
    Snapshot,   // 12 lines: "!version 300", no blank line
};

// The lines of the table (without line ends); ImageName is written without its folder.
QStringList RasterTableLines(const QString& ImageName, const TRasterTablePoints& Points,
                             TRasterTableLayout Layout = TRasterTableLayout::Registered);
// Writes the table; false when it could not be written (nothing is left behind then). A table with
// other than four points, or a value that is not finite, is refused.
bool WriteRasterTable(const QString& TabFile, const QString& ImageName, const TRasterTablePoints& Points,
                      TRasterTableLayout Layout = TRasterTableLayout::Registered);
