// The text of a DMF object record: for tables the keyword lines ("COLS", "ROWHEIGHT", "FORMAT",
// "ROWS", "NOHEADER", the last ended by BEL instead of LF) and the cell lines (cells split by TAB,
// a line break in a cell written "||"), then the labels:
//
//   $01 <parameter number> $03 <text> [$05 X x|x.. $05 Y .. $05 Z .. $05 O .. $05 L ..] [$05 S s] [$05 P 0]
//   $02
//
// Reading is lenient as the format's readers are: a keyword is found at the position or one
// further, bad tokens and values are skipped, a "," in a value is read as ".", a value that is no
// number makes what follows it a new key, labels of unknown parameters are skipped.
//
// Decisions:
// - A placement read as hidden (L with the bits $81 set) is written back as L 129, the hidden mark,
//   so that it stays hidden.
// - The column count is at most the number of column tokens that follow it, and the row count at
//   most the cell lines the text holds and what its length allows (a row takes at least one byte per
//   column): counts written in a file never decide by themselves how much is stored or written.
// - Values beyond 32 bits (an O of 1e20) are clamped, never converted with undefined behaviour.
#pragma once

#include <QByteArray>
#include <functional>

class TMapObject;
class TMapParam;
class TVectorMap;

namespace DmfObjectText {

// Reads Text into Object (its map set, it is a TMapTable when the text begins with "COLS"): the
// table part and the labels. LastParamNumber is the last number of the parameter section's header.
void Read(TVectorMap& Map, TMapObject& Object, const char* Text, qsizetype Size, int LastParamNumber);

// Appends the text of Object to Out. ParamNumber gives a parameter's file number (-11 for one that
// is not in the map's list).
void Write(QByteArray& Out, const TMapObject& Object,
           const std::function<int(const TMapParam*)>& ParamNumber);

} // namespace DmfObjectText
