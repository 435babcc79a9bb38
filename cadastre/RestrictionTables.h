// "Создание таблиц зон ограничений" and "База обращений (карта)": the restriction-zone tables (a
// line table and a zone table "зона_" + kind for every kind chosen) and the map base of requests
// "Grado/заяви.tab" in the program folder, each made and opened in the active map window.
//
// Decisions:
// - Zone tables are made all or nothing, as the catalogue's (CreateTableSet). Existing line tables
//   are asked about by the dialog; an existing zone table whose line table is absent (the dialog did
//   not ask) brings "Файл: \"<path>\" существует. Перезаписать?" naming the first one before anything
//   is made, and Cancel makes nothing.
// - A table that cannot be made, and a requests base that cannot be created, are reported with
//   LastMessage in the error box.
#pragma once

#include "engine/Fields.h"

#include <QString>

class MainWindowContext;

// The handlers of ACT_OGR_CREATE and ACT_GRAD_BAZA_PISMA.
void ACT_OGR_CREATEExecute(MainWindowContext& Main);
void ACT_GRAD_BAZA_PISMAExecute(MainWindowContext& Main);

// The fields of a line table (nnn) and of a zone table (nnn and the six document fields).
engine::Fields ZoneLineTableFields();
engine::Fields ZoneTableFields();
// The path of the requests base in the program folder.
QString RequestsBasePath();

// Called after each zone table is made in the staging folder, with its index (tests throw from it).
extern void (*ZoneTableStagedHook)(int Index);
