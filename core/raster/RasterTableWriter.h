// The program's one raster-table writer: a MapInfo ".tab" naming an image beside it, control points
// A, B, C, D and a plan system in metres. A layout record says how the program's forms differ: the
// 13 lines of images with a world file or a ".kat" registration file ("!version 500" and a blank
// line), one image at a time or for whole folders (the default), the 12 lines of web-map snapshots
// ("!version 300", no blank line) and the WMS pictures ("!type wms", the "!file" of their WMS table
// and, when transparent, the RasterStyle lines).
//
// Decisions:
// - numbers are written in the program's general format (15 significant digits, "." as decimal
//   separator); the pixel numbers of a world-file image are whole numbers and are written so;
// - lines end in CR LF and the text is CP1251, as MapInfo on Windows writes it;
// - the table is written under a temporary name and renamed into place: a failure leaves no table.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One control point: ground X, Y in the plan system and the image pixel (column, row).
struct TRasterTablePoint {
    double X = 0, Y = 0;
    double PixelX = 0, PixelY = 0;
};

// The four points in the order A, B, C, D.
using TRasterTablePoints = QList<TRasterTablePoint>;

// How one form of raster table is written. The lines in order: "!table", "!version " + Version,
// "!type " + Type (when Type is set), "!file \"" + SourceFile + "\"" (when set), "!charset
// WindowsCyrillic", an empty line when BlankAfterCharset, "Definition Table", the image line
// (FileKeyword) and the Type line, the points (Indent, then "(X,Y) (PixelX,PixelY) Label
// \"<label>\"", a "," after all but the last), "CoordSys NonEarth Units \"m\"", "Units \"m\"" (the
// four lines other than the points after DefinitionIndent), then one "RasterStyle <code> <value>"
// line per entry of Styles.
struct TRasterTableLayout {
    int Version = 500;
    QString Type;
    QString SourceFile;
    bool BlankAfterCharset = true;
    // As many points as labels are written (and required).
    QStringList Labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    QString Indent = QStringLiteral("  ");
    // (code, value) pairs: 4 1 turns transparency on, 7 <colour> names the transparent colour.
    QList<QPair<int, qint64>> Styles;
    // The keyword of the image line and the indent of the definition lines other than the points
    // (the image, "Type", "CoordSys" and "Units").
    QString FileKeyword = QStringLiteral("FILE");
    QString DefinitionIndent;

    // 13 lines: "!version 500" and a blank line before "Definition Table".
    static const TRasterTableLayout Registered;
    // 12 lines: "!version 300", no blank line.
    static const TRasterTableLayout Snapshot;
    // A WMS picture of WmsTable: "!version 300", "!type wms", its "!file", no blank line, and for a
    // transparent picture "RasterStyle 4 1" and "RasterStyle 7 <BgColor>" (14 or 16 lines).
    static TRasterTableLayout WmsPicture(const QString& WmsTable, bool Transparent, qint64 BgColor);
    // 12 lines of a registered map sheet: "!version 300", a blank line, every definition line
    // indented by two blanks, "File" and three points "Точка 1" to "Точка 3".
    static const TRasterTableLayout Sheet;
};

// The lines of the table (without line ends); ImageName is written without its folder.
QStringList RasterTableLines(const QString& ImageName, const TRasterTablePoints& Points,
                             const TRasterTableLayout& Layout = TRasterTableLayout::Registered);
// Writes the table; false when it could not be written (nothing is left behind then). A table with
// another number of points than the layout's labels, or a value that is not finite, is refused.
bool WriteRasterTable(const QString& TabFile, const QString& ImageName, const TRasterTablePoints& Points,
                      const TRasterTableLayout& Layout = TRasterTableLayout::Registered);
