// The main window's side of the layer panel: binding it to the active map window.
#include "app/layerpanel/TFrameLayers.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"

#include <QAction>

void TFormMain::RefreshLayerFrame()
{
    if (!FrameLayers_)
        return;
    QAction* panel = Action(QStringLiteral("ACT_PANEL_LAYERS"));
    if (!panel || !panel->isChecked()) {
        // Without a checked panel action the binding is dropped before the active child is looked
        // at, so an unchecked panel holds on to no map window.
        FrameLayers_->SetMapWindow(nullptr);
        return;
    }
    const TActiveChild child = TActiveChild::Of(ActiveChild());
    switch (child.Kind) {
    case TActiveChild::TKind::Map:
        if (child.Map)
            child.Map->BindLayerFrame(FrameLayers_);
        else
            FrameLayers_->SetMapWindow(nullptr);
        break;
    case TActiveChild::TKind::None:
    case TActiveChild::TKind::Table:
    case TActiveChild::TKind::Surface:
        FrameLayers_->SetMapWindow(nullptr);
        break;
    // A child of another kind leaves the binding alone, so the panel goes on showing the map
    // window it was bound to before.
    case TActiveChild::TKind::Other:
        break;
    }
}
