/*
 * Keeps the power-line dialog's remembered choices and the object style, both set in one start
 * function that copies CurrentStyle as it stands when run.
 */
#include "cadastre_tools/PowerLineSettings.h"

#include "core/settings/MapGlobal.h"
#include "core/settings/SettingRows.h"

TPowerLineOptions PowerLineOptions;
engine::Style PowerLineStyle;

namespace {

void powerLineStart()
{
    PowerLineOptions = TPowerLineOptions();
    PowerLineOptions.TableName = QStringLiteral("Косметический слой");
    engine::Style s = CurrentStyle;
    s.SetSymbolType(2);
    s.SetSymbolCharacter(34);
    s.SetSymbolVectorSize(6);
    s.SetSymbolVectorColor(engine::ColorFromRgb(255, 255, 255));
    s.SetLineColor(engine::ColorFromRgb(0, 0, 0));
    s.SetLineStyle(1);
    s.SetLineWidthUnit(0);
    s.SetLineWidth(1);
    PowerLineStyle = s;
}

// Exists for its initializer alone: the call registers powerLineStart during static
// initialization.
[[maybe_unused]] const bool StartAdded = AddRememberedStart(&powerLineStart);

} // namespace
