// Texts put into the scripts of the pages the program writes (the check page, Ostrawn's page).
//
// Decisions:
// - A text from outside (a setting, a request) enters a script only as a JSON string literal, with
//   "<", ">", "&", U+2028 and U+2029 written as \u escapes besides JSON's own, so that it can neither
//   end the script element nor the string.
#pragma once

#include <QString>

// Text as a double-quoted JSON string literal, safe inside a <script> element.
QString JsonStringLiteral(const QString& Text);
