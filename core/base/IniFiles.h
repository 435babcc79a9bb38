// The three routines through which every settings file of the program is read and written.
// A name without a folder is taken from the program's data folder (GlobalVar.Settings.AppDir).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The path a settings-file name stands for: "\" read as "/", a bare name placed in the program folder.
QString IniFilePath(const QString& FileName);

// Value of Key in Section (both without regard to case); Default when the file, the section or the key
// is missing. Never creates the file.
QString IniReadString(const QString& FileName, const QString& Section, const QString& Key,
                      const QString& Default);

// Writes the value, creating the file when it is missing. The file is replaced as a whole (temporary
// file and rename), so it is never left half-written. False with LastMessage when it cannot be written.
bool IniWriteString(const QString& FileName, const QString& Section, const QString& Key,
                    const QString& Value);

// Erases the whole section (creating an empty file when it is missing, as a write does).
bool IniEraseSection(const QString& FileName, const QString& Section);

// Replaces the whole section by Values (key, value pairs in order) in one replacement of the file, so
// a list kept in a section is never left half-written. False with LastMessage when it cannot be written.
bool IniReplaceSection(const QString& FileName, const QString& Section,
                       const QList<QPair<QString, QString>>& Values);

// Writes several keys of Section (the section's other keys stay) in one replacement of the file, so
// that they are never found half-written. False with LastMessage when it cannot be written.
bool IniWriteValues(const QString& FileName, const QString& Section,
                    const QList<QPair<QString, QString>>& Values);
