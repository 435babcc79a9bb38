// The dialogs of the cadastral tools that catalogue commands fill and read: "Создание таблиц
// ограничений" and "Оформление объекта". They live above this folder; the cadastral tools install
// them at start. A dialog nothing installs is taken as cancelled.
#pragma once

#include "core/settings/MapGlobal.h"
#include "engine/Style.h"

#include <QString>
#include <array>
#include <functional>

// What "Создание таблиц ограничений" shows and returns: the table file (only its folder counts),
// the projection and one box per zone kind, in the order of ZoneLayerNames.
struct TZoneTablesChoice {
    QString FileName;
    mxProjection Projection;
    std::array<bool, OgranichenieKindCount> Kinds{};
};

// The groups of "Оформление объекта" in the order a plot's objects are prepared and restyled.
enum TPlotStyleGroup : int {
    psPlot,
    psQuarter,
    psLandUses,
    psRestrictions,
    psNumbering,
    psLengths,
    psNodes,
    psLetters,
    PlotStyleGroupCount
};

// One group of "Оформление объекта": its style slot, whether its controls (select box, style box,
// pick button) are enabled, and the two boxes as the user left them.
struct TPlotStyleSlot {
    engine::Style Style;
    bool Enabled = false;
    bool Select = false;
    bool Restyle = false;
};
using TPlotStyleSlots = std::array<TPlotStyleSlot, PlotStyleGroupCount>;

struct TCadastreToolDialogs {
    // Shows the dialog on Choice; false when cancelled (Choice then unchanged).
    std::function<bool(TZoneTablesChoice& Choice)> EditZoneTables;
    // Shows the dialog on Slots; false when cancelled.
    std::function<bool(TPlotStyleSlots& Slots)> EditPlotStyles;
};

// The dialogs of the run.
TCadastreToolDialogs& CadastreToolDialogs();
