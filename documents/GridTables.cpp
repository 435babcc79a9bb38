// "Координатная сетка", "Планшетная сетка" and "Сетка по планшетам": the dialogs, the grid table
// made and opened, and the hand-over to the map window's drawing routines (MapWindowHooks).
#include "documents/TableTools.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/open/TFormOpenDir.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "documents/GridScales.h"
#include "documents/TableToolSupport.h"
#include "engine/Fields.h"
#include "engine/Map.h"
#include "engine/coords/CoordSys.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>

namespace {

// The shared steps after a grid command's dialog: the table in Projection with its one field,
// opened into the target window (a new one without it); the window that then shows it.
MapWindowContext* makeGridTable(MainWindowContext& Main, const QString& Path, const mxProjection& Projection,
                                const engine::Fields& Fields, const QString& Operation)
{
    // Read before the work map is cleared and tables are released, so the grid goes to the window
    // that was active when the command started.
    MapWindowContext* target = Main.ActiveMapContext();
    ClearWorkMap();
    engine::CoordSys coordSys;
    // Done before the file is touched: a projection that cannot be converted ends the command with
    // an existing table still in place.
    if (!ProjectionToCoordSys(Projection, coordSys))
        return nullptr;
    // Must come before the creation below, which writes to the same path.
    if (!ReleaseTablesForRewrite(Main, {Path}))
        return nullptr;
    if (!CreateToolTable(Main, Path, coordSys, Fields, false, Operation))
        return nullptr;
    return OpenToolTables(Main, {Path}, target);
}

// Style is handed to the dialog as a variable, and the callers read the user's choice from that
// same variable after OK. It must therefore live until the dialog has closed.
void addStyleAndScale(const char* Caption, engine::Style& Style, const QStringList& Scales, int Index)
{
    FormDialog->AddField(dfLineStyle, QStringLiteral("Стиль"), QStringLiteral("B1"), Style, false, true, 0);
    FormDialog->AddField(dfCombo, QString::fromUtf8(Caption), QStringLiteral("B2"), QString(), false, true,
                         100);
    // The items go in before the index is set, since the index refers to this list.
    FormDialog->AddComboItems(QStringLiteral("B2"), Scales);
    FormDialog->SetComboIndex(QStringLiteral("B2"), Index);
}

// The grid dialogs call this straight after Clear and SetCaption, so the file is their first
// field; they read its text back under the name "B0".
void addTableFile(const QString& Value)
{
    FormDialog->AddField(dfSaveFile, QStringLiteral("Сохранить таблицу в"), QStringLiteral("B0"), Value, true,
                         true, 200);
    FormDialog->SaveDialog1.Filter = QStringLiteral("Таблицы Mapinfo (*.tab)|*.tab");
    FormDialog->SaveDialog1.DefaultExt = QStringLiteral("tab");
    FormDialog->SetValueCheck(0);
}

// The projection's extent: its own bounds, else those of its coordinate system.
engine::Rectangle projectionExtent(const mxProjection& P)
{
    const mxCBounds& b = P.CoordSys.Bounds;
    // Bounds are read only when marked as defined. If there are none and the projection cannot be
    // converted either, the result is a default rectangle.
    if (b.Defined)
        return engine::Rectangle(b.XMin.toDouble(), b.YMin.toDouble(), b.XMax.toDouble(), b.YMax.toDouble());
    engine::CoordSys cs;
    if (ProjectionToCoordSys(P, cs))
        return cs.Bounds();
    return {};
}

} // namespace

void CoordinateGridExecute(MainWindowContext& Main)
{
    // A reference to the shared settings: what is assigned to p below is remembered for the next
    // call and is in place before the drawing hook runs.
    TDocumentParams& p = DocumentParams;
    if (!FormDialog)
        return;
    // The dialog edits local copies of the style and the projection, so a cancel leaves the
    // remembered ones untouched.
    engine::Style style = p.CoordGridStyle;
    mxProjection projection = p.CoordGridProjection;
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Построение координатной сетки"));
    addTableFile(p.CoordGridTableFile);
    addStyleAndScale("Для масштаба", style, CoordGridScaleItems(), p.CoordGridScaleIndex);
    FormDialog->AddField(dfProjection, QStringLiteral("Проекция"), QStringLiteral("B3"), projection, false,
                         true, 200);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    FormDialog->GetFieldText(QStringLiteral("B0"), p.CoordGridTableFile);
    p.CoordGridStyle = style;
    // With nothing selected the index can be -1, which becomes 0, the first scale ("500"). The
    // number is an index into CoordGridScaleItems, so reordering that list changes what a kept
    // answer means.
    p.CoordGridScaleIndex = std::max(0, FormDialog->FieldItemIndex(QStringLiteral("B2")));
    p.CoordGridProjection = projection;
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("nnn"));
    // The answers are stored before the table is made, so they survive a failed creation. The hook
    // receives just the window that shows the new table.
    if (MapWindowContext* w = makeGridTable(Main, p.CoordGridTableFile, p.CoordGridProjection, fields,
                                            QStringLiteral("Координатная сетка, создание таблицы")))
        if (MapWindowHooks().DrawCoordinateGrid)
            MapWindowHooks().DrawCoordinateGrid(*w);
}

void SheetGridExecute(MainWindowContext& Main)
{
    TDocumentParams& p = DocumentParams;
    if (!FormDialog)
        return;
    // Local copies again, written back to the settings only after OK.
    engine::Style style = p.SheetGridStyle;
    mxProjection projection = p.SheetGridProjection;
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Построение планшетной сетки"));
    addTableFile(p.SheetGridTableFile);
    addStyleAndScale("Для масштаба", style, SheetGridScaleItems(), p.SheetGridScaleIndex);
    FormDialog->AddField(dfProjection, QStringLiteral("Проекция"), QStringLiteral("B3"), projection, false,
                         true, 200);
    // The extent starts as the remembered projection's each time the dialog opens.
    const engine::Rectangle extent = projectionExtent(p.SheetGridProjection);
    // One row for each limit of the extent. The order must match the targets array below, which
    // pairs with it by index: "B6" is row 2 and ends in SheetGridMaxX.
    const struct {
        const char* Name;
        const char* Caption;
        double Value;
    } bounds[] = {{"B4", "Минимум X", extent.XMin},
                  {"B5", "Минимум Y", extent.YMin},
                  {"B6", "Максимум X", extent.XMax},
                  {"B7", "Максимум Y", extent.YMax}};
    for (const auto& b : bounds) {
        FormDialog->AddField(dfEdit, QString::fromUtf8(b.Caption), QLatin1String(b.Name),
                             FloatToStrGeneral(b.Value), false, true, 100);
        FormDialog->SetEditFilter(QLatin1String(b.Name), 1);
    }
    FormDialog->AddField(dfCheck, QStringLiteral("Объединить объекты в один"), QStringLiteral("B8"),
                         p.SheetGridMerge ? QStringLiteral("1") : QStringLiteral("0"), false, true, 100);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    FormDialog->GetFieldText(QStringLiteral("B0"), p.SheetGridTableFile);
    p.SheetGridStyle = style;
    // An index into SheetGridScaleItems, a shorter list than the coordinate grid's: 1 means "2000"
    // here but "1000" there.
    p.SheetGridScaleIndex = std::max(0, FormDialog->FieldItemIndex(QStringLiteral("B2")));
    p.SheetGridProjection = projection;
    // Same order as the bounds rows: minimum X, minimum Y, maximum X, maximum Y.
    double* targets[] = {&p.SheetGridMinX, &p.SheetGridMinY, &p.SheetGridMaxX, &p.SheetGridMaxY};
    for (int i = 0; i < 4; ++i) {
        QString text;
        FormDialog->GetFieldText(QLatin1String(bounds[i].Name), text);
        *targets[i] = FloatFromText(text);
    }
    p.SheetGridMerge = FormDialog->FieldChecked(QStringLiteral("B8"));
    engine::Fields fields;
    // A text field of 50 characters, where the coordinate grid has an integer field of the same
    // name.
    fields.AddStringField(QStringLiteral("nnn"), 50);
    if (MapWindowContext* w = makeGridTable(Main, p.SheetGridTableFile, p.SheetGridProjection, fields,
                                            QStringLiteral("Планшетная сетка, создание таблицы")))
        if (MapWindowHooks().DrawSheetGrid)
            MapWindowHooks().DrawSheetGrid(*w);
}

void GridFromSheetsExecute(MainWindowContext& Main)
{
    QString path = QStringLiteral("Сетка.tab");
    if (!ExecSaveTableDialog(Main.DialogParent(), path))
        return;
    QString folder = TabToGridSrcDir;
    if (!SelectFolder(folder, QStringLiteral("Выберите каталог c планшетами")))
        return;
    // Remembered as soon as a folder is chosen, even if the user stops at a later question.
    TabToGridSrcDir = folder;
    // The search runs before the grid table is made, so a newly named table saved in this folder
    // is not among its own sources.
    const QStringList files = FindFilesRecursive(folder, QStringLiteral("*.tab"), QString(), true);
    if (files.isEmpty()) {
        ShowWarning(QStringLiteral("Нет файлов tab."));
        return;
    }
    // The last point at which the user can stop with nothing written.
    if (AskConfirmation(QStringLiteral("Найдено файлов: ") + QString::number(files.size()) +
                            QStringLiteral(". Начать добавление?"),
                        mbOKCancel) != mrOk)
        return;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("Name"), 50);
    // There is no projection question in this command; the table takes DefaultProjection.
    MapWindowContext* w = makeGridTable(Main, path, DefaultProjection, fields,
                                        QStringLiteral("Сетка по проектам, создание таблицы"));
    if (!w)
        return;
    // makeGridTable returns only the window, so the layer of the new table is looked up by its
    // file.
    TMapXLayer* layer = FindLayerByFile(w->LayerRecords(), path);
    const auto& add = MapWindowHooks().AddSheetOutline;
    // Without the hook or the layer the command ends here and the created table stays open without
    // outlines.
    if (!add || !layer)
        return;
    {
        platform::WaitCursor cursor;
        for (const QString& file : files) {
            // Cleared for each file, so the error shown below cannot carry the text of a file that
            // failed earlier.
            LastMessage.clear();
            // A failing file is reported and the loop goes on with the next one.
            if (!add(*w, layer, folder, file))
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Операция: Сетка по проектам, добавление сетки\rОшибка: ") +
                              LastMessage);
        }
    }
    // One refresh after the whole loop, outside the block, so the wait cursor object is already
    // gone.
    w->Map().Refresh();
}
