// The main window's answers to the messages of its map windows: a table's state and reload go to
// every window showing the same table, the file-change watch pauses while a window writes, the
// tool goes to every window, and the table commands go to the active map window.
#include "app/LayerPickDialogs.h"
#include "app/TFormMain.h"
#include "app/TFormMainMap.h"
#include "core/MapGlobal.h"
#include "core/Messages.h"
#include "core/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"

#include <QAction>
#include <QTimer>

namespace {

const QString NoLayer = QStringLiteral("(нет)");

// Windows are picked by type, so a host that is not a TFormMainMap is dropped. The result is a
// fresh list of pointers owned elsewhere, in the order of Main.MapWindows().
QList<TFormMainMap*> MapWindowsOf(const TFormMain& Main)
{
    QList<TFormMainMap*> windows;
    for (MapWindowHost* host : Main.MapWindows())
        if (auto* w = dynamic_cast<TFormMainMap*>(host))
            windows << w;
    return windows;
}

// Identity is the shared table's path, compared without case: "D:\A.TAB" and "d:\a.tab" match. A
// null record or an empty FileName gives false, so two layers without a file are not taken for one
// table.
bool SameTable(const TMapXLayer* A, const TMapXLayer* B)
{
    return A && B && !A->FileName.isEmpty() && A->FileName.compare(B->FileName, Qt::CaseInsensitive) == 0;
}

// The layers of every map window that can be shown elsewhere, one per table file, in window
// and map order.
QList<TMapXLayer*> OfferedLayers(const TFormMain& Main, bool WithQueries)
{
    QList<TMapXLayer*> offered;
    QStringList files;
    for (TFormMainMap* w : MapWindowsOf(Main)) {
        for (const auto& layer : w->Map().Layers()) {
            // The map's layer list gives the order and the record gives the table data; a map
            // layer with no record is passed over.
            TMapXLayer* rec = w->FindRecord(layer->Name());
            if (!rec || rec->Name == CosmeticLayerName || IsObjProcessLayerName(rec->Name) ||
                rec->FileName.isEmpty())
                continue;
            if ((!WithQueries && IsQueryLayer(rec)) || rec->IsWorkSet)
                continue;
            // The first window showing a table supplies its record, and later ones are skipped.
            // That record's ReadOnly flag, and its state for a new window, are what the callers
            // use.
            if (files.contains(rec->FileName, Qt::CaseInsensitive))
                continue;
            files << rec->FileName;
            offered << rec;
        }
    }
    return offered;
}

void UpdateModifiedLayerName(TFormMainMap& Window)
{
    // Reset first, so a window whose last changed table has just been saved goes back to the
    // placeholder. Otherwise the first modified record in FLayers order gives the name.
    Window.FModifiedLayerName = NoLayer;
    for (const TMapXLayer* rec : Window.FLayers) {
        if (rec && rec->Modified) {
            Window.FModifiedLayerName = rec->Name;
            break;
        }
    }
}

} // namespace

qintptr TFormMain::HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam)
{
    switch (Msg) {
    case WM_TABLE_STATE_CHANGED: {
        // LParam carries the address of the sender's record, which must stay alive until this call
        // returns.
        auto* source = reinterpret_cast<TMapXLayer*>(LParam);
        for (TFormMainMap* w : MapWindowsOf(*this)) {
            for (TMapXLayer* rec : w->FLayers) {
                if (rec == source || !SameTable(rec, source))
                    continue;
                rec->Modified = source->Modified;
                rec->SourceMapAge = source->SourceMapAge;
                rec->WorkMapAge = source->WorkMapAge;
                rec->WorkDatAge = source->WorkDatAge;
            }
            // Run for the sender's window too: its record is skipped above, but its Modified flag
            // may be what changed.
            UpdateModifiedLayerName(*w);
        }
        return 1;
    }
    case WM_TABLE_RELOADED: {
        // Windows sharing the sender's working copy share its rows too; the others read theirs.
        auto* source = reinterpret_cast<TMapXLayer*>(LParam);
        for (TFormMainMap* w : MapWindowsOf(*this)) {
            for (TMapXLayer* rec : w->FLayers) {
                if (rec == source || !SameTable(rec, source) || !rec->Layer)
                    continue;
                // Two records opened in place both have an empty WorkFile. The isEmpty test keeps
                // them from counting as one shared copy, so they are refreshed.
                if (!rec->WorkFile.isEmpty() &&
                    rec->WorkFile.compare(source->WorkFile, Qt::CaseInsensitive) == 0)
                    continue;
                // Caught per record, so a table that fails to refresh does not stop the rest.
                // LastMessage keeps the text of the latest failure.
                try {
                    rec->Layer->Refresh();
                    if (engine::Dataset* dataset = rec->GetDataset())
                        dataset->Refresh();
                } catch (const std::exception& e) {
                    LastMessage = QString::fromUtf8(e.what());
                }
            }
        }
        return 1;
    }
    case WM_TABLE_DATA_CHANGED:
    case WM_TABLE_VALUE_EDITED:
        return 1;
    case WM_MAIN_WATCH_TABLES:
        // 0 opens a write and 1 ends it. MessageTextArg names the table for the wait file; when it
        // is empty, only the timer is touched.
        if (LParam == 0) {
            if (!MessageTextArg.isEmpty())
                CreateWaitFile(MessageTextArg);
            TimerMapChanged->stop();
        } else if (LParam == 1) {
            if (!MessageTextArg.isEmpty())
                DeleteWaitFile(MessageTextArg);
            // With a suspend count of 1 or more the timer stays stopped, so the end of one write
            // does not resume the watch early.
            if (TimerSuspendCount() == 0)
                TimerMapChanged->start();
        }
        return 1;
    case WM_MAIN_SET_TOOL:
    case WM_MAIN_TOOL_CHANGED:
        // The notice below carries no tool number, so CurrentMapTool has to be stored before the
        // windows are told. WM_MAIN_TOOL_CHANGED passes on the notice and leaves the number as it
        // is.
        if (Msg == WM_MAIN_SET_TOOL)
            CurrentMapTool = static_cast<int>(LParam);
        for (TFormMainMap* w : MapWindowsOf(*this))
            SendWindowMessage(w, WM_CHILD_TOOL_CHANGED, 0, 0);
        return 1;
    case WM_CLOSE_TABLE_FILES: {
        // Paths are joined with semicolons, and empty pieces are dropped: "a.tab;;b.tab" gives two
        // files.
        const QStringList files = MessageTextArg.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (TFormMainMap* w : MapWindowsOf(*this))
            w->CloseTablesByFile(files, true);
        return 1;
    }
    default:
        Q_UNUSED(WParam);
        return 0;
    }
}

void TFormMain::TableCommand(const QString& ActionName)
{
    // The cast gives null both for no active window and for one of another type; the command then
    // does nothing.
    auto* w = dynamic_cast<TFormMainMap*>(ActiveMapWindow());
    if (!w)
        return;
    if (ActionName == QStringLiteral("ACT_TABLE_CLOSE"))
        w->CloseTables(nullptr);
    else if (ActionName == QStringLiteral("ACT_TABLE_CLOSE_ALL"))
        w->CloseAllTables();
    else if (ActionName == QStringLiteral("ACT_TABLE_SAVE"))
        w->SaveTables(nullptr);
    else if (ActionName == QStringLiteral("ACT_TABLE_SAVE_ASGEO"))
        w->SaveTablesAsGeo(nullptr);
    else if (ActionName == QStringLiteral("ACT_TABLE_REVERT"))
        w->RevertTables(nullptr);
}

void TFormMain::ACT_WND_NEW_MAPExecute()
{
    // The names list is built in the order of offered, so a picked index i leads back to
    // offered[i]. Filtering or sorting one of them alone would open the wrong tables.
    const QList<TMapXLayer*> offered = OfferedLayers(*this, false);
    QStringList names;
    for (const TMapXLayer* rec : offered)
        names << rec->Name;
    TFormSelectMap dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, false, picked))
        return;
    QStringList files, flags;
    QList<TMapXLayer*> sources;
    for (int i : picked) {
        // value() returns nullptr for an index out of range, which the next test skips.
        TMapXLayer* rec = offered.value(i);
        if (!rec)
            continue;
        // files and flags run in parallel: entry i of flags is the read-only mark, "1" or "0", of
        // entry i of files.
        files << rec->FileName;
        flags << (rec->ReadOnly ? QStringLiteral("1") : QStringLiteral("0"));
        sources << rec;
    }
    const ChildWindowFactory& factory = CurrentChildWindowFactory();
    MapWindowHost* host = factory.CreateMapWindow ? factory.CreateMapWindow(this) : nullptr;
    auto* window = dynamic_cast<TFormMainMap*>(host);
    if (!window) {
        ShowError(QString(), QStringLiteral("Невозможно создать окно карты."));
        return;
    }
    AddChildWindow(window);
    // Accepting the dialog with nothing picked still leaves a new, empty map window.
    if (files.isEmpty()) {
        window->FinishOpening();
        return;
    }
    if (!window->OpenLayerList(files, flags))
        return;
    // The new window's records take over the state of their sources, so a table already changed
    // elsewhere counts as modified here too. This has to follow OpenLayerList, since it searches
    // the window's FLayers.
    for (const TMapXLayer* source : sources) {
        for (TMapXLayer* rec : window->FLayers) {
            if (!SameTable(rec, source))
                continue;
            rec->Modified = source->Modified;
            rec->SourceMapAge = source->SourceMapAge;
            rec->WorkMapAge = source->WorkMapAge;
            rec->WorkDatAge = source->WorkDatAge;
        }
    }
}

void TFormMain::ACT_WND_ADD_MAPExecute()
{
    // Checked before the dialog, so the user is not asked to pick tables with no map window to
    // receive them.
    auto* target = dynamic_cast<TFormMainMap*>(ActiveMapWindow());
    if (!target)
        return;
    const QList<TMapXLayer*> offered = OfferedLayers(*this, false);
    QStringList names;
    for (const TMapXLayer* rec : offered)
        names << rec->Name;
    TFormAddToMap dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, false, picked))
        return;
    QStringList files, flags;
    for (int i : picked) {
        if (const TMapXLayer* rec = offered.value(i)) {
            files << rec->FileName;
            flags << (rec->ReadOnly ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    target->OpenLayerList(files, flags);
}
