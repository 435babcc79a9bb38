// The lists of distance and area units of the settings dialogs: a combo filled with the long
// names of the program's unit rows, and the code of the row chosen in it.
#pragma once

class QComboBox;

// Clears the combo and fills it with the long names of DistanceUnits (Kind 0 or 1) or AreaUnits
// (Kind 2), then selects the row with Code (none when absent).
void FillUnitCombo(int Kind, QComboBox* Combo, int Code);
// The code of the row chosen in a combo FillUnitCombo filled with Kind; Current when no row is chosen.
int ChosenUnitCode(int Kind, const QComboBox* Combo, int Current);
