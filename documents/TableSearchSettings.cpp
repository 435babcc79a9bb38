/*
 * Holds one shared set, built on first use; resetting overwrites it in place, so references stay
 * valid.
 */
#include "documents/TableSearchSettings.h"

TTableSearchSettings& TableSearchSettings()
{
    static TTableSearchSettings Entries;
    return Entries;
}

void ResetTableSearchSettings()
{
    TableSearchSettings() = TTableSearchSettings{};
}
