/*
 * Copies the program-wide tool definitions and map settings into one view and its map, once; later
 * changes to those globals need their own update.
 */
#include "app/mapwindow/MapControlSetup.h"

#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "engine/Map.h"
#include "engine/Style.h"
#include "engine/view/MapView.h"

void SetupMapControl(engine::MapView& View)
{
    for (const TCustomToolDef& t : CustomToolDefs())
        View.CreateCustomTool(t.Number, t.ToolType, t.Cursor, t.Cursor, t.Cursor, false);
    engine::Map& map = View.Map();
    // The clone gives the map a style object separate from CurrentStyle.
    map.SetDefaultStyle(CurrentStyle.Clone());
    map.SetMapUnit(MapUnit);
    map.SetAreaUnit(AreaUnit);
    map.SetPaperUnit(PaperUnit);
    map.SetDefaultConversionResolution(ConversionResolution);
    map.SetSnapToNodeSupport(SnapNode);
    map.SetSnapTolerance(SnapNodeInterval);
    map.SetFeatureEditMode(DefaultFeatureEditMode);
    // The select tool, not CurrentMapTool: the window applies that when the tool broadcast reaches it.
    View.SetCurrentTool(mtSelectPoint);
    // The bounds reach 10,000,000 units either side of the origin on both axes.
    map.SetNumericCoordSys(
        engine::CoordSys::NonEarth(7, engine::Rectangle(-10000000.0, -10000000.0, 10000000.0, 10000000.0)));
}
