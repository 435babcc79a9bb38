// The engine's theme and legend settings dialogs (Theme::ThemeDlg, Legend::LegendDlg): plain Qt
// dialogs whose controls carry the setting's name as object name ("RangeCount", "RangeMethod",
// "StartColor", "EndColor", "MaxSymbolSize", "SymbolColor", "ChartSize", "ValuePerDot",
// "DotSize", "DotColor", "Visible"; "Title", "Visible", "Left", "Top", "AutoPlace" for legends).
// Colours are entered as the program's colour numbers (b*65536 + g*256 + r).
// The runner that shows them modally can be replaced (EngineDialog.h).
#pragma once

#include "engine/view/EngineDialog.h"
