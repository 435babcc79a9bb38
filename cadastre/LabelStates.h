// The saved label states of a working set, as a workspace keeps them for each plot or owner: items
// separated by "/", each "X*Y*N" or "X*Y*N*M" (anchor X and Y, font size N in points, text angle M
// in degrees; "." as decimal separator).
//
// Decisions:
// - A state text is outside input: a field that is missing or does not convert counts as 0, and 0
//   means "keep" (X and Y are applied only when one of them is not 0).
// - A size outside 1..999 and an angle outside the range of a text angle (-32768..32767) count as 0:
//   the engine refuses them, and one bad field must not cost the other fields of the label.
// - An empty state has no item; otherwise empty items are kept ("/5*5*9" has two items).
#pragma once

#include <QList>
#include <QString>

namespace engine {
class Feature;
class Map;
} // namespace engine

struct TLabelState {
    double X = 0;
    double Y = 0;
    int Size = 0;
    int Angle = 0;
    bool MovesPoint() const { return X != 0 || Y != 0; }
};

// One item "X*Y*N" or "X*Y*N*M"; fields beyond the fourth are ignored.
TLabelState ParseLabelState(const QString& Item);
// Every "/"-separated item of State in order.
QList<TLabelState> ParseLabelStates(const QString& State);

// Label takes State: its point moved to (X, Y) when one of them is not 0 (SetFeaturePoint, the map's
// numeric system put back), its text font size N and its text angle M when not 0; a text's height
// follows its font size. True when anything changed (the caller writes the object).
bool ApplyLabelState(engine::Feature& Label, engine::Map& Map, const TLabelState& State, bool WithAngle);
