#include "exchange/ExchangeSettings.h"

#include "core/settings/SettingRows.h"

bool DMFLabelsNoBuild;
bool DMFNoError;
TExchangeParams ExchangeParams;

namespace {

// Between "FindDublsRadius" and "OpenNoZoom" of the section, where the file has always had them.
[[maybe_unused]] const bool RowsAdded =
    AddSettingRows(SettingRowsBuilder(QStringLiteral("DEFAULTS"), PlaceDefaults)
                       .At(24)
                       .Add("DMFLabelsNoBuild", SettingKind::Bool, &DMFLabelsNoBuild, true, false)
                       .Add("DMFNoError", SettingKind::Bool, &DMFNoError, true, false)
                       .Rows);

// The exchange imports' parameters as a run starts: the index map and its analysis in a projection
// whose bounds hold any cadastral coordinates.
void exchangeParamsStart()
{
    TExchangeParams r;
    mxProjection wide = DefaultProjection;
    wide.CoordSys.Bounds.Defined = true;
    wide.CoordSys.Bounds.XMin = -10000000;
    wide.CoordSys.Bounds.YMin = -10000000;
    wide.CoordSys.Bounds.XMax = 10000000;
    wide.CoordSys.Bounds.YMax = 10000000;
    r.In4ImportProjection = DefaultProjection;
    r.IndexMapTable = QStringLiteral("kvartals.tab");
    r.IndexMapProjection = wide;
    r.IndexAnalysisTable = QStringLiteral("kvartals.tab");
    r.IndexAnalysisField = QStringLiteral("cadnum");
    r.IndexAnalysisProjection = wide;
    ExchangeParams = r;
}

[[maybe_unused]] const bool StartAdded = AddRememberedStart(&exchangeParamsStart);

} // namespace
