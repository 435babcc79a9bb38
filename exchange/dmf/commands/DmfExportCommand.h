// "Сохранить в Digitals DMF": the save dialog of the DMF export around its headless run (DmfExport),
// with the main window's progress window and its Stop.
#pragma once

class MapWindowContext;

// Writes Window's catalogue into the DMF file the user chooses (the linked file by default); nothing
// without a window with a catalogue.
void ExportDmf(MapWindowContext* Window);
