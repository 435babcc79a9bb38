// The files an exchange import command reads: the chosen ones, or every file of one kind in the
// first chosen file's folder (the whole folder tree under it with Subfolders).
#pragma once

#include <QString>
#include <QStringList>

// Files, or with AllInFolder the files matching Mask (such as "*.xml") of the first one's folder
// (with Subfolders, of the whole tree under it), sorted by path without regard to case.
QStringList ExchangeFilesToImport(const QStringList& Files, const QString& Mask, bool AllInFolder,
                                  bool Subfolders);
