/*
 * Adds or cuts a circle at a node of a polygon, in three operations that run one after another.
 * CircleAtNode starts the wait for a click, CircleAtNodeClick finds the node and asks for radius
 * and mode, and CircleAtNodeApply computes the new shape and writes it to the target. The steps
 * are separate calls, so the picked node, mode and radius are handed on in ConstructionParams, and
 * the region stays the window's operation target.
 */
#include "construction/CircleAtNode.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/MouseConstruction.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "construction/SidePick.h"
#include "construction/TFormGeoBuildCircleBySide.h"
#include "core/base/Messages.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

void CircleAtNode(TOperationRun& Run)
{
    BeginPolygonNodeClick(
        Run.Window(), moCircleAtNode, QStringLiteral("Выделенный объект не является многоугольником."),
        QStringLiteral("Щелкните мышкой возле узла,\rвозде которого нужно создать окружность."));
}

void CircleAtNodeClick(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    TConstructionParams& r = ConstructionParams;
    // The returns inside the lambda leave only the lambda; this flag tells the code after it
    // whether a node was really picked.
    bool accepted = false;
    RunGuarded(QStringLiteral("Поиск узла фигуры"), [&] {
        // The cursor position becomes a search circle, and the nodes of the target near it become
        // the candidates.
        const engine::Feature circle = SnapCircle(w, engine::Point(w.CursorX(), w.CursorY()));
        const QList<TPickedNode> nodes = NodesNear(w, *w.OperationTarget(), circle);
        if (nodes.isEmpty()) {
            ShowNothingNear(NodeNotFoundText());
            return;
        }
        const int picked = OfferNodes(w, nodes);
        // Leaving here, or when nothing is near, does not end the click wait; it ends only once a
        // node is picked.
        if (picked < 0)
            return;
        EndClickWait(w);
        accepted = true;
        r.CirclePart = nodes.at(picked).Part;
        r.CircleNode = nodes.at(picked).Vertex;
    });
    // The dialog opens only for a picked node and when the guarded search left no message.
    if (!LastMessage.isEmpty() || !accepted)
        return;

    {
        // The block destroys the dialog before the construction starts.
        TFormGeoBuildCircleBySide d(w.DialogParent()->window());
        // FLoading is on only while the remembered values are put into the controls.
        d.FLoading = true;
        d.LabelLength1Unit->setText(w.LengthUnitText());
        d.ComboBoxSet->setCurrentIndex(r.CircleMode);
        d.SetLength(d.EditLength1, r.CircleRadius);
        d.FLoading = false;
        // Cancelling keeps the remembered mode and radius. The click wait is already over by then.
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        r.CircleMode = d.ComboBoxSet->currentIndex();
        d.ReadLength(d.EditLength1, r.CircleRadius);
    }
    // Mode 1 uses the typed radius and applies at once; any other mode starts the mouse phase.
    if (r.CircleMode == 1) {
        w.RunConstruction(moCircleAtNodeApply);
        return;
    }
    StartMousePhase(w, ctCircleAtNode);
    w.SetBuildMessage(QStringLiteral("Ожидание..."));
    w.SendToMain(WM_MAP_BUILD_MESSAGE, 1);
}

void CircleAtNodeApply(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    RunGuarded(QStringLiteral("Отстроить окружность от узла"), [&] {
        engine::Feature result;
        // The target is updated only when a result was built; otherwise it keeps its shape.
        if (BuildMouseConstruction(w, ctCircleAtNode, false, result))
            w.OperationTarget()->Update(result);
    });
}

void RegisterCircleAtNode()
{
    RegisterConstruction(moCircleAtNode, CircleAtNode);
    RegisterConstruction(moCircleAtNodeClick, CircleAtNodeClick);
    RegisterConstruction(moCircleAtNodeApply, CircleAtNodeApply);
}
