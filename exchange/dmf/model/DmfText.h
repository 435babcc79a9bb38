// Numbers as the DMF model writes and reads them in texts: integers in decimal, reals in the general
// format of up to 15 significant digits with "." (FloatToStrGeneral).
#pragma once

#include <QString>

// An integer text: an optional sign and decimal digits that fit 32 bits (blanks around allowed).
int DmfStrictInt(const QString& Text, bool* Ok);
int DmfStrictInt(const char* Begin, const char* End, bool* Ok);
// A real text: an optional sign, digits with at most one ".", an optional exponent (blanks around
// allowed); a value beyond the double range is no real.
bool DmfParseReal(const char* Begin, const char* End, double& Value);
bool DmfParseReal(const QString& Text, double& Value);
// A value truncated toward zero into 32 bits, clamped to the range (NaN gives 0).
int DmfTruncToInt(double Value);
