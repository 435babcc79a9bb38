// Dates and times written with the date letters of the template masks and the print footer, with the
// month and day names of the run. The names are run-wide state: they start as the Russian ones and
// the template engine puts the Ukrainian month names in place when it is made, so that every later
// date text of the program uses them.
//
// Letters (in either case, as the class library that wrote the masks took them): d day, dd day of
// two digits, ddd short day name, dddd long day name; m month, mm month of two digits, mmm short
// month name, mmmm long month name; yy year of two digits, yyyy (or three or more y) of four; h hour,
// hh hour of two digits; n minute, nn minute of two digits. A longer run of a letter starts the next
// field after the longest one it can form ("ddddd" is "dddd" then "d"). Every other character is
// copied.
//
//   FormatDateTimeText("dd mmmm yyyy", When)   // "05 березня 2024" with the template engine's names
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TDateNames {
    QStringList LongMonthNames;  // 12, January first
    QStringList ShortMonthNames; // 12
    QStringList LongDayNames;    // 7, Sunday first
    QStringList ShortDayNames;   // 7, Sunday first
};

// The names in force.
const TDateNames& DateNames();
// Replaces the names; a list of the wrong length keeps the one in force.
void SetDateNames(const TDateNames& Names);
// The Russian names the run starts with.
TDateNames DefaultDateNames();

QString FormatDateTimeText(const QString& Format, const QDateTime& When);
