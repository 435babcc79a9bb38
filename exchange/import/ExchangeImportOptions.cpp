/*
 * Holds the options and the style in function-local statics, created on first use and handed out
 * by reference, so a change made through one caller is seen by the next.
 */
#include "exchange/import/ExchangeImportOptions.h"

TExchangeImportOptions& ExchangeImportOptions()
{
    static TExchangeImportOptions options;
    return options;
}

engine::Style ExchangeImportStyleStart()
{
    engine::Style s;
    s.SetRegionPattern(0);
    s.SetRegionBorderStyle(1);
    s.SetRegionBorderColor(0);
    s.SetRegionBorderWidthUnit(0);
    s.SetRegionBorderWidth(1);
    s.SetLineStyle(1);
    s.SetLineColor(0);
    s.SetLineWidthUnit(0);
    s.SetLineWidth(3);
    return s;
}

engine::Style& ExchangeImportStyle()
{
    static engine::Style style = ExchangeImportStyleStart();
    return style;
}

void ResetExchangeImportOptions()
{
    // Assigns into the existing object, so references obtained earlier stay valid.
    ExchangeImportOptions() = TExchangeImportOptions();
    ExchangeImportStyle() = ExchangeImportStyleStart();
}
