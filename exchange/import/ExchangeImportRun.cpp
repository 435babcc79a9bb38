#include "exchange/import/ExchangeImportRun.h"

#include "app/mainwindow/TFormMain.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/import/ExchangeImportFiles.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/import/ExchangeImportTarget.h"

#include <QFileInfo>

namespace {

// SilentMode for one import, put back however the scope is left.
class SilentScope {
public:
    explicit SilentScope(bool On) : Saved_(SilentMode) { SilentMode = On; }
    ~SilentScope() { SilentMode = Saved_; }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;

private:
    bool Saved_;
};

} // namespace

void ReadExchangeImportChoice(TExchangeImportChoice& Choice)
{
    const TExchangeImportOptions& o = ExchangeImportOptions();
    Choice.AllFilesInFolder = o.AllFilesInFolder;
    Choice.IncludeSubfolders = o.IncludeSubfolders;
    Choice.NoErrorMessages = o.NoErrorMessages;
    Choice.CreateTable = o.CreateTable;
    Choice.Table = XmlImportTable;
    Choice.Projection = ExchangeParams.In4ImportProjection;
}

void KeepExchangeImportChoice(const TExchangeImportChoice& Choice)
{
    TExchangeImportOptions& o = ExchangeImportOptions();
    o.AllFilesInFolder = Choice.AllFilesInFolder;
    o.IncludeSubfolders = Choice.IncludeSubfolders;
    o.NoErrorMessages = Choice.NoErrorMessages;
    o.CreateTable = Choice.CreateTable;
    XmlImportTable = Choice.Table;
    ExchangeParams.In4ImportProjection = Choice.Projection;
}

void RunExchangeImport(TFormMain& Main, const TExchangeImportChoice& Choice, const QString& Mask,
                       int CadnumWidth, const std::function<void(TFormMainMap&, const QStringList&)>& Read)
{
    const QString table = QFileInfo(Choice.Table.trimmed()).absoluteFilePath();
    XmlImportTable = table;
    const QStringList files = ExchangeFilesToImport(In4FileList(Choice.Files), Mask, Choice.AllFilesInFolder,
                                                    Choice.IncludeSubfolders);
    if (Choice.CreateTable && !CreateExchangeImportTable(Main, table, Choice.Projection, CadnumWidth,
                                                         QStringLiteral("Импорт in4, создание таблицы")))
        return;
    TMapXLayer* layer = nullptr;
    TFormMainMap* window = OpenImportLayer(Main, table, layer);
    if (!window)
        return;
    {
        const SilentScope silent(Choice.NoErrorMessages);
        Read(*window, files);
    }
    Main.raise();
    Main.activateWindow();
}
