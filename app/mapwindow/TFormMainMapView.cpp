// The map window's view commands: every zoom change goes through ChangeView, which the zoom lock
// stops; the fixed scales and the whole-layer commands set the view themselves.
//
// Decisions:
// - The 10 mm minimum is tested on the view width in millimetres rounded to a whole number, so a
//   view of 10.4 mm is widened to exactly 10 mm.
// - A view change remembers the view it leaves, so "Показать как было" pressed twice returns.
// - The dialogs run through the engine's dialog runner. Under the zoom lock the scale dialog still
//   opens and changes nothing (ChangeView refuses); the layer dialog warns after the choice.
// - The picture's first name is "Image00.jpg" in the program folder; the name of the last export
//   is offered for the rest of the run, even when that export failed, so the user can correct it.
#include "app/dialogs/TFormExportPict.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/dialogs/TFormViewEntireLayer.h"
#include "app/dialogs/TFormZoomTo.h"
#include "core/base/GlobalVar.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/EditFilters.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/MapExport.h"
#include "platform/WaitCursor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>
#include <exception>

namespace {

const QString ZoomCaption = QStringLiteral("MapX \"Масштабирование\"");

QString ErrorText(const std::exception& Error)
{
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&Error))
        return engineError->text();
    return QString::fromUtf8(Error.what());
}

// Runs a view command in the window's update bracket; a failure is shown as a zoom failure.
template <typename Work> void RunZoomCommand(TFormMainMap& Window, Work&& Body)
{
    try {
        TMapUpdateGuard bracket(Window);
        Body();
        bracket.Finish();
    } catch (const std::exception& e) {
        ShowError(ZoomCaption, ErrorText(e));
    }
}

// Table layers are shown by their objects (ZoomToFeature's rule for large ones), others by their
// bounds.
void ShowLayerExtent(engine::Map& Map, engine::Layer& Layer, bool ByObjects)
{
    if (!ByObjects || Layer.Type() != engine::Layer::Normal) {
        ZoomToRect(Map, Layer.Bounds());
        return;
    }
    const int count = Layer.FeatureCount();
    if (count == 0 || count >= 2000) {
        ZoomToRect(Map, Layer.Bounds());
        return;
    }
    ZoomToRect(Map, Layer.AllFeatures().Bounds());
}

const QString AllLayers = QStringLiteral("(все)");

// A number read back from a dialog's edit (the edits take digits, one point and a sign); throws
// with the user's text when it is none.
double NumberOf(const QLineEdit* Edit)
{
    double value = 0;
    if (!ReadTypedNumber(Edit, value))
        throw engine::MapEngineError(QStringLiteral("\"%1\" не является числом.").arg(Edit->text()));
    return value;
}

} // namespace

QString TFormMainMap::LastExportFileName;

bool TFormMainMap::ChangeView(const TViewChangeRequest& Change)
{
    if (FLockedScale != -1)
        return false;
    engine::Map& map = Map();
    TViewChangeRequest c = Change;
    const double paper = map.PaperWidth();
    const double ratio = paper > 0 ? map.Zoom() / paper : 0;
    if (c.UseRect) {
        const double w = map.Width(), h = map.Height();
        const double dx = std::fabs(c.X2 - c.X1), dy = std::fabs(c.Y2 - c.Y1);
        if (w == 0 || h == 0 || dx == 0 || dy == 0)
            return false;
        // The rectangle fits the window in both directions.
        c.Zoom = (w / dx) * dy > h ? w / (h / dy) : dx;
        c.CenterX = (c.X2 - c.X1) / 2 + c.X1;
        c.CenterY = (c.Y2 - c.Y1) / 2 + c.Y1;
        c.UseZoom = true;
        c.UseCenter = true;
        c.ZoomIn = false;
    }
    if (c.ZoomIn) {
        c.Zoom = paper * (ratio / 2);
        c.UseZoom = true;
    } else if (c.ZoomOut) {
        c.Zoom = paper * (ratio * 2);
        c.UseZoom = true;
    }
    if (c.UseZoom) {
        const int unit = map.MapUnit();
        if (std::round(engine::ConvertDistance(unit, engine::unit::Millimeter, c.Zoom)) <= 10)
            c.Zoom = engine::ConvertDistance(engine::unit::Millimeter, unit, 10);
    }
    SavePreviousView();
    if (c.UseZoom && c.UseCenter)
        map.ZoomTo(c.Zoom, c.CenterX, c.CenterY);
    else if (c.UseZoom)
        map.SetZoom(c.Zoom);
    else if (c.UseCenter)
        map.ZoomTo(map.Zoom(), c.CenterX, c.CenterY);
    return true;
}

void TFormMainMap::ZoomIn()
{
    RunZoomCommand(*this, [this] {
        TViewChangeRequest change;
        change.ZoomIn = true;
        ChangeView(change);
    });
}

void TFormMainMap::ZoomOut()
{
    RunZoomCommand(*this, [this] {
        TViewChangeRequest change;
        change.ZoomOut = true;
        ChangeView(change);
    });
}

void TFormMainMap::ShowPreviousView()
{
    if (FPrevZoom == -1)
        return;
    RunZoomCommand(*this, [this] {
        TViewChangeRequest change;
        change.UseZoom = true;
        change.Zoom = FPrevZoom;
        change.UseCenter = true;
        change.CenterX = FPrevCenterX;
        change.CenterY = FPrevCenterY;
        ChangeView(change);
    });
}

void TFormMainMap::ZoomToScale(double Value)
{
    engine::Map& map = Map();
    TMapUpdateGuard bracket(*this);
    const int unit = map.MapUnit();
    try {
        map.SetMapUnit(engine::unit::Meter);
        SavePreviousView();
        map.SetZoom(Value * map.PaperWidth());
    } catch (const std::exception& e) {
        ShowError(ZoomCaption, ErrorText(e));
    }
    try {
        map.SetMapUnit(unit);
    } catch (const std::exception&) {
        // The unit was valid when it was read.
    }
    bracket.Finish();
}

bool TFormMainMap::ShowWholeLayer(TMapXLayer* Layer)
{
    if (!Layer || !Layer->Layer)
        return false;
    if (FLockedScale != -1) {
        ShowWarning(QStringLiteral("Масштаб зафиксирован."));
        return false;
    }
    TMapUpdateGuard bracket(*this);
    SavePreviousView();
    ShowLayerExtent(Map(), *Layer->Layer, LayerFitsKind(Layer, 7));
    bracket.Finish();
    return true;
}

void TFormMainMap::ShowZoomToDialog()
{
    engine::Map& map = Map();
    const double paper = map.PaperWidth();
    TFormZoomTo dialog(this);
    dialog.BeginFill();
    dialog.EditWnd->setText(FloatToStrGeneral(map.Zoom()));
    dialog.LabelWndUnit->setText(FLengthUnitText);
    dialog.EditZoom->setText(FloatToStrGeneral(paper > 0 ? map.Zoom() / paper : 0));
    dialog.LabelZoomUnit->setText(FLengthUnitText);
    dialog.EditCenterX->setText(FloatToStrGeneral(map.CenterX()));
    dialog.LabelCenterXUnit->setText(FCoordUnitText);
    dialog.EditCenterY->setText(FloatToStrGeneral(map.CenterY()));
    dialog.LabelCenterYUnit->setText(FCoordUnitText);
    dialog.SetPaperWidth(paper);
    dialog.EndFill();
    if (engine::RunDialog(dialog) != mrYes)
        return;
    RunZoomCommand(*this, [&] {
        // The scale edit only helps to type the size: size and centre are what is applied.
        TViewChangeRequest change;
        change.UseZoom = true;
        change.Zoom = NumberOf(dialog.EditWnd);
        change.UseCenter = true;
        change.CenterX = NumberOf(dialog.EditCenterX);
        change.CenterY = NumberOf(dialog.EditCenterY);
        ChangeView(change);
    });
}

void TFormMainMap::ShowEntireLayerDialog()
{
    engine::Map& map = Map();
    TFormViewEntireLayer dialog(this);
    dialog.ListBoxLayers->addItems(ListMapLayers(&map, FLayers, TLayerFilter(0)));
    dialog.ListBoxLayers->addItem(AllLayers);
    dialog.ListBoxLayers->setCurrentRow(dialog.ListBoxLayers->count() - 1);
    if (engine::RunDialog(dialog) != mrYes)
        return;
    const QString picked = dialog.SelectedLayer();
    if (picked.isEmpty())
        return;
    if (FLockedScale != -1) {
        ShowWarning(QStringLiteral("Масштаб зафиксирован."));
        return;
    }
    RunZoomCommand(*this, [&] {
        if (picked == AllLayers) {
            SavePreviousView();
            ZoomToRect(map, map.Layers().Bounds());
        } else if (TMapXLayer* rec = FindRecord(picked); rec && rec->Layer) {
            SavePreviousView();
            ShowLayerExtent(map, *rec->Layer, true);
        }
    });
}

void TFormMainMap::ExportWindowPicture()
{
    engine::Map& map = Map();
    TFormExportPict dialog(this);
    dialog.BeginFill();
    dialog.EditFileName->setText(LastExportFileName.isEmpty()
                                     ? GlobalVar.Settings.AppDir + QStringLiteral("/Image00.jpg")
                                     : LastExportFileName);
    dialog.EditWidth->setText(FloatToStrFixed(2, map.PaperWidth()));
    dialog.EditHeight->setText(FloatToStrFixed(2, map.PaperHeight()));
    dialog.SetPaperSize(map.PaperWidth(), map.PaperHeight());
    dialog.EndFill();
    if (engine::RunDialog(dialog) != mrYes)
        return;
    const QString file = dialog.EditFileName->text();
    try {
        const double width = NumberOf(dialog.EditWidth);
        const double height = NumberOf(dialog.EditHeight);
        LastExportFileName = file;
        const platform::WaitCursor wait;
        engine::MapExport::ExportMap(map, file, engine::MapExport::FormatFromFileName(file), width, height,
                                     [this](engine::Layer& Layer, QPainter& Painter, const QRectF& Rect) {
                                         Map1DrawUserLayer(&Layer, &Painter, Rect);
                                     });
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Экспорт окна"), ErrorText(e), QStringLiteral("Ошибка"));
    }
}
