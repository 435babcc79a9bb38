#include "exchange/xml/XmlImportCommand.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/gui/TFormWait.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "exchange/import/ExchangeImportRun.h"
#include "exchange/xml/CadastralXmlImportWindow.h"
#include "exchange/xml/TFormCadImportXML.h"

namespace {

// The main window's progress run, ended however the scope is left.
class ProgressScope {
public:
    ProgressScope(TFormMain& Main, int Count) : Main_(Main)
    {
        Main_.BeginProgress(Count, true, QStringLiteral("Выполнение операции..."));
    }
    ~ProgressScope() { Main_.EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    TFormMain& Main_;
};

TXmlImportChoice currentChoice()
{
    TXmlImportChoice c;
    ReadExchangeImportChoice(c);
    c.Zones = XmlImportZone;
    c.Plots = XmlImportPlots;
    c.LandUses = XmlImportLandUses;
    c.Restrictions = XmlImportRestrictions;
    c.Adjoiners = XmlImportAdjoiners;
    return c;
}

void keepChoice(const TXmlImportChoice& c)
{
    KeepExchangeImportChoice(c);
    XmlImportZone = c.Zones;
    XmlImportPlots = c.Plots;
    XmlImportLandUses = c.LandUses;
    XmlImportRestrictions = c.Restrictions;
    XmlImportAdjoiners = c.Adjoiners;
}

} // namespace

void ACT_CAD_IMPORT_XMLExecute(TFormMain& Main)
{
    TFormCadImportXML dialog(&Main);
    dialog.SetChoice(currentChoice());
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TXmlImportChoice choice = dialog.Choice();
    keepChoice(choice);
    const bool showErrors = !choice.NoErrorMessages;
    RunExchangeImport(Main, choice, QStringLiteral("*.xml"), 25,
                      [&Main, showErrors](TFormMainMap& Window, const QStringList& Files) {
                          TMapUpdateGuard update(Window);
                          const ProgressScope progress(Main, int(Files.size()));
                          TWindowLayers layers(Window);
                          ImportCadastralXmlFiles(
                              layers, Files, showErrors,
                              [](const QString& File) {
                                  if (FormWait)
                                      FormWait->SetInfo(File);
                              },
                              [&Main] { return Main.StepProgress(); });
                      });
}
