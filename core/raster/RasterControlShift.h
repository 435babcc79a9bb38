// Shifting the control points of a raster table: every control-point line ("(X,Y) (PixelX,PixelY)
// Label ...") gets its map pair moved by a vector, the image pairs and labels stay as they are.
//
// Decisions:
// - a control-point line is one that, trimmed, begins with "(" and holds the word "Label" in any
//   case; its map pair is the text up to the first blank of what stands before "Label";
// - a line whose X or Y is not a plain number (decimal point ".") or whose shifted value is not
//   finite is left alone; new values are written with the mask "0.0#######";
// - a line whose new texts equal the old ones is left alone, so a zero move rewrites nothing;
// - the file is written under a temporary name and renamed into place: a failure leaves it whole.
#pragma once

#include <QString>

// Shifts the map pair of one control-point line; false (Line unchanged) for any other line.
bool ShiftControlPointLine(QString& Line, double Dx, double Dy);
// Every line of Text shifted (line ends kept as they were); Changed says whether any line changed.
QString ShiftRasterControlText(const QString& Text, double Dx, double Dy, bool& Changed);
// Reads the table (CP1251), shifts it and, when something changed, writes it back. False with the
// reason in LastMessage when the file cannot be read or written (it is then as it was).
bool ShiftRasterTableFile(const QString& TabFile, double Dx, double Dy, bool& Changed);
