/*
 * Fills a combo with unit rows and turns the chosen row back into its code by position, so both
 * functions need the same Kind and an unchanged row list between them.
 */
#include "core/gui/UnitCombos.h"

#include "core/settings/MapGlobal.h"

#include <QComboBox>

void FillUnitCombo(int Kind, QComboBox* Combo, int Code)
{
    if (!Combo)
        return;
    const QList<mxUnitRec>& rows = Kind == 2 ? AreaUnits : DistanceUnits;
    Combo->clear();
    int selected = -1;
    for (const mxUnitRec& r : rows) {
        // count() is read before the row is added, so it is that row's index; the first of equal
        // codes wins.
        if (selected < 0 && r.Code == Code)
            selected = Combo->count();
        Combo->addItem(r.LongName);
    }
    Combo->setCurrentIndex(selected);
}

int ChosenUnitCode(int Kind, const QComboBox* Combo, int Current)
{
    if (!Combo)
        return Current;
    const QList<mxUnitRec>& rows = Kind == 2 ? AreaUnits : DistanceUnits;
    const int row = Combo->currentIndex();
    return row >= 0 && row < rows.size() ? rows.at(row).Code : Current;
}
