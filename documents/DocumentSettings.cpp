/*
 * Defines the table tools' global settings and registers two things during static initialization:
 * the rows that tie stored keys to four variables, and a start function that fills DocumentParams.
 * The stored variables are reached through their addresses, while DocumentParams is rebuilt from
 * defaults and has no rows here.
 */
#include "documents/DocumentSettings.h"

#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/SettingRows.h"
#include "documents/TopoFillPresets.h"

bool CadastreNoSaveWork;
QString AutoRasterizeRastreDir;
QString TifwToTabSrcDir;
QString TabToGridSrcDir;
TDocumentParams DocumentParams;

namespace {

QList<SettingRow> documentRows()
{
    constexpr bool Read = true;
    SettingRowsBuilder c(QStringLiteral("CADASTRE"), PlaceCadastre);
    c.At(6).Add("CadastreNoSaveWork", SettingKind::Bool, &CadastreNoSaveWork, Read, true);
    SettingRowsBuilder v(QStringLiteral("VARS"), PlaceVars);
    v.Add("AutoRasterizeRastreDir", SettingKind::Text, &AutoRasterizeRastreDir, Read, QString());
    v.Add("TifwToTabSrcDir", SettingKind::Text, &TifwToTabSrcDir, Read, QString());
    v.Add("TabToGridSrcDir", SettingKind::Text, &TabToGridSrcDir, Read, QString());
    return c.Rows + v.Rows;
}

// The constant exists only so that its initializer makes the registration call; nothing reads its
// value.
[[maybe_unused]] const bool RowsAdded = AddSettingRows(documentRows());

// The table tools' parameters as a run starts.
void documentParamsStart()
{
    // Filled locally and assigned as a whole at the end, so members not set here return to the
    // struct's defaults.
    TDocumentParams r;
    r.CoordGridTableFile = GlobalVar.Settings.AppDir + QStringLiteral("/сетка.tab");
    r.SheetGridTableFile = r.CoordGridTableFile;
    r.CoordGridStyle = CurrentStyle;
    r.CoordGridStyle.SetLineColor(0);
    r.CoordGridStyle.SetLineStyle(2);
    r.CoordGridStyle.SetLineWidth(1);
    // Copied after the three setters, so the sheet grid shares the line style and width and
    // differs only in colour.
    r.SheetGridStyle = r.CoordGridStyle;
    r.SheetGridStyle.SetLineColor(16711680);
    r.CoordGridProjection = DefaultProjection;
    r.SheetGridProjection = DefaultProjection;
    r.LegendCaption = QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ");
    r.LegendBlockWidth = 10;
    r.LegendBlockHeight = 5;
    r.LegendFont = QFont(QStringLiteral("Times New Roman"));
    r.LegendFont.setPointSize(10);
    r.TopoFillPresets = ReadTopoFillPresets();
    r.TopoFillSeparator = QString(256, QLatin1Char(' '));
    // Needs TopoFillSeparator to be set already. The six commas become 256 blanks each, so the 9
    // other characters grow into a text of 1545.
    r.FillPreset = QStringLiteral("-,0,500,1,1,0,-").replace(QLatin1Char(','), r.TopoFillSeparator);
    r.OverlapAreaUnit = QStringLiteral("га");
    r.PointsStyle = CurrentStyle;
    r.TextsStyle = CurrentStyle;
    DocumentParams = r;
}

[[maybe_unused]] const bool StartAdded = AddRememberedStart(&documentParamsStart);

} // namespace
