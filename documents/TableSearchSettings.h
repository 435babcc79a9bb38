// The last entries of the table tools' dialogs (text search, find and replace, queries, column
// update, selection by style, record ranges), kept for the rest of the run (never written to the
// settings file) and offered again the next time.
#pragma once

#include <QString>

extern QString SearchText;       // "Что:", empty at start
extern bool SearchWholeWord;     // "Слово целиком", off at start
extern bool SearchCaseSensitive; // "Учитывать регистр", off at start
extern QString SearchTableName;  // the table last searched
extern QString SearchFieldName;  // the field last searched; empty means "(все)"

// Find and replace: "Заменить на:" and "Удалить:" с .. по.
extern bool ReplaceEnabled;
extern QString ReplaceText;
extern bool DeleteEnabled;
extern int DeleteStart;
extern int DeleteLength;

extern QString QueryTableName; // the table of the last query
extern QString QueryCondition; // its condition, lines joined by line breaks

// Column update: target table and field, "Только выделенные", the function (8 "Значение" at
// start), source table and field, the precision (5 "как есть" at start), "Значение:" and
// "Добавить значение".
extern QString UpdateTableName;
extern QString UpdateFieldName;
extern bool UpdateOnlySelected;
extern int UpdateFunction;
extern QString UpdateSourceTable;
extern QString UpdateSourceField;
extern int UpdatePrecision;
extern QString UpdateValue;
extern bool UpdateAddValue;

// Selection by style: the table, the kind (-1 none at start) and the check boxes.
extern QString StyleSelectTable;
extern int StyleSelectKind;
extern bool StyleSelectFill;
extern bool StyleSelectBorder;
extern bool StyleSelectFont;
extern bool StyleSelectSymbol;
extern bool StyleSelectInView;

// Record ranges: the table and the positions "С:" and "По:".
extern QString RecordRangeTable;
extern int RecordRangeStart;
extern int RecordRangeEnd;

// Puts every value above back to its start value.
void ResetTableSearchSettings();
