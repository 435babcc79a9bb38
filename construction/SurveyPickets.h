// Survey pickets (codes 50 and 51): every point of a comma or blank survey file handed over by the
// picket commands and the file opening (a TPicketImportRun, MapWindowHooks::ImportPickets) becomes a
// symbol in the run's style in the picket table prepared for it, with name, X, Y, height and (comma
// files) remark in fields 1 to 5.
//
// Decisions:
// - The file's numbers are taken in the picket table's own coordinate system (the map's numeric
//   system is set to it for the run; the frame puts the window's back).
// - A picket is written in one go with its values: a value the table refuses (a field of another
//   kind at that place) stops the import with "Операция: Создание объекта", and no point without its
//   values is left behind. Fields the table lacks at a position are left out.
#pragma once

void RegisterSurveyPickets();
