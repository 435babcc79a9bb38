// The catalogue objects selected on a map, gathered over its layers for a command that works
// on several objects at once (numbering visibility, adjoiner labels): every layer of the catalogue's
// kind with a selection, in map order; a layer that is not the catalogue's or the working set's, or
// that the command refuses, is skipped with a warning naming it; objects whose "obj_id" is "0" are left
// out with the command's warning; a selection on both the catalogue and the working set is refused.
#pragma once

#include "core/geometry/FeatureSnapshots.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MapLayersHost;
struct TMapXLayer;

struct TSelectedCatalogueObjects {
    QStringList Ids; // one per object, or each id once (UniqueIds)
    TMapXFeaturesList Objects;
};

struct TCatalogueSelectionRules {
    // Why a catalogue layer does not serve the command; empty when it does.
    std::function<QString(const TMapXLayer&)> LayerProblem;
    QString ZeroIdWarning; // some selected objects have obj_id "0"
    QString NoneWarning;   // nothing left to work on
    bool UniqueIds = false;
};

// "Слой: "<name>"" and a line break: the start of a warning about one layer.
QString LayerWarningPrefix(const TMapXLayer& Layer);

// The objects, or nothing after the warning that says why.
std::optional<TSelectedCatalogueObjects> SelectedCatalogueObjects(MapLayersHost& Layers,
                                                                  const TCatalogueSelectionRules& Rules);
