#include "exchange/in4/In4ImportCommand.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "exchange/import/ExchangeImportFiles.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/TFormCadImportIN4.h"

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

TIn4ImportChoice currentChoice()
{
    const TExchangeImportOptions& o = ExchangeImportOptions();
    TIn4ImportChoice c;
    c.AllFilesInFolder = o.AllFilesInFolder;
    c.IncludeSubfolders = o.IncludeSubfolders;
    c.NoErrorMessages = o.NoErrorMessages;
    c.CreateTable = o.CreateTable;
    c.Table = XmlImportTable;
    c.Projection = RememberedParams.In4ImportProjection;
    c.Quarters = XmlImportZone;
    c.Plots = XmlImportPlots;
    c.LandUses = XmlImportLandUses;
    c.Adjoiners = XmlImportAdjoiners;
    return c;
}

void keepChoice(const TIn4ImportChoice& c)
{
    TExchangeImportOptions& o = ExchangeImportOptions();
    o.AllFilesInFolder = c.AllFilesInFolder;
    o.IncludeSubfolders = c.IncludeSubfolders;
    o.NoErrorMessages = c.NoErrorMessages;
    o.CreateTable = c.CreateTable;
    XmlImportTable = c.Table;
    RememberedParams.In4ImportProjection = c.Projection;
    XmlImportZone = c.Quarters;
    XmlImportPlots = c.Plots;
    XmlImportLandUses = c.LandUses;
    XmlImportAdjoiners = c.Adjoiners;
}

} // namespace

QStringList In4FilesToImport(const QStringList& Files, bool AllInFolder, bool Subfolders)
{
    return ExchangeFilesToImport(Files, QStringLiteral("*.in4"), AllInFolder, Subfolders);
}

void ACT_CAD_IMPORT_IN4Execute(TFormMain& Main)
{
    TFormCadImportIN4 dialog(&Main);
    dialog.SetChoice(currentChoice());
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TIn4ImportChoice choice = dialog.Choice();
    keepChoice(choice);
    const QString table = QFileInfo(choice.Table.trimmed()).absoluteFilePath();
    XmlImportTable = table;

    const QStringList files =
        In4FilesToImport(In4FileList(choice.Files), choice.AllFilesInFolder, choice.IncludeSubfolders);
    if (choice.CreateTable && !CreateExchangeImportTable(Main, table, choice.Projection, 20,
                                                         QStringLiteral("Импорт in4, создание таблицы")))
        return;
    TMapXLayer* layer = nullptr;
    TFormMainMap* window = OpenImportLayer(Main, table, layer);
    if (!window)
        return;
    {
        const SilentScope silent(choice.NoErrorMessages);
        ImportIn4File(*window, files);
    }
    Main.raise();
    Main.activateWindow();
}
