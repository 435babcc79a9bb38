/*
 * Carries an import from the remembered options to the finished reading. AskExchangeImportChoice
 * loads the options into the dialog and stores them back on acceptance; RunExchangeImport then
 * prepares the files, table and window and calls Read. The two share ExchangeImportOptions and
 * ExchangeParams, which is how the next dialog starts from the last choice.
 */
#include "exchange/import/ExchangeImportRun.h"

#include "app/mainwindow/MainWindowContext.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/import/ExchangeImportFiles.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/import/ExchangeImportTarget.h"

#include <QFileInfo>

namespace {

// SilentMode for one import, put back however the scope is left.
class SilentScope {
public:
    // Saved_ takes the old value before SilentMode is changed, so nested scopes unwind to the
    // value each one found.
    explicit SilentScope(bool On) : Saved_(SilentMode) { SilentMode = On; }
    ~SilentScope() { SilentMode = Saved_; }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;

private:
    bool Saved_;
};

// The remembered options into Choice / Choice into the options.
void readChoice(TExchangeImportChoice& Choice)
{
    const TExchangeImportOptions& o = ExchangeImportOptions();
    Choice.AllFilesInFolder = o.AllFilesInFolder;
    Choice.IncludeSubfolders = o.IncludeSubfolders;
    Choice.NoErrorMessages = o.NoErrorMessages;
    Choice.CreateTable = o.CreateTable;
    Choice.Table = o.Target.Table;
    Choice.Kinds = o.Target.Kinds;
    // The projection is kept in ExchangeParams rather than with the other options, so readChoice
    // and keepChoice must both handle it separately.
    Choice.Projection = ExchangeParams.In4ImportProjection;
}

void keepChoice(const TExchangeImportChoice& Choice)
{
    TExchangeImportOptions& o = ExchangeImportOptions();
    o.AllFilesInFolder = Choice.AllFilesInFolder;
    o.IncludeSubfolders = Choice.IncludeSubfolders;
    o.NoErrorMessages = Choice.NoErrorMessages;
    o.CreateTable = Choice.CreateTable;
    o.Target.Table = Choice.Table;
    o.Target.Kinds = Choice.Kinds;
    ExchangeParams.In4ImportProjection = Choice.Projection;
}

} // namespace

bool AskExchangeImportChoice(TExchangeImportDialog& Dialog, TExchangeImportChoice& Choice)
{
    // Overwrites whatever the caller put in Choice, and on cancel Choice still holds these
    // remembered values.
    readChoice(Choice);
    Dialog.SetChoice(Choice);
    if (engine::RunDialog(Dialog) != QDialog::Accepted)
        return false;
    Choice = Dialog.Choice();
    keepChoice(Choice);
    return true;
}

void RunExchangeImport(
    MainWindowContext& Main, const TExchangeImportChoice& Choice, const QString& Mask, int CadnumWidth,
    const std::function<void(MapWindowContext&, const TExchangeImportTarget&, const QStringList&)>& Read)
{
    // The dialog returns the table text untrimmed, so it is cleaned and made absolute here. That
    // form then replaces the one keepChoice stored.
    const QString table = QFileInfo(Choice.Table.trimmed()).absoluteFilePath();
    ExchangeImportOptions().Target.Table = table;
    const QStringList files = ExchangeFilesToImport(In4FileList(Choice.Files), Mask, Choice.AllFilesInFolder,
                                                    Choice.IncludeSubfolders);
    // Without CreateTable the creation is skipped and the existing table is opened below. A failed
    // creation ends the run before any layer is opened or file read.
    if (Choice.CreateTable && !CreateExchangeImportTable(Main, table, Choice.Projection, CadnumWidth,
                                                         QStringLiteral("Импорт in4, создание таблицы")))
        return;
    TMapXLayer* layer = nullptr;
    MapWindowContext* window = OpenImportLayer(Main, table, layer);
    if (!window)
        return;
    {
        // The inner block ends the silence before the main window is raised, and the destructor
        // restores SilentMode even if Read throws.
        const SilentScope silent(Choice.NoErrorMessages);
        Read(*window, TExchangeImportTarget{table, Choice.Kinds}, files);
    }
    BringMainToFront(Main);
}
