// Plan coordinate systems for tables made from exchange files (IN4, cadastral XML, JSON, CSV, TXT):
// a window on a round grid that holds the file's coordinates, and its projection text "0,7,X1,Y1,X2,Y2".
#pragma once

#include "engine/geometry/Rectangle.h"

#include <QString>

// The window of the coordinates found in an exchange file (chosen by its extension); an unreadable
// file gives -10,000,000..10,000,000 on both axes.
void BoundsOfExchangeFile(const QString& FileName, engine::Rectangle& Rect);
void PlanCoordSysOfExchangeFile(const QString& FileName, QString& Text);
// The window of a known extent (grids of 100 and 1000 km).
void RoundedExtentRect(engine::Rectangle& Rect, double MinX, double MaxX, double MinY, double MaxY);
void PlanCoordSysOfExtent(QString& Text, double MinX, double MaxX, double MinY, double MaxY);
