/*
 * Gives each kind of imported object its style by changing one colour in a copy of the shared
 * import style, whose other settings carry over.
 */
#include "exchange/import/ExchangeObjectStyle.h"

#include "construction/PaletteColors.h"
#include "exchange/import/ExchangeImportOptions.h"

engine::Style ExchangeObjectStyle(TExchangeObjectKind Kind)
{
    engine::Style s = ExchangeImportStyle();
    switch (Kind) {
    case TExchangeObjectKind::Quarter:
        s.SetRegionBorderColor(engine::ColorFromRgb(0, 0, 0));
        break;
    case TExchangeObjectKind::Plot:
        s.SetRegionBorderColor(engine::ColorFromRgb(0, 0, 255));
        break;
    case TExchangeObjectKind::LandUse:
        s.SetRegionBorderColor(engine::ColorFromRgb(0, 128, 128));
        break;
    case TExchangeObjectKind::Adjoiner:
        // Adjoiners are coloured through the line colour, not the region border, and a colour is
        // picked on each call.
        s.SetLineColor(PickPaletteColor());
        break;
    }
    return s;
}
