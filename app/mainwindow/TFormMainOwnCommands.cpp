// The commands the main window runs on the active child itself: the current tool, the remote
// tables, the cosmetic layer, the style pickers and the blank layer, the node switches and the
// settings, the DMF files, the plot design by a side and the administrative divisions.
//
// Decisions:
// - A command whose guard fails (no child, a child of another kind) does nothing and says nothing;
//   so does an entry of the hooks that nothing installed yet.
// - The state a command set for its run is put back on every way out (the timer handlers).
#include "app/dialogs/TFormProgramSettings.h"
#include "app/mainwindow/FileOpener.h"
#include "app/mainwindow/HookCalls.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/open/TFormRemoteConnection.h"
#include "core/base/Messages.h"
#include "core/layers/MapTools.h"
#include "core/remote/RemotePasswords.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTabWidget>

// ---- Tools ----

void TFormMain::SetMapTool(int Tool)
{
    CurrentMapTool = Tool;
    BroadcastToolChanged();
}

void TFormMain::ACT_OBJ_ROTATETEXTExecute()
{
    if (CurrentMapTool == mtRotateText) {
        SendWindowMessage(this, WM_MAIN_SET_TOOL, MessageParam(this), mtSelectPoint);
        return;
    }
    SetMapTool(mtRotateText);
}

void TFormMain::ZoneToolExecute(int Tool)
{
    CurrentMapTool = Tool;
    // The map window reads the dialog's values when the zone object is finished; its answer here
    // does not matter.
    if (!FZoneDialog && MainWindowHooks().CreateZoneDialog)
        FZoneDialog = MainWindowHooks().CreateZoneDialog();
    if (FZoneDialog)
        engine::RunDialog(*FZoneDialog);
    BroadcastToolChanged();
}

// ---- Remote tables ----

void TFormMain::ACT_TABLE_CONNECTExecute()
{
    TFormRemoteConnection* dialog = FormRemoteConnection;
    if (!dialog)
        return;
    const bool active = ActiveMapWindow() != nullptr;
    dialog->ComboBoxOpenAs->setEnabled(active);
    dialog->ComboBoxOpenAs->setCurrentIndex(active ? 0 : 1);
    dialog->CheckBoxReadOnly->setChecked(false);
    dialog->UpdateButtons();
    if (engine::RunDialog(*dialog) != mrYes || !dialog->CurrentConnection)
        return;
    // The names say that the password is known; it stays in memory for the run, never in a name.
    const TRemoteConnection& connection = *dialog->CurrentConnection;
    remotepasswords::Remember(connection);
    QStringList files;
    for (const QString& table : dialog->TableNames(true)) {
        QString name;
        RemoteConnectionToFileName(connection, table, true, name);
        files << name;
    }
    OpenFiles(files, nullptr, dialog->ComboBoxOpenAs->currentIndex(), dialog->CheckBoxReadOnly->isChecked());
}

// ---- Cosmetic layer, styles, blank layer ----

namespace {
// The table save dialog of the main window: Start as the file name; empty when cancelled.
QString AskTableFile(QWidget* Parent, const QString& Start)
{
    QFileDialog dialog(Parent, QStringLiteral("Сохранить таблицу"));
    dialog.setObjectName(QStringLiteral("SaveDialogTable"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    dialog.setNameFilters({QStringLiteral("Таблицы MapInfo (*.tab)"), QStringLiteral("Все файлы (*)")});
    // The overwrite question goes through the message service, like every question of the program.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!WorkspaceFolder.isEmpty())
        dialog.setDirectory(WorkspaceFolder);
    dialog.selectFile(Start);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().first();
    if (!TableSetFiles(file).isEmpty() &&
        AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(file),
                        mbYes | mbCancel) != mrYes)
        return {};
    return file;
}
} // namespace

void TFormMain::ACT_MAP_COSMETIC_SAVEExecute()
{
    TFormMainMap* w = ActiveMapForm();
    if (!w)
        return;
    if (!w->CosmeticHasObjects() &&
        AskConfirmation(QStringLiteral("На косметическом слое нет объектов. Продолжить сохранение?"),
                        mbOK | mbCancel) != mrOk)
        return;
    const QString file = AskTableFile(this, QStringLiteral("Untitled"));
    if (file.isEmpty())
        return;
    if (w->SaveCosmeticLayer(file))
        AddRecentFile(file);
}

void TFormMain::StylePick(int Kind)
{
    TFormMainMap* w = ActiveMapForm();
    if (w)
        w->TakeStyleFromSelection(Kind);
    engine::Style style = CurrentStyle;
    if (!PickStyleExec(Kind, style, this))
        return;
    CurrentStyle = style;
    if (w)
        w->ApplyStyleToSelection(Kind, CurrentStyle);
    BroadcastStyleChanged();
}

void TFormMain::ACT_STYLES_WNDExecute()
{
    if (!FStylesWindow && MainWindowHooks().CreateStylesWindow) {
        FStylesWindow = MainWindowHooks().CreateStylesWindow(*this);
        if (FStylesWindow) {
            SetWindowKind(FStylesWindow, wkStyles);
            FStylesWindow->move(width() - FStylesWindow->width() - 20,
                                PageControl1_->y() + PageControl1_->height() + 50);
        }
    }
    if (FStylesWindow)
        FStylesWindow->show();
}

void TFormMain::ACT_CAD_ADDLAYERExecute()
{
    TFormMainMap* w = ActiveMapForm();
    if (!w)
        return;
    const QString file = AskTableFile(this, QStringLiteral("Подписи"));
    if (file.isEmpty())
        return;
    if (MapWindowHooks().CreateBlankLayer && MapWindowHooks().CreateBlankLayer(*w, file, 32, 1))
        AddRecentFile(file);
}

// ---- Node switches and settings ----

void TFormMain::ACT_OBJ_NODE_SHOWExecute(bool On)
{
    if (!ActiveChild())
        return;
    QAction* adding = Action(QStringLiteral("ACT_OBJ_NODE_ADD"));
    if (On) {
        adding->setEnabled(true);
    } else {
        adding->setEnabled(false);
        adding->setChecked(false);
        SetNodeAdding(0);
    }
    SetShowNodes(On ? 1 : 0);
}

void TFormMain::ACT_SETTINGSExecute()
{
    if (!EditProgramSettings())
        return;
    ReapplyNodeEditMode();
    ReapplyMapSettings();
}

// ---- DMF ----

void TFormMain::ACT_DMF_IMPORTExecute()
{
    QStringList files;
    if (!MainWindowHooks().ImportDmf || !MainWindowHooks().ImportDmf(*this, files))
        return;
    // What the import left on the hidden work map goes; a failure here does not stop the opening.
    if (WorkMap) {
        try {
            WorkMap->Layers().RemoveAll();
        } catch (const std::exception&) {
        }
        try {
            WorkMap->Datasets().RemoveAll();
        } catch (const std::exception&) {
        }
    }
    OpenFiles(files, nullptr, 1, false);
    States_->SetChild(ActiveChild());
    States_->UpdateDmfState();
}

void TFormMain::ACT_DMF_LIBExecute()
{
    TFormMainMap* w = ActiveMapForm();
    CallHook(MainWindowHooks().EditDmfLibrary, *this, w && !w->FDmfCatalogue.isEmpty() ? w : nullptr);
}

void TFormMain::ACT_DMF_SAVEExecute()
{
    TFormMainMap* w = ActiveMapForm();
    CallHook(MainWindowHooks().ExportDmf, w && !w->FDmfCatalogue.isEmpty() ? w : nullptr);
}

// ---- Plot design by a side, navigator ----

void TFormMain::ACT_UTILS_PLANNING_BY_PARExecute()
{
    if (!ActiveChild())
        return;
    // No status, action-state or file-change tick may run into the design.
    DetachTimerHandlers();
    struct Reattach {
        TFormMain& Main;
        ~Reattach() { Main.AttachTimerHandlers(); }
    } reattach{*this};
    if (TFormMainMap* w = ActiveMapForm())
        CallHook(MapWindowHooks().DesignPlotBySide, *w);
}

void TFormMain::ACT_ADM_CONTROLExecute()
{
    if (!FAdminDivision && MainWindowHooks().CreateAdminDivision)
        FAdminDivision = MainWindowHooks().CreateAdminDivision(*this);
    if (!FAdminDivision)
        return;
    CallHook(MainWindowHooks().LoadDivisions, FAdminDivision.data());
    FAdminDivision->show();
}
