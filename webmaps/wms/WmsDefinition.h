// The WMS table the layer dialog writes and its map definition (root MI_WMS_MapDefinition), and
// the GetMap request the map window builds from them.
//
// The WMS table: eight lines, Windows-1251, CR LF: "!table", "!version 750", "!charset
// WindowsCyrillic", an empty line, "Definition Table", `  File "<title>.xml"` (the table's title in
// lower case), `  Type "WMS"`, "  CoordSys Earth Projection 1, 104".
// The definition: MI_WMS_MapDefinition (version "1.0", wms_version) with HTTP (GetCapabilities,
// GetMap), Exception (format), SRS, Image (bgcolor, transparent, format) and one Layer (Name,
// Style, LatLonBoundingBox) per chosen layer, in order.
//
// Decisions:
// - The definition is written under the name the table's File line gives, and the readers find it
//   in the table's folder without regard to case, so table and definition agree on a case-sensitive
//   file system.
// - The GetMap base keeps a query of its own followed by two "&" before "VERSION=".
// - Axis order: swapped (north first) for 1.3.0 unless the code begins "CRS" or "EPSG:0".
#pragma once

#include "webmaps/wms/WmsCapabilities.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the definition holds.
struct TWmsDefinition {
    QString WmsVersion;
    QString GetCapabilities, GetMap;
    QString Srs;
    qint64 BgColor = 0;     // red + 256 * green + 65536 * blue
    QString Transparent;    // "True" or "False"
    QString Format;         // "image/png"
    QList<WMSLayer> Layers; // Name and StyleName are written
};

// The eight lines of the WMS table TableFile.
QStringList WmsTableLines(const QString& TableFile);
// The definition's path for the table: its folder, the title in lower case and ".xml".
QString WmsDefinitionFile(const QString& TableFile);
// Both files; false with the reason in Error. The definition is written re-indented.
bool WriteWmsTable(const QString& TableFile, QString& Error);
bool WriteWmsDefinition(const QString& DefinitionFile, const TWmsDefinition& Definition, QString& Error);

// ReadWmsTableRefs over the table's lines: the File reference (without quotes) and the CoordSys
// clause; later lines override earlier ones, lines beginning with "!" are passed over.
void ReadWmsTableLines(const QStringList& Lines, QString& DefinitionRef, QString& CoordSys);
// The file DefinitionRef names beside TableFile, found without regard to case; empty for an empty
// reference.
QString DefinitionPathOf(const QString& TableFile, const QString& DefinitionRef);

// The definition's request parts as the map window reads them. False with the reason when the
// document has no root or names no layer (GetMap asks for at least one); without Style elements the
// styles are "STYLES=" (each layer's default style).
struct TWmsRequestParts {
    QString Base;     // NormalizeGetMapBase of HTTP/@GetMap
    QString Version;  // wms_version (at most 255 characters)
    QString CrsParam; // "CRS=..." (1.3.0) or "SRS=..."
    QString CrsCode;  // the text of SRS
    QString TransparentParam;
    QString Format;      // Image/@format; empty when absent
    QString LayersParam; // "LAYERS=a,b": the Name texts joined
    QString StylesParam; // "STYLES=,": the Style texts joined, "STYLES=" when there is none
    bool HasFormat = false;
    qint64 BgColor = 0; // Image/@bgcolor (ReadImageSettings)
    bool HasBgColor = false;
    bool Transparent = false;
    bool HasTransparent = false;
};
bool ReadWmsRequestParts(const QDomElement& Root, TWmsRequestParts& Out, QString& Error);
bool ReadWmsRequestPartsFile(const QString& DefinitionFile, TWmsRequestParts& Out, QString& Error);

QString NormalizeGetMapBase(const QString& Url);
// Whether the BBOX goes north first.
bool WmsAxisSwapped(const QString& Version, const QString& Crs);
// The BBOX parameter of the rectangle (XL, YB)-(XR, YT) in the request's system.
QString WmsBboxParam(const QString& Version, const QString& Crs, double XL, double YB, double XR, double YT);
// "BGCOLOR=0xRRGGBB" of a colour number (red in the low byte).
QString WmsColorParam(qint64 Colour);
// The whole GetMap URL.
QString WmsGetMapUrl(const TWmsRequestParts& Parts, const QString& BboxParam, int Width, int Height,
                     const QString& ColorParam);
