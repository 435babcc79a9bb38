// The last entries of the table tools' dialogs (text search, find and replace, queries, column
// update, selection by style, record ranges), kept for the rest of the run (never written to the
// settings file) and offered again the next time. Each dialog keeps its own group.
#pragma once

#include <QString>

struct TTextSearchEntries {
    QString Text;               // "Что:", empty at start
    bool WholeWord = false;     // "Слово целиком"
    bool CaseSensitive = false; // "Учитывать регистр"
    QString TableName;          // the table last searched
    QString FieldName;          // the field last searched; empty means "(все)"
};

// Find and replace: "Заменить на:" and "Удалить:" с .. по.
struct TReplaceEntries {
    bool ReplaceEnabled = false;
    QString ReplaceText;
    bool DeleteEnabled = false;
    int DeleteStart = 0;
    int DeleteLength = 0;
};

struct TQueryEntries {
    QString TableName; // the table of the last query
    QString Condition; // its condition, lines joined by line breaks
};

// Column update: target table and field, "Только выделенные", the function ("Значение" at start),
// source table and field, the precision ("как есть" at start), "Значение:" and "Добавить значение".
struct TColumnUpdateEntries {
    QString TableName;
    QString FieldName;
    bool OnlySelected = false;
    int Function = 8;
    QString SourceTable;
    QString SourceField;
    int Precision = 5;
    QString Value;
    bool AddValue = false;
};

// Selection by style: the table, the kind (-1 none at start) and the check boxes.
struct TStyleSelectEntries {
    QString Table;
    int Kind = -1;
    bool Fill = false;
    bool Border = false;
    bool Font = false;
    bool Symbol = false;
    bool InView = false;
};

// Record ranges: the table and the positions "С:" and "По:".
struct TRecordRangeEntries {
    QString Table;
    int Start = 0;
    int End = 0;
};

struct TTableSearchSettings {
    TTextSearchEntries Search;
    TReplaceEntries Replace;
    TQueryEntries Query;
    TColumnUpdateEntries Update;
    TStyleSelectEntries StyleSelect;
    TRecordRangeEntries RecordRange;
};

// The run's one set of last entries.
TTableSearchSettings& TableSearchSettings();

// Puts every entry back to its start value.
void ResetTableSearchSettings();
