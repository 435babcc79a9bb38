// The maintenance of the Objs folder that the template editor's "Разное" menu runs: the files no
// template or library needs, the categories taken out of every template, and a text replaced in the
// values of one key of chosen files. The names a "Сохранить как" may take are checked here too.
//
// Decisions:
// - Files in use are those a template or library names by "File = ", the ".dot" beside a template,
//   the picture a template names by "Background" and the "<template>.bmp" read in its place, and the
//   names the caller adds (the files of the open template and of the editor's copy buffer). Names are
//   compared ignoring case; templates, libraries and standard objects are never deleted.
// - A rewritten file is written whole under a temporary name and renamed over the old one: a failure
//   never leaves half a template.
#pragma once

#include <QString>
#include <QStringList>

class TTemplate;
class TTemplCustomObject;

namespace TemplateMaintenance {

// The file names (no folder) that the objects name in their "File = " lines.
QStringList ObjectFiles(const QList<TTemplCustomObject*>& Objects);
// The files of Dir (no subfolders) in use by its templates and libraries and by Extra.
QStringList FilesInUse(const QString& Dir, const QStringList& Extra);
// Deletes the files of Dir that are not in use; the names deleted.
QStringList ClearUnusedFiles(const QString& Dir, const QStringList& Extra);
// Every ".pet" of Dir with its first "Thematic =" line made "Thematic = "; false with Error (the
// file's name and the reason) at the first file that cannot be read or written.
bool ClearThematics(const QString& Dir, QString& Error);
// In each file: the lines whose part before the first Sep equals Key and whose rest holds Search get
// every Search replaced by Replace. A file is written only when a line changed. False with Error at
// the first file that cannot be read or written.
bool ReplaceInTemplates(const QStringList& Files, const QString& Search, const QString& Replace,
                        const QString& Key, const QString& Sep, QString& Error);
// A name for "Сохранить как" that keeps the template inside the Objs folder.
bool IsValidTemplateName(const QString& Name);

} // namespace TemplateMaintenance
