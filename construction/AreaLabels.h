// The map operation "Проставить площади": a text with the area of every selected polygon at its
// centre, as prefix + area in the chosen unit and decimals + suffix, optionally measured on the
// vertices rounded to a number of decimals (the polygon itself is left as it is).
#pragma once

struct TOperationRun;

void LabelAreas(TOperationRun& Run);
void RegisterAreaLabels();
