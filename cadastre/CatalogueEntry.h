// Entering catalogue objects from a map window: drawn polygons carried into a catalogue table and
// described in their attribute editor, unnumbered catalogue polygons defined, and the window's
// current parents (quarter, plot, land use) that new objects are linked to.
//
// Decisions:
// - Each object's number is taken from the counter (IssueObjectNumber) before its row is written:
//   a row that then fails leaves its number unused, never one number on two objects.
// - Several quarters or plots carried at once are entered with one editor's values; a failing
//   editor operation stops the run and leaves the later copies unnumbered for "Определить ...".
// - Cancelling the editor after a carry deletes the copies; a copy that fails half-way deletes
//   those already made, so the target table is as it was.
// - The working plot is searched by its id as a bound value, never pasted into the condition.
#pragma once

#include <QString>

class MapWindowContext;
class TMapXLayer;
namespace engine {
class Features;
}

// The kinds of DefineCatalogueObject (entry) and SaveCurrentParent (the saves).
enum class TCatalogueKind : int {
    Kvartal = 0,
    SaveKvartal = 1,
    Dilanka = 2,
    SaveDilanka = 3,
    Ugodie = 4,
    SaveUgodie = 5,
    Ogranichenie = 6,
    Other = 8,
    DilankaUmovna = 9,
};

// The current parents of catalogue entry in one map window (empty with each window): quarter, plot,
// the ordinary plot that owns later conditional plots, land use.
struct TCatalogueParents {
    QString FParentKvartalId, FParentDilankaId, FParentEraseId, FParentUgodieId;
};
TCatalogueParents& CatalogueParents(MapWindowContext& Window);

// "Перенести объект в каталог": the selected polygons checked, copied into the catalogue table of
// the kind the user chooses and handed to DefineCatalogueObject.
void AddObjectToCatalogue(MapWindowContext& Window);
// Opens the editor of Kind and numbers Objects of Layer with its values. Without Layer (the
// "Определить ..." actions) the objects are the selected unnumbered polygons of the selection layer.
void DefineCatalogueObject(MapWindowContext& Window, int Kind, TMapXLayer* Layer = nullptr,
                           const engine::Features* Objects = nullptr);
// "Сохранить квартал / участок / угодье" (kinds 1, 3, 5): the selected object becomes the parent.
void SaveCurrentParent(MapWindowContext& Window, int Kind);
// "Выделить рабочий участок": the current plot selected on dilanka_cdb.
void SelectWorkPlot(MapWindowContext& Window);
