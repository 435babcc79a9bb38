// The start of the constructions: every operation registers with its dispatcher, and the
// dispatchers go into the map window's hooks.
#include "construction/InstallConstruction.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "construction/AreaLabels.h"
#include "construction/BorderStrip.h"
#include "construction/BufferZones.h"
#include "construction/CircleAtNode.h"
#include "construction/CoordinateBuild.h"
#include "construction/CoordinateCopies.h"
#include "construction/CoordinateRecalc.h"
#include "construction/CrossingNodes.h"
#include "construction/DockSide.h"
#include "construction/DuplicateNodes.h"
#include "construction/DuplicateObjects.h"
#include "construction/ExportCoordinates.h"
#include "construction/LengthLabels.h"
#include "construction/LineExtensions.h"
#include "construction/LoopsToHoles.h"
#include "construction/MouseConstruction.h"
#include "construction/NodeNumberLabels.h"
#include "construction/NodePoints.h"
#include "construction/NotchConstructions.h"
#include "construction/ObjectRestructuring.h"
#include "construction/OperationFrame.h"
#include "construction/PlotDesign.h"
#include "construction/PointConstructions.h"
#include "construction/PolygonCheck.h"
#include "construction/RandomColours.h"
#include "construction/RoundCoordinates.h"
#include "construction/SideConstructions.h"
#include "construction/SplitLineAtNode.h"
#include "construction/SurveyPickets.h"
#include "construction/SurveyPointConstructions.h"
#include "construction/TargetOperations.h"
#include "construction/TraversalDirection.h"

// Each Register call must run for its operation to be known to a dispatcher.
// RegisterDuplicateNodes, for one, ties the code moRemoveDuplicateNodes to the procedure
// RemoveDuplicateNodes. A new operation therefore needs its include above and its call here.
void InstallConstruction()
{
    RegisterPointConstructions();
    RegisterNotchConstructions();
    RegisterSurveyPointConstructions();
    RegisterSurveyPickets();
    RegisterLineExtensions();
    RegisterSideConstructions();
    RegisterCircleAtNode();
    RegisterCoordinateBuild();
    RegisterCrossingNodes();
    RegisterCoordinateRecalc();
    RegisterCoordinateCopies();
    RegisterRoundCoordinates();
    RegisterExportCoordinates();
    RegisterTraversalDirection();
    RegisterNodeNumberLabels();
    RegisterAreaLabels();
    RegisterTargetOperations();
    RegisterObjectRestructuring();
    RegisterPolygonCheck();
    RegisterLengthLabels();
    RegisterNodePoints();
    RegisterDuplicateNodes();
    RegisterLoopsToHoles();
    RegisterDuplicateObjects();
    RegisterRandomColours();
    RegisterSplitLineAtNode();
    RegisterDockSide();
    RegisterBorderStrip();
    RegisterBufferZones();
    // Set after the registrations, so a window that calls the hook finds the operations already in
    // place. The lambda captures nothing, so the hook can outlive this function without holding on
    // to any of its locals.
    MapWindowHooks().RunGisOperation = [](MapWindowContext& Window, int Code) {
        RunGisOperationFrame(Window, Code);
    };
    // The same two arguments as the hook above, but the code goes to the other frame, so a code
    // sent through the wrong hook reaches the wrong dispatcher.
    MapWindowHooks().RunConstruction = [](MapWindowContext& Window, int Code) {
        RunConstructionFrame(Window, Code);
    };
    // This hook takes the function itself, so its signature has to fit the hook's type without an
    // adapter.
    MapWindowHooks().BuildMouseConstruction = &BuildMouseConstruction;
    // Plot design has its own installer in place of a Register call, and it runs once the three
    // hooks above are set.
    InstallPlotDesign();
}
