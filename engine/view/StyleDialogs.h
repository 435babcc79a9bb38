// The engine's line, region and text style dialogs on a style: true with the confirmed values set
// on the style, false with the style untouched when cancelled. A value the style refuses leaves it
// as it was and throws MapEngineError. The runner that shows them can be replaced (EngineDialog.h).
// Controls carry object names: "Pattern", "Color", "Width", "WidthUnit" (line); "Pattern",
// "Color", "BackColor", "Transparent", "BorderPattern", "BorderColor", "BorderWidth",
// "BorderWidthUnit" (region); "Font", "Size", "Bold", "Italic", "Underline", "StrikeOut",
// "AllCaps", "DblSpace", "Shadow", "Color", "Background" (none, halo, box), "BackColor" (text);
// "Sample" is the preview in each.
#pragma once

#include "engine/Style.h"

class QWidget;

namespace engine {

bool PickLine(Style& style, QWidget* parent = nullptr);
bool PickRegion(Style& style, QWidget* parent = nullptr);
bool PickText(Style& style, QWidget* parent = nullptr);

} // namespace engine
