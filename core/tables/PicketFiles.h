// Survey picket files and the tables made for them. A ".csv" line is "name,x,y[,z[,remark]]"; a
// ".txt" line is "name y x [z]" with blanks or tabs between the fields (runs count as one) and ","
// read as the decimal point. The opener reads only the first line, to check the projection; the
// picket construction reads every line through ReadPicketLine.
//
// Decisions:
// - a line whose X or Y is no finite number holds no picket (header lines fall away); a height that
//   is no number is 0; name and remark lose their surrounding blanks;
// - a first line whose X and Y are no numbers holds no point, as an empty one: the table is made
//   in the file's plan projection and the construction reports the line;
// - only the first PicketLineMaxBytes of a file are read for its first line.
#pragma once

#include "engine/Fields.h"
#include "engine/Style.h"

#include <QString>

enum class TPicketFileKind { Csv, Txt };

constexpr qint64 PicketLineMaxBytes = 64 * 1024;

// The choices of one picket import: the survey file, the empty point table made for it (open in the
// map window of the run) and the style of its points.
struct TPicketImportRun {
    TPicketFileKind Kind = TPicketFileKind::Csv;
    QString SourceFile;
    QString TableFile;
    engine::Style Style;
};

// One picket of a file: its name, map X (easting), map Y (northing), height and remark.
struct TPicketRecord {
    QString Name;
    double X = 0, Y = 0, Z = 0;
    QString Remark; // comma files only
};

// The picket of one line; false when the line holds none.
bool ReadPicketLine(const QString& Line, TPicketFileKind Kind, TPicketRecord& Record);
// X and Y of one picket line; false when the line holds no point.
bool ParsePicketLine(const QString& Line, TPicketFileKind Kind, double& X, double& Y);
// The first line of a file (CP1251, without its line end); empty when the file cannot be read.
QString ReadPicketFirstLine(const QString& FileName);
// The fields of a picket table: Name (50 characters), X, Y, Z (float) and for ".csv" COD (50).
engine::Fields PicketTableFields(TPicketFileKind Kind);
