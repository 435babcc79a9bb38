/*
 * Asks for the import choice and passes it to the common import run, with a callback that reads
 * the files found.
 */
#include "exchange/in4/In4ImportCommand.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "exchange/import/ExchangeImportRun.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/TFormCadImportIN4.h"

void ACT_CAD_IMPORT_IN4Execute(MainWindowContext& Main)
{
    TFormCadImportIN4 dialog(Main.DialogParent());
    TExchangeImportChoice choice;
    if (!AskExchangeImportChoice(dialog, choice))
        return;
    // The callback drops ImportIn4File's result; failures are reported where they occur.
    RunExchangeImport(Main, choice, QStringLiteral("*.in4"), 20,
                      [](MapWindowContext& Window, const TExchangeImportTarget& Target,
                         const QStringList& Files) { ImportIn4File(Window, Target, Files); });
}
