#include "cadastre_tools/adjoiners/AdjoinerInteractive.h"

#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre_tools/adjoiners/AdjoinerContext.h"
#include "cadastre_tools/adjoiners/AdjoinerCreation.h"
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

enum TAdjoinerStep : int {
    moAdjoinerAddPoint = 53,
    moAdjoinerLeaderMove = 54,
    moAdjoinerLeaderClick = 55,
    moAdjoinerFinish = 56,
};

// The walking direction round the plot.
enum TWalk : int { WalkUnknown = 0, WalkForward = 1, WalkBackward = 2 };

const QString Hint = QStringLiteral("Подсказка");

void Balloon(TFormMainMap& Window, const QString& Text)
{
    if (LearnMode)
        ShowBalloonHint(Hint, Text, 1, Window.Map1);
}

TMapPoint MakeMapPoint(double X, double Y)
{
    TMapPoint p;
    p.X = X;
    p.Y = Y;
    return p;
}

bool SamePoint(const TMapPoint& A, const TMapPoint& B)
{
    return A.X == B.X && A.Y == B.Y;
}

// "<X>,<Y>" in shortest decimals.
QString PointText(const TMapPoint& P)
{
    return FloatToStrGeneral(P.X) + QLatin1Char(',') + FloatToStrGeneral(P.Y);
}

// The last position of P among the plot's nodes; -1 when it is none of them.
int LastNodeIndex(const TMapPoint& P)
{
    for (int i = int(AdjoinerPlotNodes.size()) - 1; i >= 0; --i)
        if (SamePoint(AdjoinerPlotNodes.at(i), P))
            return i;
    return -1;
}

engine::Layer* CosmeticLayer(TFormMainMap& Window)
{
    return Window.Map().Layers().Find(CosmeticLayerName);
}

// Preview := a new object of Shape's type with Points on the cosmetic layer, or its points replaced.
void ShowPreview(TFormMainMap& Window, std::optional<engine::Feature>& Preview, const engine::Feature& Shape,
                 const engine::Points& Points)
{
    engine::Layer* cosmetic = CosmeticLayer(Window);
    if (!cosmetic)
        throw std::runtime_error("Косметический слой не найден.");
    engine::Map& map = Window.Map();
    NumericCoordSysScope numeric(map);
    if (!Preview || Preview->Type() != Shape.Type())
        Preview = cosmetic->AddFeature(Shape);
    SetPartPoints(*Preview, map, Points, 1);
    Preview->Update();
}

void RemovePreview(TFormMainMap& Window, std::optional<engine::Feature>& Preview)
{
    if (Preview)
        if (engine::Layer* cosmetic = CosmeticLayer(Window)) {
            try {
                cosmetic->DeleteFeature(*Preview);
            } catch (const std::exception&) {
                // Gone with the cosmetic layer.
            }
        }
    Preview.reset();
}

// The strip as it stands, on the cosmetic layer; false after the error box.
bool ShowStripPreview(TFormMainMap& Window)
{
    try {
        const engine::Points outline =
            AdjoinerStripOutline(Window.FAdjoinerLeftLine, Window.FAdjoinerRightLine);
        ShowPreview(Window, Window.FAdjoinerStripPreview,
                    Window.Map().FeatureFactory().CreateRegion(outline, AdjoinBorderStyle), outline);
        return true;
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Создание границы\rОшибка: ") + LastMessage);
        return false;
    }
}

void AppendPoint(TFormMainMap& Window, const TMapPoint& P)
{
    Window.FAdjoinerPoints << P;
    AddAdjoinerBoundarySegment(Window);
}

// The leader's outer end: AdjoinBorderDirectionLength from the stretch's last point towards the
// mouse; false while the mouse stands on that point (no direction).
bool LeaderEnd(TFormMainMap& Window, TMapPoint& End)
{
    const TMapPoint& p = Window.FAdjoinerPoints.last();
    if (PointDistance(p.X, p.Y, Window.FCursorX, Window.FCursorY) == 0)
        return false;
    End = p;
    OffsetPointAlong(2, End.X, End.Y, p.X, p.Y, Window.FCursorX, Window.FCursorY, p.X, p.Y,
                     AdjoinBorderDirectionLength);
    return true;
}

bool WaitsForLeader(const TFormMainMap& Window)
{
    return Window.FAdjoinerWaitFirstLeader || Window.FAdjoinerWaitLastLeader;
}

// ---- Code 52: the start ----

// The owner dialog for a new owner of the plot; false on Cancel.
bool AskOwner(TFormMainMap& Window, TMapXLayer& Adjoiners)
{
    TFormAdjoinEdit dialog(&Window);
    dialog.PrepareNew(AdjoinerPlotId, AdjoinerName, Adjoiners);
    // The catalogue's tables know every owner and neighbour; the working set only its own plots'.
    TMapXLayer* plots = FindLayerByName(Window.FLayers, QStringLiteral("dilanka_cdb"));
    dialog.FPlotLayer =
        plots ? plots : FindLayerByName(Window.FLayers, QStringLiteral("dilanka") + CatalogueSuffix);
    TMapXLayer* names = FindLayerByName(Window.FLayers, QStringLiteral("smezhiniki_cdb"));
    if (!names || !names->Layer)
        names = &Adjoiners;
    dialog.LoadNameList(*names);
    dialog.LoadNeighbourList(*names, AdjoinerPlotFeature);
    if (!AdjoinerOwnerKind.isEmpty())
        dialog.jur_phiz->setCurrentText(AdjoinerOwnerKind);
    const int answer = engine::RunDialog(dialog);
    if (answer == mrCancel || answer == QDialog::Rejected)
        return false;
    AdjoinerName = dialog.ComboBoxName->currentText().trimmed();
    AdjoinerLetter1 = dialog.EditLetter1->text().trimmed();
    AdjoinerLetter2 = dialog.EditLetter2->text().trimmed();
    AdjoinerOwnerKind = dialog.jur_phiz->currentText();
    AdjoinerPersonFields = dialog.PersonFieldLines();
    return true;
}

void ForgetStretch(TFormMainMap& Window)
{
    Window.FAdjoinerPoints.clear();
    Window.FAdjoinerLeftLine.clear();
    Window.FAdjoinerRightLine.clear();
    Window.FAdjoinerWaitFirstLeader = false;
    Window.FAdjoinerWaitLastLeader = false;
    Window.FAdjoinerStripPreview.reset();
    Window.FAdjoinerLeaderPreview.reset();
    Window.FAdjoinerDirection = WalkUnknown;
    Window.FAdjoinerNodeFeature.reset();
}

void Finish(TFormMainMap& Window);

void Start(TFormMainMap& Window)
{
    if (Window.WaitsForSelection(moAdjoinerStart)) {
        Finish(Window);
        return;
    }
    const QString table = AdjoinerTableName();
    TMapXLayer* adjoiners = FindLayerByName(Window.FLayers, table);
    if (!adjoiners || !adjoiners->Layer || !adjoiners->GetDataset()) {
        ShowWarning(QStringLiteral("Слой: \"") + table + QStringLiteral("\" потерян."));
        return;
    }
    if (adjoiners->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + adjoiners->Name + QStringLiteral("\" открыт для чтения."));
        return;
    }
    if (!EditAdjoinerDrawingOptions(&Window) || !AskOwner(Window, *adjoiners))
        return;
    ForgetStretch(Window);
    // Another operation's wait for a selection gives way to this one.
    EndSelectionWait(Window);
    Balloon(Window, QStringLiteral("Выделите начальную точку и далее по очереди."));
    BeginSelectionWait(Window, moAdjoinerStart);
}

// ---- Code 53: a node was selected ----

// The plot's part that has C among its vertices, as the plot's nodes; nothing when none has.
void CollectPlotNodes(const TMapPoint& C)
{
    const engine::Parts& parts = AdjoinerPlotFeature.Parts();
    for (int part = 1; part <= parts.Count(); ++part) {
        const engine::Points& points = parts.Item(part);
        const int count = points.Count();
        for (int i = 1; i <= count; ++i) {
            const engine::Point p = points.Item(i);
            if (IsClosingPoint(count, i, p.X, p.Y, points.X(1), points.Y(1)))
                continue;
            if (TruncCoord(p.X) != C.X || TruncCoord(p.Y) != C.Y)
                continue;
            TDinArrayOfPoints nodes;
            PointsToArray(points, nodes, false, true, true);
            AdjoinerPlotNodes = nodes;
            AdjoinerPlotNodeCount = int(nodes.size());
            return;
        }
    }
}

// Node walk: C after the stretch's last node, with the skipped nodes filled in.
void WalkTo(TFormMainMap& Window, const TMapPoint& C)
{
    const TDinArrayOfPoints& list = Window.FAdjoinerPoints;
    const TMapPoint q = list.last();
    for (int k = 0; k < list.size(); ++k) {
        if (!SamePoint(list.at(k), C))
            continue;
        if (SamePoint(C, q)) {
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
    const int i = LastNodeIndex(q), j = LastNodeIndex(C);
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
    const int count = AdjoinerPlotNodeCount;
    if (list.size() == (AdjoinBorderUseDirection ? 2 : 1)) {
        if (RingPrevIndex(j, count) == i) {
            Window.FAdjoinerDirection = WalkForward;
        } else if (RingNextIndex(j, count) == i) {
            Window.FAdjoinerDirection = WalkBackward;
        } else {
            ShowWarning(
                QStringLiteral("Ошибка определения направления движения.\rПосле первой точки необходимо "
                               "выделить следующую по порядку, а потом можно только конечные."));
            return;
        }
    }
    if (Window.FAdjoinerDirection == WalkUnknown) {
        ShowWarning(QStringLiteral("Не определено направления движения."));
        return;
    }
    int k = i;
    do {
        k = Window.FAdjoinerDirection == WalkForward ? RingNextIndex(k, count) : RingPrevIndex(k, count);
        AppendPoint(Window, AdjoinerPlotNodes.at(k));
    } while (k != j);
}

void AddPoint(TFormMainMap& Window)
{
    if (Window.FAdjoinerWaitLastLeader || !Window.FHasSelFeature)
        return;
    const engine::Feature& selected = Window.FSelFeature;
    if (selected.Type() != engine::FeatureType::Symbol)
        return;
    Window.FAdjoinerNodeFeature = selected;
    const engine::Point at = selected.Point();
    const TMapPoint c = MakeMapPoint(TruncCoord(at.X), TruncCoord(at.Y));
    if (AdjoinerPlotNodeCount == 0)
        CollectPlotNodes(c);
    if (LastNodeIndex(c) < 0) {
        ShowWarning(QStringLiteral("Точка: ") + PointText(c) +
                    QStringLiteral(" не принадлежит узлам участка."));
        return;
    }
    if (Window.FAdjoinerPoints.isEmpty()) {
        Window.FAdjoinerPoints << c;
        if (AdjoinBorderUseDirection) {
            Window.FAdjoinerWaitFirstLeader = true;
            Balloon(Window, QStringLiteral("Задайте направление выноса."));
        }
        return;
    }
    if (Window.FAdjoinerWaitFirstLeader && AdjoinBorderUseDirection) {
        ShowWarning(QStringLiteral("Направление не указано."));
        return;
    }
    const int before = int(Window.FAdjoinerPoints.size());
    if (AdjoinerSimpleMode)
        AppendPoint(Window, c);
    else
        WalkTo(Window, c);
    if (Window.FAdjoinerPoints.size() != before)
        ShowStripPreview(Window);
}

// ---- Codes 54 and 55: the leaders ----

void LeaderMove(TFormMainMap& Window)
{
    TMapPoint end;
    if (!WaitsForLeader(Window) || Window.FAdjoinerPoints.isEmpty() || !LeaderEnd(Window, end))
        return;
    const TMapPoint& p = Window.FAdjoinerPoints.last();
    try {
        engine::Points line;
        line.AddXY(p.X, p.Y);
        line.AddXY(end.X, end.Y);
        ShowPreview(Window, Window.FAdjoinerLeaderPreview,
                    Window.Map().FeatureFactory().CreateLine(line, AdjoinBorderStyle), line);
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Создание выноса границы\rОшибка: ") + LastMessage);
    }
}

// The outer end of the leader another owner of the plot has at the last node, when one has; the
// first such leader's, or the last one's for the first leader.
bool NeighbourLeaderEnd(TFormMainMap& Window, TMapPoint& End)
{
    TMapXLayer* adjoiners = FindLayerByName(Window.FLayers, AdjoinerTableName());
    if (!adjoiners || !adjoiners->Layer || !Window.FAdjoinerNodeFeature || !IsIntegerText(AdjoinerPlotId))
        return false;
    try {
        engine::Variables variables;
        variables.Add(QStringLiteral("objRegion"), *Window.FAdjoinerNodeFeature);
        variables.AddValue(QStringLiteral("plotId"), AdjoinerPlotId.trimmed().toLongLong());
        const engine::Features found = adjoiners->Layer->Search(
            QStringLiteral("(obj Intersects objRegion) and (parent_rel=\"lin\") and (parent_id=plotId)"),
            variables);
        if (found.IsEmpty())
            return false;
        const engine::Feature& leader = found.Item(Window.FAdjoinerWaitFirstLeader ? found.Count() : 1);
        if (leader.Parts().Count() == 0 || leader.Parts().Item(1).Count() == 0)
            return false;
        const engine::Point first = leader.Parts().Item(1).Item(1);
        End = MakeMapPoint(first.X, first.Y);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void LeaderClick(TFormMainMap& Window)
{
    if (!WaitsForLeader(Window) || Window.FAdjoinerPoints.isEmpty())
        return;
    TDinArrayOfPoints& list = Window.FAdjoinerPoints;
    const int n = int(list.size());
    TMapPoint end;
    const bool directed = LeaderEnd(Window, end);
    bool snapped = false;
    if (n != 2)
        snapped = NeighbourLeaderEnd(Window, end);
    if (n - 2 == AdjoinerPlotNodeCount) {
        end = list.first();
        snapped = true;
    }
    if (!directed && !snapped)
        return;
    const bool first = Window.FAdjoinerWaitFirstLeader;
    if (first) {
        const TMapPoint node = list.last();
        list.last() = end;
        Window.FAdjoinerLeftLine.clear();
        Window.FAdjoinerRightLine.clear();
        AppendPoint(Window, node);
    } else {
        AppendPoint(Window, end);
    }
    ShowStripPreview(Window);
    if (!LastMessage.isEmpty())
        return;
    RemovePreview(Window, Window.FAdjoinerLeaderPreview);
    if (first) {
        Window.FAdjoinerWaitFirstLeader = false;
        return;
    }
    Window.FAdjoinerWaitLastLeader = false;
    CreateAdjoiner(Window, moAdjoinerStore);
}

// ---- Code 56: finish ----

void Finish(TFormMainMap& Window)
{
    if (!Window.WaitsForSelection(moAdjoinerStart))
        return;
    const int answer = AskConfirmation(QStringLiteral("Сохранить смежника в базе кадастра?"), mbYesNoCancel);
    if (answer == mrCancel)
        return;
    if (answer == mrNo) {
        ResetAdjoinerCreation(Window);
        return;
    }
    if (Window.FAdjoinerPoints.size() < 2) {
        ShowWarning(QStringLiteral("Недостаточно точек для создания смежника. Необходим как минимум один."));
        ResetAdjoinerCreation(Window);
        return;
    }
    if (AdjoinBorderUseDirection) {
        Balloon(Window, QStringLiteral("Задайте направление выноса."));
        Window.FAdjoinerWaitLastLeader = true;
        return;
    }
    CreateAdjoiner(Window, moAdjoinerStore);
}

} // namespace

void StartAdjoinerCreation(TFormMainMap& Window)
{
    if (Window.WaitsForSelection(moAdjoinerStart)) {
        CreateAdjoiner(Window, moAdjoinerStart);
        return;
    }
    TMapXLayer* plots =
        PlotSelectionLayer(Window, QStringLiteral("Выделите объект из кадастрового каталога."));
    if (!plots)
        return;
    if (Window.FSelCount != 1 || !Window.FHasSelFeature) {
        ShowWarning(QStringLiteral("Выделите один участок."));
        return;
    }
    engine::Feature plot = Window.FSelFeature;
    // The selection's copy keeps the outline it had when it was selected.
    if (plot.IsStored() && plot.Layer())
        plot = plot.Layer()->GetFeatureByID(plot.FeatureKey());
    QString id;
    ReadFeatureIdField(*plots, plot, id, QStringLiteral("obj_id"));
    if (id == QLatin1String("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации."));
        return;
    }
    AdjoinerPlotId = id;
    AdjoinerPlotNodeCount = 0;
    AdjoinerPlotNodes.clear();
    AdjoinerPlotFeature = plot;
    CreateAdjoiner(Window, moAdjoinerStart);
}

void InstallAdjoinerSteps()
{
    SetAdjoinerStep(moAdjoinerStart, &Start);
    SetAdjoinerStep(moAdjoinerAddPoint, &AddPoint);
    SetAdjoinerStep(moAdjoinerLeaderMove, &LeaderMove);
    SetAdjoinerStep(moAdjoinerLeaderClick, &LeaderClick);
    SetAdjoinerStep(moAdjoinerFinish, &Finish);
}
