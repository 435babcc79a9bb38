// The catalogue's keys of the settings file (section CADASTRE), read and written with the map
// engine's (core/settings/SettingRows.h): node marks, numbering, adjoiner strips, length and area
// labels, land-use extraction, the IN4 export's organisation and precision, and the catalogue's
// switches.
#pragma once

#include "core/coords/Projections.h"
#include "engine/Style.h"

#include <QString>
#include <QStringList>

extern bool CadastreCorrectUgodieGeometry;  // True
extern bool CadastreWarnOnNoRoundPts;       // True
extern bool CadastreFindDublicates;         // True
extern double CadastreFindDublicatesRadius; // 0.1
extern bool CadastreHideDBAtStart;          // False
extern engine::Style NumericFontStyle;      // CurrentStyle with the text font Arial 10
extern double NumericLengthToLetter;        // 2.0
extern double AdjoinBorderHeight;           // 1.0
extern int AdjoinBorderType;                // 0
extern engine::Style AdjoinBorderStyle;     //
extern double AdjoinBorderDirectionLength;  // 3.0
extern int AdjoinBorderDirectionType;       // 1
extern bool AdjoinBorderWriteName;          // False
extern QString ExportOrganizacia;           // empty
extern QString ExportPrecision;             // "00"
extern engine::Style NodeStyle;             // vector symbol 34, size 6, white
extern engine::Style GetLenStyle;           // CurrentStyle
extern double GetLenDist;                   // 1.0
extern QString GetLenStrAfter;              // empty
extern int GetLenDigital;                   // 2
extern int GetLenRelative;                  // 1
extern engine::Style GetSqStyle;            // CurrentStyle
extern QString GetSqStrBefore;              // "P="
extern QString GetSqStrAfter;               // "га."
extern int GetSqDigital;                    // 4
extern engine::Style ExtractUgodieStyle;    //

// The parameters the catalogue's dialogs remember during a run (never stored).
struct TCadastreParams {
    engine::Style InvisibleStyle; // "wingding" 1, character 1, no line, no fill, no border
    QString CatalogueTableName;   // "cadastre.tab"
    mxProjection CatalogueProjection;
    QString MarkerYear;                // "yyyy" of the start day
    QString MarkerMonth;               // "mm" of the start day
    QString MarkerKvartal;             // the cadastral quarter of the boundary markers, empty at start
    QString In4ExportCadNumber;        // "0000000000000000000"
    QStringList In4ExportFieldHeaders; // the seven "XX*...*" headers
    QString ZoneTablesFileName;        // "ограничения.tab"
    mxProjection ZoneTablesProjection;
    QString ZoneLayerList; // each kind's layer followed by its zone layer, joined by ","
};
extern TCadastreParams CadastreParams;
