// The engine's theme and legend settings dialogs: plain Qt dialogs whose controls carry the
// setting's name as object name ("RangeCount", "RangeMethod", "StartColor", "EndColor",
// "MaxSymbolSize", "SymbolColor", "ChartSize", "ValuePerDot", "DotSize", "DotColor", "Visible";
// "Title", "Visible", "Left", "Top", "AutoPlace" for legends).
// Colours are entered as the program's colour numbers (b*65536 + g*256 + r).
// The runner that shows them modally can be replaced (EngineDialog.h).
#pragma once

#include "engine/view/EngineDialog.h"

class QWidget;

namespace engine {

class Legend;
class Theme;

// The theme settings dialog; true when accepted (the settings then changed and the classes are
// made anew at the next use, also for a theme whose classes are kept).
bool ThemeDlg(Theme& theme, QWidget* parent = nullptr);
// The legend settings dialog (title, visibility, place); true when accepted.
bool LegendDlg(Legend& legend, QWidget* parent = nullptr);

} // namespace engine
