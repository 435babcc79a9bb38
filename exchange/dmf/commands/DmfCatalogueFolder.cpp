/*
 * Keeps a DMF catalogue's three parts together: the workspace, the folder of tables derived from
 * its name, and the table of each layer. Choosing or creating a catalogue records its folder in
 * DmfCatalogueDir and hands back just the workspace, which the caller receives through Files.
 * Toggling a layer works on the folder of the given map window instead, and finds tables through
 * the same case-blind lookup that creation uses, so a table already on disk is reused.
 */
#include "exchange/dmf/commands/DmfCatalogueFolder.h"

#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "engine/support/FileNoCase.h"
#include "exchange/dmf/catalogue/DmfWorkspaceWriters.h"
#include "exchange/dmf/commands/DmfFileDialog.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString DefaultLayerName = QStringLiteral("Default layer");

// Source copied over Target as a whole.
bool copyWhole(const QString& Source, const QString& Target)
{
    // An unreadable source returns before the target is touched.
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return WriteWholeFile(Target, in.readAll());
}

// The table of the catalogue layer Name: the one on disk whatever the case of its name ("Знаки.TAB"
// of a folder shared with Windows users), else the name to create.
QString catalogueTable(const QString& Folder, const QString& Name)
{
    return engine::FindFileNoCase(Folder, Name + QStringLiteral(".tab"));
}

} // namespace

// The extension plays no part, so D/Town.dmf and D/Town.gwp both give D/town. The functions here
// rely on this when they pass the workspace instead of the DMF file.
QString DmfCatalogueFolderOf(const QString& File)
{
    return RemoveTrailingBackslash(QFileInfo(File).absolutePath()) + QLatin1Char('/') +
           ExtractFileTitle(File, false);
}

bool SelectDmfCatalogue(QStringList& Files)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("OpenDialogDmfCatalogue"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Рабочий набор Veldmark (*.gwp)"));
    const QString workspace = RunDmfFileDialog(dialog, QStringLiteral("gwp"));
    if (workspace.isEmpty())
        return false;
    // Set before the folder is checked, so it names the new choice even when the warning follows
    // and false is returned.
    DmfCatalogueDir = DmfCatalogueFolderOf(workspace);
    if (ListFolderFiles(DmfCatalogueDir, QStringLiteral("*.tab"), false).isEmpty()) {
        ShowWarning(QStringLiteral("Файлов слоев в каталоге \"") + DmfCatalogueDir +
                    QStringLiteral("\" не найдено."));
        return false;
    }
    Files << workspace;
    return true;
}

// Each step needs the one before: the folder must exist before a table can be made in it, and the
// workspace comes last because it names that table. Files gets its entry only after everything
// succeeded, but LastDmfFile and DmfCatalogueDir are already changed when a later step fails.
bool NewDmfCatalogue(QStringList& Files)
{
    const QString dmf = ChooseDmfFileToSave(QStringLiteral("SaveDialogDmf"));
    if (dmf.isEmpty())
        return false;
    LastDmfFile = dmf;
    const QString workspace = RemoveFileExt(dmf) + QStringLiteral(".gwp");
    const QString folder = DmfCatalogueFolderOf(workspace);
    DmfCatalogueDir = folder;
    QDir().mkpath(folder);
    if (!QFileInfo(DmfTemplateFile).isFile()) {
        ShowError(QString(), QStringLiteral("Не найден файл шаблона стандартного DMF \"") + DmfTemplateFile +
                                 QLatin1Char('"'));
        return false;
    }
    if (!copyWhole(DmfTemplateFile, dmf)) {
        ShowError(QString(), QStringLiteral("Ошибка создания файла \"") + dmf + QLatin1Char('"'));
        return false;
    }
    // A catalogue made anew over an old one keeps its tables, "Default layer" with its objects included.
    const QString table = catalogueTable(folder, DefaultLayerName);
    if (!QFileInfo(table).isFile() && !GlobalDmfLibrary().CreateLayerTable(DefaultLayerName, table)) {
        ShowError(QString(), LastMessage);
        return false;
    }
    // The table goes in with the spelling found on disk, so an old "DEFAULT LAYER.TAB" is listed
    // under that name.
    if (!WriteLayerFilesWorkspace({table}, workspace, folder))
        return false;
    Files << workspace;
    return true;
}

// The result tells whether the layer is open afterwards, not whether the call succeeded: a
// successful hide returns false.
bool ToggleCatalogueLayer(MapWindowContext& MapForm, const QString& Name, bool Show)
{
    const QString table = catalogueTable(MapForm.DmfCatalogue(), Name);
    MainWindowContext* main = MapForm.MainContext();
    TMapXLayer* layer = FindLayerByTableName(MapForm.LayerRecords(), Name);
    if (!Show) {
        if (layer && main)
            main->CloseFilesInMap(MapForm.Host(), {table});
        // Looked up afresh, since the earlier pointer may no longer be valid after closing.
        // Without a main window nothing is closed, and an open layer still gives true.
        return FindLayerByTableName(MapForm.LayerRecords(), Name) != nullptr;
    }
    if (!layer) {
        if (!QFileInfo(table).isFile()) {
            // The library linked to this window goes first; the global one serves windows that
            // have none.
            const TDMFLibrary* linked = WindowDmfLibrary(MapForm);
            const TDMFLibrary& library = linked ? *linked : GlobalDmfLibrary();
            if (!library.CreateLayerTable(Name, table)) {
                ShowError(QString(), LastMessage);
                return false;
            }
        }
        if (main)
            main->OpenFiles({table}, MapForm.Host(), 0, false);
        // Opening is judged by its effect: if no layer record bears the name now, the table did
        // not open.
        layer = FindLayerByTableName(MapForm.LayerRecords(), Name);
        if (!layer)
            return false;
    }
    // Reached for a layer that was already open as well, so showing it again makes it visible and
    // editable.
    MapForm.SetLayerVisible(layer, true);
    MapForm.SetLayerEditable(layer, true);
    return true;
}
