#include "documents/FoundSelection.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapViewRoutines.h"
#include "core/base/Messages.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <exception>

void ReplaceMapSelection(TFormMainMap& M, engine::Layer& Layer, const engine::Features& Found)
{
    engine::Map& map = M.Map();
    for (int i = 1; i <= map.Layers().Count(); ++i)
        map.Layers().Item(i).Selection().ClearSelection();
    Layer.Selection().Replace(Found);
}

void ShowFoundObjects(TFormMainMap& M, const engine::Features& Found, bool KeepLockedScale,
                      const QString& Operation)
{
    if (Found.IsEmpty())
        return;
    M.SavePreviousView();
    try {
        if (KeepLockedScale && M.FLockedScale != -1)
            CenterMapOnRect(M.Map(), Found.Bounds());
        else
            ZoomToRect(M.Map(), Found.Bounds());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), OperationErrorText(Operation, QString::fromUtf8(e.what())));
    }
}

void OfferToShowFound(TFormMainMap& M, const engine::Features& Found, const QString& Operation)
{
    if (Found.IsEmpty() || AskConfirmation(QStringLiteral("Найти выделение на карте?"), mbOKCancel) != mrOk)
        return;
    ShowFoundObjects(M, Found, true, Operation);
}
