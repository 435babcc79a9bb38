// The adjoining owners of a plot entered by the batch entry: the plot's boundary walked round, the
// stretches it shares with neighbouring polygons of the source layer found by their common
// vertices, each stretch named after its neighbour (the rest is state land), and one adjoiner per
// owner section stored through the adjoiner store (code 57) in silent mode.
//
// Decisions:
// - Vertices coincide when their rounded coordinates are equal (TruncCoord), exactly; a neighbour
//   whose vertices only lie on the plot's sides shares nothing, nor does one touching at a corner.
// - Both rings run clockwise, so a shared stretch runs the other way round the neighbour. Only the
//   first common vertex of each neighbour is followed; a later neighbour overwrites an earlier one on
//   a common vertex.
// - The walks along a shared stretch stop after one full turn of the plot's ring (a neighbour that
//   repeats the plot's outline gives one section round the whole plot).
// - Without a shared stretch the plot is one state-land section starting and ending at vertex 1,
//   its leader 10 m beyond vertex 1 on the prolongation of the side from vertex 2.
// - Sections are lettered from LetterLabels, "А" closing the ring. The letters last for 83 sections:
//   a plot with more keeps its first 83 and is reported (Truncated).
// - Leader ends (AdjoinBorderDirectionLength towards the leader point) are added only while
//   AdjoinBorderUseDirection is on, as the store expects.
#pragma once

#include "core/base/Types.h"

#include <QList>
#include <QString>

class MapWindowContext;
class TMapXLayer;

namespace engine {
class Feature;
}

// A neighbouring polygon: its first ring (rounded, without the closing point) and the owner name
// of the stretches it shares with the plot.
struct TNeighbourRing {
    TDinArrayOfPoints Ring;
    QString OwnerName;
};

// One adjoiner to store: its stretch (leader end, vertices in ring order, leader end), letters,
// owner name and kind ("юр" or "физ").
struct TOwnerSection {
    TDinArrayOfPoints Points;
    QString Letter1, Letter2;
    QString Name;
    QString Kind;
};

// The texts and leaders the sections are made with.
struct TOwnerSectionRules {
    QString StateLandName;   // the owner of every stretch without a neighbour
    double LeaderLength = 0; // the leader ends' distance from their vertex
    bool UseLeaders = true;  // leader ends added at both ends of a section
};

// The owner sections of the clockwise plot ring Plot (rounded, without the closing point) among
// Neighbours, in the order they are stored. Truncated tells that sections beyond the letters were
// left out.
QList<TOwnerSection> DeriveOwnerSections(const TDinArrayOfPoints& Plot,
                                         const QList<TNeighbourRing>& Neighbours,
                                         const TOwnerSectionRules& Rules, bool& Truncated);

// The options of the batch entry the adjoiners use.
struct TBatchAdjoinerOptions {
    QString NearText;      // put before a neighbour's name ("землі гр. ")
    QString StateLandText; // the state land's owner name
    int Column = 1;        // 1-based column of the source table naming a neighbour
};

// What storing the adjoiners of one plot did.
struct TBatchAdjoinerOutcome {
    int Stored = 0;
    int Failed = 0;
    bool Truncated = false;
};

// The owner sections of the new plot Plot entered from Source, a polygon of SourceLayer whose other
// polygons are the neighbours. Truncated as DeriveOwnerSections says.
QList<TOwnerSection> PlotOwnerSections(const engine::Feature& Plot, const engine::Feature& Source,
                                       TMapXLayer& SourceLayer, const TBatchAdjoinerOptions& Options,
                                       bool& Truncated);
// Stores Sections as the adjoiners of Plot (obj_id PlotId), one store (code 57) each in silent mode.
TBatchAdjoinerOutcome StoreOwnerSections(MapWindowContext& Window, const engine::Feature& Plot,
                                         const QString& PlotId, const QList<TOwnerSection>& Sections);
// Both for one plot.
TBatchAdjoinerOutcome StoreBatchAdjoiners(MapWindowContext& Window, const engine::Feature& Plot,
                                          const QString& PlotId, const engine::Feature& Source,
                                          TMapXLayer& SourceLayer, const TBatchAdjoinerOptions& Options);
