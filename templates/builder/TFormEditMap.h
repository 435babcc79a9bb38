// "Карта": the map-object picker of the expression builder. It borrows the map view of the window that
// holds a table (the view is moved into PanelBody and given back by TMapViewLoan), shows that layer
// only, and lets the user select its objects; their positions among all the layer's features become the
// "№=" option of a "[БД" token.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TMapXLayer;
namespace engine {
class MapView;
}

class TFormEditMap : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditMap(QWidget* Parent);

    // The picker over the borrowed view and the layer whose objects are picked; always true.
    bool Setup(engine::MapView* Map, TMapXLayer* Layer);
    // The positions (from 1, in the layer's order) of the layer's selected objects, joined by ",".
    QString GetSelectedRowNumbers() const;

    QToolButton *TOOL_SELECT = nullptr, *TOOL_ZOOMIN = nullptr, *TOOL_ZOOMOUT = nullptr, *TOOL_PAN = nullptr;
    QWidget* PanelBody = nullptr;
    QLabel* LabelInfo = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void BOkClick();

private:
    engine::MapView* FMap = nullptr;
    TMapXLayer* FLayer = nullptr;
};
