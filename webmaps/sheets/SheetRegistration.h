// Batch registration of scanned sheets: for every outline of a sheet grid, the image of its number
// in a folder registered by a raster table of three control points (three consecutive corners of
// the outline on three corners of the image); and the way back, a sheet outline made from a raster
// table's control points.
#pragma once

#include "core/raster/RasterTableWriter.h"

#include <QString>
#include <QStringList>
#include <functional>

class TMapXLayer;

namespace engine {
class Layer;
class Map;
class Style;
} // namespace engine

// The parameters of the batch registration kept for the run (the folder is the setting
// AutoRasterizeRastreDir, the size DocumentParams.SheetRegisterWidth and ...Height).
struct TSheetRegisterParams {
    QString GridTable;   // the layer name
    QString NumberField; // its field holding the sheet numbers
    bool UseSize = true; // the size below for every image instead of each image's own
    int StartNode = 2;   // the outline's node matched to the image's top-left corner
};
extern TSheetRegisterParams SheetRegisterParams;

// The image extensions taken into account (lower case, with the dot).
const QStringList& SheetImageExtensions();

// One run over the objects of a grid layer.
struct TSheetRegisterRun {
    QString Folder;      // the images' folder
    QStringList Files;   // its file names, sorted
    int NumberField = 0; // column index of the sheet numbers
    bool UseSize = true;
    int Width = 1000, Height = 1000;
    int StartNode = 2;
    // Asked before an existing table is replaced: a TModalResult of Yes, No, Cancel, No to all
    // or Yes to all.
    std::function<int(const QString& Question)> AskReplace;
    // Called after each object; false stops the run (the lines so far are kept).
    std::function<bool()> Step;
};

enum class TSheetRegisterEnd { Done, Cancelled, Failed };

// Writes the sheet tables of the objects of Grid in table order and gives one result line per
// object that was not skipped silently (lines joined by CR). Cancelled when the replace question
// was answered Cancel; Failed with the reason in LastMessage on any other failure (a start node the
// object does not have). A table is written under a temporary name and renamed, so a failed write
// leaves the old one.
TSheetRegisterEnd RegisterSheetRasters(engine::Layer& Grid, const TSheetRegisterRun& Run, QString& Result);

// The control points of a sheet table read by the sheet rules: the lines after the "Type" line that
// names a raster and contain "label". False with the reason in LastMessage (a file that does not
// open, is not a raster registration or has no points). Name: the File value without folder and
// extension, lower-cased.
struct TSheetTableOutline {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    QString FileValue;
};
bool ReadSheetTableText(const QByteArray& Bytes, const QString& TabFile, TSheetTableOutline& Outline);

// The outline of the raster table TabFile added to the grid layer Grid as a region (upper-left
// corner first, clockwise) in Style with its field "Name" set: the image's name, with the table's
// folder below Folder before it ("2000\x-1"). False with LastMessage.
bool AddSheetOutlineToGrid(engine::Map& Map, TMapXLayer& Grid, const QString& Folder, const QString& TabFile,
                           const engine::Style& Style);
