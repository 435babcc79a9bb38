#include "exchange/in4/In4ImportCommand.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "exchange/import/ExchangeImportRun.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/TFormCadImportIN4.h"

void ACT_CAD_IMPORT_IN4Execute(TFormMain& Main)
{
    TFormCadImportIN4 dialog(&Main);
    TExchangeImportChoice choice;
    if (!AskExchangeImportChoice(dialog, choice))
        return;
    RunExchangeImport(
        Main, choice, QStringLiteral("*.in4"), 20,
        [](TFormMainMap& Window, const TExchangeImportTarget& Target, const QStringList& Files) {
            TWindowLayers layers(Window);
            ImportIn4File(layers, Target, Files);
        });
}
