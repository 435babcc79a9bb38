// Reading and writing the program's preset files ("changecoordsys.dat" and its kin): one preset a
// line, ANSI Cyrillic with CRLF line ends, the file replaced as a whole.
#pragma once

#include <QString>
#include <QStringList>

// Writes Lines to FileName through a temporary file renamed over it; false (the old file kept)
// when it cannot be written or a line holds a line break.
bool WritePresetFile(const QString& FileName, const QStringList& Lines);
// Reads the lines of a preset file up to its first empty line, keeping those that split at
// " ** " into at least MinFields fields; empty for a missing file.
QStringList LoadPresetFile(const QString& FileName, int MinFields);
