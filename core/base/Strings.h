// Text helpers of the whole program: splitting and joining the program's text formats, text editing,
// numbers written as text (the decimal separator is always "."), key/value lists and constant tables.
#pragma once

#include "core/base/Types.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// ---- Constant tables ----

// 84 letter labels for boundaries and columns: "А".."Я" (28 letters, without Ё Й Ъ Ы Ь),
// then "АА".."АЯ", then "БА".."БЯ".
extern const QStringList LetterLabels;
// 136 letter labels of adjoining owners: the 84 LetterLabels, then "A".."Z" and "AA".."AZ" (Latin).
extern const QStringList AdjoinerLetters;
// Characters allowed in a field name: a-z, A-Z, а-я, А-Я, ё, Ё, digits and "_".
inline const QString IdentifierChars = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "абвгдежзийклмнопрстуфхцчшщъыьэюя"
                                                      "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёЁ0123456789_");
bool IsIdentifierChar(QChar C);
// Date formats in QDateTime notation: the per-run cache folder stamp (e.g. "20261213081005")
// and the day in print templates (e.g. "13.12.2026").
inline const QString DateFormatStamp = QStringLiteral("yyyyMMddhhmmss");
inline const QString DateFormatDay = QStringLiteral("dd.MM.yyyy");

// ---- Splitting and joining ----

// Every piece between separators, empty ones included; a trailing empty piece is added only when S ends
// with a one-character Sep ("a;" gives "a", ""). An empty S gives Count 0.
void SplitToDinArray(const QString& S, const QString& Sep, TDinArray& Items, int& Count);
// The same without a trailing empty piece ("a;" gives only "a").
void SplitToDinArrayNoTail(const QString& S, const QString& Sep, TDinArray& Items, int& Count);
// Pieces at a one-character Sep, each without trailing blanks, only the non-empty ones.
void SplitNonEmpty(const QString& S, const QString& Sep, TDinArray& Items, int& Count);
// Pieces in order, no trailing empty piece.
QStringList SplitToStringList(const QString& S, const QString& Sep);
// Strings cleared, then the pieces of Text at Sep; no trailing empty piece.
void TextToStrings(QStringList& Strings, const QString& Text, QChar Sep);
QString JoinStrings(const QStringList& Strings, const QString& Sep);
// Lines joined with a carriage return (no line feed), each trimmed when TrimLines.
QString StringsToText(const QStringList& Strings, bool TrimLines);
// The first Count items joined with Sep; with SkipEmpty empty items and their separators are left out.
QString JoinDinArray(const TDinArray& Items, int Count, const QString& Sep, bool SkipEmpty);
// Split at the first Sep; without Sep Left = S and Right = "".
void SplitPair(const QString& S, QString& Left, QString& Right, const QString& Sep);
// The Index-th field (from 1); Index -1 is the text after the last Sep. Default when S is empty, the
// index is 0 or below -1, or there are fewer fields. AddSep puts Sep in front of a non-empty result
// (not for Index -1).
QString ExtractField(const QString& S, const QString& Sep, const QString& Default, int Index, bool AddSep);
// Words of a command line (MapInfo workspace lines): blanks separate words, a double quote at the start
// of a word quotes up to the next double quote, "(" and ")" are dropped.
void TokenizeQuoted(const QString& S, TDinArray& Words, int& Count);
// Value of Key in "key=value;key=value" (key without regard to case); "" when absent.
QString ExtractKeyValue(const QString& S, const QString& Key);
// True when Item equals one of the Sep-separated items of List, without regard to case.
bool ListContainsText(const QString& List, const QString& Item, const QString& Sep);
// One text per value: integers in decimal, Booleans "-1"/"0", reals in the general format, texts and
// characters as they are, objects by class name, other values as QVariant converts them; pointers and
// values without a text form give "".
void ConstArrayToDinArray(const QVariantList& Values, TDinArray& Items);

// ---- Text editing ----

// Every occurrence of Old (case-sensitive) replaced; with Repeat the pass runs again while Old remains.
QString ReplaceSubstr(const QString& S, const QString& Old, const QString& New, bool Repeat);
QString ReplaceSubstrNoCase(const QString& S, const QString& Old, const QString& New);
QString UpperFirstChar(const QString& S);
QString LowerFirstChar(const QString& S);
// S padded with PadChar to Width (left when PadLeft); a longer S is cut to Width when Cut.
QString PadStr(const QString& S, int Width, bool PadLeft, QChar PadChar, bool Cut);
QString PadInt(qint64 N, int Width, bool PadLeft, QChar PadChar, bool Cut);
int CountChar(const QString& S, QChar C);
// Characters of Chars removed from both ends.
QString TrimCharSet(const QString& S, const QString& Chars);
// Backslash + "n" becomes a carriage return; line feeds are removed.
QString UnescapeLineBreaks(const QString& S);
// Each carriage return replaced by With.
QString ReplaceLineBreaks(const QString& S, const QString& With);
QString RemoveColons(const QString& S);
// A field name: trimmed, "_" in front of a leading digit, other characters "_", at most 31 characters.
QString MakeValidFieldName(const QString& S);
// "#", Width-Decimals-1 zeros and, when Width > 2, "." and Decimals zeros: (10, 3) gives "#000000.000".
QString NumericFieldMask(int Width, int Decimals);

// ---- Numbers as text ----

bool IsIntegerText(const QString& S);
bool IsFloatText(const QString& S);
// The value when the text passes the test (and fits), else 0.
int IntFromText(const QString& S);
double FloatFromText(const QString& S);
// ValueText formatted with a number mask ("0" digit, "#" optional digit, "." point, "," among the
// whole digits: groups of three parted by a non-breaking blank U+00A0, "E+" / "E-" with its digit
// places: an exponent). A mask ending in "." gives only the whole part, a mask beginning with "."
// only the digits after the point. "" when ValueText is not a number.
QString FormatNumberText(const QString& ValueText, const QString& Mask);
// A number mask applied to a value, with the mask characters of FormatNumberText.
QString FormatFloatMask(const QString& Mask, double Value);
// Value rounded to Digits decimals (none when Digits is 0 or below), no thousands separator.
QString FloatToStrFixed(int Digits, double Value);
// The general float text of the program ("1.5", "0.0001", "1E20", "1.5E-6"): 15 significant digits.
QString FloatToStrGeneral(double Value);
// A text of decimal digits plus one, carried to the left: "129" gives "130", "99" gives "100", "" gives "1".
QString IncrementDigits(QString Digits);
// One to four bytes read as a big-endian 32-bit integer; an empty text gives 0 (longer: the first four).
int BytesToIntBE(const QByteArray& S);
// 19 digits after removing ":", the last nine not all "0".
bool IsValidCadastralNumber(const QString& S);

inline QString IfThenStr(bool Cond, const QString& IfTrue, const QString& IfFalse)
{
    return Cond ? IfTrue : IfFalse;
}
inline bool IfThenBool(bool Cond, bool IfTrue, bool IfFalse)
{
    return Cond ? IfTrue : IfFalse;
}
inline int IfThenInt(bool Cond, int IfTrue, int IfFalse)
{
    return Cond ? IfTrue : IfFalse;
}
inline double IfThenFloat(bool Cond, double IfTrue, double IfFalse)
{
    return Cond ? IfTrue : IfFalse;
}

// Uniformly distributed over A..B-1 for any range; A when B does not exceed A.
int RandomBetween(int A, int B);
// Count random decimal digits 0..9 (unique folder and file names).
QString RandomDigits(int Count);

// ---- Key and value lists ----

// Appends (Key, Value) unless one of the first Count items has Key (without regard to case).
void ListItemsAdd(TDinListItem& Items, int& Count, const QString& Key, const QString& Value);
// Value of the first of the first Count items with Key (without regard to case); "" when none.
QString ListItemsValue(const TDinListItem& Items, int Count, const QString& Key);

// ---- Omitted arguments ----

// Marker of an optional argument left out of an engine or office call.
struct TEmptyParam {
    bool operator==(const TEmptyParam&) const = default;
};
Q_DECLARE_METATYPE(TEmptyParam)
// Makes V the "argument left out" marker.
void InitEmptyParam(QVariant& V);
bool IsEmptyParam(const QVariant& V);
