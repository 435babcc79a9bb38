/*
 * Holds the constructions' shared parameters and gives them their values as a run starts. Two
 * constants register, during static initialisation, the settings row of the MODULES section and
 * the routine constructionParamsStart. When that routine is called, it fills ConstructionParams
 * and PolygonCheckSettings and reads the coordinate-system presets. The dialogs of the
 * constructions then read and change these globals. GlobalVar.Settings must be filled before the
 * routine runs, or the preset list stays empty.
 */
#include "construction/ConstructionSettings.h"

#include "core/base/GlobalVar.h"
#include "core/base/PresetFiles.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/SettingRows.h"
#include "engine/coords/Units.h"

// Defined above RowsAdded on purpose of order: within one source file globals are initialised from
// top to bottom, so the string exists before its address is registered.
QString GeoBuildChangeCoordSysDel5FileName;
TConstructionParams ConstructionParams;
TPolygonCheckSettings PolygonCheckSettings;

namespace {

// The constant is never read; its initialiser is there for the registration it performs.
[[maybe_unused]] const bool RowsAdded =
    AddSettingRows(SettingRowsBuilder(QStringLiteral("MODULES"), PlaceModules)
                       .Add("GeoBuildChangeCoordSysDel5FileName", SettingKind::Text,
                            &GeoBuildChangeCoordSysDel5FileName, true, QString())
                       .Rows);

TPolygonCheckSettings polygonCheckStart()
{
    TPolygonCheckSettings p;
    p.SelfStyle = CurrentStyle;
    p.SelfStyle.SetSymbolType(2);
    p.SelfStyle.SetSymbolCharacter(35);
    p.SelfStyle.SetSymbolVectorSize(10);
    p.SelfStyle.SetSymbolVectorColor(255);
    // Starts from a fresh copy of CurrentStyle on each call, so the two fills do not influence
    // each other.
    const auto solid = [](qint32 Colour) {
        engine::Style style = CurrentStyle;
        style.SetRegionColor(Colour);
        style.SetRegionPattern(2);
        return style;
    };
    // The low byte is red: 65535 is 0x00FFFF, red and green at 255, which gives yellow. 16711680
    // is 0xFF0000, only blue.
    p.OverlapStyle = solid(65535);
    p.VoidStyle = solid(16711680);
    p.Table = QStringLiteral("Косметический слой");
    return p;
}

// The constructions' parameters as a run starts.
void constructionParamsStart()
{
    // Fields not assigned below keep the initialisers of the struct, such as 45 for the
    // construction angles. A new field therefore needs a line here only if its start value depends
    // on something set at run time or differs from its initialiser.
    TConstructionParams r;
    r.TargetLayerName = QStringLiteral("Косметический слой");
    r.AreaLabelUnit = engine::unit::Hectare;
    r.AreaLabelPrefix = QStringLiteral("P=");
    r.AreaLabelSuffix = QStringLiteral("га.");
    r.AreaLabelDigits = 4;
    r.ReportFileName = QStringLiteral("Untitled.txt");
    // With -1 the area labels measure the vertices as stored.
    r.AreaLabelVertexDigits = -1;
    r.AreaLabelStyle = CurrentStyle;
    r.NodeNumberStyle = CurrentStyle;
    r.NodeNumberDistance = 1.0;
    r.CoordReportVariant = 0;
    r.CoordReportAngleMode = 0;
    r.CoordReportAngleSide = 0;
    r.CoordReportDirSide = 0;
    r.TraversalMode = 0;
    r.BorderWidth = 1.0;
    r.BorderSide = 0;
    r.BorderStyle = CurrentStyle;
    // Pattern 0 leaves the strip without a fill, so the red border set below is what shows.
    r.BorderStyle.SetRegionPattern(0);
    r.BorderStyle.SetRegionBorderColor(255);
    r.BorderStyle.SetRegionBorderStyle(1);
    r.BorderStyle.SetRegionBorderWidth(1);
    r.BorderStyle.SetRegionBorderWidthUnit(0);
    r.BorderTable = QStringLiteral("Косметический слой");
    r.BufferRadius = 1.0;
    // Unit and segment count come from the program's settings at this moment; later changes to
    // those do not reach the remembered values.
    r.BufferUnit = MapUnit;
    r.BufferSegments = ConversionResolution;
    r.BufferMode = 0;
    r.PointsAtDistanceTable = QStringLiteral("Косметический слой");
    r.PlanningTable = QStringLiteral("Косметический слой");
    r.PointsAtDistanceStyle = CurrentStyle;
    r.PointsAtDistanceStep = 1.0;
    r.RandomColoursKeepStyle = false;
    r.RandomColoursVaryFill = true;
    r.RandomColoursVaryLine = true;
    r.ExtendToObjectTable = QStringLiteral("Косметический слой");
    r.ExtendToObjectStyle = CurrentStyle;
    r.CrossingTable = QStringLiteral("Косметический слой");
    r.CrossingStyle = CurrentStyle;
    r.CrossingStyle.SetSymbolType(2);
    r.CrossingStyle.SetSymbolCharacter(34);
    r.CrossingStyle.SetSymbolVectorColor(engine::ColorFromRgb(255, 255, 255));
    r.CrossingStyle.SetSymbolVectorSize(6);
    r.LengthLabelSettings.Table = QStringLiteral("Косметический слой");
    r.LengthLabelSettings.Unit = engine::unit::Meter;
    r.NodePointSettings.Table = QStringLiteral("Косметический слой");
    r.NodePointSettings.Style = CurrentStyle;
    r.NodePointSettings.Style.SetSymbolType(2);
    r.NodePointSettings.Style.SetSymbolCharacter(34);
    r.NodePointSettings.Style.SetSymbolVectorSize(6);
    r.NodePointSettings.Style.SetSymbolVectorColor(engine::ColorFromRgb(255, 255, 255));
    r.CoordSysChangePresets = ReadCoordSysChangePresets();
    // The complete set is assigned at once, replacing whatever the dialogs had remembered.
    ConstructionParams = r;
    PolygonCheckSettings = polygonCheckStart();
}

// Only the address is registered here. CurrentStyle and the other globals the routine copies
// belong to other source files, whose initialisation order against this one is not fixed, so they
// are read when the routine is called.
[[maybe_unused]] const bool StartAdded = AddRememberedStart(&constructionParamsStart);

} // namespace

QString CoordSysChangePresetFile()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/changecoordsys.dat");
}

QStringList ReadCoordSysChangePresets()
{
    // With an empty AppDir the path would become /changecoordsys.dat, in the root of the file
    // system.
    if (GlobalVar.Settings.AppDir.isEmpty() || GlobalVar.Settings.IniFile.isEmpty())
        return {};
    return LoadPresetFile(CoordSysChangePresetFile(), 4);
}
