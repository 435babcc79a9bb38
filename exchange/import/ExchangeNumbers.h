// Numbers in the text of exchange files, read as QLocale::c() reads them, the common ones without
// QLocale's parse.
//
// Decisions:
// - a number written plainly (an optional "-", the integer digits without a leading zero or "0"
//   alone, and after them a point followed by digits, or nothing) of at most 40 characters is read
//   by std::from_chars: both give the nearest double, and such a text is never too large or too
//   small for a double. One of at most 15 significant digits and 22 decimals, as coordinates are
//   written, is its digits divided by a power of ten: both exact, the one rounding that of the
//   division, the same nearest double without from_chars. Any other text is read by QLocale::c()
//   itself (exponents, group separators, blanks around the number, "+", and what it refuses).
#pragma once

#include <QStringView>
#include <string_view>

// The number of Text (UTF-8); false when QLocale::c() reads none.
bool ReadCLocaleNumber(std::string_view Text, double& Value);
bool ReadCLocaleNumber(QStringView Text, double& Value);
// The number of a text written plainly (see Decisions), as ReadCLocaleNumber reads it; false, with
// nothing read, for any other text.
bool ReadPlainNumber(std::string_view Text, double& Value);
