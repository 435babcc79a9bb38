#include "documents/TableSearchSettings.h"

QString SearchText;
bool SearchWholeWord = false;
bool SearchCaseSensitive = false;
QString SearchTableName;
QString SearchFieldName;

bool ReplaceEnabled = false;
QString ReplaceText;
bool DeleteEnabled = false;
int DeleteStart = 0;
int DeleteLength = 0;

QString QueryTableName;
QString QueryCondition;

QString UpdateTableName;
QString UpdateFieldName;
bool UpdateOnlySelected = false;
int UpdateFunction = 8;
QString UpdateSourceTable;
QString UpdateSourceField;
int UpdatePrecision = 5;
QString UpdateValue;
bool UpdateAddValue = false;

QString StyleSelectTable;
int StyleSelectKind = -1;
bool StyleSelectFill = false;
bool StyleSelectBorder = false;
bool StyleSelectFont = false;
bool StyleSelectSymbol = false;
bool StyleSelectInView = false;

QString RecordRangeTable;
int RecordRangeStart = 0;
int RecordRangeEnd = 0;

void ResetTableSearchSettings()
{
    SearchText.clear();
    SearchWholeWord = false;
    SearchCaseSensitive = false;
    SearchTableName.clear();
    SearchFieldName.clear();
    ReplaceEnabled = false;
    ReplaceText.clear();
    DeleteEnabled = false;
    DeleteStart = 0;
    DeleteLength = 0;
    QueryTableName.clear();
    QueryCondition.clear();
    UpdateTableName.clear();
    UpdateFieldName.clear();
    UpdateOnlySelected = false;
    UpdateFunction = 8;
    UpdateSourceTable.clear();
    UpdateSourceField.clear();
    UpdatePrecision = 5;
    UpdateValue.clear();
    UpdateAddValue = false;
    StyleSelectTable.clear();
    StyleSelectKind = -1;
    StyleSelectFill = false;
    StyleSelectBorder = false;
    StyleSelectFont = false;
    StyleSelectSymbol = false;
    StyleSelectInView = false;
    RecordRangeTable.clear();
    RecordRangeStart = 0;
    RecordRangeEnd = 0;
}
