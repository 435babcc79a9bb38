/*
 * Runs the drawing of one adjoiner as steps called by code, with the state between calls kept per
 * window: the context holds the plot, its nodes and the owner's data, the drawing holds the
 * stretch, strip edges, leader flags and previews. StartAdjoinerCreation fixes the plot, Start
 * asks for options and owner and begins the selection wait, and AddPoint then grows the stretch.
 * With leaders, a click has to place the first one before the walk goes on, and Finish waits for
 * another click that leads to the store; without them Finish stores at once. Points after the
 * first are added through AppendPoint, so the strip edges grow with them.
 */
#include "cadastre_tools/adjoiners/AdjoinerInteractive.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre_tools/adjoiners/AdjoinerContext.h"
#include "cadastre_tools/adjoiners/AdjoinerCreation.h"
#include "cadastre_tools/adjoiners/AdjoinerDrawing.h"
#include "cadastre_tools/adjoiners/AdjoinerGeometry.h"
#include "cadastre_tools/adjoiners/AdjoinerRecord.h"
#include "cadastre_tools/adjoiners/TFormAdjoinCreate.h"
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"
#include "construction/PendingSteps.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/condition/Variables.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/MapView.h"

#include <QComboBox>
#include <QLineEdit>

#include <stdexcept>

namespace {

// The adjoiner routine calls the steps by these values, so they have to stay distinct from
// moAdjoinerStart and moAdjoinerStore, which are defined elsewhere.
enum TAdjoinerStep : int {
    moAdjoinerAddPoint = 53,
    moAdjoinerLeaderMove = 54,
    moAdjoinerLeaderClick = 55,
    moAdjoinerFinish = 56,
};

// The walking direction round the plot.
enum TWalk : int { WalkUnknown = 0, WalkForward = 1, WalkBackward = 2 };

const QString Hint = QStringLiteral("Подсказка");

void Balloon(MapWindowContext& Window, const QString& Text)
{
    if (LearnMode)
        ShowBalloonHint(Hint, Text, 1, Window.View());
}

TMapPoint MakeMapPoint(double X, double Y)
{
    TMapPoint p;
    p.X = X;
    p.Y = Y;
    return p;
}

// There is no tolerance here: points that differ by the smallest fraction are different. That is
// why AddPoint cuts a selected point's coordinates before anything compares them.
bool SamePoint(const TMapPoint& A, const TMapPoint& B)
{
    return A.X == B.X && A.Y == B.Y;
}

// "<X>,<Y>" in shortest decimals.
QString PointText(const TMapPoint& P)
{
    return FloatToStrGeneral(P.X) + QLatin1Char(',') + FloatToStrGeneral(P.Y);
}

// The last position of P among the plot's nodes Nodes; -1 when it is none of them.
int LastNodeIndex(const TDinArrayOfPoints& Nodes, const TMapPoint& P)
{
    // Going backwards makes the higher index win when the ring holds the same coordinates twice.
    for (int i = int(Nodes.size()) - 1; i >= 0; --i)
        if (SamePoint(Nodes.at(i), P))
            return i;
    return -1;
}

// Null when the map has no such layer. ShowPreview turns that into an exception, RemovePreview
// just has nothing to delete.
engine::Layer* CosmeticLayer(MapWindowContext& Window)
{
    return Window.Map().Layers().Find(CosmeticLayerName);
}

// Preview := a new object of Shape's type with Points on the cosmetic layer, or its points replaced.
void ShowPreview(MapWindowContext& Window, std::optional<engine::Feature>& Preview,
                 const engine::Feature& Shape, const engine::Points& Points)
{
    engine::Layer* cosmetic = CosmeticLayer(Window);
    if (!cosmetic)
        throw std::runtime_error("Косметический слой не найден.");
    engine::Map& map = Window.Map();
    NumericCoordSysScope numeric(map);
    // Shape counts in full only when an object is made. While the type stays the same the object
    // on the layer is kept and just its points change, so a new border style does not reach an
    // existing preview.
    if (!Preview || Preview->Type() != Shape.Type())
        Preview = cosmetic->AddFeature(Shape);
    SetPartPoints(*Preview, map, Points, 1);
    Preview->Update();
}

void RemovePreview(MapWindowContext& Window, std::optional<engine::Feature>& Preview)
{
    if (Preview)
        if (engine::Layer* cosmetic = CosmeticLayer(Window)) {
            try {
                cosmetic->DeleteFeature(*Preview);
            } catch (const std::exception&) {
                // Gone with the cosmetic layer.
            }
        }
    // The handle is dropped even if the deletion failed, so the next ShowPreview makes a new
    // object instead of writing to one that is gone.
    Preview.reset();
}

// The strip as it stands, on the cosmetic layer; false after the error box.
bool ShowStripPreview(MapWindowContext& Window)
{
    try {
        const engine::Points outline =
            AdjoinerStripOutline(AdjoinerDrawingOf(Window).LeftLine, AdjoinerDrawingOf(Window).RightLine);
        ShowPreview(Window, AdjoinerDrawingOf(Window).StripPreview,
                    Window.Map().FeatureFactory().CreateRegion(outline, CadastreSettings.AdjoinBorderStyle),
                    outline);
        return true;
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Создание границы\rОшибка: ") + LastMessage);
        return false;
    }
}

void AppendPoint(MapWindowContext& Window, const TMapPoint& P)
{
    // The point has to be in the list before the segment call, which is given no point of its own
    // and must find the new segment's end there.
    AdjoinerDrawingOf(Window).Points << P;
    AddAdjoinerBoundarySegment(Window);
}

// The leader's outer end: AdjoinBorderDirectionLength from the stretch's last point towards the
// mouse; false while the mouse stands on that point (no direction).
bool LeaderEnd(MapWindowContext& Window, TMapPoint& End)
{
    // Needs a non-empty stretch, which both callers check first. The mouse gives the bearing
    // alone: 5 m or 50 m away in the same direction, the leader comes out equally long. End stays
    // untouched when the result is false.
    const TMapPoint& p = AdjoinerDrawingOf(Window).Points.last();
    if (PointDistance(p.X, p.Y, Window.CursorX(), Window.CursorY()) == 0)
        return false;
    End = p;
    OffsetPointAlong(2, End.X, End.Y, p.X, p.Y, Window.CursorX(), Window.CursorY(), p.X, p.Y,
                     CadastreSettings.AdjoinBorderDirectionLength);
    return true;
}

bool WaitsForLeader(MapWindowContext& Window)
{
    return AdjoinerDrawingOf(Window).WaitFirstLeader || AdjoinerDrawingOf(Window).WaitLastLeader;
}

// ---- Code 52: the start ----

// The owner dialog for a new owner of the plot; false on Cancel.
bool AskOwner(MapWindowContext& Window, TMapXLayer& Adjoiners)
{
    TFormAdjoinEdit dialog(Window.DialogParent());
    // The name in the context is the one accepted last, so it is handed on when another owner is
    // entered in the same window.
    dialog.PrepareNew(AdjoinerContextOf(Window).PlotId, AdjoinerContextOf(Window).Name, Adjoiners);
    // The catalogue's tables know every owner and neighbour; the working set only its own plots'.
    TMapXLayer* plots = FindLayerByName(Window.LayerRecords(), QStringLiteral("dilanka_cdb"));
    dialog.FPlotLayer =
        plots ? plots : FindLayerByName(Window.LayerRecords(), QStringLiteral("dilanka") + CatalogueSuffix);
    TMapXLayer* names = FindLayerByName(Window.LayerRecords(), QStringLiteral("smezhiniki_cdb"));
    // Without a usable catalogue table the names and neighbours come from the working set, which
    // may know fewer of them.
    if (!names || !names->Layer)
        names = &Adjoiners;
    dialog.LoadNameList(*names);
    dialog.LoadNeighbourList(*names, AdjoinerContextOf(Window).PlotFeature);
    if (!AdjoinerContextOf(Window).OwnerKind.isEmpty())
        dialog.jur_phiz->setCurrentText(AdjoinerContextOf(Window).OwnerKind);
    const int answer = engine::RunDialog(dialog);
    if (answer == mrCancel || answer == QDialog::Rejected)
        return false;
    // The context is written after acceptance, so Cancel leaves the earlier owner's data as it
    // was.
    AdjoinerContextOf(Window).Name = dialog.ComboBoxName->currentText().trimmed();
    AdjoinerContextOf(Window).Letter1 = dialog.EditLetter1->text().trimmed();
    AdjoinerContextOf(Window).Letter2 = dialog.EditLetter2->text().trimmed();
    AdjoinerContextOf(Window).OwnerKind = dialog.jur_phiz->currentText();
    AdjoinerContextOf(Window).PersonFields = dialog.PersonFieldLines();
    return true;
}

void ForgetStretch(MapWindowContext& Window)
{
    // Clears what belongs to one stretch. The preview handles are dropped without touching the
    // cosmetic layer, and the plot's nodes stay in the context, where StartAdjoinerCreation
    // empties them for each new plot.
    AdjoinerDrawingOf(Window).Points.clear();
    AdjoinerDrawingOf(Window).LeftLine.clear();
    AdjoinerDrawingOf(Window).RightLine.clear();
    AdjoinerDrawingOf(Window).WaitFirstLeader = false;
    AdjoinerDrawingOf(Window).WaitLastLeader = false;
    AdjoinerDrawingOf(Window).StripPreview.reset();
    AdjoinerDrawingOf(Window).LeaderPreview.reset();
    AdjoinerDrawingOf(Window).Direction = WalkUnknown;
    AdjoinerDrawingOf(Window).NodeFeature.reset();
}

void Finish(MapWindowContext& Window);

void Start(MapWindowContext& Window)
{
    // The same command both starts and ends a creation: while its own wait is running, a second
    // call means the user is done selecting.
    if (Window.WaitsForSelection(moAdjoinerStart)) {
        Finish(Window);
        return;
    }
    const QString table = AdjoinerTableName();
    TMapXLayer* adjoiners = FindLayerByName(Window.LayerRecords(), table);
    // The table is checked before the dialogs open, so that nobody fills in an owner that could
    // not be stored.
    if (!adjoiners || !adjoiners->Layer || !adjoiners->GetDataset()) {
        ShowWarning(QStringLiteral("Слой: \"") + table + QStringLiteral("\" потерян."));
        return;
    }
    if (adjoiners->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + adjoiners->Name + QStringLiteral("\" открыт для чтения."));
        return;
    }
    // Cancel in the options skips the owner dialog too. Nothing of the drawing has been cleared by
    // then.
    if (!EditAdjoinerDrawingOptions(Window.DialogParent()) || !AskOwner(Window, *adjoiners))
        return;
    ForgetStretch(Window);
    // Another operation's wait for a selection gives way to this one.
    EndSelectionWait(Window);
    Balloon(Window, QStringLiteral("Выделите начальную точку и далее по очереди."));
    // From here on WaitsForSelection(moAdjoinerStart) holds, which Finish requires, so the stretch
    // has to be empty before this call.
    BeginSelectionWait(Window, moAdjoinerStart);
}

// ---- Code 53: a node was selected ----

// The plot's part that has C among its vertices, as the plot's nodes; nothing when none has.
void CollectPlotNodes(TAdjoinerContext& Context, const TMapPoint& C)
{
    // Parts and points count from 1, while the resulting PlotNodes count from 0. The first part
    // with a matching vertex becomes the ring for the whole creation: if the first node lies on
    // part 2, nodes found just on part 1 are refused later. Without a match the count stays 0 and
    // the next selected point searches again.
    const engine::Parts& parts = Context.PlotFeature.Parts();
    for (int part = 1; part <= parts.Count(); ++part) {
        const engine::Points& points = parts.Item(part);
        const int count = points.Count();
        for (int i = 1; i <= count; ++i) {
            const engine::Point p = points.Item(i);
            if (IsClosingPoint(count, i, p.X, p.Y, points.X(1), points.Y(1)))
                continue;
            // C is already cut, so the vertex must be cut the same way or equal points would miss
            // each other.
            if (TruncCoord(p.X) != C.X || TruncCoord(p.Y) != C.Y)
                continue;
            TDinArrayOfPoints nodes;
            PointsToArray(points, nodes, false, true, true);
            Context.PlotNodes = nodes;
            Context.PlotNodeCount = int(nodes.size());
            return;
        }
    }
}

// Node walk: C after the stretch's last node, with the skipped nodes filled in.
void WalkTo(MapWindowContext& Window, const TMapPoint& C)
{
    const TDinArrayOfPoints& list = AdjoinerDrawingOf(Window).Points;
    // A copy, not a reference: AppendPoint below grows the list and may move its elements.
    const TMapPoint q = list.last();
    for (int k = 0; k < list.size(); ++k) {
        if (!SamePoint(list.at(k), C))
            continue;
        if (SamePoint(C, q)) {
            // The outcome of this question does not depend on k, as the point equals the stretch's
            // end. For an earlier point, k = 0 asks nothing: without leaders that is the first
            // node, and coming back to it closes the ring. With leaders index 0 is the outer end,
            // so returning to the first node at index 1 does ask.
            if (AskConfirmation(QStringLiteral("Точка совпадает с предыдущей. Добавить ее снова?"),
                                mbOKCancel) == mrCancel)
                return;
        } else if (k != 0 &&
                   AskConfirmation(QStringLiteral("Эта точка уже была выделена. Добавить ее снова?"),
                                   mbOKCancel) == mrCancel) {
            return;
        }
        break;
    }
    // From here the two points are ring positions: i where the stretch stands, j where it should
    // go.
    const int i = LastNodeIndex(AdjoinerContextOf(Window).PlotNodes, q),
              j = LastNodeIndex(AdjoinerContextOf(Window).PlotNodes, C);
    for (const auto& [index, point] : {std::pair{i, q}, std::pair{j, C}})
        if (index < 0) {
            ShowWarning(QStringLiteral("Точка: ") + PointText(point) +
                        QStringLiteral(" не найдена среди узлов участка."));
            return;
        }
    if (i == j) {
        ShowWarning(QStringLiteral("Совпадение текущей и предыдущей точек."));
        return;
    }
    const int count = AdjoinerContextOf(Window).PlotNodeCount;
    // True while the stretch holds a single node: one point without leaders, two with the first
    // leader's outer end before it. With 5 nodes, i = 4 and j = 0 is forward, since 4 precedes 0
    // round the ring; i = 0 and j = 4 is backward. A second node that is no neighbour of the first
    // leaves the direction open and is refused.
    if (list.size() == (AdjoinBorderUseDirection ? 2 : 1)) {
        if (RingPrevIndex(j, count) == i) {
            AdjoinerDrawingOf(Window).Direction = WalkForward;
        } else if (RingNextIndex(j, count) == i) {
            AdjoinerDrawingOf(Window).Direction = WalkBackward;
        } else {
            ShowWarning(
                QStringLiteral("Ошибка определения направления движения.\rПосле первой точки необходимо "
                               "выделить следующую по порядку, а потом можно только конечные."));
            return;
        }
    }
    if (AdjoinerDrawingOf(Window).Direction == WalkUnknown) {
        ShowWarning(QStringLiteral("Не определено направления движения."));
        return;
    }
    // Steps before appending, so node i, already in the stretch, is not repeated and j is
    // included. With 6 nodes, i = 4 and j = 1, forward appends 5, 0, 1 and backward 3, 2, 1. The
    // check for i == j above matters: this loop would otherwise run once round the whole ring.
    int k = i;
    do {
        k = AdjoinerDrawingOf(Window).Direction == WalkForward ? RingNextIndex(k, count)
                                                               : RingPrevIndex(k, count);
        AppendPoint(Window, AdjoinerContextOf(Window).PlotNodes.at(k));
    } while (k != j);
}

void AddPoint(MapWindowContext& Window)
{
    // Once the last leader is awaited the nodes are complete, so further selections are ignored.
    if (AdjoinerDrawingOf(Window).WaitLastLeader || !Window.HasSelectedFeature())
        return;
    const engine::Feature& selected = Window.SelectedFeature();
    if (selected.Type() != engine::FeatureType::Symbol)
        return;
    // Kept as the search object with which NeighbourLeaderEnd looks for leaders at this node.
    AdjoinerDrawingOf(Window).NodeFeature = selected;
    const engine::Point at = selected.Point();
    const TMapPoint c = MakeMapPoint(TruncCoord(at.X), TruncCoord(at.Y));
    // A count of 0 means the ring is not known yet, so the first node that fits decides it.
    if (AdjoinerContextOf(Window).PlotNodeCount == 0)
        CollectPlotNodes(AdjoinerContextOf(Window), c);
    if (LastNodeIndex(AdjoinerContextOf(Window).PlotNodes, c) < 0) {
        ShowWarning(QStringLiteral("Точка: ") + PointText(c) +
                    QStringLiteral(" не принадлежит узлам участка."));
        return;
    }
    // The first node makes no segment, so it goes in directly and no strip is drawn yet.
    if (AdjoinerDrawingOf(Window).Points.isEmpty()) {
        AdjoinerDrawingOf(Window).Points << c;
        if (AdjoinBorderUseDirection) {
            AdjoinerDrawingOf(Window).WaitFirstLeader = true;
            Balloon(Window, QStringLiteral("Задайте направление выноса."));
        }
        return;
    }
    if (AdjoinerDrawingOf(Window).WaitFirstLeader && AdjoinBorderUseDirection) {
        ShowWarning(QStringLiteral("Направление не указано."));
        return;
    }
    // WalkTo reports nothing when it refuses a point or the user cancels; the unchanged size
    // tells, and the preview is then left alone.
    const int before = int(AdjoinerDrawingOf(Window).Points.size());
    // Simple mode joins the selected nodes directly, without a walking direction and without
    // filling in skipped ones.
    if (AdjoinerSimpleMode)
        AppendPoint(Window, c);
    else
        WalkTo(Window, c);
    if (AdjoinerDrawingOf(Window).Points.size() != before)
        ShowStripPreview(Window);
}

// ---- Codes 54 and 55: the leaders ----

void LeaderMove(MapWindowContext& Window)
{
    // Does nothing outside a leader wait. Each move replaces the points of one preview line, and
    // the stretch itself does not change until the click.
    TMapPoint end;
    if (!WaitsForLeader(Window) || AdjoinerDrawingOf(Window).Points.isEmpty() || !LeaderEnd(Window, end))
        return;
    const TMapPoint& p = AdjoinerDrawingOf(Window).Points.last();
    try {
        engine::Points line;
        line.AddXY(p.X, p.Y);
        line.AddXY(end.X, end.Y);
        ShowPreview(Window, AdjoinerDrawingOf(Window).LeaderPreview,
                    Window.Map().FeatureFactory().CreateLine(line, CadastreSettings.AdjoinBorderStyle), line);
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Создание выноса границы\rОшибка: ") + LastMessage);
    }
}

// The outer end of the leader another owner of the plot has at the last node, when one has; the
// first such leader's, or the last one's for the first leader.
bool NeighbourLeaderEnd(MapWindowContext& Window, TMapPoint& End)
{
    TMapXLayer* adjoiners = FindLayerByName(Window.LayerRecords(), AdjoinerTableName());
    // The text of the id is checked because toLongLong would turn other text into 0 and search for
    // the wrong plot. End is written on success alone, which LeaderClick relies on.
    if (!adjoiners || !adjoiners->Layer || !AdjoinerDrawingOf(Window).NodeFeature ||
        !IsIntegerText(AdjoinerContextOf(Window).PlotId))
        return false;
    try {
        engine::Variables variables;
        variables.Add(QStringLiteral("objRegion"), *AdjoinerDrawingOf(Window).NodeFeature);
        variables.AddValue(QStringLiteral("plotId"), AdjoinerContextOf(Window).PlotId.trimmed().toLongLong());
        const engine::Features found = adjoiners->Layer->Search(
            QStringLiteral("(obj Intersects objRegion) and (parent_rel=\"lin\") and (parent_id=plotId)"),
            variables);
        if (found.IsEmpty())
            return false;
        // With three leaders found, the first leader of the new stretch takes item 3 and the last
        // leader takes item 1.
        const engine::Feature& leader =
            found.Item(AdjoinerDrawingOf(Window).WaitFirstLeader ? found.Count() : 1);
        if (leader.Parts().Count() == 0 || leader.Parts().Item(1).Count() == 0)
            return false;
        // Takes point 1 of the stored line as the outer end, so leaders must be stored from the
        // outside towards the node.
        const engine::Point first = leader.Parts().Item(1).Item(1);
        End = MakeMapPoint(first.X, first.Y);
        return true;
    } catch (const std::exception&) {
        // A failed search counts as no neighbour, and the click falls back on the mouse direction.
        return false;
    }
}

void LeaderClick(MapWindowContext& Window)
{
    if (!WaitsForLeader(Window) || AdjoinerDrawingOf(Window).Points.isEmpty())
        return;
    TDinArrayOfPoints& list = AdjoinerDrawingOf(Window).Points;
    const int n = int(list.size());
    TMapPoint end;
    const bool directed = LeaderEnd(Window, end);
    bool snapped = false;
    // The first leader is set with one point in the list. Two points at the last leader mean a
    // stretch of a single node, and there the mouse alone decides. When no neighbour is found, end
    // keeps the mouse's result.
    if (n != 2)
        snapped = NeighbourLeaderEnd(Window, end);
    // The stretch has come back to its first node: with 4 plot nodes it holds the outer end and
    // nodes 0, 1, 2, 3, 0, so 6 - 2 = 4. The last leader then ends where the first one does,
    // whatever the mouse or a neighbour gave.
    if (n - 2 == AdjoinerContextOf(Window).PlotNodeCount) {
        end = list.first();
        snapped = true;
    }
    if (!directed && !snapped)
        return;
    const bool first = AdjoinerDrawingOf(Window).WaitFirstLeader;
    if (first) {
        // The list is turned from node into end, node: the outer end takes the node's place and
        // the node is appended again, so the leader becomes the strip's first segment. The edges
        // are emptied first for the same reason.
        const TMapPoint node = list.last();
        list.last() = end;
        AdjoinerDrawingOf(Window).LeftLine.clear();
        AdjoinerDrawingOf(Window).RightLine.clear();
        AppendPoint(Window, node);
    } else {
        AppendPoint(Window, end);
    }
    ShowStripPreview(Window);
    if (!LastMessage.isEmpty())
        return;
    RemovePreview(Window, AdjoinerDrawingOf(Window).LeaderPreview);
    if (first) {
        AdjoinerDrawingOf(Window).WaitFirstLeader = false;
        return;
    }
    AdjoinerDrawingOf(Window).WaitLastLeader = false;
    // No further question is needed, since Finish had the user's consent before it set
    // WaitLastLeader.
    CreateAdjoiner(Window, moAdjoinerStore);
}

// ---- Code 56: finish ----

void Finish(MapWindowContext& Window)
{
    // Start calls this as well as the routine, so a call outside the creation's own wait has to do
    // nothing.
    if (!Window.WaitsForSelection(moAdjoinerStart))
        return;
    const int answer = AskConfirmation(QStringLiteral("Сохранить смежника в базе кадастра?"), mbYesNoCancel);
    // Cancel returns to collecting with the stretch as it is, whereas No discards it.
    if (answer == mrCancel)
        return;
    if (answer == mrNo) {
        ResetAdjoinerCreation(Window);
        return;
    }
    // With leaders one node is enough, as its outer end is the second point; without them two
    // nodes are needed.
    if (AdjoinerDrawingOf(Window).Points.size() < 2) {
        ShowWarning(QStringLiteral("Недостаточно точек для создания смежника. Необходим как минимум один."));
        ResetAdjoinerCreation(Window);
        return;
    }
    // The store has to wait for the last leader; LeaderClick calls it after that click.
    if (AdjoinBorderUseDirection) {
        Balloon(Window, QStringLiteral("Задайте направление выноса."));
        AdjoinerDrawingOf(Window).WaitLastLeader = true;
        return;
    }
    CreateAdjoiner(Window, moAdjoinerStore);
}

} // namespace

void StartAdjoinerCreation(MapWindowContext& Window)
{
    // The plot's context must not be replaced while nodes are being collected, so this goes on to
    // Start, which finishes, before the selection is looked at.
    if (Window.WaitsForSelection(moAdjoinerStart)) {
        CreateAdjoiner(Window, moAdjoinerStart);
        return;
    }
    TMapXLayer* plots =
        PlotSelectionLayer(Window, QStringLiteral("Выделите объект из кадастрового каталога."));
    if (!plots)
        return;
    if (Window.SelectionCount() != 1 || !Window.HasSelectedFeature()) {
        ShowWarning(QStringLiteral("Выделите один участок."));
        return;
    }
    engine::Feature plot = Window.SelectedFeature();
    // The selection's copy keeps the outline it had when it was selected.
    if (plot.IsStored() && plot.Layer())
        plot = plot.Layer()->GetFeatureByID(plot.FeatureKey());
    QString id;
    ReadFeatureIdField(*plots, plot, id, QStringLiteral("obj_id"));
    if (id == QLatin1String("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации."));
        return;
    }
    // Filled before the start step runs, because the owner dialog reads the plot's id and feature
    // from here. The zero count makes AddPoint collect the nodes of this plot instead of using the
    // previous one's.
    AdjoinerContextOf(Window).PlotId = id;
    AdjoinerContextOf(Window).PlotNodeCount = 0;
    AdjoinerContextOf(Window).PlotNodes.clear();
    AdjoinerContextOf(Window).PlotFeature = plot;
    CreateAdjoiner(Window, moAdjoinerStart);
}

void InstallAdjoinerSteps()
{
    // The steps are local to this unit, so the routine can reach them through this registration
    // alone. The store step is not among them.
    SetAdjoinerStep(moAdjoinerStart, &Start);
    SetAdjoinerStep(moAdjoinerAddPoint, &AddPoint);
    SetAdjoinerStep(moAdjoinerLeaderMove, &LeaderMove);
    SetAdjoinerStep(moAdjoinerLeaderClick, &LeaderClick);
    SetAdjoinerStep(moAdjoinerFinish, &Finish);
}
