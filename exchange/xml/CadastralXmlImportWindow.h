// The cadastral XML import of a map window (TFormMainMap.ImportCadastralXml, installed into the map
// window's entry): one file read into the layer of the exchange import table XmlImportTable, with
// the object kinds XmlImportZone, XmlImportPlots, XmlImportLandUses, XmlImportAdjoiners and
// XmlImportRestrictions.
//
// Decisions:
// - a file that cannot be loaded shows the error box ("Ошибка") with the file name, "\r" and the
//   reason; a read-only layer the warning "Таблица: \"<layer name>\" доступна только для чтения.";
//   both give false (in silent mode they only set LastMessage). A table the window does not show
//   gives false with LastMessage saying so.
// - messages about single objects never fail the import: true once the file was read.
// - while a long file is read the window repaints, but takes no user input, so that nobody closes
//   it or edits the table in the middle of the import.
// - unless NoZoom the view then shows the imported objects (centred on them when the zoom is
//   locked), the previous view remembered; the map's numeric system is put back on every way out.
#pragma once

#include <QString>

class MapLayersHost;

bool ImportCadastralXmlFile(MapLayersHost& Layers, const QString& FileName, bool NoZoom);
