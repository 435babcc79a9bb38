// The public cadastral map as a background of a map window: one GetMap picture of the service's
// WMS endpoint (the setting PublicMapWms) for the window's present view, turned into a JPEG and
// registered on the view's corners as the bottom layer "публичная"; and the selected plot shown over
// the web maps in the browser through the coordinate check page.
//
// Decisions:
// - The service is reached only through the setting PublicMapWms; with it empty the command says so
//   and requests nothing.
// - The command requires PROJ's cs2cs as the program always has: beside the program, else on the
//   PATH (where the proj-bin package puts it).
// - The downloaded file must read as a PNG picture before anything is made of it; the raster table
//   is written under a temporary name and renamed.
#pragma once

#include <QString>

class MapWindowContext;
class TFormCK63;

// Spherical Web Mercator metres of a longitude and latitude in degrees (R = 6378137 m). False, with
// X = Y = 0, when the latitude has no Mercator value.
bool GeoToWebMercator(double& X, double& Y, double Lon, double Lat);

// The Mercator rectangle spanned by the view corners (XL, YB) and (XR, YT) of SK-63 map
// coordinates, each corner converted by itself through Ck63.
struct TMercatorBox {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
TMercatorBox ViewCornersToWebMercator(const TFormCK63& Ck63, double XL, double YB, double XR, double YT);

// The GetMap request of a W x H picture of Box at the endpoint Base (scheme, host and port).
QString PublicMapRequest(const QString& Base, const TMercatorBox& Box, int W, int H);

// DownloadUrlToFile with any failure's text in LastMessage and false.
bool DownloadPublicMapImage(const QString& Url, const QString& FileName);

// Where cs2cs is found (beside the program or on the PATH); empty when nowhere.
QString PublicMapCs2csPath();

// The window's commands.
void LoadPublicMapWms(MapWindowContext& Window);
void OpenPlotInBrowser(MapWindowContext& Window);
