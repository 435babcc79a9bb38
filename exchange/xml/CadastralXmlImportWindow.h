// The cadastral XML import of a map window (TFormMainMap.ImportCadastralXml, installed into the map
// window's entry): one file read into the layer of the exchange import table Target.Table, with the
// object kinds of Target.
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
// - a run of files (the "Импорт XML" command) reads each file as above, one after another, the view
//   brought only to the first file's objects, but brings the table's files up to date once, after
//   the last file: a table that writes many rows faster at once does so from the run's first row.
//   A failed write of the table shows the error box ("Операция: Создание объекта.") once, at the
//   end; the rows of every file read before a failure or a stop are written.
#pragma once

#include "core/tables/ExchangeImportTable.h"

#include <QString>
#include <QStringList>
#include <functional>

class MapLayersHost;

bool ImportCadastralXmlFile(MapLayersHost& Layers, const TExchangeImportTarget& Target,
                            const QString& FileName, bool NoZoom);

// Files in a run (see Decisions). Starting gets each file's name before it is read; the run ends
// after a file that fails when StopOnFailure, and after any file when Step gives false. True when
// every file read was imported and the table written.
bool ImportCadastralXmlFiles(MapLayersHost& Layers, const TExchangeImportTarget& Target,
                             const QStringList& Files, bool StopOnFailure,
                             const std::function<void(const QString&)>& Starting = {},
                             const std::function<bool()>& Step = {});
