// The dialog "Построить точечные объекты" and CreatePointsFromColumns, which makes a point symbol
// from the X and Y columns of each record of a table of the map window: as a new object of a chosen
// table, or in place of the record's own object (its values kept).
//
// Decisions:
// - X and Y are read as text with "." as the decimal separator; a record where either does not
//   convert (empty, "12,5", letters) gets no point, the others do.
// - New objects get their point rounded by the program's coordinate precision; the map's numeric
//   coordinate system is as before when the run ends, whatever the way out.
#pragma once

#include "documents/ColumnObjectsDialog.h"

class MapWindowContext;

class TFormCreatePointsViaXY : public TColumnObjectsDialog {
    Q_OBJECT
public:
    // Sources with the field names of each (same order), Targets the editable tables.
    TFormCreatePointsViaXY(const QStringList& Sources, const QList<QStringList>& SourceFields,
                           const QStringList& Targets, QWidget* Parent = nullptr);

    QComboBox* ComboBoxX = nullptr;
    QComboBox* ComboBoxY = nullptr;
    QPushButton* BPickStylePoint = nullptr;
    QComboBox* ComboBoxTypeCreate = nullptr;

    // Redraws the sample; the mode list is enabled only when source and target are one table
    // (otherwise "Добавить новые объекты" is forced).
    void UpdateControls() override;
    bool Validate() override;
    // The field lists of the chosen source; X gets the first field, Y the second.
    void ComboBoxTablesChange() override;
    void BPickStylePointClick();
};

// "Создать точечные объекты" on map window M.
void CreatePointsFromColumns(MapWindowContext& M);
