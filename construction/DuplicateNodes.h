// The map operation "Удалить дубликаты узлов": in the selected polygons and polylines of the editable
// layer every vertex closer than FindDublsRadius to the vertex kept before it is removed; when the
// pair is the last two stored points, the one before the last goes, so that a closing point stays.
#pragma once

struct TOperationRun;

void RemoveDuplicateNodes(TOperationRun& Run);
void RegisterDuplicateNodes();
