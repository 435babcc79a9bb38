// The two reduced workspace writers of DMF catalogues: the layers of a map with their label settings,
// edited labels and the view (after a DMF import), and a bare list of table files (a new catalogue).
// Both end with "/DMF Catalog=" and the catalogue folder they are given, and
// write the workspace form of documents/WorkspaceFormat.h (code page 1251, CR LF).
//
// Decisions:
// - Layers are written from the last name to the first, each under the first map layer of exactly
//   that name; a raster layer writes File, Visible, ZoomLayer, ZoomMin and ZoomMax only, a layer
//   without dataset no label lines.
// - The file is written under a temporary name and renamed: a failure (false, no message: the
//   caller reports it) leaves the old file, or none, never a partial workspace.
#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class Map;
}

// LayerNames nullptr: every layer of the map. Zoom -1: the map's own scale denominator and centre.
bool WriteMapWorkspace(engine::Map& Map, const QString& FileName, const QStringList* LayerNames, double Zoom,
                       double CenterX, double CenterY, const QString& CatalogueFolder);
// Files from the last to the first, each under "!LAYER 1".
bool WriteLayerFilesWorkspace(const QStringList& Files, const QString& FileName,
                              const QString& CatalogueFolder);
