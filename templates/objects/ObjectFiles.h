// The files of the objects that show a file (the picture and the document object): a private working
// copy under a random name in the Objs folder, the stored copy the template names and the backup copy
// of the editor's snapshots in its "Temp" folder, all named relative to the Objs folder.
//
// Decisions:
// - Every name goes through ObjsFileFromValue (format/ObjsFiles.h): a name from a template that
//   leaves the Objs folder ("../x.png", "/tmp/x.png") counts as no file, is never read and never
//   written.
// - A copy replaces its target in one step (written beside it and renamed): a kill leaves the old
//   file or the new one.
#pragma once

#include <QString>

class TTemplLineWriter;

// Ten random digits followed by Extension (".bmp"): a new working name.
QString NewWorkingName(const QString& Extension);
// "Temp/" + Name: the backup name of a working name.
QString BackupNameOf(const QString& WorkingName);
// Name with its extension replaced by that of Other (or by none when Other has none).
QString WithExtensionOf(const QString& Name, const QString& Other);
// The extension of Name with its dot (".png"); empty when it has none.
QString DotExtension(const QString& Name);
// The path of a name relative to the Objs folder; empty when the name leaves it.
QString ObjectFilePath(const QString& Name);
// Copies the file at the path From over the Objs-relative name To; false when From cannot be read or
// To cannot be written (To then keeps its old content).
bool CopyToObjectFile(const QString& From, const QString& To);
// Copies the Objs-relative name From over the Objs-relative name To.
bool CopyObjectFile(const QString& From, const QString& To);
// Deletes the Objs-relative name; nothing for a name outside.
void DeleteObjectFile(const QString& Name);
// The line "File" of an object kept as a working copy, and for an editor's snapshot (Backup) the
// working file copied to BackupFile and the line "FileBackup"; a save copies the working file to
// FileName when that is another file.
void WriteObjectFileLines(TTemplLineWriter& F, const QString& FileName, const QString& WorkFile,
                          const QString& BackupFile, bool Backup);
