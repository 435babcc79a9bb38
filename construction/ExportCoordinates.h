// The map operation "Экспорт координат": the options dialog, then the coordinate catalogue of the
// selected objects in the text window, where the user reads, prints or saves it.
#pragma once

struct TOperationRun;

void ExportCoordinates(TOperationRun& Run);
void RegisterExportCoordinates();
