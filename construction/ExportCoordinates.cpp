/*
 * Asks for the report options, fills a coordinate catalogue from the selection and opens its text
 * in an editor. AskOptions stores the choices in ConstructionParams, from which ExportCoordinates
 * builds the catalogue's options, so the dialog has to come first. The variant then decides the
 * source: ListCoordinates takes objects from several layers, ListPolygon one polygon of the
 * selection layer. Both return whether there is something to show, and on false no editor opens.
 */
#include "construction/ExportCoordinates.h"

#include "construction/ConstructionSettings.h"
#include "construction/CoordinateCatalogue.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/Selection.h"

namespace {

const QString OperationName = QStringLiteral("Экспорт координат");

// The options dialog; false when it was cancelled. The choices become the remembered options.
bool AskOptions()
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TConstructionParams& r = ConstructionParams;
    TFormDialog& d = *FormDialog;
    // The name given here is the key under which the chosen index is read back after the dialog
    // closes, so both places must use the same one.
    const auto combo = [&d](const QString& Name, const QString& Caption, int Width, const QStringList& Items,
                            int Index) {
        d.AddField(dfCombo, Caption, Name, QString(), true, true, Width);
        d.AddComboItems(Name, Items);
        d.SetComboIndex(Name, Index);
    };
    const auto label = [&d](const QString& Name, const QString& Caption) {
        d.AddField(dfLabel, Caption, Name, QString(), true, true, 400);
    };
    const QStringList sides{QStringLiteral("Левый"), QStringLiteral("Правый")};
    const QString rule = QStringLiteral("_________________");
    // FormDialog is a shared object, so the fields of an earlier use have to go before new ones
    // are added.
    d.Clear();
    d.SetCaption(OperationName);
    combo(QStringLiteral("B0"), QStringLiteral("Тип файла"), 300,
          {QStringLiteral("Полный (расстояния, дируглы и коорданаты)"),
           QStringLiteral("Краткий (только координаты)"), QStringLiteral("Краткий (расстояния и дируглы)")},
          r.CoordReportVariant);
    label(QStringLiteral("B1"),
          QStringLiteral("Описание:\rВсе выделенные объекты - в один файл.\rДля полного файла "
                         "выбираются только области.\rДля краткого - области, ломаные и точки"));
    label(QStringLiteral("B2"), rule);
    label(QStringLiteral("B3"), QStringLiteral("Параметры полного файла:"));
    combo(QStringLiteral("B4"), QStringLiteral("Измерение углов"), 100,
          {QStringLiteral("Режим №1"), QStringLiteral("Режим №2")}, r.CoordReportAngleMode);
    label(QStringLiteral("B6"),
          QStringLiteral("Режим №1:\rДля текущей точки измеряются:\r - РАССТОЯНИЕ до следующей "
                         "точки в объекте\r - УГОЛ на текущей точке (измените, если углы -180 "
                         "надо):"));
    combo(QStringLiteral("B7"), QStringLiteral("     "), 100, sides, r.CoordReportAngleSide);
    label(QStringLiteral("B9"),
          QStringLiteral("Режим №2:\rДля текущей точки измеряются:\r - РАССТОЯНИЕ до предыдущей "
                         "точки в объекте\r - УГОЛ от предыдущей линии объекта"));
    label(QStringLiteral("B10"), rule);
    combo(QStringLiteral("B11"), QStringLiteral("Дирекционный угол"), 100, sides, r.CoordReportDirSide);
    if (d.ShowModal() != mrOk)
        return false;
    // Reached only after OK, so a cancelled dialog leaves the remembered options untouched. Item
    // positions are stored, not captions, so reordering a combo's items changes what a remembered
    // value means.
    r.CoordReportVariant = d.FieldItemIndex(QStringLiteral("B0"));
    r.CoordReportAngleMode = d.FieldItemIndex(QStringLiteral("B4"));
    r.CoordReportAngleSide = d.FieldItemIndex(QStringLiteral("B7"));
    r.CoordReportDirSide = d.FieldItemIndex(QStringLiteral("B11"));
    return true;
}

// Variants 0 and 2: the first selected object of the selection layer, ring by ring. False when
// nothing is to be shown.
bool ListPolygon(TMapXLayer& Layer, TCoordinateCatalogue& Catalogue)
{
    const engine::Features selected = Layer.Layer->Selection().Clone();
    // The count is tested first, so Item(1) is never asked of an empty selection.
    if (selected.Count() == 0 || selected.Item(1).Type() != engine::FeatureType::Region) {
        ShowOperationError(OperationName, QStringLiteral("Необходимо выделить один многоугольник."));
        return false;
    }
    const engine::Feature polygon = selected.Item(1);
    // The result of the guarded run is the function's result, so a failure while a ring is read
    // also keeps the editor closed.
    return RunGuarded(OperationName, [&] {
        for (int p = 1; p <= polygon.Parts().Count(); ++p) {
            TDinArrayOfPoints ring;
            PointsToArray(polygon.Parts().Item(p), ring, true, false, false);
            Catalogue.AddRing(ring);
        }
    });
}

// Variant 1: every selected point, line and polygon of the selectable visible layers, each
// numbered from 1. False when none was listed.
bool ListCoordinates(MapLayersHost& Window, TCoordinateCatalogue& Catalogue)
{
    const QList<TTakenObject> taken =
        TakeObjects(Window, TObjectScope::AllLayers, otRegion | otPolyline | otSymbol);
    bool listed = false;
    // A failure ends the listing of its layer; the next layer goes on.
    for (qsizetype i = 0; i < taken.size();) {
        const TMapXLayer* layer = taken.at(i).Layer;
        qsizetype end = i;
        while (end < taken.size() && taken.at(end).Layer == layer)
            ++end;
        RunGuarded(OperationName, [&] {
            // i is the outer index, captured by reference, so the lambda itself moves the listing
            // forward.
            for (; i < end; ++i) {
                const engine::Feature& f = taken.at(i).Feature;
                // Set before any coordinate is read, so what was listed before a failure is still
                // shown.
                listed = true;
                if (f.Type() == engine::FeatureType::Symbol) {
                    Catalogue.AddPoint(1, f.CenterX(), f.CenterY());
                    continue;
                }
                // The number runs on through the parts of an object: parts of 4 and 3 points are
                // numbered 1 to 4 and 5 to 7.
                int number = 0;
                for (int p = 1; p <= f.Parts().Count(); ++p) {
                    const engine::Points& points = f.Parts().Item(p);
                    for (int k = 1; k <= points.Count(); ++k)
                        Catalogue.AddPoint(++number, points.X(k), points.Y(k));
                }
            }
        });
        // After a failure i still stands on the object that failed; this jump skips the rest of
        // its layer and keeps the loop from trying it again forever.
        i = end;
    }
    return listed;
}

} // namespace

void ExportCoordinates(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* selectionLayer = SelectionLayerRecord(w);
    if (!selectionLayer)
        return;
    if (!AskOptions())
        return;
    const TConstructionParams& r = ConstructionParams;
    TCatalogueOptions options;
    // The combo index is used directly as the enum value, so the items of field B0 must stay in
    // the order of TCatalogueVariant.
    options.Variant = static_cast<TCatalogueVariant>(r.CoordReportVariant);
    options.AngleMode = r.CoordReportAngleMode;
    options.AngleSide = r.CoordReportAngleSide;
    options.DirSide = r.CoordReportDirSide;
    options.CoordDigits = CoordPrecision;
    TCoordinateCatalogue catalogue(options);
    // The selection layer found above is used only by the polygon variants, yet the coordinate
    // variant also needs it to exist to get this far.
    const bool listed = options.Variant == TCatalogueVariant::Coordinates
                            ? ListCoordinates(w, catalogue)
                            : ListPolygon(*selectionLayer, catalogue);
    if (listed)
        ShowTextEditor(OperationName, catalogue.Text(), ConstructionParams.ReportFileName);
}

void RegisterExportCoordinates()
{
    RegisterGisOperation(moExportCoordinates, ExportCoordinates);
}
