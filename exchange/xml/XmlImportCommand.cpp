#include "exchange/xml/XmlImportCommand.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/gui/TFormWait.h"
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

} // namespace

void ACT_CAD_IMPORT_XMLExecute(TFormMain& Main)
{
    TFormCadImportXML dialog(&Main);
    TExchangeImportChoice choice;
    if (!AskExchangeImportChoice(dialog, choice))
        return;
    const bool showErrors = !choice.NoErrorMessages;
    RunExchangeImport(Main, choice, QStringLiteral("*.xml"), 25,
                      [&Main, showErrors](TFormMainMap& Window, const TExchangeImportTarget& Target,
                                          const QStringList& Files) {
                          TMapUpdateGuard update(Window);
                          const ProgressScope progress(Main, int(Files.size()));
                          TWindowLayers layers(Window);
                          ImportCadastralXmlFiles(
                              layers, Target, Files, showErrors,
                              [](const QString& File) {
                                  if (FormWait)
                                      FormWait->SetInfo(File);
                              },
                              [&Main] { return Main.StepProgress(); });
                      });
}
