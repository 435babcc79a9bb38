// Which file a map window opens for an image with a world file or for a ".kat" registration file:
// the raster table beside it, written from the registration when it is missing, or the image
// itself when nothing registers it. An existing table is never rewritten.
//
// Decisions:
// - the world file of an image is the last existing of ".tfw", ".tifw", ".tfwx", ".sdw" (".sdw"
//   wins); the image of a world file the first existing of ".tif", ".tiff", ".sid"; names beside a
//   file are matched without regard to case (folders shared with Windows users);
// - an image whose pixel size cannot be read gets no table (its points would all lie at pixel 0).
#pragma once

#include <QString>

// The world file (or image) FileName: the raster table to open, or the image when neither a table
// nor a world file exists. Throws engine::MapEngineError with the text the user reads.
QString PrepareWorldFileRaster(const QString& FileName);
// The ".kat" file FileName: the raster table beside it. Throws as above.
QString PrepareKatRaster(const QString& FileName);
