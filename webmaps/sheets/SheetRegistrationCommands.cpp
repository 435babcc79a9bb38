/*
 * Connects the map window to the sheet registration. AutoRegisterSheets fills a dialog from the
 * remembered parameters, stores the accepted values, builds a TSheetRegisterRun from them and
 * hands it to RegisterSheetRasters, with callbacks for the replace question and the progress;
 * afterwards it shows either the error or the result lines. AddSheetOutline passes one raster
 * table on with the window's map and the current style.
 */
#include "webmaps/sheets/SheetRegistrationCommands.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "engine/Layer.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/sheets/SheetRegistration.h"
#include "webmaps/sheets/TFormAutoRasterize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

void AutoRegisterSheets(MapWindowContext& Window)
{
    TSheetRegisterParams& p = SheetRegisterParams;
    TFormAutoRasterize form(Window.DialogParent());
    const QStringList tables = ListMapLayers(&Window.Map(), Window.LayerRecords(), lfNoCosmetic | lfWithData);
    QList<QStringList> fields;
    // One field list per table at the same index, since the form receives the two lists side by
    // side.
    for (const QString& name : tables)
        fields << ListLayerFields(FindLayerByName(Window.LayerRecords(), name), false, false);
    form.SetTables(tables, fields);
    form.EditDirName->setText(AutoRasterizeRastreDir);
    int table = -1;
    for (int i = 0; i < tables.size(); ++i)
        if (tables[i].compare(p.GridTable, Qt::CaseInsensitive) == 0)
            table = i;
    // A remembered table that is no longer in the map falls back to the first one; with no tables
    // the index stays -1.
    if (table < 0 && !tables.isEmpty())
        table = 0;
    form.ComboBoxTables->setCurrentIndex(table);
    form.CheckBoxUseWH->setChecked(p.UseSize);
    form.EditWidth->setText(QString::number(qint64(DocumentParams.SheetRegisterWidth)));
    form.EditHeight->setText(QString::number(qint64(DocumentParams.SheetRegisterHeight)));
    form.EditNode->setText(QString::number(p.StartNode));
    if (engine::RunDialog(form) != QDialog::Accepted)
        return;

    // Nothing is stored unless the dialog was accepted. From here the values are kept even if the
    // grid turns out to be unavailable below.
    p.GridTable = form.ComboBoxTables->currentText();
    p.NumberField = form.ComboBoxField->currentText();
    p.UseSize = form.CheckBoxUseWH->isChecked();
    DocumentParams.SheetRegisterWidth = form.EditWidth->text().toInt();
    DocumentParams.SheetRegisterHeight = form.EditHeight->text().toInt();
    // Text that is not a number gives 0, which RegisterSheetRasters refuses as a start node once
    // it reaches an object with an image.
    p.StartNode = form.EditNode->text().toInt();
    AutoRasterizeRastreDir = RemoveTrailingBackslash(form.EditDirName->text());
    // A failed save is only reported; the run goes on with the values in memory.
    if (!IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("VARS"),
                        QStringLiteral("AutoRasterizeRastreDir"), AutoRasterizeRastreDir))
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Сохранение настроек\rОшибка: ") + LastMessage);

    TMapXLayer* grid = FindLayerByName(Window.LayerRecords(), p.GridTable);
    if (!grid || !grid->Layer)
        return;
    TSheetRegisterRun run;
    run.Folder = AutoRasterizeRastreDir;
    run.Files = ListFolderFiles(run.Folder, QStringLiteral("*.*"), false);
    // The position in this list serves as the column index in the row data. A field that is not
    // found gives -1, which is raised to 0, the first column.
    run.NumberField = std::max(0, int(ListLayerFields(grid, false, false).indexOf(p.NumberField)));
    run.UseSize = p.UseSize;
    run.Width = int(DocumentParams.SheetRegisterWidth);
    run.Height = int(DocumentParams.SheetRegisterHeight);
    run.StartNode = p.StartNode;
    run.AskReplace = [](const QString& Question) {
        return AskConfirmation(Question, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
    };
    MapLayersHost& layers = Window;
    run.Step = [&layers] { return layers.StepLongOperation(); };
    QString result;
    TSheetRegisterEnd end;
    {
        // The block ends the update guard, the layer access and the progress, in reverse order,
        // before any message or result window opens.
        TLayersUpdateGuard update(layers);
        TLayerAccess access(grid->Layer.get(), 0);
        // Sized by the object count because the run calls Step once per object.
        const TLongOperationScope progress(layers, grid->Layer->FeatureCount());
        end = RegisterSheetRasters(*grid->Layer, run, result);
    }
    if (end == TSheetRegisterEnd::Failed) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Автоматическая привязка планшетов.\r") + LastMessage);
        return;
    }
    // A cancelled run shows nothing. A run stopped through Step ends as Done, so its lines so far
    // are shown.
    if (end == TSheetRegisterEnd::Done && !result.isEmpty()) {
        QString log = GlobalVar.Settings.AppDir + QStringLiteral("/Tmp/log.txt");
        ShowTextEditor(QStringLiteral("Результат создания"), result, log);
    }
}

bool AddSheetOutline(MapWindowContext& Window, TMapXLayer* Grid, const QString& Folder,
                     const QString& TabFile)
{
    // Only the null pointer is caught here; AddSheetOutlineToGrid gives the same message for a
    // grid whose Layer is not open.
    if (!Grid) {
        LastMessage = QStringLiteral("Слой сетки не открыт.");
        return false;
    }
    return AddSheetOutlineToGrid(Window.Map(), *Grid, Folder, TabFile, CurrentStyle);
}
