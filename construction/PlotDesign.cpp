/*
 * Designs plots within one selected polygon as a chain of steps: the command, the dialog, a click
 * near a side or node, and the computation. StartDesign puts the ring and its area into the global
 * ConstructionParams, DialogStep adds the chosen values and starts the click wait, and ClickStep
 * finds P1 and P2. DivisionOf then joins these for DivideAlongSide or DivideFromNode. The variant,
 * the mode and the two points are kept per window. The steps after the command go through
 * DesignPlotByArea, which opens the frame around each of them, so a step that calls another nests
 * its frame.
 */
#include "construction/PlotDesign.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/MapOperation.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "construction/PlotDivision.h"
#include "construction/SidePick.h"
#include "construction/TFormGeoBuildPlanning.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

enum TPlanningKind : int { pkSide = 0, pkNode = 1 };

// The plot design's state in one window: the variant, the dialog's mode, and the side from P1 to
// the ring vertex P2 that follows it (the node variant reads P1).
struct TPlotDesignState {
    int Kind = pkSide;
    int Mode = 0;
    TMapPoint P1, P2;
};

TPlotDesignState& PlotDesignOf(MapWindowContext& Window)
{
    return Window.State<TPlotDesignState>();
}

// The frame of every step (LastMessage emptied before): the update bracket ends after the numeric
// system is back.
class TDesignFrame {
public:
    explicit TDesignFrame(MapWindowContext& Window) : Guard_(Window), Numeric_(Window.Map()) {}

private:
    // Members are destroyed in reverse order of declaration, so Guard_ has to stay before Numeric_
    // for the bracket to end last.
    TLayersUpdateGuard Guard_;
    TNumericSysScope Numeric_;
};

// The checks of a design command on the selection; false after the warning.
bool SelectionFits(MapWindowContext& Window)
{
    // The order matters: each check makes the next one possible. The feature is read only once
    // exactly one region is selected, and Item(1) only once there is a part.
    MapLayersHost& layers = Window;
    if (!SelectionLayerRecord(layers)) {
        ShowWarning(QStringLiteral("Выделите объект."));
        return false;
    }
    if (Window.SelectionCount() != 1) {
        ShowWarning(QStringLiteral("Выделите один объект."));
        return false;
    }
    if (Window.SelectionType() != static_cast<int>(engine::FeatureType::Region)) {
        ShowWarning(QStringLiteral("Объект должен иметь тип - многоугольник."));
        return false;
    }
    if (Window.SelectedFeature().Parts().Count() < 1) {
        ShowWarning(QStringLiteral("Объект с неправильной геометрией -  нет полигонов."));
        return false;
    }
    if (Window.SelectedFeature().Parts().Item(1).Count() < 1) {
        ShowWarning(QStringLiteral("Объект с неправильной геометрией -  нет узлов в первом полигоне."));
        return false;
    }
    return true;
}

// The design command of one variant: the selected polygon into the design state, then the dialog.
void StartDesign(MapWindowContext& Window, TPlanningKind Kind)
{
    const int code = Kind == pkSide ? moDesignBySide : moDesignThroughNode;
    // A command given again during the wait skips the selection checks and leaves the stored ring
    // alone: DialogStep sees the wait and passes moDesignCancelWait on, which ends it.
    if (Window.WaitingForClick()) {
        DesignPlotByArea(Window, code);
        return;
    }
    if (!SelectionFits(Window))
        return;
    TConstructionParams& r = ConstructionParams;
    engine::Map& map = Window.Map();
    // Measured in the map's current area unit, the same unit the dialog labels show and DivisionOf
    // hands on.
    r.PlanningFullArea = FeatureArea(Window.SelectedFeature(), map, map.AreaUnit());
    // Only the first part becomes the design ring.
    PointsToRoundedArray(Window.SelectedFeature().Parts().Item(1), r.PlanningRing);
    r.PlanningRingCount = int(r.PlanningRing.size());
    if (Kind == pkSide)
        r.PlanningSource = Window.SelectedFeature();
    // Set before the dialog step, which takes its caption and its hint from Kind.
    PlotDesignOf(Window).Kind = Kind;
    DesignPlotByArea(Window, code);
}

// Step 58 or 59: the dialog, the target table's checks and the wait for the click.
void DialogStep(MapWindowContext& Window, int Code)
{
    if (Window.WaitingForClick()) {
        DesignPlotByArea(Window, moDesignCancelWait);
        return;
    }
    TConstructionParams& r = ConstructionParams;
    {
        // The surrounding block destroys the dialog before the warnings and the hint below are
        // shown.
        TFormGeoBuildPlanning d(Window.DialogParent()->window());
        d.FLoading = true;
        d.LabelCaption->setText(PlotDesignOf(Window).Kind == pkSide ? QStringLiteral("Параллельно прямой:")
                                                                    : QStringLiteral("Через точку:"));
        d.LabelSq1Unit->setText(Window.AreaUnitText());
        d.LabelSq2Unit->setText(Window.AreaUnitText());
        d.FFullArea = r.PlanningFullArea;
        d.EditFullSquare->setText(FloatToStrGeneral(r.PlanningFullArea));
        d.EditInputSquare->setText(FloatToStrGeneral(r.PlanningArea));
        // The count is kept as a floating-point number but shown whole: 3.7 appears as 3.
        d.EditInputCount->setText(QString::number(static_cast<qint64>(std::trunc(r.PlanningCount))));
        d.ComboBoxTables->addItems(ListMapLayers(&Window.Map(), Window.LayerRecords(), lfEditable));
        // findText ignores case here and gives -1 when the selection layer is not among the
        // editable tables, which leaves the combo with nothing chosen.
        d.ComboBoxTables->setCurrentIndex(
            d.ComboBoxTables->findText(Window.SelectionLayerName(), Qt::MatchFixedString));
        d.FLoading = false;
        // Any other answer leaves the parameters and the mode as they were and starts no wait.
        if (engine::RunDialog(d) != mrYes)
            return;
        r.PlanningArea = d.FPlotArea;
        r.PlanningCount = d.FPlotCount;
        r.PlanningTable = d.ComboBoxTables->currentText();
        PlotDesignOf(Window).Mode = d.FDesignMode;
        r.PlanningNonStandard = d.CheckBoxBad->isChecked();
    }
    // Both refusals below come before BeginClickWait, so no click is awaited for a table that
    // cannot be written. The values chosen in the dialog stay stored and are offered again next
    // time.
    const TMapXLayer* target = FindLayerByName(Window.LayerRecords(), r.PlanningTable);
    if (!target) {
        ShowWarning(QStringLiteral("Слой \"") + r.PlanningTable + QStringLiteral("\" не найден."));
        return;
    }
    if (target->ReadOnly) {
        ShowWarning(QStringLiteral("Слой \"") + target->Name + QStringLiteral("\" открыт для чтения."));
        return;
    }
    ShowLearnHint(Window, PlotDesignOf(Window).Kind == pkSide
                              ? QStringLiteral("Щелкните возле нужной стороны\rлевой кнопкой мыши.")
                              : QStringLiteral("Щелкните возле нужного узла\rлевой кнопкой мыши."));
    BeginClickWait(Window, Code);
}

// The design ring as a region, so that the side and node picks walk it as they walk any object.
engine::Feature RingRegion(MapWindowContext& Window)
{
    // Built from PlanningRing and not from the selected feature, so that a picked vertex number
    // can serve as an index into that array. The region is only created, not added to a layer.
    engine::Points points;
    ArrayToPoints(ConstructionParams.PlanningRing, points);
    ClosePointRing(static_cast<int>(engine::FeatureType::Region), points);
    return Window.Map().FeatureFactory().CreateRegion(points);
}

TMapPoint MapPointOf(const engine::Point& P)
{
    return TMapPoint{P.X, P.Y, QString()};
}

// Step 60: the side or node near the click, offered and, when accepted, the computation.
void ClickStep(MapWindowContext& Window)
{
    // Becomes true only at the end of the guarded work. The returns inside leave just the lambda,
    // so nothing near, a refusal or an exception all keep it false.
    bool accepted = false;
    RunGuarded(QStringLiteral("Поиск узла\\стороны фигуры"), [&] {
        const engine::Feature circle = SnapCircle(Window, engine::Point(Window.CursorX(), Window.CursorY()));
        const engine::Feature ring = RingRegion(Window);
        if (PlotDesignOf(Window).Kind == pkSide) {
            const QList<TPickedSide> sides = SidesNear(Window, ring, circle, false);
            if (sides.isEmpty()) {
                ShowNothingNear(SideNotFoundText());
                return;
            }
            // Only the first side found is offered. A refusal returns before StopPlanningWait, so
            // this step leaves the click wait on and another click can be tried.
            if (OfferSides(Window, sides.mid(0, 1)) < 0)
                return;
            StopPlanningWait(Window);
            PlotDesignOf(Window).P1 = MapPointOf(sides.first().A);
            PlotDesignOf(Window).P2 = MapPointOf(sides.first().B);
        } else {
            const QList<TPickedNode> nodes = NodesNear(Window, ring, circle);
            if (nodes.isEmpty()) {
                ShowNothingNear(NodeNotFoundText());
                return;
            }
            if (OfferNodes(Window, nodes.mid(0, 1)) < 0)
                return;
            StopPlanningWait(Window);
            const TDinArrayOfPoints& r = ConstructionParams.PlanningRing;
            // Vertex counts from 1 and the ring array from 0.
            const int i = nodes.first().Vertex - 1;
            PlotDesignOf(Window).P1 = MapPointOf(nodes.first().P);
            // The following vertex, wrapping at the end: in a ring of 4 points, Vertex 4 gives i =
            // 3 and (3 + 1) % 4 = 0, the first point. An empty ring takes P1 itself, which avoids
            // a remainder by zero.
            PlotDesignOf(Window).P2 = r.isEmpty() ? PlotDesignOf(Window).P1 : r.at((i + 1) % r.size());
        }
        accepted = true;
    });
    // Called outside the guard, so a failure of the computation is not reported under the name of
    // the search.
    if (accepted && LastMessage.isEmpty())
        DesignPlotByArea(Window, moDesignCompute);
}

// The division the design state and the window describe.
TPlotDivision DivisionOf(MapWindowContext& Window)
{
    const TConstructionParams& r = ConstructionParams;
    TPlotDivision d;
    d.Ring = r.PlanningRing;
    d.P1 = PlotDesignOf(Window).P1;
    d.P2 = PlotDesignOf(Window).P2;
    d.Source = r.PlanningSource;
    d.Mode = PlotDesignOf(Window).Mode;
    d.PlotArea = r.PlanningArea;
    d.PlotCount = r.PlanningCount;
    d.FullArea = r.PlanningFullArea;
    // PlotArea and FullArea are plain numbers, so this must be the unit in which StartDesign
    // measured the full area.
    d.AreaUnit = Window.Map().AreaUnit();
    d.NonStandard = r.PlanningNonStandard;
    // The current style is taken at the computation, so a style changed during the wait applies to
    // the new plots.
    d.Style = CurrentStyle;
    return d;
}

} // namespace

void DesignPlotBySide(MapWindowContext& Window)
{
    StartDesign(Window, pkSide);
}

void DesignPlotThroughNode(MapWindowContext& Window)
{
    StartDesign(Window, pkNode);
}

void DesignPlotByArea(MapWindowContext& Window, int Code)
{
    // Relies on the design codes lying between these two. A foreign code returns before
    // LastMessage is emptied, so an earlier message survives it.
    if (Code < moDesignBySide || Code > moDesignCompute)
        return;
    // Emptied on nested calls too, which is why ClickStep looks at LastMessage before it asks for
    // the computation.
    LastMessage.clear();
    TDesignFrame frame(Window);
    switch (Code) {
    case moDesignBySide:
    case moDesignThroughNode:
        DialogStep(Window, Code);
        break;
    case moDesignClick:
        ClickStep(Window);
        break;
    case moDesignCancelWait:
        // Without a wait the cancel code touches neither the flag nor the current tool.
        if (Window.WaitingForClick())
            StopPlanningWait(Window);
        break;
    case moDesignCompute:
        // The computation has one code for both variants, so the window's state decides which one
        // runs.
        if (PlotDesignOf(Window).Kind == pkSide)
            DesignPlotAlongSide(Window);
        else
            DesignPlotFromNode(Window);
        break;
    default:
        break;
    }
}

void StopPlanningWait(MapWindowContext& Window)
{
    EndClickWait(Window);
}

bool DesignPlotAlongSide(MapWindowContext& Window)
{
    // Looked up again by name, since the click wait lies between the dialog and this call. If the
    // table has gone by then, the result is false and the division is not started.
    TMapXLayer* target = FindLayerByName(Window.LayerRecords(), ConstructionParams.PlanningTable);
    return target && DivideAlongSide(Window.Map(), *target, DivisionOf(Window));
}

bool DesignPlotFromNode(MapWindowContext& Window)
{
    TMapXLayer* target = FindLayerByName(Window.LayerRecords(), ConstructionParams.PlanningTable);
    return target && DivideFromNode(Window.Map(), *target, DivisionOf(Window));
}

// Has to run before a map window calls these three hooks; the other hooks are left as they are.
void InstallPlotDesign()
{
    TMapWindowHooks& hooks = MapWindowHooks();
    hooks.DesignPlotBySide = &DesignPlotBySide;
    hooks.DesignPlotThroughNode = &DesignPlotThroughNode;
    hooks.DesignPlotByArea = &DesignPlotByArea;
}
