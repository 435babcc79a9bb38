// Saved queries (".qry"): a settings file of one section.
//   [QUERY]
//   VERSION=1.0
//   TABLENAME=<the table>
//   CONDITION=<the condition on one line, every line break written as the two characters "\n">
// Read and written through IniReadString / IniWriteString, so a bare file name means the
// program's folder and the file is replaced whole.
#pragma once

#include <QString>
#include <QStringList>

struct TSavedQuery {
    QString TableName;
    QStringList Lines; // the condition's lines
};

// The condition as one line ("\n" between lines) and back; stray line feeds are dropped when read.
QString QueryConditionToLine(const QStringList& Lines);
QStringList QueryConditionFromLine(const QString& Line);

// False with LastMessage (the text the dialog shows after "Ошибка: ") when the file holds no
// query: its VERSION is not "1.0".
bool ReadQueryFile(const QString& FileName, TSavedQuery& Query);
// False with LastMessage when the file cannot be written; nothing more is written then.
bool WriteQueryFile(const QString& FileName, const TSavedQuery& Query);
