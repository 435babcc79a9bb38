// Rounding every coordinate of the selected objects of the editable layer to a chosen number of
// decimals, in place (code 49).
//
// Decisions:
// - An editable layer whose selection holds no object is told so ("На редактируемом слое нет
//   выделенных объектов...") and nothing changes.
#pragma once

void RegisterRoundCoordinates();
