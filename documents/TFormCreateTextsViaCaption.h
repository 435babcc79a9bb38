// The dialog "Построить текстовые объекты" and CreateTextsFromColumn, which puts the value of one
// column of each record of a table as a text object at the centre of the record's object, into a
// chosen table of the map window.
//
// Decisions:
// - The shown text follows the field type: a decimal field with exactly its number of decimals
//   (12.5 in a field of 2 decimals reads "12.50"), a logical field "Да" or "Нет", the others as read.
// - "Пропускать пустые значения" passes over an empty value and the empty forms of numbers ("0")
//   and times ("0", "0.00", "0:00:00"); a logical field is never passed over.
#pragma once

#include "documents/ColumnObjectsDialog.h"

#include <optional>

class QCheckBox;
class MapWindowContext;
namespace engine {
class RowValue;
}

class TFormCreateTextsViaCaption : public TColumnObjectsDialog {
    Q_OBJECT
public:
    TFormCreateTextsViaCaption(const QStringList& Sources, const QList<QStringList>& SourceFields,
                               const QStringList& Targets, QWidget* Parent = nullptr);

    QComboBox* ComboBoxField = nullptr;
    QPushButton* BPickStyleText = nullptr;
    QCheckBox* CheckBoxSkipNull = nullptr;

    // The sample is "Aa" in the style.
    void UpdateControls() override;
    bool Validate() override;
    void ComboBoxTablesChange() override;
    void BPickStyleTextClick();
};

// The text a value gets (see Decisions); none when SkipEmpty passes it over.
std::optional<QString> ColumnValueText(const engine::RowValue& Value, bool SkipEmpty);

// "Создать текстовые объекты" on map window M.
void CreateTextsFromColumn(MapWindowContext& M);
