// Finding a file of a folder whatever the case of its name: Windows users share the folders, and
// tables, geosets and projection lists name their files in any case ("PARCELS.TAB" for
// parcels.tab). The rule: the exact name when that file exists, else the first file (in name
// order) whose name differs from it in case only.
#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// The name among `files` (a folder's file names in name order) that stands for `name` by the
// rule above; empty when none does.
QString FileNameNoCase(const QStringList& files, const QString& name);
// The path of `name` in `folder` by the rule above, over the folder's files as Qt lists them
// (hidden ones included); the exact name when none matches, for the caller to report as missing
// or to create. A name beginning with ":" is a file of the folder too, never a Qt resource.
// Callers that reach names Qt cannot (raw bytes) list the folder themselves and use
// FileNameNoCase.
QString FindFileNoCase(const QString& folder, const QString& name);

} // namespace engine
