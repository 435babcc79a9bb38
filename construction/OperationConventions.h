// What every map operation and construction does the same way: finding the editable and the
// selection layer, the object-kind check before creating objects, taking objects in one of the
// three scopes, batch access, long loops under the progress window and the notice after deletions.
#pragma once

#include "core/layers/MapXLayer.h"
#include "engine/Feature.h"

#include <QList>
#include <QString>
#include <functional>

class MapLayersHost;
class TFormDialog;
namespace engine {
class Style;
}

// The editable layer's record; nullptr when the map has none ("(нет)").
TMapXLayer* EditableLayerRecord(MapLayersHost& Layers);
// The selection layer's record; nullptr when no layer holds a selection.
TMapXLayer* SelectionLayerRecord(MapLayersHost& Layers);

// Whether Layer admits the objects of the drawing tool Tool (5 symbol, 6 polyline, 13 polygon,
// 14 text); when it does not, the warning "Для слоя ... разрешено создавать только объекты ..." is
// shown and the answer is false.
bool LayerAdmitsTool(const TMapXLayer& Layer, int Tool);
// The layer named in a dialog's "В таблицу" that is to receive the objects of Tool; nullptr after
// the warning "Слой \"...\" не загружен." (no such layer in the map) or that of LayerAdmitsTool.
TMapXLayer* TargetLayerRecord(MapLayersHost& Layers, const QString& Name, int Tool);

// The drawing tool whose objects a type is (13 region, 6 polyline, 5 symbol, 14 text); 0 for others.
int DrawingToolOfType(engine::FeatureType Type);

// The three ways an operation takes objects.
enum class TObjectScope {
    AllLayers,     // every selectable visible layer in map order, each its selection
    EditableLayer, // the editable layer's selection
    SelectionLayer // the selection layer's selection
};
// Object type bits for TakeObjects (0: every type).
enum : unsigned { otRegion = 1, otPolyline = 2, otSymbol = 4, otText = 8 };

struct TTakenObject {
    TMapXLayer* Layer = nullptr;
    engine::Feature Feature;
};
// The selected objects of the scope in selection order, filtered by Types.
QList<TTakenObject> TakeObjects(MapLayersHost& Layers, TObjectScope Scope, unsigned Types);

// Opens a layer for batch access while the setting CanBlock is on, and closes it when it goes;
// failures of either call are ignored.
class TBatchAccess {
public:
    TBatchAccess(TMapXLayer* Layer, int Mode);
    ~TBatchAccess();
    TBatchAccess(const TBatchAccess&) = delete;
    TBatchAccess& operator=(const TBatchAccess&) = delete;

private:
    TMapXLayer* Layer_ = nullptr;
};

// Runs Step(i) for i = 0 .. Count-1; from 100 steps on under the progress window, whose "Стоп"
// ends the loop (false then). The frame closes the progress window.
bool RunSteps(MapLayersHost& Layers, int Count, const std::function<void(int)>& Step);

// Tells the main window that objects of Layer were deleted (WM_FEATURES_DELETED).
void NotifyFeaturesDeleted(MapLayersHost& Layers, TMapXLayer* Layer);

// The parameter dialog of an operation that writes objects into a table: FormDialog cleared and
// captioned, its row "В таблицу" (B0, Width wide) offering the map's editable tables with Table
// chosen, and the style row B1 (StyleKind dfTextStyle or dfSymbolStyle, captioned StyleCaption)
// editing Style. Fails with "Диалог параметров не создан." when the program has no such dialog.
TFormDialog& BeginTableDialog(MapLayersHost& Layers, const QString& Caption, const QString& Table,
                              quint8 StyleKind, const QString& StyleCaption, engine::Style& Style,
                              int Width = 200);
// The table chosen in the row "В таблицу".
QString ChosenDialogTable(TFormDialog& Dialog);
