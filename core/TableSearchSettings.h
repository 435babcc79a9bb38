// The last entries of the text search, find-and-replace and query dialogs, kept for the rest of
// the run (never written to the settings file) and offered again the next time.
#pragma once

#include <QString>

extern QString SearchText;       // "Что:", empty at start
extern bool SearchWholeWord;     // "Слово целиком", off at start
extern bool SearchCaseSensitive; // "Учитывать регистр", off at start
extern QString SearchTableName;  // the table last searched
extern QString SearchFieldName;  // the field last searched; empty means "(все)"

extern QString QueryTableName; // the table of the last query
extern QString QueryCondition; // its condition, lines joined by line breaks

// Puts every value above back to its start value.
void ResetTableSearchSettings();
