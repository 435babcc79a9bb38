// Styles of the selection: the main window's style commands and the style palette read and change
// the styles of the selected objects here. Objects change only in the editable layer; each is
// written back whole with one update.
#include "app/mapwindow/TFormMainMap.h"
#include "core/settings/CodeTables.h"
#include "core/layers/LayerAccess.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/settings/StyleText.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/StyleDialogs.h"

#include <exception>

namespace {

// Kind that stands for no style: GetSelectionStyle reports it when no object is selected, and
// ApplyStyleToSelection skips any object whose own kind equals it.
constexpr int NoStylePart = 4;

void ShowStyleError(const std::exception& Error)
{
    ShowOperationError(QStringLiteral("Применение стиля"), QString::fromUtf8(Error.what()));
}

// The picker of an object type's whole style; false when the type has none.
bool HasStylePicker(engine::FeatureType Type)
{
    return Type == engine::FeatureType::Region || Type == engine::FeatureType::Polyline ||
           Type == engine::FeatureType::Symbol || Type == engine::FeatureType::Text;
}

// The default branch serves texts, so HasStylePicker must have accepted the type first; any other
// type would be shown the text picker.
bool PickStyleOfType(engine::FeatureType Type, engine::Style& Style, QWidget* Parent)
{
    switch (Type) {
    case engine::FeatureType::Region:
        return engine::PickRegion(Style, Parent);
    case engine::FeatureType::Polyline:
        return engine::PickLine(Style, Parent);
    case engine::FeatureType::Symbol:
        return PickSymbolStyle(Style, Parent);
    default:
        return engine::PickText(Style, Parent);
    }
}

// Style for an object, a text keeping its own angle.
engine::Style StyleKeepingAngle(const engine::Style& Style, const engine::Feature& Object)
{
    // The shared style is copied so that one object's angle does not leak into the next: with a
    // picked style at 0, texts at 30 and 90 stay at 30 and 90.
    engine::Style s = Style;
    if (Object.Type() == engine::FeatureType::Text)
        s.SetTextRotation(Object.Style().TextRotation());
    return s;
}

} // namespace

// The first selected object of the wanted kind, in the map's layer order, gives its part to
// CurrentStyle. Layers need not be editable here, since nothing is written to them. Without a
// match CurrentStyle stays as it was.
void TFormMainMap::TakeStyleFromSelection(int Kind)
{
    if (IsNoLayer(GetSelectedLayerName()))
        return;
    for (const auto& layer : Map().Layers()) {
        if (!IsSelectableVisibleLayer(FindRecord(layer->Name())))
            continue;
        const engine::Selection& selection = layer->Selection();
        for (int i = 1; i <= selection.Count(); ++i) {
            const engine::Feature f = selection.Item(i);
            if (StylePartOfFeatureType(f.TypeCode()) != Kind)
                continue;
            CopyStylePart(f.Style(), CurrentStyle, Kind);
            return;
        }
    }
}

void TFormMainMap::forEachEditableSelected(const std::function<void(engine::Feature&)>& Visit)
{
    const QString editable = GetEditableLayerName();
    for (const auto& layer : Map().Layers()) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (!IsSelectableVisibleLayer(rec) || rec->Name != editable)
            continue;
        const engine::Selection& selection = layer->Selection();
        // Selection items are numbered from 1 to Count() inclusive. The count is read once, before
        // Visit starts writing objects. Visit gets a local object and must call Update itself to
        // store its changes; exceptions pass to the caller.
        const int count = selection.Count();
        for (int i = 1; i <= count; ++i) {
            engine::Feature f = selection.Item(i);
            Visit(f);
        }
    }
}

bool TFormMainMap::ApplyStyleToSelection(int Kind, const engine::Style& Style)
{
    if (IsNoLayer(GetSelectedLayerName()))
        return false;
    // Becomes true once one object has been given the style part. An error on a later object ends
    // the loop and is shown, but the result stays true because earlier objects have already
    // changed.
    bool result = false;
    TMapUpdateGuard update(*this);
    try {
        forEachEditableSelected([&](engine::Feature& f) {
            if (StylePartOfFeatureType(f.TypeCode()) == Kind && Kind != NoStylePart) {
                engine::Style s = f.Style();
                // CopyStylePart keeps the text's angle.
                CopyStylePart(Style, s, Kind);
                f.SetStyle(s);
                result = true;
            }
            f.Update();
        });
    } catch (const std::exception& e) {
        ShowStyleError(e);
    }
    return result;
}

void TFormMainMap::EditSelectionStyle()
{
    // The fields read below describe the current selection only after this call.
    UpdateSelectionInfo(true);
    if (IsNoLayer(FSelectionLayerName) || !FHasSelFeature)
        return;
    const engine::FeatureType type = FSelFeature.Type();
    engine::Style style = FSelFeature.Style();
    try {
        // The picker edits a copy, so cancelling changes no object. A type without a picker skips
        // the dialog and goes on with the style of the object found.
        if (HasStylePicker(type) && !PickStyleOfType(type, style, this))
            return;
    } catch (const std::exception& e) {
        ShowStyleError(e);
        return;
    }
    if (IsNoLayer(FEditLayerName))
        return;
    TMapXLayer* rec = FindRecord(FEditLayerName);
    if (!rec || !rec->Layer)
        return;
    TMapUpdateGuard update(*this);
    engine::Layer& layer = *rec->Layer;
    const int count = layer.Selection().Count();
    BeginLongOperation(count, true);
    try {
        TLayerAccess access(layer, 1);
        // The selection is read by position as it stood: objects written here stay selected.
        for (int i = 1; i <= count; ++i) {
            // Stopping here keeps the objects already written: a stop before item 6 of 10 leaves
            // the first five restyled where their type matched.
            if (!StepLongOperation())
                break;
            engine::Feature f = layer.Selection().Item(i);
            if (f.Type() != type)
                continue;
            f.SetStyle(StyleKeepingAngle(style, f));
            f.Update();
        }
    } catch (const std::exception& e) {
        // Each way out after BeginLongOperation must end the operation, and here it ends before
        // the error is shown.
        EndLongOperation();
        ShowStyleError(e);
        return;
    }
    EndLongOperation();
}

void TFormMainMap::ResetTextRotation(int Angle)
{
    if (IsNoLayer(GetSelectedLayerName()))
        return;
    TMapUpdateGuard update(*this);
    try {
        forEachEditableSelected([&](engine::Feature& f) {
            if (f.Type() != engine::FeatureType::Text)
                return;
            engine::Style s = f.Style();
            // Only the low 16 bits are kept and read as a signed number: 900 stays 900, while
            // 65535 becomes -1.
            s.SetTextRotation(static_cast<qint16>(Angle & 0xFFFF));
            f.SetStyle(s);
            f.Update();
        });
    } catch (const std::exception& e) {
        ShowStyleError(e);
    }
}

void TFormMainMap::GetSelectionStyle(int& Kind, engine::Style& Style)
{
    // The defaults are set first, so a return without a selected object still gives the caller a
    // usable pair: kind 4 and CurrentStyle.
    Kind = NoStylePart;
    Style = CurrentStyle;
    UpdateSelectionInfo(true);
    if (IsNoLayer(FSelectionLayerName) || !FHasSelFeature)
        return;
    Kind = StylePartOfFeatureType(FSelFeature.TypeCode());
    Style = FSelFeature.Style();
}
