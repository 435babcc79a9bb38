// "Выбор слоя": the objects under a map point on every selectable visible layer, one entry each,
// so that the user picks one of several overlapping objects. The entry under the mouse is the
// selection at once; a click accepts it, Escape (or the application losing the focus) ends the
// chooser and leaves the last hovered selection.
#pragma once

#include "core/layers/MapXLayer.h"
#include "engine/Feature.h"

#include <QDialog>
#include <QList>
#include <memory>

class QListWidget;
class QStatusBar;
class MapWindowContext;

namespace engine {
class Layer;
class Map;
} // namespace engine

// The entry text of a layer record's name: "_plt" "::участки", "_adj" "::смежники", "_dlk"
// "::угодья", "_obm" "::ограничения" (the last four characters dropped for each marker found),
// "in4..." "Временная", "00000" from the sixth character "Актуальная".
QString ChooserEntryText(const QString& LayerName);

class TFormSelectLayer : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectLayer(QWidget* Parent = nullptr);

    // Fills the list with the objects at the map point (X, Y); true when there is at least one.
    bool ListFeaturesAtPoint(engine::Map& Map, const TMapXLayerList& Layers, double X, double Y);
    // The entry Row (-1: none) becomes current and its object the only selection of the map.
    void TrackEntry(int Row);

    QListWidget* ListBoxItems = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<engine::Feature> FFeatures;
    QList<std::shared_ptr<engine::Layer>> FFeatureLayers;
    engine::Map* FMap = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// The map window's chooser at (X, Y), placed with its centre at Mouse and its top 25 pixels above
// it; shown only when objects are there. True when an entry was accepted.
bool ChooseObjectAtPoint(MapWindowContext& Map, const QPoint& Mouse, double X, double Y);
