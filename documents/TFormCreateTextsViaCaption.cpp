/*
 * Writes a column's values onto the map as text objects placed at the centres of the source
 * objects. The command restores the dialog from DocumentParams, saves the accepted choices back,
 * finds the tables again and runs a function over the source records. ColumnValueText decides for
 * each record what is written or that the record is passed over. The source is only read; new
 * objects go to the target table, which may be the same one.
 */
#include "documents/TFormCreateTextsViaCaption.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceRecordRun.h"
#include "documents/StyleGlyph.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// The text of a value that counts as empty for its type.
bool isEmptyForm(engine::FieldType Type, const QString& Text)
{
    switch (Type) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Integer:
    case engine::FieldType::SmallInt:
    case engine::FieldType::Float: {
        // Zero in any of its written forms ("0", "0.00").
        bool number = false;
        // A failed conversion also returns 0, so the flag is needed to keep text that is not a
        // number from counting as zero.
        const double value = Text.toDouble(&number);
        return Text.isEmpty() || (number && value == 0);
    }
    case engine::FieldType::Date:
        return Text.isEmpty() || Text == QStringLiteral("0:00:00");
    case engine::FieldType::Logical:
        return false;
    // For the remaining types only a blank text is empty, so "0" in a character column is kept.
    default:
        return Text.isEmpty();
    }
}

} // namespace

std::optional<QString> ColumnValueText(const engine::RowValue& Value, bool SkipEmpty)
{
    const engine::Field& field = Value.Field();
    const QString text = Value.Value();
    // Logical values are settled from the typed data before the empty test, so "Нет" is written
    // even with SkipEmpty on.
    if (field.Type() == engine::FieldType::Logical)
        return Value.Data().toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    // The test uses the text as read, before decimals are applied. A numeric "0" gives no result
    // with SkipEmpty on; with it off and 2 decimals it goes on to become "0.00".
    if (SkipEmpty && isEmptyForm(field.Type(), text))
        return std::nullopt;
    // A blank text is excluded here because formatting the number would show a value where the
    // table has none. It falls through and comes back as an empty string, which is different from
    // no result.
    if (field.Type() == engine::FieldType::Numeric && !text.isEmpty()) {
        return FloatToStrFixed(field.Decimals(), Value.Data().toDouble());
    }
    return text;
}

TFormCreateTextsViaCaption::TFormCreateTextsViaCaption(const QStringList& Sources,
                                                       const QList<QStringList>& SourceFields,
                                                       const QStringList& Targets, QWidget* Parent)
    : TColumnObjectsDialog("FormCreateTextsViaCaption", QStringLiteral("Построить текстовые объекты"),
                           Sources, SourceFields, Targets, Parent)
{
    ComboBoxField = listBox(GroupBoxStyle, "ComboBoxField");
    BPickStyleText = styleButton(GroupBoxStyle, "BPickStyleText");
    CheckBoxSkipNull = checkBox(GroupBoxStyle, "CheckBoxSkipNull", "Пропускать пустые значения");
    placeRows({{"Поле:", ComboBoxField}, {"Стиль текста:", BPickStyleText}}, CheckBoxSkipNull);
    connect(BPickStyleText, &QPushButton::clicked, this, &TFormCreateTextsViaCaption::BPickStyleTextClick);
}

void TFormCreateTextsViaCaption::UpdateControls()
{
    // The sample is painted on the button colour of the current palette, so the icon blends into
    // its button.
    FSample = StyleGlyph(FStyle, TStyleGlyphKind::Text, palette().color(QPalette::Button));
    BPickStyleText->setIcon(QIcon(QPixmap::fromImage(FSample)));
}

void TFormCreateTextsViaCaption::ComboBoxTablesChange()
{
    const QStringList fields = sourceFields();
    ComboBoxField->clear();
    ComboBoxField->addItems(fields);
    // An empty field list leaves nothing selected, the case the field check in Validate is there
    // for.
    ComboBoxField->setCurrentIndex(fields.isEmpty() ? -1 : 0);
}

void TFormCreateTextsViaCaption::BPickStyleTextClick()
{
    pickStyle([](engine::Style& Style, QWidget* Parent) { return engine::PickText(Style, Parent); });
}

bool TFormCreateTextsViaCaption::Validate()
{
    return combosChosen({{ComboBoxTables, "Таблица не указана."},
                         {ComboBoxField, "Поле не указано."},
                         {ComboBoxDstTables, "Таблица не указана."}});
}

void CreateTextsFromColumn(MapWindowContext& M)
{
    MapLayersHost& layers = M;
    engine::Map& map = M.Map();
    // Unlike the source list, the targets are asked for without lfNoCosmetic, so the cosmetic
    // layer is not ruled out as a place for the texts.
    const TColumnObjectLayers lists = ListColumnObjectLayers(layers, lfEditable | lfNormal);

    TDocumentParams& r = DocumentParams;
    TFormCreateTextsViaCaption dialog(lists.Sources, lists.Fields, lists.Targets, M.DialogParent());
    dialog.FStyle = r.TextsStyle;
    // Selected before the field, because ComboBoxTablesChange rebuilds the field list and picks
    // its first entry.
    SelectRememberedTable(dialog.ComboBoxTables, r.TextsSourceTable);
    selectComboText(dialog.ComboBoxField, r.TextsField);
    SelectRememberedTable(dialog.ComboBoxDstTables, r.TextsTargetTable);
    dialog.CheckBoxSkipNull->setChecked(r.TextsSkipEmpty);
    dialog.UpdateControls();
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    // Saved before the tables are looked up, so the choices survive even when the command ends
    // without creating anything.
    r.TextsSourceTable = dialog.ComboBoxTables->currentText();
    r.TextsField = dialog.ComboBoxField->currentText();
    r.TextsStyle = dialog.FStyle;
    r.TextsTargetTable = dialog.ComboBoxDstTables->currentText();
    r.TextsSkipEmpty = dialog.CheckBoxSkipNull->isChecked();

    const std::optional<TColumnObjectTables> tables =
        FindColumnObjectTables(layers, r.TextsSourceTable, r.TextsTargetTable);
    if (!tables)
        return;
    TMapXLayer* source = tables->Source;
    TMapXLayer* target = tables->Target;
    engine::Dataset* dataset = tables->Data;
    engine::Layer& targetLayer = *target->Layer;
    // Style, field name and flag are copied, so the run works with fixed values whatever happens
    // to the shared DocumentParams meanwhile.
    const engine::Style style = r.TextsStyle;
    const QString field = r.TextsField;
    const bool skipEmpty = r.TextsSkipEmpty;
    // Only the target is listed as written, since the source records are not changed.
    RunOverSourceRecords(layers, *source->Layer, {&targetLayer}, QStringLiteral("Создание тестовых объектов"),
                         [&](engine::Feature& Record) {
                             const engine::RowValues values = dataset->RowValues(Record);
                             const std::optional<QString> text =
                                 ColumnValueText(values.Item(field), skipEmpty);
                             // Tests for a missing result, not for an empty string: with skipping
                             // off, a blank value still goes on to CreateText.
                             if (!text)
                                 return;
                             const engine::Point centre(Record.CenterX(), Record.CenterY());
                             const engine::Feature made =
                                 map.FeatureFactory().CreateText(centre, *text, 5, style);
                             engine::Feature added = targetLayer.AddFeature(made);
                             // As the text was created from the unrounded centre, its point is set
                             // once more on the added feature through the coordinate rounding.
                             // Update must follow to save the change.
                             SetFeaturePoint(added, map, centre);
                             added.Update();
                         });
}
