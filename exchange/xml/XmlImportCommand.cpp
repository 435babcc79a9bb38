#include "exchange/xml/XmlImportCommand.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/gui/TFormWait.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "exchange/import/ExchangeImportFiles.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/in4/TFormCadImportIN4.h"
#include "exchange/xml/TFormCadImportXML.h"

#include <QFileInfo>

namespace {

// SilentMode for the run, put back however the scope is left.
class SilentScope {
public:
    explicit SilentScope(bool On) : Saved_(SilentMode) { SilentMode = On; }
    ~SilentScope() { SilentMode = Saved_; }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;

private:
    bool Saved_;
};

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
    const TExchangeImportOptions& o = ExchangeImportOptions();
    TXmlImportChoice c;
    c.AllFilesInFolder = o.AllFilesInFolder;
    c.IncludeSubfolders = o.IncludeSubfolders;
    c.NoErrorMessages = o.NoErrorMessages;
    c.CreateTable = o.CreateTable;
    c.Table = XmlImportTable;
    c.Projection = RememberedParams.In4ImportProjection;
    c.Zones = XmlImportZone;
    c.Plots = XmlImportPlots;
    c.LandUses = XmlImportLandUses;
    c.Restrictions = XmlImportRestrictions;
    c.Adjoiners = XmlImportAdjoiners;
    return c;
}

void keepChoice(const TXmlImportChoice& c)
{
    TExchangeImportOptions& o = ExchangeImportOptions();
    o.AllFilesInFolder = c.AllFilesInFolder;
    o.IncludeSubfolders = c.IncludeSubfolders;
    o.NoErrorMessages = c.NoErrorMessages;
    o.CreateTable = c.CreateTable;
    XmlImportTable = c.Table;
    RememberedParams.In4ImportProjection = c.Projection;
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
    const QString table = QFileInfo(choice.Table.trimmed()).absoluteFilePath();
    XmlImportTable = table;

    const QStringList files = ExchangeFilesToImport(In4FileList(choice.Files), QStringLiteral("*.xml"),
                                                    choice.AllFilesInFolder, choice.IncludeSubfolders);
    if (choice.CreateTable && !CreateExchangeImportTable(Main, table, choice.Projection, 25,
                                                         QStringLiteral("Импорт in4, создание таблицы")))
        return;
    TMapXLayer* layer = nullptr;
    TFormMainMap* window = OpenImportLayer(Main, table, layer);
    if (!window)
        return;
    {
        TMapUpdateGuard update(*window);
        const SilentScope silent(choice.NoErrorMessages);
        const ProgressScope progress(Main, int(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (FormWait)
                FormWait->SetInfo(files[i]);
            if (!window->ImportCadastralXml(files[i], i > 0) && !choice.NoErrorMessages)
                break;
            if (!Main.StepProgress())
                break;
        }
    }
    Main.raise();
    Main.activateWindow();
}
