// The table tools' keys of the settings file, read and written with the map engine's
// (core/settings/SettingRows.h).
#pragma once

#include "core/coords/Projections.h"
#include "engine/Style.h"

#include <QFont>
#include <QString>
#include <QStringList>

// Section CADASTRE: True: a workspace leaves out the catalogue's work tables.
extern bool CadastreNoSaveWork;
// Section VARS: the folders the raster tools started in last.
extern QString AutoRasterizeRastreDir;
extern QString TifwToTabSrcDir;
extern QString TabToGridSrcDir;

// The parameters the table tools' dialogs remember during a run (never stored).
struct TDocumentParams {
    QString CoordGridTableFile; // program folder + "/сетка.tab"
    QString SheetGridTableFile;
    double SheetGridWidth = 1000;
    double SheetGridHeight = 1000;
    // The grid commands: line styles (CurrentStyle with a black, for sheets a blue, line), the index
    // in their scale lists, the tables' projections (DefaultProjection), the extent to cover with
    // sheets and "Объединить объекты в один".
    engine::Style CoordGridStyle;
    int CoordGridScaleIndex = 0; // 500, 1000, 2000, 5000, 10000, 25000
    mxProjection CoordGridProjection;
    engine::Style SheetGridStyle;
    int SheetGridScaleIndex = 0; // 500, 2000, 5000
    mxProjection SheetGridProjection;
    double SheetGridMinX = 0;
    double SheetGridMinY = 0;
    double SheetGridMaxX = 1000;
    double SheetGridMaxY = 1000;
    bool SheetGridMerge = false;
    // "Собрать таблицы": the source tables joined by ";", the target, the name filter and the clearing.
    QString MergeSourceFiles;
    QString MergeTargetFile;
    QString MergeNameFilter;
    bool MergeClearTarget = false;
    // The shapefile and MIF imports.
    QString ShpImportFiles; // joined by ";"
    bool ShpImportMerge = false;
    bool ShpImportQuiet = false;
    QString MifImportSource;
    QString MifImportTarget;
    // The picket commands: the survey file and the projection last chosen (empty at start),
    // projection from the file and the table's read-only mark.
    QString PicketsCsvSourceFile;
    mxProjection PicketsCsvProjection;
    QString PicketsTxtSourceFile;
    mxProjection PicketsTxtProjection;
    bool PicketsCsvProjectionFromFile = true;
    bool PicketsCsvReadOnly = true;
    bool PicketsTxtProjectionFromFile = true;
    bool PicketsTxtReadOnly = true;
    double SheetRegisterWidth = 1000; // batch sheet registration
    double SheetRegisterHeight = 1000;
    QString LegendCaption; // "УМОВНІ ПОЗНАЧЕННЯ"
    double LegendBlockWidth = 10;
    double LegendBlockHeight = 5;
    QFont LegendFont; // Times New Roman 10
    // The legend of the run: the target layer chosen last, one style key per row ("kind caption|style
    // text") and the rows' captions (a single TAB for a row left out).
    QString LegendDestTable;
    QStringList LegendStyleKeys;
    QStringList LegendCaptions;
    // The presets of the symbol fill: the lines of topofill.dat, read as a run starts.
    QStringList TopoFillPresets;
    QString TopoFillSeparator; // 256 blanks
    QString FillPreset;        // "-,0,500,1,1,0,-" with each "," replaced by the separator
    QString OverlapAreaUnit;   // "га"
    // The overlap search: 0 "Те, что внутри или накладываются", 1 "Все пересечения и соприкосновения".
    int OverlapSearchMode = 0;
    bool OverlapShowDetails = true;
    QString FillTargetTable; // the target table of the symbol fill
    // Points from X/Y columns (PointsCreateMode 0 adds new objects, 1 replaces each record's own).
    QString PointsSourceTable;
    QString PointsFieldX;
    QString PointsFieldY;
    engine::Style PointsStyle; // CurrentStyle
    QString PointsTargetTable;
    int PointsCreateMode = 0;
    // Texts from a column.
    QString TextsSourceTable;
    QString TextsField;
    engine::Style TextsStyle; // CurrentStyle
    QString TextsTargetTable;
    bool TextsSkipEmpty = true;
};
extern TDocumentParams DocumentParams;
