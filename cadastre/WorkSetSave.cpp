/*
 * Writes the edited working objects back over the catalogue in two phases. The first gathers the
 * keys from the working plots and land uses and reads the old and new objects of the tables into a
 * plan; nothing is changed yet, so an error there only needs a message. The second writes the plan
 * through a CatalogueRowKeeper, which must see each change so that it can put the rows back when a
 * later one fails. The plan holds plain pointers to the layer records, which therefore have to
 * stay open until the writing is over.
 */
#include "cadastre/WorkSetSave.h"

#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/TFormCadEditBase.h"
#include "core/base/Messages.h"
#include "core/layers/MapLayersHost.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "platform/WaitCursor.h"

#include <QGuiApplication>
#include <vector>

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString ParentId = QStringLiteral("parent_id");

struct TCopyTable {
    const char* Source;
    const char* Target;
    const char* KeyField;
};

// The place in this list decides what is still copied when a layer is missing: without "ugodie"
// the quarters and plots go and the six tables after them stay as they are.
const TCopyTable CopyOrder[] = {
    {"kvartal", "kvartal_cdb", "obj_id"},
    {"dilanka", "dilanka_cdb", "obj_id"},
    {"ugodie", "ugodie_cdb", "parent_id"},
    {"ogranichenie", "ogranichenie_cdb", "parent_id"},
    {"smezhiniki", "smezhiniki_cdb", "parent_id"},
    {"tohki", "tohki_cdb", "parent_id"},
    {"uzly", "uzly_cdb", "parent_id"},
    {"dliny", "dliny_cdb", "parent_id"},
};

// An engine failure of one table, shown with the working layer's name.
class CopyError : public std::runtime_error {
public:
    CopyError(const QString& Source, const QString& Message)
        : std::runtime_error(Message.toStdString()), Source(Source), Message(Message)
    {
    }
    // Kept as QString beside what(), so the message box gets the table and the text without
    // converting back.
    QString Source, Message;
};

// The objects of one key: the working ones and the catalogue's they replace.
struct TKeyCopy {
    TMapXLayer* Source = nullptr;
    TMapXLayer* Target = nullptr;
    // Paired by index when both have the same length; otherwise To is the list to delete and From
    // the list to add.
    std::vector<engine::Feature> From, To;
};

// A vector gives WriteCopy the count and the access by position that it pairs the objects with.
std::vector<engine::Feature> Items(const engine::Features& Found)
{
    std::vector<engine::Feature> items;
    for (const engine::Feature& f : Found)
        items.push_back(f);
    return items;
}

QStringList CollectKeys(MapLayersHost& Layers, TMapXLayer& Plots)
{
    // Plots 7 and 8 of quarter 3 with land use 9 give 7, 3, 8, 3, 9. The repeats are dropped
    // later, table by table.
    QStringList keys;
    for (const engine::Feature& plot : Plots.Layer->AllFeatures()) {
        QString id, parent;
        ReadFeatureIdField(Plots, plot, id, ObjId);
        // A plot without a number is left out together with its parent.
        if (id == QLatin1String("0"))
            continue;
        keys << id;
        ReadFeatureIdField(Plots, plot, parent, ParentId);
        if (parent != QLatin1String("0"))
            keys << parent;
    }
    TMapXLayer* landUses = Layers.FindLayer(QStringLiteral("ugodie"));
    // The mark is tested as well as the name, so a layer that merely happens to be called "ugodie"
    // does not lend its numbers.
    if (landUses && landUses->Layer && landUses->IsWorkSet) {
        for (const engine::Feature& landUse : landUses->Layer->AllFeatures()) {
            QString id;
            ReadFeatureIdField(*landUses, landUse, id, ObjId);
            if (id != QLatin1String("0"))
                keys << id;
        }
    }
    return keys;
}

// Every key's objects of every table in the copy order, up to the first table that is not open.
std::vector<TKeyCopy> PlanCopies(MapLayersHost& Layers, const QStringList& Keys)
{
    std::vector<TKeyCopy> copies;
    for (const TCopyTable& table : CopyOrder) {
        const QString sourceName = QLatin1String(table.Source);
        TMapXLayer* source = Layers.FindLayer(sourceName);
        TMapXLayer* target = Layers.FindLayer(QLatin1String(table.Target));
        if (!source || !source->Layer || !target || !target->Layer)
            break;
        QStringList done;
        for (const QString& key : Keys) {
            // Planned twice, a key whose object counts differ would have its old rows deleted
            // twice and its new ones added twice.
            if (done.contains(key))
                continue;
            done << key;
            try {
                TKeyCopy copy;
                copy.Source = source;
                copy.Target = target;
                copy.From = Items(FindObjectsById(*source, QLatin1String(table.KeyField), key));
                if (copy.From.empty())
                    continue;
                copy.To = Items(FindObjectsById(*target, QLatin1String(table.KeyField), key));
                copies.push_back(std::move(copy));
            } catch (const std::exception& e) {
                // The layer's name is attached here, because the caller can no longer tell which
                // table failed.
                throw CopyError(source->Name, EditorErrorText(e));
            }
        }
    }
    return copies;
}

// The values of a working object for a catalogue row, column by column (both tables have the
// catalogue table's fields).
engine::RowValues ValuesFor(const engine::Dataset& Target, const engine::Feature& Row,
                            const engine::Feature& From)
{
    // Starting from the catalogue's own values keeps its set of columns. Working columns are
    // counted from 0 and these from 1, hence source[i - 1]; where the working row is shorter, the
    // remaining columns keep what they had.
    engine::RowValues values = Target.RowValues(Row);
    const QList<QVariant> source = From.Layer()->RowData(From.FeatureKey());
    for (int i = 1; i <= values.Count() && i <= source.size(); ++i)
        values.Item(i).SetValue(source[i - 1]);
    return values;
}

void WriteCopy(CatalogueRowKeeper& Keeper, const TKeyCopy& Copy)
{
    const engine::Dataset* dataset = Copy.Target->GetDataset();
    // Thrown, not skipped, so that the tables already written are put back.
    if (!dataset)
        throw engine::MapEngineError(QStringLiteral("Нет набора данных слоя ") + Copy.Target->Name);
    // With two objects on both sides the two rows are overwritten and keep their feature keys;
    // with three against two, two are deleted and three added. Both lists empty cannot occur, as
    // the plan drops keys without working objects.
    if (Copy.From.size() == Copy.To.size()) {
        for (size_t i = 0; i < Copy.From.size(); ++i) {
            // The planned object serves only as the key here; the row to change is fetched anew.
            engine::Feature row = Copy.Target->Layer->GetFeatureByID(Copy.To[i].FeatureKey());
            const engine::RowValues values = ValuesFor(*dataset, row, Copy.From[i]);
            row.SetGeometry(Copy.From[i].Geometry());
            row.SetStyle(Copy.From[i].Style());
            Keeper.Write(row, &values);
        }
        return;
    }
    // Deleting first does not touch the new objects, which live in the working layer.
    for (const engine::Feature& old : Copy.To)
        Keeper.Delete(old);
    for (const engine::Feature& from : Copy.From) {
        // An empty feature stands for the row that does not exist yet.
        const engine::RowValues values = ValuesFor(*dataset, engine::Feature(), from);
        Keeper.Add(*Copy.Target->Layer, from, &values);
    }
}

void ShowCopyError(const QString& Source, const QString& Message)
{
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Ошибка: Обновление объектов (таблица ") + Source +
                                            QStringLiteral("). Подробности: ") + Message);
}

} // namespace

void SaveWorkSetToCatalogue(MapLayersHost& Layers)
{
    if (AskConfirmation(QStringLiteral("Вы уверены, что хотите сохранить изменения в кадастровом каталоге?"),
                        mbYes | mbCancel) == mrCancel)
        return;
    TMapXLayer* plots = Layers.FindLayer(QStringLiteral("dilanka"));
    if (!plots || !plots->Layer || !plots->IsWorkSet)
        return;
    platform::WaitCursor cursor;
    std::vector<TKeyCopy> copies;
    try {
        copies = PlanCopies(Layers, CollectKeys(Layers, *plots));
    } catch (const CopyError& e) {
        ShowCopyError(e.Source, e.Message);
        // Nothing has been written at this point, so there is nothing to put back.
        return;
    }
    TLayersUpdateGuard bracket(Layers);
    CatalogueRowKeeper keeper(Layers.Map());
    // Remembers the table being written for the message. When Finish() fails it names the last
    // table copied.
    QString source;
    try {
        for (const TKeyCopy& copy : copies) {
            source = copy.Source->Name;
            WriteCopy(keeper, copy);
        }
        // Inside the try, so that a failure at the very end undoes the whole save as well.
        keeper.Finish();
    } catch (const std::exception& e) {
        QString failures;
        // Taken before the rows are put back, so that the original error leads and failures of the
        // undoing are appended to it.
        QString text = EditorErrorText(e);
        if (!keeper.PutBack(failures))
            text += QStringLiteral("\rНе удалось вернуть прежнее состояние:\r") + failures;
        ShowCopyError(source, text);
    }
}
