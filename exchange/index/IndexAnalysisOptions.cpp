/*
 * Both functions work on one function-local options object, created at the first call and handed
 * out by reference. A reset assigns new values into that same object, so references taken earlier
 * stay valid.
 */
#include "exchange/index/IndexAnalysisOptions.h"

TIndexAnalysisOptions& IndexAnalysisOptions()
{
    static TIndexAnalysisOptions options{false, true, IndexAnalysisStyleStart(), IndexAnalysisStyleStart()};
    return options;
}

engine::Style IndexAnalysisStyleStart()
{
    engine::Style s;
    s.SetRegionPattern(2);
    s.SetRegionColor(engine::ColorFromRgb(255, 255, 255));
    s.SetRegionBorderStyle(1);
    s.SetRegionBorderColor(0);
    s.SetRegionBorderWidthUnit(0);
    s.SetRegionBorderWidth(1);
    return s;
}

void ResetIndexAnalysisOptions()
{
    IndexAnalysisOptions() =
        TIndexAnalysisOptions{false, true, IndexAnalysisStyleStart(), IndexAnalysisStyleStart()};
}
