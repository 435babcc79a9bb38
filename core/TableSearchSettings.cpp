/*
 * Defines the run-wide search and query values as plain globals; a value added here needs its own
 * line in the reset.
 */
#include "core/TableSearchSettings.h"

QString SearchText;
bool SearchWholeWord = false;
bool SearchCaseSensitive = false;
QString SearchTableName;
QString SearchFieldName;
QString QueryTableName;
QString QueryCondition;

void ResetTableSearchSettings()
{
    SearchText.clear();
    SearchWholeWord = false;
    SearchCaseSensitive = false;
    SearchTableName.clear();
    SearchFieldName.clear();
    QueryTableName.clear();
    QueryCondition.clear();
}
