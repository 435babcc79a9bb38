// The style pickers of the four style parts as one replaceable entry: the main window's style
// commands, the styles window and the label dialog open them through it, and tests replace it to
// answer in the user's place.
#pragma once

#include <functional>

class QWidget;

namespace engine {
class Style;
}

// Kind: 0 symbol, 1 line, 2 region, 3 text. False when the user cancelled (Style unchanged).
extern std::function<bool(int Kind, engine::Style& Style, QWidget* Parent)> PickStyleExec;
