/*
 * Moves a web-map snapshot by a vector the user draws with two clicks. Begin checks the layer and
 * its table folder and sets up a preview, MouseMove reshapes that preview, ToolUsed adds the last
 * point when the view ends the tool, and Finish shifts the raster table and reopens the layer. The
 * points and the drawing flag live in the window, not in the branch, so one instance can serve
 * several windows. The exits that give up, and the end of Finish, all go through EndMove.
 */
#include "app/mapwindow/SnapshotMoveBranch.h"

#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/ToolFeatures.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/raster/RasterControlShift.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QFileInfo>
#include <exception>

namespace {

const QString Operation = QStringLiteral("Операция: Перемещение снимка.\rОшибка: ");

QString SnapshotLayerName(int Tool)
{
    // The tool numbers run in step with the name table: mtMoveGoogle gives index 0 and the next
    // tool index 1. A tool outside the table gives an empty name.
    const int index = Tool - mtMoveGoogle;
    return index >= 0 && index < WebMapLayerCount ? WebMapLayerNames[index] : QString();
}

// Ends the gesture: no drawing, and the select tool again.
void EndMove(TFormMainMap& W)
{
    W.SendObjectEvent(TFormMainMap::oeCancel);
    W.SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
}

// The table's folder as the record names it, without a trailing separator.
QString TableFolder(const TMapXLayer& Record)
{
    QString path = DecodeFileName(Record.FileName);
    // Qt accepts a backslash as a separator only on Windows, so it is replaced before the path is
    // split: C:\Cache\a.tab gives C:/Cache.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return RemoveTrailingBackslash(QFileInfo(path).path());
}

// Takes the layer out and adds its table again at the bottom, marked temporary.
void ReopenAtBottom(TFormMainMap& W, const QString& Name, const QString& TabFile)
{
    // RemoveLayer reports failure by its result; throwing here lets Finish handle it in the same
    // catch as errors from adding the table.
    if (!W.RemoveLayer(Name))
        throw engine::MapEngineError(LastMessage);
    W.AddTemporaryTableAtBottom(Name, TabFile);
}

} // namespace

bool TSnapshotMoveBranch::Begin(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const QString name = SnapshotLayerName(CurrentMapTool);
    TMapXLayer* rec = FindLayerByName(Window.FLayers, name);
    if (!rec || !rec->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + name + QStringLiteral("\" не открыт."));
        EndMove(Window);
        return false;
    }
    // An exact text comparison, so CacheDir must use forward slashes and no trailing separator; a
    // table in a subfolder does not match.
    if (TableFolder(*rec) != GlobalVar.Settings.CacheDir) {
        ShowWarning(QStringLiteral("Перемещение применимо только к загруженным в этом сеансе снимкам."));
        EndMove(Window);
        return false;
    }
    Window.CreateServiceLayer(ObjProcessCreateLayerName, 0, rec->Layer.get());
    try {
        // A placeholder at the origin: it gives FQueryMarker a feature that MouseMove can replace
        // with the line.
        const engine::Feature blank =
            Window.Map().FeatureFactory().CreateSymbol(engine::Point(0, 0), Window.FDraftStyle);
        Window.AddPreview(Window.FQueryMarker, blank);
    } catch (const std::exception&) {
        // No preview; the move goes on.
    }
    return true;
}

void TSnapshotMoveBranch::ToolUsed(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    // The view ends the poly tool by escape: its last point completes the vector.
    if (!Window.FDrawing)
        return;
    TMapPoint p;
    p.X = Window.FLastPointX;
    p.Y = Window.FLastPointY;
    Window.FPoints.append(p);
    // After one click the added point makes two and the move finishes; with no click there is only
    // one point, and nothing is sent.
    if (Window.FPoints.size() >= 2)
        Window.SendObjectEvent(TFormMainMap::oeFinish);
}

void TSnapshotMoveBranch::MouseMove(MapWindowContext& Context, engine::Points& Points)
{
    TFormMainMap& Window = MapFormOf(Context);
    try {
        engine::Feature made;
        // When no feature can be made from the points, the preview stays as it was.
        if (CreateToolFeature(mtPolyline, Window.Map(), Points, ObjStyle, true, made))
            Window.UpdatePreview(Window.FQueryMarker, made);
    } catch (const std::exception&) {
        // The vector keeps its last shape.
    }
}

void TSnapshotMoveBranch::Finish(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const QString name = SnapshotLayerName(CurrentMapTool);
    if (Window.FPoints.size() < 2) {
        EndMove(Window);
        return;
    }
    // The move vector: from the first click to the second; later points are ignored.
    const double dx = Window.FPoints[1].X - Window.FPoints[0].X;
    // Clicks at (100, 50) and (130, 45) give dx = 30 and dy = -5.
    const double dy = Window.FPoints[1].Y - Window.FPoints[0].Y;
    Window.FBuildMessage = QStringLiteral("Смещение на:\r  dx=") +
                           FormatFloatMask(QStringLiteral("0.0##"), dx) + QStringLiteral("\r  dy=") +
                           FormatFloatMask(QStringLiteral("0.0##"), dy);
    Window.SendToMain(WM_MAP_BUILD_MESSAGE, 1);

    // Looked up again, because the layer may have been closed since Begin.
    TMapXLayer* rec = FindLayerByName(Window.FLayers, name);
    if (!rec || !rec->Layer) {
        ShowError(QString(),
                  QStringLiteral("Закрыт слой \"") + name + QStringLiteral("\". Операция отменена."));
        EndMove(Window);
        return;
    }
    // Copies: the record goes when the layer is taken out.
    const QString layerName = rec->Name;
    const QString tabFile = DecodeFileName(rec->FileName);
    bool changed = false;
    // The layer is reopened only when the file was really changed; otherwise it keeps its place in
    // the map.
    if (!ShiftRasterTableFile(tabFile, dx, dy, changed)) {
        ShowError(QString(), Operation + LastMessage);
    } else if (changed) {
        Window.BeginUpdate();
        try {
            // Errors are caught here so that EndUpdate still runs and closes the BeginUpdate
            // above; it has its own catch because it can throw too.
            ReopenAtBottom(Window, layerName, tabFile);
        } catch (const std::exception& e) {
            ShowError(QString(), Operation + QString::fromUtf8(e.what()));
        }
        try {
            Window.EndUpdate();
        } catch (const std::exception& e) {
            ShowError(QString(), Operation + QString::fromUtf8(e.what()));
        }
        // Reported even after a failed reopening, since the layer may already have been taken out.
        Window.LayersChanged();
    }
    EndMove(Window);
}

void InstallSnapshotMoveBranch()
{
    MapWindowHooks().SnapshotMoveBranch = std::make_shared<TSnapshotMoveBranch>();
}
