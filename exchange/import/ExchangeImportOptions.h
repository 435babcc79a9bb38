// The run-wide options of the exchange imports (IN4 and cadastral XML): which files, whether errors
// are shown, whether the import table is made anew, and the style of the imported objects. They
// start with every run of the program and are never saved; each dialog starts from the last use.
#pragma once

#include "core/tables/ExchangeImportTable.h"
#include "engine/Style.h"

struct TExchangeImportOptions {
    bool AllFilesInFolder = false;  // "Все файлы в директории"
    bool IncludeSubfolders = false; // "Искать и во вложенных папках"
    bool NoErrorMessages = false;   // "Не показывать ошибки импорта"
    bool CreateTable = true; // "Создать таблицу" (else "Добавить к существующей")
    // The import table and the object kinds last used.
    TExchangeImportTarget Target;
};

TExchangeImportOptions& ExchangeImportOptions();

// The style every imported object starts from: no fill, a solid black border 1 pixel wide, solid
// black lines 3 pixels wide.
engine::Style& ExchangeImportStyle();
engine::Style ExchangeImportStyleStart();

// Puts the options, the style and the object kinds (quarters off, plots on, land uses off,
// adjoining owners off, restrictions off) back to their start values; the program's start runs it.
void ResetExchangeImportOptions();
