/*
 * Carries the table tools through the stages around their own work: freeing files that windows
 * hold, creating or opening tables, and showing the result. A tool calls ReleaseTablesForRewrite
 * before writing, and OpenToolTables once the file is complete. Tables are read through the global
 * WorkMap, which the functions here share, so a tool clears it before and after use. Notices to
 * the windows pass through SendTableMessage, which also relies on a global for its text.
 */
#include "documents/TableToolSupport.h"

#include "app/commands/WindowMessages.h"
#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/MapWindowHost.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/coords/CoordSys.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

void ClearWorkMap()
{
    if (!WorkMap)
        return;
    try {
        WorkMap->Layers().RemoveAll();
    } catch (const std::exception&) {
    }
    // A separate try, so that a failure while removing layers does not leave the datasets in
    // place.
    try {
        WorkMap->Datasets().RemoveAll();
    } catch (const std::exception&) {
    }
}

engine::Layer& OpenInWorkMap(const QString& Path)
{
    if (!WorkMap)
        throw engine::MapEngineError(QStringLiteral("Нет рабочей карты"));
    engine::Layer& layer = WorkMap->Layers().Add(Path, 1);
    // The dataset takes the layer's name, so a caller can later find and remove it by that name.
    WorkMap->Datasets().Add(6, layer, layer.Name());
    return layer;
}

bool ReleaseTablesForRewrite(MainWindowContext& Main, const QStringList& Paths)
{
    const QList<MapWindowContext*> maps = Main.MapContexts();
    if (!maps.isEmpty())
        for (const QString& path : Paths)
            if (!path.isEmpty() && !maps.first()->CloseUnsavedTable(QFileInfo(path).absoluteFilePath()))
                return false;
    // Sent only after every path has passed the question. A refusal returns earlier, so this
    // message closes nothing when the tool is cancelled.
    SendTableMessage(Main, WM_CLOSE_TABLE_FILES, 0, Paths.join(QLatin1Char(';')));
    return true;
}

// The result has one entry per target field, in target order, and the first matching column wins.
// Target A, B, C with source b, a gives 1, 0, -1.
QList<int> ColumnsByName(const engine::Fields& Target, const QList<engine::FieldDef>& Source)
{
    QList<int> columns;
    for (int j = 1; j <= Target.Count(); ++j) {
        int found = -1;
        for (int k = 0; k < Source.size() && found < 0; ++k)
            if (Source[k].Name.compare(Target.Item(j).Name(), Qt::CaseInsensitive) == 0)
                found = k;
        columns << found;
    }
    return columns;
}

engine::RowValues ValuesByName(const engine::Fields& Target, const QList<int>& Columns,
                               const QList<QVariant>& Values)
{
    engine::RowValues row(Target);
    // Columns counts from 0 and row items from 1, hence j + 1. With Columns 1, 0, -1 and Values x,
    // y the row gets y, x and an untouched third field. The size check covers a record with fewer
    // values than columns.
    for (int j = 0; j < Columns.size(); ++j)
        if (Columns[j] >= 0 && Columns[j] < Values.size())
            row.Item(j + 1).SetValue(Values[Columns[j]]);
    return row;
}

void SendTableMessage(MainWindowContext& Main, unsigned Msg, qintptr LParam, const QString& Arg)
{
    // The message call takes no string, so the text must be set right before it; the next call
    // overwrites it.
    MessageTextArg = Arg;
    Main.HandleWindowMessage(Msg, 0, LParam);
}

bool CreateToolTable(MainWindowContext& Main, const QString& Path, const engine::CoordSys& CoordSys,
                     const engine::Fields& Fields, bool SkipEmpty, const QString& Operation,
                     bool QuietRefusal)
{
    SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 0, Path);
    bool made = false;
    try {
        // Cleared so that text left by an earlier operation is not shown as the reason for this
        // refusal. If the maker leaves it empty, the projection text below fills in.
        LastMessage.clear();
        made = CreateTabFileForCoordSys(Path, CoordSys, Fields, SkipEmpty);
        if (!made) {
            if (LastMessage.isEmpty())
                LastMessage = QStringLiteral("Система координат таблицы не найдена в списке проекций.");
            if (!QuietRefusal)
                ShowOperationError(Operation, LastMessage);
        }
    } catch (const engine::MapEngineError& e) {
        ShowOperationError(Operation, e.text());
    } catch (const std::exception& e) {
        ShowOperationError(Operation, QString::fromUtf8(e.what()));
    }
    // Placed after the handlers, so the watch comes back after success, a refusal and a caught
    // exception alike.
    SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 1, Path);
    // Announced once the wait marker is gone: a window that shows the table takes the new files into
    // its working copy, which it refuses while a marker says the table is being written.
    if (made)
        SendTableMessage(Main, WM_TABLE_FILE_REWRITTEN, 0, Path);
    return made;
}

MapWindowContext* OpenToolTables(MainWindowContext& Main, const QStringList& Files, MapWindowContext* Target)
{
    if (Files.isEmpty())
        return nullptr;
    Main.OpenFiles(Files, dynamic_cast<MapWindowHost*>(Target), 0, false);
    MapWindowContext* active = Main.ActiveMapContext();
    // Only the first file is looked for, and only in the window that is active after opening.
    if (!active || !FindLayerByFile(active->LayerRecords(), Files.first()))
        return nullptr;
    return active;
}

bool ExecSaveTableDialog(QWidget* Parent, QString& Path)
{
    QFileDialog dialog(Parent, QStringLiteral("Сохранить таблицу"));
    dialog.setObjectName(QStringLiteral("SaveDialogTable"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    dialog.setNameFilter(QStringLiteral("Mapinfo table (*.tab)"));
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.selectFile(Path);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString chosen = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // A name with any extension is left as typed: "roads" becomes "roads.tab", while "roads.v2"
    // stays. Path is changed only after acceptance.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".tab");
    Path = chosen;
    return true;
}
