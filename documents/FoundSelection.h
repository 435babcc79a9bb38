// How the table tools' search results (queries, selection by style, find and replace, record
// ranges) become the window's selection and are shown on request.
#pragma once

#include <QString>

class MapWindowContext;

namespace engine {
class Features;
class Layer;
} // namespace engine

// Clears the selection of every layer of Window's map, then makes Found the selection of Layer.
void ReplaceMapSelection(MapWindowContext& Window, engine::Layer& Layer, const engine::Features& Found);

// Shows Found: remembers the previous view, then centres on Found's bounds at the current zoom
// when the scale is locked and KeepLockedScale, else zooms to them. A failure goes to the error box
// of Operation. Nothing happens for an empty Found.
void ShowFoundObjects(MapWindowContext& Window, const engine::Features& Found, bool KeepLockedScale,
                      const QString& Operation);

// "Найти выделение на карте?" (OK and Cancel) when Found is not empty; OK shows Found as above,
// the locked scale kept.
void OfferToShowFound(MapWindowContext& Window, const engine::Features& Found, const QString& Operation);
