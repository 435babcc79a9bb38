// "Раскрасить произвольными цветами" (code 64): every selected polygon and polyline of the editable
// layer gets a palette colour drawn at random, on its own style or on one main style for all.
//
// Decisions:
// - The main style's line part is its border, so polylines take the polygons' border line.
// - Fill and line of one object get the same colour; points and texts keep their style.
// - A failure ends the run with its error box; objects restyled before keep their new style.
#pragma once

void RegisterRandomColours();
