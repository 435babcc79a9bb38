/*
 * Runs the index analysis as a main window command. ACT_CAD_INDEKSNA_ANALYSEExecute checks the
 * selection, shows the dialog, then creates and opens the table; AnalyseIndexMap does the run
 * between the two open layers. The choices travel through ExchangeParams and IndexAnalysisOptions,
 * not as arguments, so they must be stored before AnalyseIndexMap is called.
 */
#include "exchange/index/IndexAnalysisCommand.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/PaletteColors.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/index/IndexAnalysis.h"
#include "exchange/index/IndexAnalysisOptions.h"
#include "exchange/index/IndexMapTable.h"
#include "exchange/index/IndexTableMaking.h"
#include "exchange/index/TFormCadAnalyseIndex.h"

#include <QFileInfo>

namespace {

QStringList fieldNames(const engine::Layer& Layer)
{
    QStringList names;
    for (const engine::FieldDef& f : Layer.Columns())
        names << f.Name;
    return names;
}

// Both names are decoded and made absolute before the comparison, so a relative and a full path to
// one file match, as do "D:/Maps/a.tab" and "d:/maps/A.TAB".
bool sameFile(const QString& A, const QString& B)
{
    return QFileInfo(DecodeFileName(A))
               .absoluteFilePath()
               .compare(QFileInfo(DecodeFileName(B)).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool AnalyseIndexMap(MapLayersHost& Layers, TMapXLayer& Plots, TMapXLayer& Analysis)
{
    // A clone, so the run goes through a fixed list and does not depend on the live selection.
    const engine::Features plots = Plots.Layer->Selection().Clone();
    // Comes before the run because AnalysePlots draws its colours from the palette.
    LoadPalette();
    const TIndexAnalysisOptions& options = IndexAnalysisOptions();
    // BuildZones alone decides both the mode and the style; whenever it is off, quarters are
    // built.
    const TIndexAnalysisRequest request{ExchangeParams.IndexAnalysisField, options.BuildZones,
                                        options.BuildZones ? options.ZoneStyle : options.QuarterStyle};
    int found = 0;
    try {
        // The brackets opened here close in reverse order when the try block is left, by an
        // exception too, so the messages below appear after the layers are released.
        TLayersUpdateGuard update(Layers);
        const NumericCoordSysScope numeric(Layers.Map());
        const TLongOperationScope progress(Layers, plots.Count());
        const TLayerAccess reading(*Plots.Layer, 1);
        const TLayerAccess writing(*Analysis.Layer, 2);
        // A stop by the user is no failure: the number found so far is reported and the result is
        // true.
        found = AnalysePlots(*Plots.Layer, plots, *Analysis.Layer, request,
                             [&] { return Layers.StepLongOperation(); });
        Analysis.ForceReload = true;
    } catch (const engine::MapEngineError& e) {
        ShowError(QString(), e.text());
        return false;
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromUtf8(e.what()));
        return false;
    }
    ShowInfo(QStringLiteral("Всего найдено: %1").arg(found));
    return true;
}

void ACT_CAD_INDEKSNA_ANALYSEExecute(MainWindowContext& Main)
{
    MapWindowContext* window = Main.ActiveMapContext();
    if (!window)
        return;
    if (window->CountLayersWithSelection() != 1) {
        ShowWarning(QStringLiteral("Выделены объекты должны быть только на одном слое."));
        return;
    }
    TMapXLayer* plots = window->FindLayer(window->SelectionLayerName());
    if (!plots || !plots->Layer)
        return;
    // Copied now, because the record may not outlive the opening of the table and the name is
    // needed to find the layer again.
    const QString plotFile = plots->FileName;

    TFormCadAnalyseIndex dialog(fieldNames(*plots->Layer), Main.DialogParent());
    TIndexAnalysisOptions& options = IndexAnalysisOptions();
    dialog.SetChoice({ExchangeParams.IndexAnalysisTable, options.BuildZones, options.BuildQuarters,
                      ExchangeParams.IndexAnalysisField});
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TIndexAnalysisChoice choice = dialog.Choice();
    // Stored before the table is checked, so the dialog offers these values again even after a
    // refusal.
    ExchangeParams.IndexAnalysisTable = choice.Table;
    ExchangeParams.IndexAnalysisField = choice.Field;
    options.BuildZones = choice.Zones;
    options.BuildQuarters = choice.Quarters;
    const QString table = QFileInfo(choice.Table).absoluteFilePath();
    // A layer without a file name cannot clash with the table, so the comparison is left out for
    // it.
    if (!plotFile.isEmpty() && sameFile(table, plotFile)) {
        ShowWarning(QStringLiteral("Слой, где выделены участки, и слой икк должны отличаться."));
        return;
    }

    if (!CreateIndexTable(Main, table, ExchangeParams.IndexAnalysisProjection, IndexAnalysisFields(),
                          QStringLiteral("Анализ икк, создание таблицы")))
        return;
    TMapXLayer* analysis = nullptr;
    // The window is taken anew from this call; the one found at the start is not used any further.
    window = OpenImportLayer(Main, table, analysis);
    if (!window || !analysis)
        return;
    // The plots' record again: opening the table may have rebuilt the window's records.
    plots = nullptr;
    // The analysis record is left out of the search. If no record matches, plots stays null and
    // the run is skipped, with the new table left open.
    for (TMapXLayer* rec : window->LayerRecords())
        if (rec && rec != analysis && rec->Layer && !plotFile.isEmpty() && sameFile(rec->FileName, plotFile))
            plots = rec;
    if (plots)
        AnalyseIndexMap(*window, *plots, *analysis);
    BringMainToFront(Main);
}
