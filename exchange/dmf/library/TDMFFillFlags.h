// The symbol-fill settings of one DMF catalogue layer and their text form in the style library:
// Fill, GridX, GridY, Chess and Nodes joined by "," ("1,4,4,0,1").
//
// Decisions:
// - Fill, Chess and Nodes read true only for the exact text "1"; GridX and GridY are whole numbers
//   (a field that is no whole number, or is missing, reads 0, which places no fill symbol).
// - The grid steps are millimetres of a 1:500 plan: one unit is half a metre of the map.
#pragma once

#include <QString>

struct TDMFFillFlags {
    bool Fill = false;
    int GridX = 0;
    int GridY = 0;
    bool Chess = false;
    bool Nodes = false;

    bool operator==(const TDMFFillFlags&) const = default;
};

QString FillFlagsToText(const TDMFFillFlags& Flags);
TDMFFillFlags TextToFillFlags(const QString& Text);
