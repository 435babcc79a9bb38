// Readers and writers of the values of template and library files: the key and value of a line,
// the "Да"/"Нет" booleans, integers that may be page variables, and reals with "." as decimal point.
//
// Decisions:
// - Names and booleans are compared exactly, case included ("да" is not a boolean).
// - An integer is an optional sign and decimal digits that fit 32 bits, nothing around them;
//   anything else gives the default.
#pragma once

#include <QString>

// What ReadIntValue gives for a text beginning with "$": a page variable for ResolveVariable
// (model/TTemplate.h).
inline constexpr int VariableMarker = -666666;

// The largest length in millimetres (or page number) the model takes from a file; a larger one is
// held at it (and a smaller one at its negative), so that no sum of lengths overflows and no picture
// grows beyond a plotter's sheet.
inline constexpr int MaxTemplateLength = 10000;
int ClampTemplateLength(int Value);

// Line split at the first " = "; without it Key = Line and Value is empty. The value is taken as
// it stands (it may hold " = " itself).
void SplitKeyValue(const QString& Line, QString& Key, QString& Value);
// "Да" true, "Нет" false, anything else Default.
bool YesNoToBool(const QString& Text, bool Default);
QString BoolToYesNo(bool Value);
// VariableMarker for a text beginning with "$"; else the integer, or Default.
int ReadIntValue(const QString& Text, int Default);
// The real number of Text ("." decimal point, blanks around it ignored), or Default.
double ReadFloatValue(const QString& Text, double Default);
