// What the layer dialog reads of a WMS capabilities document (version 1.3.0, root
// WMS_Capabilities, or 1.1.1, root WMT_MS_Capabilities): the version, the GetMap address, the
// image formats, the reference systems of the top layer and the layer tree.
//
// Decisions:
// - Elements are matched by their local name (a 1.3.0 document may prefix them).
// - Formats: the texts of GetMap's Format elements whose part before the first "/" is "image".
// - Systems: the CRS (1.3.0) and SRS (1.1.1) children of the first top-level layer only, in order.
// - A layer is named (can be requested) when it has a Name child; its picture is 1 when it is not
//   named or its "queryable" attribute is present and not "1", else 0.
#pragma once

#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

// One layer of the tree (TNodeRec with its children).
struct TWmsLayerNode {
    bool IsNamed = false;
    QString Name, Title, Abstract;
    // "@" + the Name (resp. Title) of each Style child, in order.
    QString StyleNames, StyleTitles;
    // The values of the attributes of LatLonBoundingBox joined by ",": minx, miny, maxx, maxy, then
    // any other (the DOM keeps no attribute order).
    QString BoundingBox;
    int Image = 1;
    QList<TWmsLayerNode> Children;
};

// A chosen layer (a row of the dialog's list).
struct WMSLayer {
    QString Name, Title, Abstract, StyleName, StyleTitle, StyleNames, StyleTitles, BoundingBox;
};

// Descends from Node by Steps (a name, or a name, "#" and a 1-based number N: the N-th child of
// that name without regard to case). Null with the path in Message ("Capability\Layer: Блок не
// найден") when a step finds nothing.
QDomElement FindNodeByPath(const QDomElement& Node, const QString& BasePath, const QStringList& Steps,
                           QString& Message);

struct TWmsCapabilities {
    QString Version;   // the root's "version"
    QString GetMapUrl; // xlink:href of the GetMap online resource, as written
    bool HasGetMap = false;
    QStringList Formats;
    bool HasTopLayer = false;
    QStringList Crs;
    TWmsLayerNode TopLayer;
    QString ServiceTitle, ServiceAbstract;
};

// Reads Root. False with the dialog's message in Error when the root has no child elements or no
// Service or Capability child; the version and the GetMap address are read in any case.
bool ParseCapabilities(const QDomElement& Root, TWmsCapabilities& Out, QString& Error);
// The node of Layer and its sub-layers.
TWmsLayerNode ReadLayerNode(const QDomElement& Layer);
// The list record of a named node.
WMSLayer MakeLayerRecord(const TWmsLayerNode& Node);
// "image/jpeg" when listed, else the first format (empty for none).
QString PreferredFormat(const QStringList& Formats);
// "EPSG:28406" when listed, else "CRS:28406", else the first (empty for none).
QString PreferredCrs(const QStringList& Crs);
