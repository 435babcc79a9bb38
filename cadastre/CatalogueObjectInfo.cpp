/*
 * Opens the attribute editor that fits one object and writes the confirmed values back. The object
 * leads to its layer record, the record's table name and erase_id choose the editor class, and the
 * dataset fills it. Each step before the dialog can end the run, so the table is untouched until
 * the user confirms. The write runs inside an update guard, and a land-use object gets its code
 * label written after its row.
 */
#include "cadastre/CatalogueObjectInfo.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/TFormCadEditDilanka.h"
#include "cadastre/TFormCadEditDilankaUmovna.h"
#include "cadastre/TFormCadEditKvartal.h"
#include "cadastre/TFormCadEditOgranichenie.h"
#include "cadastre/TFormCadEditUgodie.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Layer.h"

#include <functional>
#include <memory>

void EditCatalogueObject(MapWindowContext& Window, const engine::Feature* Feature, bool AtCursor,
                         bool FromSelection)
{
    // 1. The object.
    engine::Feature object;
    // A given feature wins; AtCursor and FromSelection count only when Feature is null.
    if (Feature)
        object = *Feature;
    else if (!Window.PickFeature(AtCursor, FromSelection, object))
        return;
    // 2. Its layer.
    engine::Layer* engineLayer = object.Layer();
    // The flags and table name used below belong to the layer record, not to the engine layer, so
    // the record is looked up by name. An object without a layer gives nullptr and ends in the
    // warning.
    TMapXLayer* layer = engineLayer ? Window.FindLayer(engineLayer->Name()) : nullptr;
    if (!layer || !layer->Layer || !(layer->IsCatalogue || layer->IsWorkSet)) {
        ShowWarning(QStringLiteral("Выделите объект из кадастрового каталога."));
        return;
    }
    // 3. Its number.
    QString id, eraseId;
    ReadFeatureIdField(*layer, object, id, QStringLiteral("obj_id"));
    // "0" also stands for a missing obj_id column, an unreadable value or a text that is not an
    // integer, so this one test covers them too.
    if (id == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации."));
        return;
    }
    ReadFeatureIdField(*layer, object, eraseId, QStringLiteral("erase_id"));
    // Matters for the dilanka table only, where it picks between two editors. A table without
    // erase_id reads "0" and so gives false.
    const bool conditional = eraseId != QStringLiteral("0");
    const bool viewOnly = layer->ReadOnly;
    // 4. The linked layers.
    const QString suffix = layer->IsCatalogue ? QStringLiteral("_cdb") : QString();
    // Links stay within one set of tables: a catalogue object looks for "kvartal_cdb", a
    // working-set object for "kvartal".
    TMapXLayer* kvartal = FindLayerByName(Window.LayerRecords(), QStringLiteral("kvartal") + suffix);
    TMapXLayer* dilanka = FindLayerByName(Window.LayerRecords(), QStringLiteral("dilanka") + suffix);
    // 5. The editor of the table.
    const QString table = layer->WorkTableName();
    std::unique_ptr<TFormCadEditBase> editor;
    // Extra reading step after ReadFeature; it succeeds at once unless the land-use branch
    // replaces it.
    std::function<bool()> prepare = [] { return true; };
    // Not an owner: it points into the dialog that editor holds until the function returns, and
    // stays null for the other tables.
    TFormCadEditUgodie* landUse = nullptr;
    if (table == QStringLiteral("kvartal")) {
        editor = std::make_unique<TFormCadEditKvartal>(Window.DialogParent());
    } else if (table == QStringLiteral("dilanka") && !conditional) {
        auto dialog = std::make_unique<TFormCadEditDilanka>(Window.DialogParent());
        dialog->FKvartalLayer = kvartal;
        editor = std::move(dialog);
    } else if (table == QStringLiteral("dilanka")) {
        auto dialog = std::make_unique<TFormCadEditDilankaUmovna>(Window.DialogParent());
        dialog->FKvartalLayer = kvartal;
        dialog->FDilankaLayer = dilanka;
        editor = std::move(dialog);
    } else if (table == QStringLiteral("ugodie")) {
        auto dialog = std::make_unique<TFormCadEditUgodie>(Window.DialogParent());
        landUse = dialog.get();
        dialog->FDilankaLayer = dilanka;
        engine::Layer& own = *layer->Layer;
        prepare = [landUse, &object, &own] { return landUse->ReadCodeLabel(object, own); };
        editor = std::move(dialog);
    } else if (table == QStringLiteral("ogranichenie")) {
        auto dialog = std::make_unique<TFormCadEditOgranichenie>(Window.DialogParent());
        dialog->FDilankaLayer = dilanka;
        dialog->FOwnLayer = layer;
        editor = std::move(dialog);
    } else {
        ShowWarning(QStringLiteral("Объект не имеет диалоговых свойств."));
        return;
    }
    engine::Dataset* dataset = layer->GetDataset();
    // The order matters: the dataset is tested before it is dereferenced, and the code label is
    // read after the feature.
    if (!dataset || !editor->ReadFeature(object, *dataset, Window.Map()) || !prepare())
        return;
    editor->FViewOnly = viewOnly;
    // A read-only table has nothing to write to.
    if (editor->ShowModal() == mrCancel || viewOnly)
        return;
    // Opened after the dialog has closed, so the bracket does not span the time the user spends
    // editing.
    TLayersUpdateGuard bracket(Window);
    // The label is written only when the row was, so a failed write does not leave a label with
    // newer text than its row.
    if (editor->WriteFeature(object, *dataset, Window.Map(), -1) && landUse)
        landUse->WriteCodeLabel(object, *layer->Layer);
    // Reached after a false result too, since that result decides only about the label.
    bracket.Finish();
}
