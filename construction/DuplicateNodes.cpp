/*
 * Thins out close vertices in the stored parts and writes back the objects that changed.
 * RemoveDuplicateNodes passes each part of the taken objects to RemovePartDuplicates and adds up
 * the removals for the closing message. Objects are updated after the whole list has been walked,
 * and one that lost no vertex is not written.
 */
#include "construction/DuplicateNodes.h"

#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "engine/coords/Units.h"

#include <algorithm>

namespace {

// Walks the stored points of one part; each point closer than the radius to the point kept before
// it is removed (the one before it when it is the part's last point). The number removed.
int RemovePartDuplicates(engine::Map& Map, engine::Points& Points)
{
    int removed = 0;
    int j = 1;
    // Points count from 1 and the pair compared is j and j + 1, so a part with fewer than two
    // points is left alone.
    while (j < Points.Count()) {
        const double distance =
            MapDistance(Map, engine::unit::Meter, TruncCoord(Points.X(j)), TruncCoord(Points.Y(j)),
                        TruncCoord(Points.X(j + 1)), TruncCoord(Points.Y(j + 1)));
        if (distance >= FindDublsRadius) {
            ++j;
            continue;
        }
        // With points A, B, C where only B and C are close, j is 2 of 3: B goes, j returns to 1,
        // and A is measured against C.
        if (j + 1 == Points.Count()) {
            Points.Remove(j);
            j = std::max(1, j - 1);
        } else {
            Points.Remove(j + 1);
        }
        ++removed;
    }
    return removed;
}

} // namespace

void RemoveDuplicateNodes(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (!EditableLayerRecord(w))
        return;
    QList<TTakenObject> objects = TakeObjects(w, TObjectScope::EditableLayer, otRegion | otPolyline);
    if (objects.isEmpty()) {
        ShowWarning(
            QStringLiteral("На редактируемом слое нет подходящих объектов.\rСделайте слой редактируемым или "
                           "измените выделение объектов.\rУдалить дубликаты узлов можно для: "
                           "многоугольника и линии."));
        return;
    }
    engine::Map& map = w.Map();
    int removed = 0;
    QList<engine::Feature*> changed;
    for (TTakenObject& object : objects) {
        int fromObject = 0;
        for (int p = 1; p <= object.Feature.Parts().Count(); ++p)
            fromObject += RemovePartDuplicates(map, object.Feature.Parts().Item(p));
        if (fromObject > 0)
            changed << &object.Feature;
        removed += fromObject;
    }
    // The pointers lead into objects, so that list must keep its size until this loop ends.
    for (engine::Feature* f : changed)
        f->Update();
    ShowInfo(QStringLiteral("Найдено и удалено узлов: ") + QString::number(removed));
}

void RegisterDuplicateNodes()
{
    RegisterGisOperation(moRemoveDuplicateNodes, RemoveDuplicateNodes);
}
