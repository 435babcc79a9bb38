// The file-change watch of a map window, run twice a second by the main window: shared tables
// that vanished are offered for closing, shared tables rewritten by another instance are copied
// into the working copy again (after a question when this user has unsaved edits), and working
// copies written by another window of this program are re-read. A table whose wait marker is
// fresh is left alone: another instance is writing it.
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Files.h"
#include "core/layers/LayerLookup.h"
#include "core/base/Messages.h"
#include "core/tables/SharedTable.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "platform/WaitCursor.h"

#include <QGuiApplication>

namespace {

// The table's files are gone (a layer opened in place tells by its objects whether it had an ".id"
// and a ".map").
bool IsMissingTable(const TMapXLayer& Record, const SharedTable& Table)
{
    return Table.IsGone(Record.WorkFile, Record.LayerType == 2,
                        [&Record] { return Record.Layer && Record.Layer->FeatureCount() > 0; });
}

} // namespace

void TFormMainMap::CheckExternalTableChanges()
{
    if (FBusy)
        return;
    engine::Map& map = Map();
    bool closed = false;

    // Pass 1: tables removed or moved.
    int i = 1;
    while (i <= map.Layers().Count()) {
        const QString name = map.Layers().Item(i).Name();
        TMapXLayer* rec = FindRecord(name);
        if (!rec || name == CosmeticLayerName || IsQueryLayer(rec) || IsObjProcessLayerName(name) ||
            rec->FileName.isEmpty() || rec->IsServer) {
            ++i;
            continue;
        }
        const SharedTable table(DecodeFileName(rec->FileName));
        // A save cut short looks like a table with files missing; tables opened in place have no
        // other moment where it is put right.
        table.RecoverCutSaves();
        if (IsMissingTable(*rec, table) && !table.WriterActive()) {
            const int answer = AskConfirmation(
                QStringLiteral("Программа определила, что таблица \"") + rec->FileName +
                    QStringLiteral(
                        "\" была удалена или перемещена.\rХотя, возможно, она в режиме редактирования "
                        "другим пользователем.\rЗакрыть ее?"),
                mbOKCancel);
            if (answer == mrOk) {
                bool noToAll = true;
                bool yesToAll = false;
                if (CloseLayer(rec, noToAll, yesToAll, true)) {
                    closed = true;
                    continue; // index i now holds the next layer
                }
            }
        }
        ++i;
    }

    // Pass 2: tables rewritten by others, working copies changed by other windows.
    const int count = map.Layers().Count();
    for (int k = 1; k <= count && k <= map.Layers().Count(); ++k) {
        TMapXLayer* rec = FindRecord(map.Layers().Item(k).Name());
        if (!rec || !LayerFitsKind(rec, 9) || rec->WorkFile.isEmpty() || rec->IsServer)
            continue;
        const SharedTable table(DecodeFileName(rec->FileName));
        const qintptr param = static_cast<qintptr>(MessageParam(rec));
        double sourceAge = -1;
        const SharedTable::SharedState shared =
            table.CheckShared(rec->SourceMapAge, rec->WorkFile, sourceAge);
        // Being written, or gone (the first pass's question): look again at the next check.
        if (shared == SharedTable::SharedState::Busy)
            continue;
        if (shared == SharedTable::SharedState::Rewritten) {
            if (rec->Modified) {
                const int answer = AskConfirmation(
                    QStringLiteral("Программа обнаружила изменение файла другим пользователем.\rФайл: ") +
                        rec->FileName +
                        QStringLiteral(
                            "\rПри этом Вы не сохранили изменения в этом файле.\rОбновить открытую "
                            "таблицу? Сохранение Вашей копии приведет к потере изменений другого "
                            "пользователя."),
                    mbOKCancel);
                if (answer != mrOk) {
                    // The new shared age is taken as seen: no question until the next change.
                    rec->Modified = true;
                    rec->SaveFileAges();
                    rec->SourceMapAge = sourceAge;
                    SendToMain(WM_TABLE_STATE_CHANGED, param);
                    continue;
                }
            }
            platform::WaitCursor wait;
            map.SetAutoRedraw(false);
            map.SetRedrawInterval(5000);
            FBusy = true;
            LastMessage.clear();
            bool ok = false;
            double copiedAge = -1;
            try {
                ok = RevertTableFiles(rec, &copiedAge);
            } catch (...) {
                FBusy = false;
                map.SetAutoRedraw(true);
                map.SetRedrawInterval(50);
                throw;
            }
            FBusy = false;
            map.SetAutoRedraw(true);
            map.SetRedrawInterval(50);
            wait.Done();
            if (!ok) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Операция: Обновление измененной из-вне таблицы \"") + rec->Name +
                              QStringLiteral("\"\rОшибка: ") + LastMessage);
                break;
            }
            rec->Modified = false;
            rec->SaveFileAges();
            rec->SourceMapAge = copiedAge;
            SendToMain(WM_TABLE_STATE_CHANGED, param);
            SendToMain(WM_TABLE_RELOADED, param);
            SendToMain(WM_TABLE_DATA_CHANGED, param);
            continue;
        }
        // The shared table is as it was: has another window written the working copy?
        try {
            reloadChangedWorkCopy(*rec, false);
        } catch (const std::exception& e) {
            // A working copy being written is read again at the next check.
            LastMessage = QString::fromUtf8(e.what());
        }
    }

    if (closed)
        LayersChanged();
}
