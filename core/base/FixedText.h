// The quick way of FloatToStrFixed for the writers that put many numbers into one text: the
// same characters written straight into a buffer, for values whose digits it can reckon in an
// integer (at most 8 decimals, under 1e9 units of the last one, not within a hair of a half).
#pragma once

// Room FixedTextQuick needs.
constexpr int FixedTextRoom = 24;

// FloatToStrFixed(Digits, Value) as Latin-1 characters in Out (FixedTextRoom of room); the count
// written, or -1 where only FloatToStrFixed itself gives the text.
int FixedTextQuick(int Digits, double Value, char* Out);
