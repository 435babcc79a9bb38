/*
 * Keeps the last issued object number in the first row of cadastre.tab and hands out blocks of
 * numbers that follow it. Taking and returning numbers share one order: check the arguments, hold
 * the table's lock, announce the write, re-read the table, then compute and store the new counter.
 * The plain read and write functions at the bottom of that path take no lock themselves, so a
 * caller that changes the counter from its current value must already hold it.
 */
#include "cadastre/ObjectCounter.h"

#include "app/commands/WindowMessages.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableKinds.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Style.h"

namespace {

const QString CounterField = QStringLiteral("nnn");

// The map's record of cadastre.tab with its counter field; nullptr when there is none.
TMapXLayer* CounterRecord(MapLayersHost& Layers)
{
    TMapXLayer* record = Layers.FindLayer(QStringLiteral("cadastre"));
    if (!record || !record->Layer)
        return nullptr;
    for (const engine::FieldDef& column : record->Layer->Columns())
        if (column.Name.compare(CounterField, Qt::CaseInsensitive) == 0)
            return record;
    return nullptr;
}

// The announcement of a write to the main window: the watch pauses and the table's wait marker
// stands until the object goes.
class TableWriteAnnouncement {
public:
    TableWriteAnnouncement(MapLayersHost& Layers, const QString& TableFile)
        : Layers_(Layers), Table_(TableFile)
    {
        send(0);
    }
    ~TableWriteAnnouncement() { send(1); }
    TableWriteAnnouncement(const TableWriteAnnouncement&) = delete;
    TableWriteAnnouncement& operator=(const TableWriteAnnouncement&) = delete;

private:
    void send(int Stage)
    {
        // The table name travels beside the message in MessageTextArg, so it is set again right
        // before both sends.
        MessageTextArg = Table_;
        Layers_.SendToMain(WM_MAIN_WATCH_TABLES, Stage);
    }
    MapLayersHost& Layers_;
    QString Table_;
};

// First is the number after the stored counter, and the counter moves to the last number of the
// block. With 41 stored and Count 3, 44 is written and First is 42, so the caller owns 42 to 44.
// On failure First stays 0.
bool TakeNumbers(MapLayersHost& Layers, int Count, int& First)
{
    First = 0;
    // Nothing of the table is read before the lock is held: another instance may be writing it.
    TMapXLayer* record = Layers.FindLayer(QStringLiteral("cadastre"));
    if (!record || !record->Layer || record->IsReadOnly() || record->FileName.isEmpty() || Count < 1)
        return false;
    const QString table = DecodeFileName(record->FileName);
    ObjectCounterLock lock(table);
    if (!lock.Take()) {
        ShowWarning(ObjectCounterBusyText());
        return false;
    }
    // Declared after the lock, so it is destroyed first: the closing announcement goes out while
    // the lock is still held, on every way out.
    TableWriteAnnouncement announcement(Layers, table);
    try {
        // Another instance may have issued numbers since this one read the table.
        if (!RefreshLayer(*record->Layer, false) || !CounterRecord(Layers))
            return false;
        const int last = ReadObjectCounter(Layers);
        if (!WriteObjectCounter(Layers, last + Count))
            return false;
        First = last + 1;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int ReadObjectCounter(MapLayersHost& Layers)
{
    try {
        TMapXLayer* record = CounterRecord(Layers);
        if (!record)
            return 0;
        const engine::Features all = record->Layer->AllFeatures();
        if (all.Count() == 0)
            return 0;
        // KeyValue reads whichever field is the key, so nnn has to be selected before the row is
        // asked.
        record->Layer->SetKeyField(CounterField);
        bool ok = false;
        const int value = all.Item(1).KeyValue().trimmed().toInt(&ok);
        return ok ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool WriteObjectCounter(MapLayersHost& Layers, int Value)
{
    try {
        TMapXLayer* record = CounterRecord(Layers);
        if (!record || record->IsReadOnly())
            return false;
        engine::Layer& layer = *record->Layer;
        const engine::Features all = layer.AllFeatures();
        engine::Feature counter;
        if (all.Count() > 0) {
            counter = all.Item(1);
        } else {
            // The style is a copy, so the symbol chosen for the counter's point does not change
            // CurrentStyle.
            engine::Style style = CurrentStyle;
            style.SetSymbolCharacter(1);
            counter =
                layer.AddFeature(Layers.Map().FeatureFactory().CreateSymbol(engine::Point(0, 0), style));
        }
        layer.SetKeyField(CounterField);
        counter.SetKeyValue(QString::number(Value));
        layer.UpdateFeature(counter);
        RefreshLayer(layer, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IssueObjectNumber(MapLayersHost& Layers, int& Number)
{
    return TakeNumbers(Layers, 1, Number);
}

bool ReserveObjectNumbers(MapLayersHost& Layers, int Count, int& First)
{
    return TakeNumbers(Layers, Count, First);
}

// With 42 to 44 reserved and 42 used, a call with 43 and 44 stores 42, and the next issue gives 43
// again. If another instance has meanwhile taken 45, the counter no longer equals Last and nothing
// is written.
bool ReturnObjectNumbers(MapLayersHost& Layers, int First, int Last)
{
    TMapXLayer* record = Layers.FindLayer(QStringLiteral("cadastre"));
    // First of at least 1 keeps the value written back, First - 1, from going below zero.
    if (!record || !record->Layer || record->IsReadOnly() || record->FileName.isEmpty() || First < 1 ||
        Last < First)
        return false;
    const QString table = DecodeFileName(record->FileName);
    ObjectCounterLock lock(table);
    if (!lock.Take())
        return false;
    TableWriteAnnouncement announcement(Layers, table);
    try {
        if (!RefreshLayer(*record->Layer, false) || !CounterRecord(Layers) ||
            ReadObjectCounter(Layers) != Last)
            return false;
        return WriteObjectCounter(Layers, First - 1);
    } catch (const std::exception&) {
        return false;
    }
}
