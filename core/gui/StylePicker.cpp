/*
 * Hands a style to the picker of its kind and returns that picker's answer as it is; a number
 * outside 0 to 2, not just 3, opens the text picker.
 */
#include "core/gui/StylePicker.h"

#include "core/gui/TFormSymbolPick.h"
#include "engine/view/StyleDialogs.h"

std::function<bool(int, engine::Style&, QWidget*)> PickStyleExec = [](int Kind, engine::Style& Style,
                                                                      QWidget* Parent) {
    switch (Kind) {
    case 0:
        return PickSymbolStyle(Style, Parent);
    case 1:
        return engine::PickLine(Style, Parent);
    case 2:
        return engine::PickRegion(Style, Parent);
    default:
        return engine::PickText(Style, Parent);
    }
};
