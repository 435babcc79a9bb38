/*
 * Lets the user pick one raster layer and change its transparent colour. The table beside the
 * image is found or made, its lines are read, the dialog edits the value taken from them, and the
 * lines are written back. The map still shows the layer as it was loaded before, so the layer is
 * then removed and added again at its position, and its record is pointed at the new layer.
 */
#include "documents/RasterTransparencyCommand.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "documents/GeoTiffTab.h"
#include "documents/RasterTransparency.h"
#include "documents/TFormGetTables.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QFileInfo>
#include <QListWidget>

#include <exception>

namespace {

const QString NoTableText = QStringLiteral("Невозможно создать файл привязок. Подробности: \r");

// The raster table beside the layer's file; made for a GeoTIFF that has none. Empty, with the
// error box shown, when there is none and none can be made.
QString rasterTableOf(const TMapXLayer& Rec)
{
    QString file = DecodeFileName(Rec.FileName);
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(file);
    // Only the last extension is replaced: plan.v2.tif gives plan.v2.tab. For a layer already
    // opened from its .tab the result is that same file.
    const QString table = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".tab");
    if (QFileInfo::exists(table))
        return table;
    const QString ext = info.suffix().toLower();
    if (ext != QStringLiteral("tif") && ext != QStringLiteral("tiff")) {
        ShowError(QStringLiteral("Ошибка"), NoTableText + QStringLiteral("Не поддерживается."));
        return QString();
    }
    // The reason for a failure is taken from LastMessage, so nothing may overwrite it between this
    // call and the error box.
    if (!CreateGeoTiffTab(Rec)) {
        ShowError(QStringLiteral("Ошибка"), NoTableText + LastMessage);
        return QString();
    }
    return table;
}

// The user's choice; false when cancelled.
bool askTransparency(TRasterTransparency& Value)
{
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Настройка растра"));
    FormDialog->AddField(dfCheck, QStringLiteral("Сделать растр прозрачным"), QStringLiteral("B0"),
                         Value.On ? QStringLiteral("1") : QStringLiteral("0"), false, true, 50);
    FormDialog->AddField(dfColor, QStringLiteral("Прозрачный цвет"), QStringLiteral("B1"),
                         QString::number(Value.Color), false, true, 50);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return false;
    // Value changes after OK alone; on cancel the caller stops before writing the table.
    Value.On = FormDialog->FieldChecked(QStringLiteral("B0"));
    Value.Color = FormDialog->FieldColor(QStringLiteral("B1"));
    return true;
}

} // namespace

void SetRasterTransparency(MapWindowContext& M)
{
    engine::Map& map = M.Map();
    TFormGetTables pick(M.DialogParent());
    pick.SetMultiSelect(false);
    pick.ListBoxFiles->addItems(ListMapLayers(&map, M.LayerRecords(), lfRaster));
    if (engine::RunDialog(pick) != QDialog::Accepted || pick.SelectedNames().isEmpty())
        return;
    TMapXLayer* rec = FindLayerByName(M.LayerRecords(), pick.SelectedNames().first());
    if (!rec)
        return;
    const QString table = rasterTableOf(*rec);
    if (table.isEmpty())
        return;
    const QStringList lines = ReadRasterTableFileLines(table);
    TRasterTransparency value = ReadRasterTransparency(lines);
    if (!askTransparency(value))
        return;
    if (!WriteRasterTableFileLines(table, WriteRasterTransparency(lines, value))) {
        ShowError(QStringLiteral("Ошибка"), NoTableText + LastMessage);
        return;
    }

    // The guard starts after the file work and covers the removal and the adding together.
    TLayersUpdateGuard update(M);
    int position = 0;
    for (int i = 1; i <= map.Layers().Count() && position == 0; ++i)
        if (map.Layers().Item(i).Name() == rec->Name)
            position = i;
    // The table is already rewritten here; just the reload is skipped for a layer not found under
    // its name.
    if (position == 0)
        return;
    try {
        // Adding at the number freed by the removal keeps the layer's place among the others.
        map.Layers().Remove(position);
        engine::LayerInfo info(engine::LayerInfo::Table);
        info.AddParameter(QStringLiteral("Name"), rec->Name);
        info.AddParameter(QStringLiteral("FileSpec"), table);
        map.Layers().Add(info, position);
        // The old layer is gone after Remove, so the record needs the pointer of the new one.
        // FileName changes too, as a layer opened straight from its image now comes from the
        // table.
        rec->Layer = map.Layers().ItemPtr(position);
        rec->FileName = table;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), NoTableText + QString::fromUtf8(e.what()));
    }
}
