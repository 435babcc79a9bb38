/*
 * Runs the index map import from dialog to finished layer: choice, table, layer, then the import
 * itself. Each step needs the one before it, and a failed or cancelled step ends the command with
 * nothing further done.
 */
#include "exchange/index/IndexMapCommand.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/import/ExchangeImportDialog.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/index/IndexMapImport.h"
#include "exchange/index/IndexMapOptions.h"
#include "exchange/index/IndexMapTable.h"
#include "exchange/index/IndexTableMaking.h"
#include "exchange/index/TFormCadImportIndex.h"

void ACT_CAD_IMPORT_INDEXExecute(MainWindowContext& Main)
{
    TFormCadImportIndex dialog(Main.DialogParent());
    dialog.SetChoice({QString(), ExchangeParams.IndexMapTable, IndexMapCodeOptions()});
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TIndexMapChoice choice = dialog.Choice();
    // Kept before the table is made, so the entries survive even if a later step fails. The file
    // list is not kept: the dialog opens with it empty.
    ExchangeParams.IndexMapTable = choice.Table;
    IndexMapCodeOptions() = choice.Codes;

    const QStringList files = In4FileList(choice.Files);
    // The dialog resolved its table through the same function, so this is the path the user agreed
    // to replace.
    const QString table = IndexMapTablePath(choice.Table, files);
    if (!CreateIndexTable(Main, table, ExchangeParams.IndexMapProjection, IndexMapFields(),
                          QStringLiteral("Импорт in4, создание таблицы")))
        return;
    TMapXLayer* layer = nullptr;
    MapWindowContext* window = OpenImportLayer(Main, table, layer);
    if (!window)
        return;
    ImportIn4IndexMap(*window, table, files, window->DraftStyle(), choice.Codes);
    BringMainToFront(Main);
}
