// Filters that keep edit controls to allowed characters or to a decimal number, and the clearing of
// grid rows. Edit windows call the filters on every change of the text.
#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QTableWidget;

// A number the user typed: blanks round it are dropped and the decimal sign may be "," or "." (both
// are typed in Russian and Ukrainian); digits, one decimal sign, a sign and an exponent only, and
// finite. False, with Value untouched, for a blank or any other text.
bool ReadTypedNumber(const QString& Text, double& Value);
bool ReadTypedNumber(const QLineEdit* Edit, double& Value);

// Removes every character not in Allowed; the caret moves left by one for each removed character that
// stood before it. Returns the number of characters removed.
int FilterEditChars(QLineEdit* Edit, const QString& Allowed);

// Keeps a decimal number: "," becomes ".", and a character goes when it is not a digit, "-" or ".",
// a "-" not in the first place, a second ".", or a digit beyond MaxIntDigits before the point or
// MaxFracDigits after it. The first removal of a call beeps once. Returns the number removed.
int FilterNumericEdit(QLineEdit* Edit, int MaxIntDigits, int MaxFracDigits);

// Replaces the beep of the edit filters (tests count beeps); an empty function restores
// QApplication::beep.
void SetEditFilterBeep(std::function<void()> Beep);

// Empties every cell below the fixed rows, then sets the row count to the fixed rows plus RowCount
// (at least one row). A grid keeps its fixed rows count in the dynamic property "FixedRows"
// (0 when absent: the header of a QTableWidget is not a row).
void ClearGridRows(QTableWidget* Grid, int RowCount);
