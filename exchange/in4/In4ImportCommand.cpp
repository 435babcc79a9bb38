#include "exchange/in4/In4ImportCommand.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "exchange/import/ExchangeImportRun.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/TFormCadImportIN4.h"


namespace {

TIn4ImportChoice currentChoice()
{
    TIn4ImportChoice c;
    ReadExchangeImportChoice(c);
    c.Quarters = XmlImportZone;
    c.Plots = XmlImportPlots;
    c.LandUses = XmlImportLandUses;
    c.Adjoiners = XmlImportAdjoiners;
    return c;
}

void keepChoice(const TIn4ImportChoice& c)
{
    KeepExchangeImportChoice(c);
    XmlImportZone = c.Quarters;
    XmlImportPlots = c.Plots;
    XmlImportLandUses = c.LandUses;
    XmlImportAdjoiners = c.Adjoiners;
}

} // namespace

void ACT_CAD_IMPORT_IN4Execute(TFormMain& Main)
{
    TFormCadImportIN4 dialog(&Main);
    dialog.SetChoice(currentChoice());
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TIn4ImportChoice choice = dialog.Choice();
    keepChoice(choice);
    RunExchangeImport(Main, choice, QStringLiteral("*.in4"), 20,
                      [](TFormMainMap& Window, const QStringList& Files) {
                          TWindowLayers layers(Window);
                          ImportIn4File(layers, Files);
                      });
}
