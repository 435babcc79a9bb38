// A value read from a file as a message quotes it: a damaged or hostile file may hold a value of
// megabytes, and a message box or a report shows only its start.
#pragma once

#include <QString>
#include <QStringView>

// The most characters of a value a message quotes.
inline constexpr qsizetype ShortFileValueLength = 80;

// Value whole when it has at most ShortFileValueLength characters, else its first
// ShortFileValueLength characters (never half a surrogate pair) and "…".
QString ShortFileValue(QStringView Value);
