// The catalogue's keys of the settings file (section CADASTRE), read and written with the map
// engine's (core/settings/SettingRows.h): node marks, numbering, adjoiner strips, length and area
// labels, land-use extraction, the IN4 export's organisation and precision, and the catalogue's
// switches.
#pragma once

#include "core/coords/Projections.h"
#include "engine/Style.h"

#include <QString>
#include <QStringList>

// The catalogue's stored settings (section CADASTRE), each member named after its key.
struct TCadastreSettings {
    bool CadastreCorrectUgodieGeometry;  // True
    bool CadastreWarnOnNoRoundPts;       // True
    bool CadastreFindDublicates;         // True
    double CadastreFindDublicatesRadius; // 0.1
    bool CadastreHideDBAtStart;          // False
    engine::Style NumericFontStyle;      // CurrentStyle with the text font Arial 10
    double NumericLengthToLetter;        // 2.0
    double AdjoinBorderHeight;           // 1.0
    int AdjoinBorderType;                // 0
    engine::Style AdjoinBorderStyle;     //
    double AdjoinBorderDirectionLength;  // 3.0
    int AdjoinBorderDirectionType;       // 1
    bool AdjoinBorderWriteName;          // False
    QString ExportOrganizacia;           // empty
    QString ExportPrecision;             // "00"
    engine::Style NodeStyle;             // vector symbol 34, size 6, white
    engine::Style GetLenStyle;           // CurrentStyle
    double GetLenDist;                   // 1.0
    QString GetLenStrAfter;              // empty
    int GetLenDigital;                   // 2
    int GetLenRelative;                  // 1
    engine::Style GetSqStyle;            // CurrentStyle
    QString GetSqStrBefore;              // "P="
    QString GetSqStrAfter;               // "га."
    int GetSqDigital;                    // 4
    engine::Style ExtractUgodieStyle;    //
};
extern TCadastreSettings CadastreSettings;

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
