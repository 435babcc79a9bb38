// The table grid's rules for one cell: the column of a field, the check and conversion of a typed
// value by the field's type with the warning the user reads, the width of a column, and which
// keys start typing into a cell.
//
// Decisions:
// - Numbers are read and written with "." whatever the locale; "nan" and "inf" are refused as
//   any other text that is no number.
// - A checked value must also convert to the field through the engine's conversion
//   (engine::Field::Convert); a number the field cannot hold is refused with the type's message.
// - Typing starts on Latin and Russian letters and on the Ukrainian і, ї, є, ґ (a program whose
//   users type Ukrainian must not drop their first keystroke).
#pragma once

#include "engine/storage/TableStorage.h"

#include <QChar>
#include <QString>

// One column of the grid (element 0, the selection column, is a logical column without a name).
struct TGridField {
    QString Name;
    int Type = 6; // 0 string, 1 numeric, 2 date, 3 integer, 4 small integer, 5 float, 6 logical
    int Width = 0;
    int Precision = 0;
    int Decimals = 0;
    engine::FieldDef Def; // the table column behind it
};

// The column of a dataset field.
TGridField GridFieldOf(const engine::FieldDef& Def);

// Checks Value (not empty) for Field: true with the text to write in Written, else false with the
// warning in Message.
bool CheckGridValue(const TGridField& Field, const QString& Value, QString& Written, QString& Message);

// The text a numeric field's stored value is shown as: exactly its decimals ("" stays "").
QString GridNumericText(const TGridField& Field, const QString& Stored);

// The characters a column is wide, by type.
int GridColumnChars(const TGridField& Field);

// A character that starts editing the current cell when typed on the grid.
bool IsTypingChar(QChar C);
