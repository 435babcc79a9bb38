// The transparent colour of a MapInfo raster table: the lines "  RasterStyle 4 1" (transparency on)
// and "  RasterStyle 7 <colour>" (the colour as blue * 65536 + green * 256 + red).
//
// Decisions:
// - A line counts when it contains "RasterStyle 4" or "RasterStyle 7" anywhere; its third
//   blank-separated word is the value, and the last such line wins. A colour that is not a whole
//   number reads black.
// - Rewriting drops every such line and, when on, appends the two lines at the end; the other
//   lines stay as they were.
// - The file is read and written in CP1251 with CRLF; the new text replaces the old one whole.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TRasterTransparency {
    bool On = false;
    qint32 Color = 0;
};

TRasterTransparency ReadRasterTransparency(const QStringList& Lines);
QStringList WriteRasterTransparency(const QStringList& Lines, const TRasterTransparency& Value);

// The table file's lines (empty when it cannot be read).
QStringList ReadRasterTableFileLines(const QString& TabFile);
// Writes Lines as the table file; false with the reason in LastMessage.
bool WriteRasterTableFileLines(const QString& TabFile, const QStringList& Lines);
