// Old land-use codes and the classifier form "ddd.dd...": the mapping file "code_6zem1051.txt" of
// the program folder (one "old - new" pair a line, Windows-1251) and the lookup of "Найти 1051".
//
// Decisions:
// - A code whose first "." is its fourth character already has the new form.
// - The old code is looked up without blanks and points at both ends, a one-character code with a
//   leading "0"; the first line whose old code equals it exactly (case matters) answers.
// - A pair splits at the first " - "; a line without it maps to an empty new code.
#pragma once

#include <QString>
#include <QStringList>

enum class TCode1051Lookup { Empty, AlreadyNew, Found, NotFound };

// The code that is looked up for a typed Code ("" for an empty one).
QString NormalizeOldLandUseCode(const QString& Code);
// Looks Code up in the lines of the mapping; NewCode is set only when Found.
TCode1051Lookup LookupCode1051(const QString& Code, const QStringList& Lines, QString& NewCode);
// The mapping file's path in the program folder.
QString Code1051File();
