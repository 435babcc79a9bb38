/*
 * Runs the export command of a map window from selection to finished files. The selection is
 * copied and checked whole before the dialog opens, so a refused object means that nothing was
 * asked or written. The accepted choice becomes the run-wide options and descriptor table, and
 * then drives ExportIn4Plots.
 */
#include "exchange/in4/In4ExportCommand.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/view/EngineDialog.h"
#include "exchange/in4/In4Export.h"
#include "exchange/in4/TFormCadExportIN4.h"
#include "platform/WaitCursor.h"

namespace {

const QString MultiPartText =
    QStringLiteral("Формат обменного файла не позволяет описать мультисегментный объект.\rЕсли есть внутри "
                   "вкрапление, для вырезки его используйте инструмент \"Вырезать с выносом на узел\"");

TMapXLayer* selectionLayer(MapWindowContext& Window)
{
    const QString name = Window.SelectionLayerName();
    if (IsNoLayer(name))
        return nullptr;
    TMapXLayer* rec = Window.FindLayer(name);
    // A layer with nothing selected counts as no layer, so the caller has one case to handle.
    return rec && rec->Layer && rec->Layer->Selection().Count() > 0 ? rec : nullptr;
}

QStringList fieldNames(const engine::Layer& Layer)
{
    QStringList names;
    for (const engine::FieldDef& f : Layer.Columns())
        names << f.Name;
    return names;
}

} // namespace

void ExportPlotToIn4(MapWindowContext& Window)
{
    TMapXLayer* rec = selectionLayer(Window);
    if (!rec) {
        ShowWarning(QStringLiteral("Выделите участок."));
        return;
    }
    // A copy, because the loop below may replace the selection itself.
    const engine::Features plots = rec->Layer->Selection().Clone();
    for (int i = 1; i <= plots.Count(); ++i) {
        const engine::Feature f = plots.Item(i);
        if (f.Parts().Count() != 1) {
            ShowWarning(MultiPartText);
            rec->Layer->Selection().Replace(f);
            CenterMapOnRect(Window.Map(), f.Bounds());
            return;
        }
    }

    TFormCadExportIN4 dialog(fieldNames(*rec->Layer), Window.DialogParent());
    dialog.SetChoice({In4ExportOptions(), In4ExportDescriptors()});
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TIn4ExportChoice choice = dialog.Choice();
    // Stored before the export, so the next dialog starts from this choice even if files fail.
    In4ExportOptions() = choice.Options;
    SetIn4ExportDescriptors(choice.Descriptors);

    QStringList written;
    {
        // The scope restores the cursor before editors or the closing message appear.
        const platform::WaitCursor wait;
        written = ExportIn4Plots(*rec, Window.Map(), plots, choice.Options);
    }
    // Only paths that were written are opened; failed plots are not in the list.
    if (choice.Options.OpenFiles)
        for (const QString& path : written)
            OpenInTextEditor(Window.DialogParent(), path);
    ShowInfo(QStringLiteral("Завершено."));
}
