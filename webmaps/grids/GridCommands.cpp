/*
 * Draws the coordinate or sheet grid into an open table layer from the settings kept in
 * DocumentParams. Both commands pass a drawing callback to drawInto, which finds the layer,
 * brackets the drawing and reports a failure. The reason travels through the global LastMessage,
 * which is set by whichever step failed.
 */
#include "webmaps/grids/GridCommands.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "documents/DocumentSettings.h"
#include "engine/Map.h"
#include "webmaps/grids/MapGrids.h"

#include <functional>

namespace {

void reportFailure()
{
    // LastMessage must already hold the reason, since its text is appended as it stands.
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Создание сетки\rОшибка: ") + LastMessage);
}

// Draw on the layer record of TableFile inside the window's update bracket; a failure is shown.
void drawInto(MapLayersHost& Window, const QString& TableFile,
              const std::function<bool(engine::Map&, TMapXLayer&)>& Draw)
{
    TMapXLayer* grid = FindLayerByFile(Window.LayerRecords(), TableFile);
    if (!grid || !grid->Layer) {
        LastMessage =
            QStringLiteral("Таблица \"") + TableFile + QStringLiteral("\" не открыта в окне карты.");
        reportFailure();
        return;
    }
    bool done = false;
    {
        // The bracket has its own block so that it is closed before reportFailure shows a message.
        TLayersUpdateGuard update(Window);
        done = Draw(Window.Map(), *grid);
    }
    if (!done)
        reportFailure();
}

} // namespace

void DrawCoordinateGrid(MapLayersHost& Window)
{
    const TDocumentParams& p = DocumentParams;
    drawInto(Window, p.CoordGridTableFile, [&p](engine::Map& Map, TMapXLayer& Grid) {
        // The view from its lower-left to its upper-right pixel.
        const engine::Point low = Map.ScreenToMap(QPointF(0, Map.Height()));
        // Pixel rows grow downwards, so row 0 gives the upper edge and row Height() the lower one;
        // this keeps the rectangle's minimum corner first.
        const engine::Point high = Map.ScreenToMap(QPointF(Map.Width(), 0));
        const engine::Rectangle view(TruncCoord(low.X), TruncCoord(low.Y), TruncCoord(high.X),
                                     TruncCoord(high.Y));
        return DrawCoordinateGridLines(Map, Grid, view, p.CoordGridScaleIndex, p.CoordGridStyle);
    });
}

void DrawSheetGrid(MapLayersHost& Window)
{
    const TDocumentParams& p = DocumentParams;
    drawInto(Window, p.SheetGridTableFile, [&p](engine::Map& Map, TMapXLayer& Grid) {
        return DrawSheetGridOutlines(Map, Grid, p.SheetGridMinX, p.SheetGridMinY, p.SheetGridMaxX,
                                     p.SheetGridMaxY, p.SheetGridScaleIndex, p.SheetGridStyle,
                                     p.SheetGridMerge);
    });
}
