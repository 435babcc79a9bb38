// The DMF export without a window: the features of a map window's catalogue layers written back into
// a DMF file as its objects, their table values as the objects' labels and the window's labels as
// label placements. Layers, parameters, symbols, the header and the version-1.15 block come from the
// catalogue's linked DMF file.
//
// Decisions:
// - The linked DMF is read as it is; the chosen file is written whole under a temporary name and
//   renamed into place after the last byte, so a cancelled, stopped or failed export leaves it as it
//   was (the linked file included).
// - Table X is the easting: an object point is (TruncCoord(Y), TruncCoord(X)) of the feature's point,
//   label offsets are exchanged the same way; the parts of a line or region are parted by one
//   separator point (X = Y = -2684354.56).
// - Before anything is written, objects of DMF layers whose tables the window does not show are
//   named in a question (OK / Cancel): they would be gone from the written file.
// - "Z" of every point is the feature's value of a field "Z" (any case) read as a number; a value
//   that is no number gives 0.
#pragma once

#include "exchange/dmf/catalogue/DmfImport.h"

#include <QList>
#include <QString>

class TDMFLibrary;
class TMapXLayer;

namespace engine {
class Map;
}

struct TDmfExportSource {
    engine::Map* Map = nullptr;           // the window's map: its layers in their order
    QList<TMapXLayer*> Layers;            // the window's layer records
    const TDMFLibrary* Library = nullptr; // the window's library, linked to LinkedFile
    QString LinkedFile;                   // the catalogue's DMF file
};

// Writes the objects of Source into Target (the linked file or another). True after "Завершено.";
// false after an error box, a Cancel of the question or Stop (the file then unchanged).
bool ExportDmfFile(const TDmfExportSource& Source, const QString& Target, TDmfFeedback& Feedback);
