// One object of the map for the geometry dialog and the information window: the first selected
// object, or the objects under the cursor with a choice among several.
#include "app/mapwindow/TFormMainMap.h"
#include "app/objects/TFormMapFeaturePLine.h"
#include "app/objects/TFormMapFeatureRegion.h"
#include "app/objects/TFormMapFeatureSymbol.h"
#include "app/objects/TFormMapFeatureText.h"
#include "core/settings/CodeTables.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/coords/CoordSys.h"

#include <exception>
#include <memory>

namespace {


// The geometry dialog of an object type; nullptr for types without one.
std::unique_ptr<TFormMapFeature> MakeFeatureDialog(engine::FeatureType Type, QWidget* Parent)
{
    // The caller owns the dialog through the returned pointer although Parent is set as well: it
    // is destroyed at the end of the caller's scope, not with the window.
    switch (Type) {
    case engine::FeatureType::Region:
        return std::make_unique<TFormMapFeatureRegion>(Parent);
    case engine::FeatureType::Polyline:
        return std::make_unique<TFormMapFeaturePLine>(Parent);
    case engine::FeatureType::Symbol:
        return std::make_unique<TFormMapFeatureSymbol>(Parent);
    case engine::FeatureType::Text:
        return std::make_unique<TFormMapFeatureText>(Parent);
    default:
        return nullptr;
    }
}

} // namespace

// Finds the object to show and returns false when there is none or the user cancels. FromSelection
// is tested first, so with both flags set the cursor is not looked at; with neither set nothing is
// picked.
bool TFormMainMap::PickFeature(bool AtCursor, bool FromSelection, engine::Feature& Feature)
{
    Feature = engine::Feature();
    if (FromSelection) {
        if (IsNoLayer(FSelectionLayerName) || !FHasSelFeature)
            return false;
        Feature = FSelFeature;
        // The selection's copy keeps the geometry the object had when it was selected; the dialog
        // and the information show it as it is stored now.
        if (engine::Layer* layer = FSelFeature.Layer(); layer && FSelFeature.IsStored()) {
            // If the stored object can no longer be read, the selection's copy is used as it is.
            try {
                Feature = layer->GetFeatureByID(FSelFeature.FeatureKey());
            } catch (const std::exception&) {
            }
        }
        return true;
    }
    if (!AtCursor)
        return false;
    // Layers are searched in map order, and the first selectable, visible one with a hit ends the
    // search. With no hits in the first layer and three in the second, the user chooses among
    // those three and a third layer is not searched.
    TMapXFeaturesList found;
    engine::Point at;
    MakePoint(at, FCursorX, FCursorY);
    for (const auto& layer : Map().Layers()) {
        if (!IsSelectableVisibleLayer(FindRecord(layer->Name())))
            continue;
        found.AddAll(layer->SearchAtPoint(at, 1));
        if (found.Count() > 0)
            break;
    }
    if (found.Count() == 0)
        return false;
    if (found.Count() == 1) {
        found.GetItem(0, Feature);
        return true;
    }
    if (!FormDialog)
        return false;
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Показать информацию"));
    d.AddField(dfLabel, QStringLiteral("Укажите объект:"), QStringLiteral("B0"), QString(), false, true, 300);
    d.AddField(dfCombo, QStringLiteral(" "), QStringLiteral("B1"), QString(), true, true, 300);
    // Entries are added in the order of found.Items, so the index chosen in the list can be used
    // directly for GetItem below.
    for (const engine::Feature& f : found.Items) {
        QString type;
        FeatureTypeCaption(f.TypeCode(), type);
        const engine::Layer* layer = f.Layer();
        d.AddComboItem(QStringLiteral("B1"),
                       (layer ? layer->Name() : QString()) + QStringLiteral(" - ") + type);
    }
    d.SetComboIndex(QStringLiteral("B1"), 0);
    if (d.ShowModal() == mrCancel)
        return false;
    const int index = d.FieldItemIndex(QStringLiteral("B1"));
    // Guards GetItem against an index outside the list, such as a negative one when no entry is
    // chosen.
    if (index < 0 || index >= found.Count())
        return false;
    found.GetItem(index, Feature);
    return true;
}

// Edits the geometry of one object in the dialog for its type. An object passed in takes
// precedence over both flags and is copied, so the dialog works on the local object.
void TFormMainMap::ShowFeatureProperties(const engine::Feature* Feature, bool AtCursor, bool FromSelection)
{
    engine::Feature object;
    if (Feature)
        object = *Feature;
    else if (!PickFeature(AtCursor, FromSelection, object))
        return;
    engine::Map& map = Map();
    const engine::CoordSys saved = map.NumericCoordSys();
    std::unique_ptr<TFormMapFeature> dialog = MakeFeatureDialog(object.Type(), this);
    if (!dialog) {
        // Mixed, unknown, null, multipoint and collection say so; other codes pass silently.
        QString caption;
        FeatureTypeCaption(object.TypeCode(), caption);
        if (!caption.isEmpty())
            ShowWarning(QStringLiteral("Тип объекта: ") + caption +
                        QStringLiteral(". Редактирование не поддерживается."));
        map.SetNumericCoordSys(saved);
        return;
    }
    dialog->LoadFeature(this, object, FCoordUnitText, FLengthUnitText, FAreaUnitText);
    const int result = dialog->Execute();
    if (result == mrCancel || result == QDialog::Rejected)
        return;
    // Map updates are held back only after the dialog has closed, so the map is not frozen while
    // the user is typing.
    TMapUpdateGuard update(*this);
    dialog->ApplyToFeature(object, map);
    map.SetNumericCoordSys(saved);
}

// Hands one object to the information window through FInfoLayer and FInfoFeature; the message
// itself carries no object, so both have to be set before it is sent.
void TFormMainMap::ShowFeatureData(const engine::Feature* Feature, bool AtCursor, bool FromSelection)
{
    // Cleared first, and the message goes out even when nothing is picked. FInfoFeature then still
    // holds the former object, so a null FInfoLayer has to be checked before it is used.
    FInfoLayer = nullptr;
    engine::Feature object;
    if (Feature)
        object = *Feature;
    else if (!PickFeature(AtCursor, FromSelection, object)) {
        SendToMain(WM_MAP_SHOW_INFO, 0);
        return;
    }
    const engine::Layer* layer = object.Layer();
    // Stays null for an object without a layer, or if its layer has no record in this window.
    FInfoLayer = layer ? FindLayerByName(FLayers, layer->Name()) : nullptr;
    FInfoFeature = object;
    SendToMain(WM_MAP_SHOW_INFO, 0);
}
