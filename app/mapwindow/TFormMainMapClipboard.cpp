// The map window's object clipboard commands: cut, copy, paste and delete between the program's
// ObjectClipboard and the window's layers.
//
// Decisions:
// - One command empties the clipboard once, at the first layer that gives objects, so that a cut
//   or copy over several layers keeps the objects of all of them; each object keeps the field
//   names of its own table, and paste writes values only to fields of the same name.
// - Only the editable layer loses objects by a cut; on other layers a cut is a copy.
// - While a command runs the map's distance unit is metres and the view 5 metres per paper
//   centimetre, so text sizes read and written do not depend on the current view; both are put
//   back on every path.
// - WM_FEATURES_DELETED goes out while the objects are still selected, as for the Delete key, so
//   the information window can tell that its object goes.
#include "app/mapwindow/MainWindowLink.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

#include <exception>

namespace {



// The map's distance unit and zoom for the time of a clipboard command.
class TClipboardView {
public:
    explicit TClipboardView(engine::Map& Map) : Map_(Map), Unit_(Map.MapUnit()), Zoom_(Map.Zoom())
    {
        Map_.SetMapUnit(engine::unit::Meter);
        Map_.SetZoom(5 * Map_.PaperWidth());
    }
    ~TClipboardView()
    {
        try {
            Map_.SetMapUnit(Unit_);
            Map_.SetZoom(Zoom_);
        } catch (const std::exception&) {
            // Both values were valid when they were read.
        }
    }
    TClipboardView(const TClipboardView&) = delete;
    TClipboardView& operator=(const TClipboardView&) = delete;

private:
    engine::Map& Map_;
    int Unit_;
    double Zoom_;
};

void ReadIntoClipboard(TMapXLayer& Layer, const engine::Features& Selected, bool& ClipboardCleared)
{
    if (!ClipboardCleared) {
        ObjectClipboard->Clear();
        ClipboardCleared = true;
    }
    TLayerAccess access(*Layer.Layer, 0);
    ObjectClipboard->SetSourceFields(Layer.GetDataset());
    ObjectClipboard->ReadFeatures(Selected, Layer.GetDataset());
}

} // namespace

void TFormMainMap::ClipboardCommand(int Command, TMapXLayer* Layer)
{
    if (!ObjectClipboard || Command < 0 || Command > 3)
        return;
    if (Command == 2) {
        if (ObjectClipboard->Count() == 0)
            return;
        {
            TMapUpdateGuard bracket(*this);
            bool cleared = false;
            TMapXLayer* target = Layer ? Layer : FindLayerByName(FLayers, FEditLayerName);
            if (target)
                LayerClipboardCommand(2, target, cleared);
            bracket.Finish();
        }
        UpdateSelectionInfo(false);
        return;
    }
    if (IsNoLayer(FSelectionLayerName))
        return;
    {
        TMapUpdateGuard bracket(*this);
        bool cleared = false;
        QList<TMapXLayer*> targets;
        if (Layer) {
            targets << Layer;
        } else {
            for (const auto& layer : Map().Layers())
                if (TMapXLayer* rec = FindLayerByName(FLayers, layer->Name()))
                    targets << rec;
        }
        for (TMapXLayer* rec : targets)
            LayerClipboardCommand(Command, rec, cleared);
        bracket.Finish();
    }
    if (Command != 1)
        UpdateSelectionInfo(false);
}

void TFormMainMap::LayerClipboardCommand(int Command, TMapXLayer* Layer, bool& ClipboardCleared)
{
    if (!ObjectClipboard || !IsSelectableVisibleLayer(Layer) || !Layer->Layer)
        return;
    engine::Layer& layer = *Layer->Layer;
    const bool editable =
        !IsNoLayer(FEditLayerName) && Layer->Name.compare(FEditLayerName, Qt::CaseInsensitive) == 0;
    TClipboardView view(Map());
    switch (Command) {
    case 0:
    case 1:
    case 3: {
        const engine::Features selected = layer.Selection().Clone();
        if (selected.Count() == 0)
            return;
        if (Command != 3)
            ReadIntoClipboard(*Layer, selected, ClipboardCleared);
        if (Command == 1 || !editable)
            return;
        SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(Layer)));
        layer.Selection().ClearSelection();
        TLayerAccess access(layer, 1);
        for (const engine::Feature& feature : selected) {
            if (Command == 3) {
                layer.DeleteFeature(feature);
                continue;
            }
            try {
                layer.DeleteFeature(feature);
            } catch (const std::exception&) {
                // A cut leaves an object it cannot delete; it is in the clipboard all the same.
            }
        }
        return;
    }
    case 2: {
        if (!editable)
            return;
        engine::Features target = layer.NoFeatures();
        {
            TLayerAccess access(layer, 1);
            ObjectClipboard->AddToLayer(*Layer, Map(), target);
        }
        if (target.Count() > 0) {
            Map().Layers().ClearSelection();
            layer.Selection().Replace(target);
        }
        return;
    }
    default:
        return;
    }
}

void TFormMainMap::ClipboardCommandShown(int Command)
{
    static const char* const Operations[] = {"Вырезать", "Копировать", "Вставить", "Удалить"};
    if (Command < 0 || Command > 3)
        return;
    try {
        ClipboardCommand(Command, nullptr);
    } catch (const engine::MapEngineError& e) {
        ShowOperationError(QString::fromUtf8(Operations[Command]), e.text());
    } catch (const std::exception& e) {
        ShowOperationError(QString::fromUtf8(Operations[Command]), QString::fromUtf8(e.what()));
    }
}
