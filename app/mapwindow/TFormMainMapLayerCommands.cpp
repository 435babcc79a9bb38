// The layer panel's commands on one layer of the map window: the property dialog with its
// information lines, visibility, editability, selectability, removing and moving a layer and
// dropping its uniform style.
#include "app/dialogs/TFormLayerProperty.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "core/layers/MapXLayer.h"
#include "core/coords/Projections.h"
#include "app/mapwindow/RasterLayer.h"
#include "core/base/Strings.h"
#include "core/layers/WindowCaptions.h"
#include "core/gui/EditFilters.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/Labels.h"
#include "engine/view/MapView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// 1-based map position of the layer named Name (any case), 0 when there is none.
int MapPosition(const engine::Map& Map, const QString& Name)
{
    // With the layers "Roads" and "Plots" on the map, "plots" gives 2. Since 0 means not found,
    // callers have to test for it before they move anything.
    int position = 0;
    for (const auto& layer : Map.Layers()) {
        ++position;
        if (layer->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return position;
    }
    return 0;
}

// The information lines of the property dialog, in their order.
QStringList LayerInformation(const TMapXLayer& Rec)
{
    // Rec.Layer is used without a check here, so the caller has to make sure that the record has a
    // layer.
    QStringList lines;
    lines << QStringLiteral("Имя: ") + Rec.Name;
    QString type;
    LayerTypeCaption(Rec.LayerType, type);
    lines << QStringLiteral("Тип таблицы: ") + type;
    mxProjection projection;
    FindProjectionOfCoordSys(Rec.Layer->CoordSys(), projection);
    QString caption;
    ProjectionCaption(projection, false, caption);
    lines << QStringLiteral("Проекция: ") + caption;
    // Kinds below 1 mean no preference and give no line; exchange imports, for example, are opened
    // with 0.
    if (Rec.PreferredKind >= 1) {
        QString kind;
        ObjectKindCaption(Rec.PreferredKind, kind);
        lines << QStringLiteral("Предпочтительный тип создаваемых объектов: ") + kind;
    }
    if (LayerFitsKind(&Rec, 7))
        lines << QStringLiteral("Кол-во объектов: ") + QString::number(Rec.Layer->FeatureCount());
    // Exactly one of three lines is added: a server layer shows its connection even if it has a
    // query, and a query hides the file name.
    if (Rec.IsServer)
        lines << QStringLiteral("Подключение: ") + Rec.FileName;
    else if (!Rec.Query.isEmpty())
        lines << QStringLiteral("Запрос: ") + Rec.Query;
    else
        lines << QStringLiteral("Файл: ") + Rec.FileName;
    if (!Rec.OriginalFile.isEmpty())
        lines << QStringLiteral("Исходный файл: ") + Rec.OriginalFile;
    if (Rec.ReadOnly)
        lines << QStringLiteral("(ТОЛЬКО ЧТЕНИЕ)");
    if (Rec.Temporary)
        lines << QStringLiteral("(ВРЕМЕННАЯ)");
    return lines;
}

} // namespace

// Shows the property dialog and writes its values back after OK. The flags worked out first govern
// both the filling and the writing back, so a control that does not apply to the layer never
// changes it. False means that there was no layer or the dialog was not accepted.
bool TFormMainMap::ShowLayerProperties(TMapXLayer* Layer)
{
    if (!Layer || !Layer->Layer)
        return false;
    engine::Layer& layer = *Layer->Layer;
    const bool cosmetic = Layer->Name == CosmeticLayerName;
    const bool raster = Layer->LayerType == 2;

    // What the dialog may change for this kind of layer.
    const bool visibleAllowed = !cosmetic;
    // The cosmetic layer may be edited even if its record is read-only, other layers only if they
    // are not, and rasters not at all. An ordinary read-only layer gives true && (false || false),
    // which is false.
    const bool editableAllowed = !raster && (cosmetic || !Layer->ReadOnly);
    const bool selectableAllowed = !raster;
    // Labels take their text from a dataset field, so a layer without datasets has nothing to
    // offer here.
    const bool labelsAllowed = !cosmetic && !raster && !layer.Datasets().isEmpty();
    const bool zoomAllowed = !cosmetic;
    const bool styleAllowed = !raster;
    const bool showAllowed = !raster;

    TFormLayerProperty dialog(this);
    dialog.FLayer = &layer;
    dialog.LabelLayerName->setText(Layer->Name);
    dialog.CheckBoxVisible->setEnabled(visibleAllowed);
    dialog.CheckBoxEditable->setVisible(editableAllowed);
    dialog.CheckBoxSelectable->setVisible(selectableAllowed);
    dialog.CheckBoxAutoLabel->setVisible(labelsAllowed);
    dialog.CheckBoxZoomUse->setEnabled(zoomAllowed);
    dialog.CheckBoxOverrideStyle->setEnabled(styleAllowed);
    for (QCheckBox* box :
         {dialog.CheckBoxShowDirection, dialog.CheckBoxShowNode, dialog.CheckBoxShowCenteroid})
        box->setEnabled(showAllowed);

    // Setting boxes and edits from code emits Qt's change signals just as typing does; the flag
    // marks this stretch as filling, not as input from the user.
    dialog.FUpdating = true;
    dialog.CheckBoxVisible->setChecked(layer.Visible());
    dialog.CheckBoxEditable->setChecked(editableAllowed && Layer->GetEditable());
    dialog.CheckBoxSelectable->setChecked(selectableAllowed && layer.Selectable());
    dialog.CheckBoxAutoLabel->setChecked(labelsAllowed && layer.AutoLabel());
    if (labelsAllowed) {
        // The dialog works on a copy of the label properties, so Cancel leaves the layer's own
        // untouched.
        dialog.FLabelProps = layer.LabelProperties();
        // Labels that were never tied to a dataset start with the layer's dataset and its first
        // field. Fields count from 1, hence Item(1); a dataset without fields gives an empty field
        // name.
        if (dialog.FLabelProps.Dataset().isEmpty()) {
            if (engine::Dataset* dataset = Layer->GetDataset()) {
                dialog.FLabelProps.SetDataset(dataset->Name());
                const engine::Fields fields = dataset->Fields();
                dialog.FLabelProps.SetDataField(fields.Count() > 0 ? fields.Item(1).Name() : QString());
            }
        }
    }
    if (zoomAllowed) {
        dialog.CheckBoxZoomUse->setChecked(layer.ZoomLayer());
        dialog.EditZoomMin->setText(FloatToStrGeneral(layer.ZoomMin()));
        dialog.EditZoomMax->setText(FloatToStrGeneral(layer.ZoomMax()));
    } else {
        dialog.CheckBoxZoomUse->setChecked(false);
        dialog.EditZoomMin->clear();
        dialog.EditZoomMax->clear();
    }
    if (styleAllowed) {
        dialog.CheckBoxOverrideStyle->setChecked(layer.OverrideStyle());
        dialog.FStyle = layer.Style();
    } else {
        dialog.CheckBoxOverrideStyle->setChecked(false);
    }
    if (showAllowed) {
        dialog.CheckBoxShowDirection->setChecked(layer.ShowLineDirection());
        dialog.CheckBoxShowNode->setChecked(layer.ShowNodes());
        dialog.CheckBoxShowCenteroid->setChecked(layer.ShowCentroids());
    }
    dialog.FUpdating = false;

    dialog.MemoStat->clear();
    dialog.MemoStat->setPlainText(LayerInformation(*Layer).join(QLatin1Char('\n')));

    // Nothing has been written to the layer up to this point, so leaving here needs no undoing.
    if (LayerPropertyExec(dialog) != QDialog::Accepted)
        return false;

    if (visibleAllowed)
        layer.SetVisible(dialog.CheckBoxVisible->isChecked());
    if (editableAllowed)
        Layer->SetEditable(dialog.CheckBoxEditable->isChecked());
    if (selectableAllowed)
        layer.SetSelectable(dialog.CheckBoxSelectable->isChecked());
    if (labelsAllowed) {
        const bool autoLabel = dialog.CheckBoxAutoLabel->isChecked();
        layer.SetAutoLabel(autoLabel);
        // The automatic switch is also carried over to the labels that already exist, which count
        // from 1.
        engine::Labels& labels = layer.Labels();
        for (int i = 1; i <= labels.Count(); ++i)
            labels.Item(i).SetVisible(autoLabel);
        // LabelProperties returns a reference, so this assignment replaces the layer's whole set
        // of properties.
        layer.LabelProperties() = dialog.FLabelProps;
    }
    if (zoomAllowed) {
        // The dialog lets only numbers through OK.
        layer.SetZoomLayer(dialog.CheckBoxZoomUse->isChecked());
        double zoomMin = 0, zoomMax = 0;
        ReadTypedNumber(dialog.EditZoomMin, zoomMin);
        ReadTypedNumber(dialog.EditZoomMax, zoomMax);
        layer.SetZoomMin(zoomMin);
        layer.SetZoomMax(zoomMax);
    }
    if (styleAllowed) {
        layer.SetOverrideStyle(dialog.CheckBoxOverrideStyle->isChecked());
        layer.SetStyle(dialog.FStyle);
    }
    if (showAllowed) {
        layer.SetShowLineDirection(dialog.CheckBoxShowDirection->isChecked());
        layer.SetShowNodes(dialog.CheckBoxShowNode->isChecked());
        layer.SetShowCentroids(dialog.CheckBoxShowCenteroid->isChecked());
    }

    // Passes on the state read back from the layer, not the check box, so the window follows what
    // SetEditable really left in force.
    if (editableAllowed)
        SetEditableLayer(Layer->Name, 2, Layer->GetEditable());
    // Objects must not stay selected in a layer that can no longer be selected; the selection
    // information is refreshed afterwards for the same reason.
    if (selectableAllowed && !layer.Selectable())
        layer.Selection().ClearSelection();
    UpdateSelectionInfo(false);
    if (layer.Visible() && FRasterLayer)
        FRasterLayer->RenderNow();
    Map().Refresh();
    return true;
}

// The panel's direct switch. A layer that does not fit the kind test, or has no engine layer
// behind it, is refused before anything changes.
bool TFormMainMap::SetLayerVisible(TMapXLayer* Layer, bool Visible)
{
    if (!LayerFitsKind(Layer, 1) || !Layer->Layer)
        return false;
    Layer->Layer->SetVisible(Visible);
    // A hidden layer stops being editable.
    SetEditableLayer(Layer->Name, 1, true);
    UpdateSelectionInfo(false);
    if (Layer->LayerType == 2 && FRasterLayer)
        FRasterLayer->RenderNow();
    Map().Refresh();
    SendToMain(WM_LAYER_TREE_REPAINT, 0);
    return true;
}

bool TFormMainMap::SetLayerEditable(TMapXLayer* Layer, bool Editable)
{
    if (!Layer)
        return false;
    // The same call that the property dialog makes after OK, so both ways of switching editing
    // follow one path.
    return SetEditableLayer(Layer->Name, 2, Editable);
}

bool TFormMainMap::SetLayerSelectable(TMapXLayer* Layer, bool Selectable)
{
    if (!LayerFitsKind(Layer, 3))
        return false;
    Layer->Layer->SetSelectable(Selectable);
    // Asks the layer for its state instead of trusting the argument, and drops the selection
    // whenever the layer ended up not selectable.
    if (!Layer->Layer->Selectable())
        Layer->Layer->Selection().ClearSelection();
    UpdateSelectionInfo(false);
    return true;
}

// Closes one layer, never the cosmetic one. The result is CloseLayer's answer, so false can also
// mean that the layer is still there.
bool TFormMainMap::DeleteLayer(TMapXLayer* Layer)
{
    if (!IsNotCosmeticLayer(Layer))
        return false;
    bool closed = false;
    try {
        TMapUpdateGuard update(*this);
        // The answers for all layers start unset and are dropped afterwards: they have no effect
        // beyond this one layer.
        bool noToAll = false;
        bool yesToAll = false;
        closed = CloseLayer(Layer, noToAll, yesToAll, true);
        update.Finish();
    } catch (...) {
        // LayersChanged runs on failure too, because the closing may have got partway before it
        // threw. On both paths it comes after the update guard is gone.
        LayersChanged();
        throw;
    }
    LayersChanged();
    return closed;
}

// Moves Layer to the place of Target and keeps each raster together with its geocontainer layer.
// Both positions are looked up by name and must exist before the order is touched.
bool TFormMainMap::MoveLayer(TMapXLayer* Layer, TMapXLayer* Target)
{
    if (!LayerFitsKind(Layer, 4) || !Target)
        return false;
    engine::Map& map = Map();
    int target = MapPosition(map, Target->Name);
    if (target == 0)
        return false;
    const int from = MapPosition(map, Layer->Name);
    if (from == 0)
        return false;
    {
        TMapUpdateGuard update(*this);
        engine::Layers& layers = map.Layers();
        // A raster's geocontainer layer lies right above it: moving up onto such a raster goes above
        // both, and a moved raster takes its geocontainer along.
        if (FindGeocontainerLayer(Target, map) > 0 && target < from)
            --target;
        // Take the order A, C, R, B, where C is the geocontainer of raster R. Moving B onto R has
        // from 4 and target 3, which the step above lowers to 2, giving A, B, C, R: the pair is
        // not split.
        layers.Move(from, target);
        // Looked up only after the first move, which may have shifted the container's position.
        const int container = FindGeocontainerLayer(Layer, map);
        if (container > 0) {
            // From the same order, moving R onto B gives A, C, B, R; the container at 2 then goes
            // to 4 - 1 = 3, right above R. Moving R up onto A gives R, A, C, B, and the container
            // goes to 1 itself, pushing R down to 2.
            if (target >= from)
                --target;
            layers.Move(container, target);
        }
        update.Finish();
    }
    // The caption is made from the map, so it is set once the layers are in their final order.
    setWindowTitle(MapWindowCaption(map));
    return true;
}

bool TFormMainMap::RemoveLayerStyleOverride(TMapXLayer* Layer)
{
    if (!Layer || !Layer->Layer)
        return false;
    // Only the override is switched off; no style is set here, so the layer is drawn without its
    // uniform style after the refresh.
    Layer->Layer->SetOverrideStyle(false);
    Map().Refresh();
    return true;
}
