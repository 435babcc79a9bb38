/*
 * Prepares the table side of an import: one function creates the table, the others find its layer
 * by file path in a window's layer records. OpenImportLayer searches, opens the file if needed and
 * searches again, while WritableImportLayer only searches and then tests whether the layer can be
 * written. Both rely on FindImportLayer for matching paths.
 */
#include "exchange/import/ExchangeImportTarget.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/ExchangeImportTable.h"
#include "documents/TableToolSupport.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/coords/CoordSys.h"

#include <QFileInfo>
#include <QWidget>

bool CreateExchangeImportTable(MainWindowContext& Main, const QString& Path, const mxProjection& Projection,
                               int CadnumWidth, const QString& Operation)
{
    // Runs before the projection is converted, so the work map is cleared even when the conversion
    // fails and no table is made.
    ClearWorkMap();
    engine::CoordSys coordSys;
    if (!ProjectionToCoordSys(Projection, coordSys))
        return false;
    return CreateToolTable(Main, Path, coordSys, ExchangeImportFields(CadnumWidth), false, Operation, true);
}

TMapXLayer* FindImportLayer(const TMapXLayerList& Layers, const QString& Path)
{
    // The direct lookup goes first; the slower pass below also matches paths that differ in case
    // or are relative.
    if (TMapXLayer* exact = FindLayerByFile(Layers, Path))
        return exact;
    const QString wanted = QFileInfo(Path).absoluteFilePath();
    for (TMapXLayer* rec : Layers)
        if (rec && !rec->FileName.isEmpty() &&
            QFileInfo(rec->FileName).absoluteFilePath().compare(wanted, Qt::CaseInsensitive) == 0)
            return rec;
    return nullptr;
}

TMapXLayer* WritableImportLayer(const TMapXLayerList& Layers, const QString& Path,
                                TMissingImportTable Missing)
{
    TMapXLayer* record = FindImportLayer(Layers, Path);
    // A record without an engine layer counts as not open, which also guards the use of
    // record->Layer below.
    if (!record || !record->Layer) {
        const QString text = QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(Path);
        if (Missing == TMissingImportTable::Warn)
            ShowWarning(text);
        else
            LastMessage = text;
        return nullptr;
    }
    // Either the record or its engine layer can forbid writing. This warning is shown whatever
    // Missing says.
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return nullptr;
    }
    return record;
}

MapWindowContext* OpenImportLayer(MainWindowContext& Main, const QString& Path, TMapXLayer*& Layer)
{
    Layer = nullptr;
    MapWindowContext* window = Main.ActiveMapContext();
    if (window)
        Layer = FindImportLayer(window->LayerRecords(), Path);
    if (!Layer) {
        Main.OpenFiles({Path}, window ? window->Host() : nullptr, 0, false);
        // Asked again because opening the file may have created or activated another window, and
        // the earlier pointer may be null.
        window = Main.ActiveMapContext();
        if (window)
            Layer = FindImportLayer(window->LayerRecords(), Path);
    }
    return Layer ? window : nullptr;
}

void BringMainToFront(MainWindowContext& Main)
{
    if (QWidget* window = Main.DialogParent()) {
        window->raise();
        window->activateWindow();
    }
}
