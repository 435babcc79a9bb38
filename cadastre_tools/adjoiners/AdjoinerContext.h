// The adjoiner being made, for the whole run: what the interactive creation and the batch entry of
// plots fill before the store (TFormMainMap::CreateAdjoiner with code 57) and what the next owner's
// dialog proposes again. Kept beside the adjoiner settings; none of it is saved in the settings file.
#pragma once

#include "core/base/Types.h"
#include "engine/Feature.h"

#include <QString>
#include <QStringList>

// obj_id of the plot, the plot itself, the nodes of its part on which the stretch lies (in the part's
// order, without the closing repeat) and their count (0: not collected yet).
extern QString AdjoinerPlotId;
extern engine::Feature AdjoinerPlotFeature;
extern TDinArrayOfPoints AdjoinerPlotNodes;
extern int AdjoinerPlotNodeCount;
// The owner's name (kept after a store as the next owner's default), the two letters and the owner
// kind last chosen ("физ" or "юр").
extern QString AdjoinerName;
extern QString AdjoinerLetter1, AdjoinerLetter2;
extern QString AdjoinerOwnerKind;
// One line per person field of the owner dialog: the field name, "=" and the value.
extern QStringList AdjoinerPersonFields;
// "Использовать простой режим": only the points given, nothing filled in between (false at start).
extern bool AdjoinerSimpleMode;

// Puts back every variable above as it was when it was made (tests).
class TAdjoinerContextScope {
public:
    TAdjoinerContextScope();
    ~TAdjoinerContextScope();
    TAdjoinerContextScope(const TAdjoinerContextScope&) = delete;
    TAdjoinerContextScope& operator=(const TAdjoinerContextScope&) = delete;

private:
    QString PlotId_;
    engine::Feature PlotFeature_;
    TDinArrayOfPoints PlotNodes_;
    int PlotNodeCount_;
    QString Name_, Letter1_, Letter2_, OwnerKind_;
    QStringList PersonFields_;
    bool SimpleMode_;
};
