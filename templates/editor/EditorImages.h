// The template editor's own pictures: the object icons ImageListTempl (the icon numbers of the object
// library and standard object files index it) and the cursors "ZOOMIN", "ZOOMOUT" and "PAN" of the map
// tools, all drawn by code.
//
// Icons: 0 selection arrow, 1 point, 2 line, 3 rectangle, 4 region, 5 map, 6 text, 7 document,
// 8 picture, 9 group, 10 to 13 components (stamp, frame, table, title block), 14 hand, 15 table,
// 16 exchange file, 17 to 23 further component pictures.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QList>

const QList<QIcon>& ImageListTempl();
// The icon of number Index; a null icon outside the list.
QIcon TemplIcon(int Index);

enum TEditorCursor { crZoomIn = 101, crZoomOut = 102, crPan = 103 };
QCursor EditorCursor(TEditorCursor Cursor);
