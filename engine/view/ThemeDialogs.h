// The engine's theme and legend settings dialogs (Theme::ThemeDlg, Legend::LegendDlg): plain Qt
// dialogs whose controls carry the setting's name as object name ("RangeCount", "RangeMethod",
// "StartColor", "EndColor", "MaxSymbolSize", "SymbolColor", "ChartSize", "ValuePerDot",
// "DotSize", "DotColor", "Visible"; "Title", "Visible", "Left", "Top", "AutoPlace" for legends).
// Colours are entered as the program's colour numbers (b*65536 + g*256 + r).
// The runner that shows them modally can be replaced (tests fill the controls and answer).
#pragma once

#include <QDialog>
#include <functional>

namespace engine {

// Shows a dialog modally and returns QDialog::Accepted or QDialog::Rejected.
using DialogRunner = std::function<int(QDialog&)>;
// Replaces the runner of the engine's dialogs; an empty one restores QDialog::exec.
void SetDialogRunner(DialogRunner runner);

} // namespace engine
