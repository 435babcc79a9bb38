// The adjoiner being made on one map window, kept by the window (Window.State): what the
// interactive creation and the batch entry of plots fill before the store (the map window's
// adjoiner routine with code 57) and what the next owner's dialog proposes again. None of it is
// saved in the settings file; a new window starts empty.
#pragma once

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Types.h"
#include "engine/Feature.h"

#include <QString>
#include <QStringList>

struct TAdjoinerContext {
    // obj_id of the plot, the plot itself, the nodes of its part on which the stretch lies (in the
    // part's order, without the closing repeat) and their count (0: not collected yet).
    QString PlotId;
    engine::Feature PlotFeature;
    TDinArrayOfPoints PlotNodes;
    int PlotNodeCount = 0;
    // The owner's name (kept after a store as the next owner's default), the two letters and the
    // owner kind last chosen ("физ" or "юр").
    QString Name;
    QString Letter1, Letter2;
    QString OwnerKind;
    // One line per person field of the owner dialog: the field name, "=" and the value.
    QStringList PersonFields;
};

// "Использовать простой режим" of the drawing options, for the whole run: only the points given,
// nothing filled in between (false at start).
extern bool AdjoinerSimpleMode;

// Window's adjoiner context (empty until a creation starts on it).
inline TAdjoinerContext& AdjoinerContextOf(MapWindowContext& Window)
{
    return Window.State<TAdjoinerContext>();
}
