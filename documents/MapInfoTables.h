// The table declarations of a MapInfo workspace (".wor"): its OPEN TABLE lines, each giving a table
// file and the alias the workspace opens it under. The workspace reader and the import of old
// cadastral projects both take their tables from here.
//
// Rules:
// - Lines are trimmed; empty ones and those beginning with "!" carry nothing. A declaration begins
//   with the words "OPEN TABLE" in any case; words split as TokenizeQuoted splits them (a double
//   quote at the start of a word quotes up to the next one, "(" and ")" dropped).
// - Word 3 is the table, word 5 the alias ("" when the line has fewer words). A line without word 3
//   names no table and is passed over.
// - The table reads "\" as "/" and gets ".tab" unless it already ends so (in any case). A name
//   without folder, or with a folder relative to the workspace, is taken in the workspace's folder;
//   a name with a drive letter ("C:\old\plots") stays as written (it is no path here, and is then
//   reported missing like any other).
// - The file is looked for without regard to the case of its name in its folder, as Windows users
//   share the folders ("PLOTS.TAB" for "plots").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct MapInfoTableFile {
    QString File;
    QString Alias;
    bool operator==(const MapInfoTableFile&) const = default;
};

// The declaration Line makes, Folder being the workspace's folder; nullopt when Line declares no table.
std::optional<MapInfoTableFile> MapInfoOpenTableLine(const QString& Line, const QString& Folder);

// The path under which File exists, its name matched without regard to case in its folder; empty
// when no such file exists.
QString FindMapInfoTableFile(const QString& File);

// Answers a declaration whose file is missing: mrYes with Found the file to take instead, mrIgnore
// to pass the table over, anything else stops the reading.
using MapInfoMissingTable = std::function<int(const QString& Missing, QString& Found)>;
// Gives the path under which a file exists, or empty (FindMapInfoTableFile unless another is given).
using MapInfoTableCheck = std::function<QString(const QString& File)>;

// The declarations of Lines (a workspace's lines) in their order, each file as Check found it or as
// Missing chose it. False when Missing stopped the reading; Tables then hold the ones read before.
bool ReadMapInfoTables(const QStringList& Lines, const QString& Folder, QList<MapInfoTableFile>& Tables,
                       const MapInfoMissingTable& Missing, const MapInfoTableCheck& Check = {});
