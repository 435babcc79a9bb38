/*
 * Turns the one selected catalogue plot into a series of numbered corner labels, with a table for
 * each corner. NumberBoundaryMarkers does its checks and questions first: PlotLayer picks the
 * plot, the folder and the number parts are asked for, PlanMarkers works out the whole list and
 * MayReplace looks for files in the way. The loop that creates layers starts after that, so
 * leaving at an earlier step writes no table. The folder and the number parts are kept in
 * WorkspaceFolder and CadastreParams, which outlast the command and fill the questions of the next
 * run.
 */
#include "cadastre/BoundaryMarkers.h"

#include "app/mainwindow/FileOpener.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/open/TFormOpenDir.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/TFormNumMezhevi.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/VertexLabels.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"

#include <QLineEdit>

namespace {

// Starts both the file name in PlanMarkers and the layer name looked up in NumberBoundaryMarkers.
// It has to contain MarkerWord, or HasOldMarkerLayers would no longer recognise the layers made
// here.
const QString MarkerPrefix = QStringLiteral("межевые-");
// Any layer whose name holds it is taken for a marker of an earlier run.
const QString MarkerWord = QStringLiteral("межевые");

// One marker to make: its corner and its number.
struct TMarker {
    int Part = 0, Vertex = 0;
    TTurnSide Orientation = tsNone;
    QString Number;
    QString File;
};

// Checks 1 to 5: the one plot of the catalogue to number; nullptr after the warning.
TMapXLayer* PlotLayer(MapWindowContext& Window, engine::Feature& Plot)
{
    TMapXLayer* layer = PlotSelectionLayer(Window);
    if (!layer)
        return nullptr;
    if (layer->ReadOnly) {
        ShowWarning(QStringLiteral("Слой \"") + layer->Name + QStringLiteral("\" открыт для чтения."));
        return nullptr;
    }
    if (Window.CountLayersWithSelection() != 1) {
        ShowWarning(QStringLiteral("Выделите только один участок."));
        return nullptr;
    }
    // An empty selection on this layer ends the command without a warning. Items count from 1.
    const engine::Features selected = layer->Layer->Selection().Clone();
    if (selected.Count() < 1)
        return nullptr;
    Plot = selected.Item(1);
    QString id;
    ReadFeatureIdField(*layer, Plot, id, QStringLiteral("obj_id"));
    if (id == QStringLiteral("0")) {
        ShowWarning(QStringLiteral(
            "Выделенный участок неправильно занесен в кадастровый каталог и не может быть обработан."));
        return nullptr;
    }
    return layer;
}

// A case-sensitive search for the word anywhere in the name. An old layer with the same number
// could otherwise answer the lookup by name in NumberBoundaryMarkers and receive the new label.
bool HasOldMarkerLayers(MapWindowContext& Window)
{
    engine::Layers& layers = Window.Map().Layers();
    for (int i = 1; i <= layers.Count(); ++i)
        if (layers.Item(i).Name().contains(MarkerWord))
            return true;
    return false;
}

// The year, month and quarter of the dialog, remembered for the run; false when cancelled.
bool AskNumberParts()
{
    TFormNumMezhevi dialog;
    dialog.EditYear->setText(CadastreParams.MarkerYear);
    dialog.EditMonth->setText(CadastreParams.MarkerMonth);
    dialog.EditKvartal->setText(CadastreParams.MarkerKvartal);
    if (dialog.ShowModal() != mrOk)
        return false;
    // Stored after OK, so Cancel keeps the values of the previous run. PlanMarkers reads them from
    // here, which is why this dialog has to come before it.
    CadastreParams.MarkerYear = dialog.EditYear->text();
    CadastreParams.MarkerMonth = dialog.EditMonth->text();
    CadastreParams.MarkerKvartal = dialog.EditKvartal->text();
    return true;
}

// Every corner of the plot, parts in order, a ring's closing vertex left out.
QList<TMarker> PlanMarkers(const engine::Feature& Plot, const QString& Folder)
{
    QList<TMarker> markers;
    const QString stem = CadastreParams.MarkerYear + QLatin1Char('.') + CadastreParams.MarkerMonth +
                         QLatin1Char('-') + CadastreParams.MarkerKvartal + QLatin1Char('-');
    // Runs on across the parts and grows after the closing-vertex test, so the numbers have no
    // gaps. Two closed rings stored with 5 and 4 vertices give 00001 to 00004 and 00005 to 00007;
    // with year 2030, month 05 and quarter 12 the first is "2030.05-12-00001".
    int n = 0;
    for (int j = 1; j <= Plot.Parts().Count(); ++j) {
        const TTurnSide orientation = PartOrientation(Plot, j);
        const int count = Plot.Parts().Item(j).Count();
        for (int k = 1; k <= count; ++k) {
            if (IsPartClosed(j, k, Plot))
                continue;
            TMarker m;
            m.Part = j;
            m.Vertex = k;
            m.Orientation = orientation;
            m.Number = stem + PadInt(++n, 5, true, QLatin1Char('0'), false);
            m.File = Folder + QLatin1Char('/') + MarkerPrefix + m.Number + QStringLiteral(".tab");
            markers << m;
        }
    }
    return markers;
}

// False when a marker file exists and the user does not want it replaced.
bool MayReplace(const QList<TMarker>& Markers, bool& Replace)
{
    Replace = false;
    for (const TMarker& m : Markers) {
        if (TableSetFiles(m.File).isEmpty())
            continue;
        if (AskConfirmation(QStringLiteral("Файл: \"") + m.File +
                                QStringLiteral("\" существует. Перезаписать?"),
                            mbYes | mbCancel) != mrYes)
            return false;
        // One Yes answers for the whole list: the remaining files are not looked at, and Replace
        // goes to the creation of each marker's layer.
        Replace = true;
        return true;
    }
    return true;
}

} // namespace

void NumberBoundaryMarkers(MapWindowContext& Window)
{
    engine::Feature plot;
    if (!PlotLayer(Window, plot))
        return;
    if (HasOldMarkerLayers(Window)) {
        ShowWarning(QStringLiteral("Удалите слои со старыми межевыми знаками с карты."));
        return;
    }
    QString folder = WorkspaceFolder;
    if (!SelectFolder(folder, QStringLiteral("Укажите путь для файлов межевых знаков:")))
        return;
    // PlanMarkers adds its own "/" between folder and file name, so a separator at the end would
    // be doubled.
    folder = RemoveTrailingBackslash(folder);
    WorkspaceFolder = folder;
    if (!AskNumberParts())
        return;
    const QList<TMarker> markers = PlanMarkers(plot, folder);
    bool replace = false;
    if (!MayReplace(markers, replace))
        return;

    engine::Map& map = Window.Map();
    TLayersUpdateGuard bracket(Window);
    // Kept to be put back after the loop, as the numeric coordinate system belongs to the map and
    // outlives this command.
    const engine::CoordSys numeric = map.NumericCoordSys();
    // A copy, so the colour set for the markers does not reach the stored NumericFontStyle.
    engine::Style style = CadastreSettings.NumericFontStyle;
    style.SetTextFontColor(255);
    try {
        for (const TMarker& m : markers) {
            if (!Window.CreateBlankLayer(m.File, 250, 1, replace))
                break;
            // The label needs the record of the layer just created, found by the file's name
            // without ".tab". If the two names differed, the loop would stop here with the table
            // made but unlabelled.
            TMapXLayer* layer = FindLayerByName(Window.LayerRecords(), MarkerPrefix + m.Number);
            if (!layer || !layer->Layer)
                break;
            engine::Feature label;
            AddVertexLabel(map, *layer->Layer, plot, m.Part, m.Vertex, CadastreSettings.NumericLengthToLetter,
                           m.Number, style, m.Orientation, label);
            layer->ForceReload = true;
        }
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Нумерация межевых знаков"), QString::fromUtf8(e.what()));
        LastMessage = QString::fromUtf8(e.what());
    }
    // Stands after the catch, so it also runs when a label has thrown or the loop has stopped
    // early.
    map.SetNumericCoordSys(numeric);
}
