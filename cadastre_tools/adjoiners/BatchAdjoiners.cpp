#include "cadastre_tools/adjoiners/BatchAdjoiners.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre_tools/adjoiners/AdjoinerContext.h"
#include "cadastre_tools/adjoiners/AdjoinerCreation.h"
#include "cadastre_tools/adjoiners/AdjoinerDrawing.h"
#include "construction/PaletteColors.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Parts.h"
#include "engine/Points.h"

#include <algorithm>

namespace {

const QString StateLandKind = QStringLiteral("юр");
const QString PersonKind = QStringLiteral("физ");
// The leader of a lone plot: this far beyond vertex 1 (metres).
constexpr double LonePlotLeader = 10;

struct TOwnerNode {
    TMapPoint P;
    QString Name;
    QString Kind;
    TMapPoint Leader;
    bool Mark = false;
};

bool Coincide(const TMapPoint& A, const TMapPoint& B)
{
    return A.X == B.X && A.Y == B.Y;
}

// The first vertex of Plot (in ring order) that some vertex of Ring coincides with, and the first such
// vertex of Ring; false when they have none in common.
bool FirstCoincidence(const TDinArrayOfPoints& Plot, const TDinArrayOfPoints& Ring, int& I, int& J)
{
    for (I = 0; I < Plot.size(); ++I)
        for (J = 0; J < Ring.size(); ++J)
            if (Coincide(Plot[I], Ring[J]))
                return true;
    return false;
}

// Marks in Nodes the stretch Plot shares with Ring; false when they share no side.
bool MarkSharedStretch(const TDinArrayOfPoints& Plot, const TNeighbourRing& Neighbour,
                       QList<TOwnerNode>& Nodes)
{
    const TDinArrayOfPoints& q = Neighbour.Ring;
    const int n = int(Plot.size()), m = int(q.size());
    int s = 0, t = 0;
    if (n < 2 || m < 2 || !FirstCoincidence(Plot, q, s, t))
        return false;
    // Back to the start of the stretch; the neighbour runs the other way round it.
    for (int steps = 1; steps < n && Coincide(Plot[RingPrevIndex(s, n)], q[RingNextIndex(t, m)]); ++steps) {
        s = RingPrevIndex(s, n);
        t = RingNextIndex(t, m);
    }
    if (!Coincide(Plot[RingNextIndex(s, n)], q[RingPrevIndex(t, m)]))
        return false; // a touch at one point
    TOwnerNode& first = Nodes[s];
    first.Name = Neighbour.OwnerName;
    first.Kind = PersonKind;
    first.Mark = true;
    first.Leader = q[RingNextIndex(t, m)];
    int e = RingNextIndex(s, n), u = RingPrevIndex(t, m);
    for (int steps = 1; steps < n && Coincide(Plot[RingNextIndex(e, n)], q[RingPrevIndex(u, m)]); ++steps) {
        e = RingNextIndex(e, n);
        u = RingPrevIndex(u, m);
    }
    Nodes[e].Mark = true;
    Nodes[e].Leader = q[RingPrevIndex(u, m)];
    return true;
}

// The point Length from P towards Towards (P itself when the two coincide).
TMapPoint LeaderEnd(const TMapPoint& P, const TMapPoint& Towards, double Length)
{
    TMapPoint end = P;
    if (PointDistance(P.X, P.Y, Towards.X, Towards.Y) > 0)
        OffsetPointAlong(2, end.X, end.Y, P.X, P.Y, Towards.X, Towards.Y, P.X, P.Y, Length);
    return end;
}

} // namespace

QList<TOwnerSection> DeriveOwnerSections(const TDinArrayOfPoints& Plot,
                                         const QList<TNeighbourRing>& Neighbours,
                                         const TOwnerSectionRules& Rules, bool& Truncated)
{
    Truncated = false;
    const int n = int(Plot.size());
    if (n < 2)
        return {};
    QList<TOwnerNode> nodes;
    for (const TMapPoint& p : Plot)
        nodes << TOwnerNode{p, Rules.StateLandName, StateLandKind, TMapPoint{-1, -1, QString()}, false};
    bool shared = false;
    for (const TNeighbourRing& neighbour : Neighbours)
        shared = MarkSharedStretch(Plot, neighbour, nodes) || shared;
    // The start: vertex 0 or the first marked one going backwards from it.
    int a = 0;
    for (int k = 0, i = 0; k < n; ++k, i = RingPrevIndex(i, n))
        if (nodes[i].Mark) {
            a = i;
            break;
        }
    if (!shared) {
        nodes[a].Mark = true;
        TMapPoint beyond = Plot[a];
        const TMapPoint& next = Plot[RingNextIndex(a, n)];
        OffsetPointAlong(1, beyond.X, beyond.Y, Plot[a].X, Plot[a].Y, next.X, next.Y, Plot[a].X, Plot[a].Y,
                         LonePlotLeader);
        nodes[a].Leader = beyond;
    }
    // The marked vertices once round from a.
    QList<int> starts;
    for (int k = 0, i = a; k < n; ++k, i = RingNextIndex(i, n))
        if (nodes[i].Mark)
            starts << i;
    // Section k takes letters k and k + 1: the letters last for one section fewer than they are.
    const int all = int(starts.size());
    const int count = std::min(all, int(LetterLabels.size()) - 1);
    Truncated = count < all;
    QList<TOwnerSection> sections;
    for (int k = 0; k < count; ++k) {
        const int first = starts[k];
        const int last = k + 1 < all ? starts[k + 1] : a;
        TOwnerSection section;
        if (Rules.UseLeaders)
            section.Points << LeaderEnd(Plot[first], nodes[first].Leader, Rules.LeaderLength);
        int i = first;
        do {
            section.Points << Plot[i];
            i = RingNextIndex(i, n);
        } while (i != last);
        section.Points << Plot[last];
        if (Rules.UseLeaders)
            section.Points << LeaderEnd(Plot[last], nodes[last].Leader, Rules.LeaderLength);
        section.Letter1 = LetterLabels[k];
        // The last section closes the ring at "А", unless sections were left out.
        section.Letter2 = k + 1 < all ? LetterLabels[k + 1] : LetterLabels[0];
        section.Name = nodes[first].Name;
        section.Kind = nodes[first].Kind;
        sections << section;
    }
    return sections;
}

namespace {

// The first ring of a polygon, rounded, without the closing point.
TDinArrayOfPoints FirstRing(const engine::Feature& Polygon)
{
    TDinArrayOfPoints ring;
    const engine::Parts& parts = Polygon.Parts();
    if (parts.Count() > 0)
        PointsToArray(parts.Item(1), ring, false, true, true);
    return ring;
}

// The neighbours of Source in its layer, in the order of the search, each named by column Column of
// its row or by its position in the search.
QList<TNeighbourRing> Neighbours(const engine::Feature& Source, TMapXLayer& SourceLayer,
                                 const TBatchAdjoinerOptions& Options)
{
    QList<TNeighbourRing> neighbours;
    engine::Features found = SourceLayer.Layer->NoFeatures();
    try {
        found = SourceLayer.Layer->SearchWithinFeature(Source, 1);
    } catch (const std::exception&) {
        return neighbours;
    }
    const engine::Dataset* dataset = SourceLayer.GetDataset();
    int position = 0;
    for (const engine::Feature& f : found) {
        ++position;
        if (f.FeatureKey() == Source.FeatureKey() || f.Type() != engine::FeatureType::Region)
            continue;
        QString name;
        bool named = false;
        if (dataset) {
            try {
                name = dataset->Value(f, Options.Column);
                named = true;
            } catch (const std::exception&) {
            }
        }
        if (!named)
            name = QStringLiteral("(") + QString::number(position + 1) + QStringLiteral(")");
        neighbours << TNeighbourRing{FirstRing(f), Options.NearText + name};
    }
    return neighbours;
}

// SilentMode on for a scope, off again however it is left.
class TSilentStore {
public:
    TSilentStore() { SilentMode = true; }
    ~TSilentStore() { SilentMode = false; }
    TSilentStore(const TSilentStore&) = delete;
    TSilentStore& operator=(const TSilentStore&) = delete;
};

bool StoreSection(MapWindowContext& Window, const TOwnerSection& Section)
{
    AdjoinerDrawingOf(Window).Points.clear();
    AdjoinerDrawingOf(Window).LeftLine.clear();
    AdjoinerDrawingOf(Window).RightLine.clear();
    for (const TMapPoint& p : Section.Points) {
        AdjoinerDrawingOf(Window).Points << p;
        AddAdjoinerBoundarySegment(Window);
    }
    AdjoinerContextOf(Window).Letter1 = Section.Letter1;
    AdjoinerContextOf(Window).Letter2 = Section.Letter2;
    AdjoinerContextOf(Window).Name = Section.Name;
    AdjoinerContextOf(Window).PersonFields = QStringList{QStringLiteral("jur_phiz=") + Section.Kind};
    SetRandomPaletteColor(CadastreSettings.AdjoinBorderStyle);
    TSilentStore silent;
    LastMessage.clear();
    Window.CreateAdjoiner(moAdjoinerStore);
    return LastMessage.isEmpty();
}

} // namespace

QList<TOwnerSection> PlotOwnerSections(const engine::Feature& Plot, const engine::Feature& Source,
                                       TMapXLayer& SourceLayer, const TBatchAdjoinerOptions& Options,
                                       bool& Truncated)
{
    const TOwnerSectionRules rules{Options.StateLandText, CadastreSettings.AdjoinBorderDirectionLength,
                                   AdjoinBorderUseDirection};
    return DeriveOwnerSections(FirstRing(Plot), Neighbours(Source, SourceLayer, Options), rules, Truncated);
}

TBatchAdjoinerOutcome StoreOwnerSections(MapWindowContext& Window, const engine::Feature& Plot,
                                         const QString& PlotId, const QList<TOwnerSection>& Sections)
{
    TBatchAdjoinerOutcome outcome;
    const TDinArrayOfPoints ring = FirstRing(Plot);
    AdjoinerContextOf(Window).PlotFeature = Plot;
    AdjoinerContextOf(Window).PlotNodes = ring;
    AdjoinerContextOf(Window).PlotNodeCount = int(ring.size());
    AdjoinerContextOf(Window).PlotId = PlotId;
    for (const TOwnerSection& section : Sections) {
        if (StoreSection(Window, section))
            ++outcome.Stored;
        else
            ++outcome.Failed;
    }
    return outcome;
}

TBatchAdjoinerOutcome StoreBatchAdjoiners(MapWindowContext& Window, const engine::Feature& Plot,
                                          const QString& PlotId, const engine::Feature& Source,
                                          TMapXLayer& SourceLayer, const TBatchAdjoinerOptions& Options)
{
    bool truncated = false;
    const QList<TOwnerSection> sections = PlotOwnerSections(Plot, Source, SourceLayer, Options, truncated);
    TBatchAdjoinerOutcome outcome = StoreOwnerSections(Window, Plot, PlotId, sections);
    outcome.Truncated = truncated;
    return outcome;
}
