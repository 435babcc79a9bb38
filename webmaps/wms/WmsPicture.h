// The WMS picture of a map window: one GetMap image of the present view and size, stored in the
// run's tmp folder with a raster table whose four control points tie the image's corners to their
// places on the map, and added as the window's bottom layer. Nothing follows later pans or zooms;
// "Обновить текущее окно" asks for a new picture of the view of that moment.
//
// Decisions:
// - The BBOX is the view in the requested system: the map's own system when it is an earth system
//   (through PROJ), SK-63 in the zone of FormCK63 for a plan map (taken to WGS84 by the SK-63
//   transformation, then through PROJ). The four view corners are transformed and the BBOX is their
//   enclosing rectangle; when the map's system is the requested one the numbers go unchanged. The
//   picture's control points are the image corners transformed back into map coordinates.
// - A code PROJ does not know fails the load ("Система координат не поддерживается: <code>").
// - Only http and https GetMap addresses are requested.
// - The image file's extension is the format's subtype reduced to letters, digits and "+-._"
//   ("png; mode=24bit" gives "png"), so a format text never leads out of the tmp folder.
// - Kept as they were: the window's size is sent whatever the server's pixel limits, the message
//   about PNG names PNG whatever the format, and a failed load leaves the old picture removed.
#pragma once

#include "core/raster/RasterTableWriter.h"

#include <QString>

class MapWindowContext;
namespace engine {
class Map;
}

// The view of a map in a GetMap request's system: the BBOX and the control points of the picture.
struct TWmsView {
    int Width = 0, Height = 0;
    double XL = 0, YB = 0, XR = 0, YT = 0; // in the request's system
    TRasterTablePoints Points;             // A, B, C, D in map coordinates
};
// Fills View for Map's present view and the system Code; false with LastMessage when the code is not
// known or a corner cannot be transformed.
bool WmsViewOf(const engine::Map& Map, const QString& Code, TWmsView& View);

// The GetMap URL for Map's view from the map definition DefinitionFile (empty with LastMessage when
// it cannot be built); Colour is the layer dialog's background colour. View gets the view used.
QString BuildWmsGetMapUrl(const engine::Map& Map, const QString& DefinitionFile, qint32 Colour,
                          TWmsView& View);
// The error box "Ошибка формата" for a FORMAT parameter without "image"; the load goes on.
void CheckWmsFormat(const QString& FormatParam);
// The image's extension for a format ("image/png" gives "png").
QString WmsImageExtension(const QString& Format);
// The WMS table's references: the definition's file (relative to the table) and the CoordSys clause.
void ReadWmsTableRefs(const QString& TableFile, QString& DefinitionRef, QString& CoordSys);
// Downloads Url into the engine's tmp folder as FileName; false with the reason in LastMessage.
bool DownloadToWmsTmp(const QString& Url, const QString& FileName);

// The map-window routines: the commands "Загрузить сервер WMS" and "Обновить текущее окно".
void OpenWmsServer(MapWindowContext& Window);
void RefreshWmsLayer(MapWindowContext& Window);
// One picture load inside the window's update bracket, its failure shown; the first after the
// dialog, the second for the refresh.
void PutWmsPicture(MapWindowContext& Window, const QString& WmsTableFile);
void RenewWmsPicture(MapWindowContext& Window, const QString& WmsTableFile);
// The load itself; false with the reason in LastMessage.
bool LoadWmsPicture(MapWindowContext& Window, const QString& WmsTableFile);
// The picture's raster table and layer Name; false with the reason in LastMessage.
bool WriteWmsPictureTable(MapWindowContext& Window, const QString& WmsTableFile, const QString& Name,
                          qint64 BgColor, bool Transparent, const QString& ImageFile, const TWmsView& View);
