// The map window's one-shot dialog timers: each opens its dialog after the mouse event that asked
// for it has finished, through the routine the documents install.
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/MapView.h"

#include <QTimer>

void TFormMainMap::TimerThemeDlgTimer()
{
    TimerThemeDlg->stop();
    if (const auto& routine = MapWindowHooks().ModifyThematicMap)
        routine(*this, FThemeLayerIndex, FThemeIndex);
}

void TFormMainMap::TimerLabelDlgTimer()
{
    TimerLabelDlg->stop();
    engine::Label* label = FHitLabel.Get();
    if (!label)
        return;
    if (const auto& routine = MapWindowHooks().EditLabel) {
        routine(*this, *label);
        Map1->update();
    }
}

void TFormMainMap::TimerSelectLayerTimer()
{
    TimerSelectLayer->stop();
    const auto& routine = MapWindowHooks().ChooseObjectAtPoint;
    if (!routine)
        return;
    const QPoint mouse = Map1->mapToGlobal(QPoint(qRound(FClickX), qRound(FClickY)));
    if (!routine(*this, mouse, FCursorX, FCursorY))
        return;
    UpdateSelectionInfo(false);
    if (CurrentMapTool == mtInfo)
        ShowFeatureData(nullptr, false, true);
}
