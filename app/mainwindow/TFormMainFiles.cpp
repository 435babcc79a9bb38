// The main window's files: opening them into a map window or new ones, the open dialog, files
// dropped on the window and macros, the list of recent files, and the workspace of every map window
// (saved by the user or at the end of the run).
#include "app/mainwindow/TFormMain.h"

#include "app/mainwindow/FileOpener.h"
#include "app/open/TFormOpenDialog.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <cstdio>

// ---- Opening files ----

void TFormMain::OpenFiles(QStringList Files, MapWindowHost* Target, int Mode, bool ReadOnly)
{
    Opener_->OpenFiles(Files, Target, Mode, ReadOnly);
}

void TFormMain::OpenFileList(const QStringList& Files, MapWindowHost* Target, int Mode, bool ReadOnly)
{
    Opener_->OpenFileList(Files, Target, Mode, ReadOnly);
}

void TFormMain::OpenLastRunWorkspace()
{
    if (FileExistsQuiet(FLastRunWorkspace))
        OpenFiles({FLastRunWorkspace}, nullptr, 0, false);
}

MapWindowHost* TFormMain::ShowOrReopenMap(MapWindowHost* Map, const QStringList& Files)
{
    if (Map && MapWindows().contains(Map)) {
        ShowChildWindow(Map->Window());
        return Map;
    }
    OpenFiles(Files, nullptr, 1, true);
    MapWindowHost* opened = ActiveMapWindow();
    if (opened)
        opened->ClearReadOnly(Files);
    return opened;
}

void TFormMain::CloseFilesInMap(MapWindowHost* Map, const QStringList& Files)
{
    if (Map && MapWindows().contains(Map))
        Map->CloseTablesByFile(Files, true);
}

void TFormMain::ExecuteMacro(const QString& Macro)
{
    if (const auto path = FileOpener::OpenMacroPath(Macro))
        OpenFileList({*path}, ActiveMapWindow(), 0, false);
}

void TFormMain::ACT_TABLE_OPENExecute()
{
    TFormOpenDialog* dialog = SharedOpenDialog(this);
    // With no window open there is no active map to open into.
    const bool anyChild = !ChildWindows().isEmpty();
    dialog->ComboBoxOpenAs->setCurrentIndex(anyChild ? 0 : 1);
    dialog->ComboBoxOpenAs->setEnabled(anyChild);
    dialog->CheckBoxReadOnly->setChecked(false);
    // A table window opens into its map window; a 3D window has no map to open into.
    MapWindowHost* target = ActiveMapWindow();
    if (TableWindowHost* table = TableWindowOf(ActiveChild()))
        target = table->MapWindow();
    if (OpenDialogExec(*dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog->SelectedFiles();
    if (files.isEmpty())
        return;
    OpenFiles(files, target, dialog->ComboBoxOpenAs->currentIndex(), dialog->CheckBoxReadOnly->isChecked());
}

void TFormMain::ACT_WORKSPACE_SAVEExecute()
{
    if (MapWindows().isEmpty())
        return;
    QFileDialog dialog(this, QStringLiteral("Сохранить рабочий набор"));
    dialog.setObjectName(QStringLiteral("SaveDialogWorkspace"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("gwp"));
    // Saving over the current workspace is the usual case; the file is replaced whole.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("Рабочий набор (*.gwp)"), QStringLiteral("Все файлы (*)")});
    if (!FCurrentWorkspace.isEmpty())
        dialog.selectFile(FCurrentWorkspace);
    else if (!WorkspaceFolder.isEmpty())
        dialog.setDirectory(WorkspaceFolder);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    // The writer reports its own failures, and the previous file then stays as it was.
    if (!WriteAllMapWindows(file))
        return;
    FCurrentWorkspace = file;
    WorkspaceFolder = RemoveTrailingBackslash(QFileInfo(file).absolutePath());
    AddRecentFiles({file});
}

// ---- Recent files ----

void TFormMain::LoadRecentFiles()
{
    if (SettingsAvailable())
        RecentFiles_.Load(GlobalVar.Settings.IniFile);
    RebuildRecentFilesMenu();
}

void TFormMain::SaveRecentFiles()
{
    if (SettingsAvailable())
        RecentFiles_.Save(GlobalVar.Settings.IniFile);
}

void TFormMain::AddRecentFiles(const QStringList& Files)
{
    RecentFiles_.Add(Files);
    RebuildRecentFilesMenu();
}

void TFormMain::RebuildRecentFilesMenu()
{
    if (!RecentMenu_)
        return;
    RecentFiles_.BuildMenu(RecentMenu_, [this](const QString& Path) {
        // ACT_RECENTFILELOADExecute: into the active map window, else a new one.
        OpenFiles({Path}, ActiveMapWindow(), 0, false);
    });
}

// ---- The last-run workspace ----

void TFormMain::SaveLastRunWorkspace()
{
    const bool wasSilent = SilentMode;
    SilentMode = true;
    SaveGWPCompact = false;
    struct Restore {
        bool Value;
        ~Restore() { SilentMode = Value; }
    } restore{wasSilent};
    if (!ChildWindows().isEmpty())
        WriteAllMapWindows(FLastRunWorkspace);
}

bool TFormMain::WriteAllMapWindows(const QString& FileName)
{
    MapWindowHost* first = ActiveMapWindow();
    QList<MapWindowHost*> maps = MapWindows();
    if (!first && !maps.isEmpty())
        first = maps.first();
    if (!first)
        return false;
    maps.removeAll(first);
    LastMessage.clear();

    auto fail = [&FileName](const QString& Reason) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Сохранение рабочего набора"), Reason));
        Q_UNUSED(FileName);
        return false;
    };
    // Written beside the target and renamed over it at the end: never a half-written workspace.
    const QString temp = FileName + QStringLiteral(".writing");
    {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("Ошибка открытия файла \"%1\" для записи.").arg(FileName));
        file.write("!version 1\r\n");
    }
    bool ok = first->WriteWorkspace(temp);
    for (MapWindowHost* map : std::as_const(maps)) {
        if (!ok)
            break;
        QFile file(temp);
        if (!file.open(QIODevice::Append)) {
            ok = false;
            break;
        }
        file.write("\r\n!WINDOW NEXT\r\n/WINDOW\r\n");
        file.close();
        ok = map->WriteWorkspace(temp);
    }
    if (!ok ||
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FileName).constData()) != 0) {
        QFile::remove(temp);
        // The previous file stays as it was; the reason is the window's, or the rename's.
        QString reason = LastMessage;
        if (reason.isEmpty())
            reason = QStringLiteral("Ошибка записи файла \"%1\".").arg(FileName);
        if (!reason.startsWith(QStringLiteral("Операция: ")))
            reason = OperationErrorText(QStringLiteral("Сохранение рабочего набора"), reason);
        ShowError(QStringLiteral("Ошибка"), reason);
        LastMessage = reason;
        return false;
    }
    return true;
}

void TFormMain::dragEnterEvent(QDragEnterEvent* Event)
{
    if (Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* Event)
{
    DropEvent(Event);
}

void TFormMain::DropEvent(QDropEvent* Event)
{
    const QStringList files = FileOpener::DroppedFiles(Event->mimeData()->urls());
    Event->acceptProposedAction();
    if (!files.isEmpty())
        OpenFileList(files, ActiveMapWindow(), 0, false);
}
