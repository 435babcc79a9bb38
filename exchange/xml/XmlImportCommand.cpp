/*
 * Runs the XML import command: asks for the choices, lets RunExchangeImport supply the window,
 * target and file list, and imports the files inside its callback. Progress and the layers' update
 * guard live only as long as that callback.
 */
#include "exchange/xml/XmlImportCommand.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/gui/TFormWait.h"
#include "exchange/import/ExchangeImportRun.h"
#include "exchange/xml/CadastralXmlImportWindow.h"
#include "exchange/xml/TFormCadImportXML.h"

namespace {

// The main window's progress run, ended however the scope is left.
class ProgressScope {
public:
    // Main is kept by reference and must outlive the scope; Count is the number of progress steps,
    // here one per file.
    ProgressScope(MainWindowContext& Main, int Count) : Main_(Main)
    {
        Main_.BeginProgress(Count, true, QStringLiteral("Выполнение операции..."));
    }
    ~ProgressScope() { Main_.EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    MainWindowContext& Main_;
};

} // namespace

void ACT_CAD_IMPORT_XMLExecute(MainWindowContext& Main)
{
    TFormCadImportXML dialog(Main.DialogParent());
    TExchangeImportChoice choice;
    if (!AskExchangeImportChoice(dialog, choice))
        return;
    // One choice serves two ends: when errors are shown, the first failing file also stops the
    // run.
    const bool showErrors = !choice.NoErrorMessages;
    RunExchangeImport(Main, choice, QStringLiteral("*.xml"), 25,
                      [&Main, showErrors](MapWindowContext& Window, const TExchangeImportTarget& Target,
                                          const QStringList& Files) {
                          TLayersUpdateGuard update(Window);
                          // Created here because the file count is known only now. Declared after
                          // update, it is destroyed first, so progress ends before the guard is
                          // released.
                          const ProgressScope progress(Main, int(Files.size()));
                          ImportCadastralXmlFiles(
                              Window, Target, Files, showErrors,
                              [](const QString& File) {
                                  // The wait form may not exist, and the import runs without it.
                                  if (FormWait)
                                      FormWait->SetInfo(File);
                              },
                              [&Main] { return Main.StepProgress(); });
                      });
}
