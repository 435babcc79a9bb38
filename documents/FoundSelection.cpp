/*
 * Turns a search result into the map's selection and moves the view to it. Selecting and showing
 * are separate steps: ReplaceMapSelection leaves the view alone, and the other two functions leave
 * the selection alone.
 */
#include "documents/FoundSelection.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/layers/MapViewRoutines.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <exception>

void ReplaceMapSelection(MapWindowContext& Window, engine::Layer& Layer, const engine::Features& Found)
{
    engine::Map& map = Window.Map();
    // Layers are numbered from 1. The loop also clears Layer itself before it receives Found.
    for (int i = 1; i <= map.Layers().Count(); ++i)
        map.Layers().Item(i).Selection().ClearSelection();
    Layer.Selection().Replace(Found);
}

void ShowFoundObjects(MapWindowContext& Window, const engine::Features& Found, bool KeepLockedScale,
                      const QString& Operation)
{
    if (Found.IsEmpty())
        return;
    // Saved before the map moves, so that the remembered view is the one the user is leaving.
    Window.SavePreviousView();
    try {
        if (KeepLockedScale && Window.ScaleLocked())
            CenterMapOnRect(Window.Map(), Found.Bounds());
        else
            ZoomToRect(Window.Map(), Found.Bounds());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), OperationErrorText(Operation, QString::fromUtf8(e.what())));
    }
}

void OfferToShowFound(MapWindowContext& Window, const engine::Features& Found, const QString& Operation)
{
    // The empty check comes first, so the question is not asked when there is nothing to show.
    if (Found.IsEmpty() || AskConfirmation(QStringLiteral("Найти выделение на карте?"), mbOKCancel) != mrOk)
        return;
    ShowFoundObjects(Window, Found, true, Operation);
}
