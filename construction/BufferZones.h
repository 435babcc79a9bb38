// "Создание буферных зон": a polygon at a given distance around each selected object of the
// editable layer (points, texts, lines, polygons), or one around all of them, added to that layer
// without values; the objects themselves stay as they were.
//
// Decisions:
// - Plane layers take the work map's buffer (BufferFeatures), earth layers the engine's buffer in
//   the layer's system; the result is the same union of circles either way.
// - The segments per circle are brought into 3..100 before the buffer is made (a huge count would
//   exhaust memory), and the dialog shows the value used the next time.
// - A buffer takes a copy of the style of its object, the common one that of the first object.
#pragma once

struct TOperationRun;

void BuildBufferZones(TOperationRun& Run);
void RegisterBufferZones();
