// "Параметры слоя": the modal dialog of one layer's display settings (visibility, editing,
// selection, labels, zoom range, uniform style, line directions, nodes, centroids) with a read-only
// statistics text. The map window's layer-properties command fills it while FUpdating is set,
// hides or disables what does not apply to the layer, shows it and writes the values back.
//
// Decisions:
// - "Отменить индивидуальную настройку подписей" acts on the layer at once, whatever the dialog's
//   end; the other settings reach the layer only through the caller after OK.
// - The label settings are edited on the copy FLabelProps; its column list comes from the layer's
//   dataset that the labels name (none: the dialog offers only "[нет]").
#pragma once

#include "engine/LabelProperties.h"
#include "engine/Style.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace engine {
class Dataset;
class Layer;
} // namespace engine

class TFormLayerProperty : public QDialog {
    Q_OBJECT
public:
    explicit TFormLayerProperty(QWidget* Parent = nullptr);

    QLabel* LabelLayerName = nullptr;
    QGroupBox* GroupBoxCommon = nullptr;
    QCheckBox* CheckBoxVisible = nullptr;
    QCheckBox* CheckBoxEditable = nullptr;
    QCheckBox* CheckBoxSelectable = nullptr;
    QCheckBox* CheckBoxAutoLabel = nullptr;
    QPushButton* BPickLabel = nullptr;
    QPushButton* BClearCustomLabels = nullptr;
    QGroupBox* GroupBoxZoom = nullptr;
    QCheckBox* CheckBoxZoomUse = nullptr;
    QLabel* LabelZoomMin = nullptr;
    QLabel* LabelZoomMax = nullptr;
    QLineEdit* EditZoomMin = nullptr;
    QLineEdit* EditZoomMax = nullptr;
    QGroupBox* GroupBoxStyle = nullptr;
    QCheckBox* CheckBoxOverrideStyle = nullptr;
    QPushButton* BPickStyleSymbol = nullptr;
    QPushButton* BPickStyleLine = nullptr;
    QPushButton* BPickStyleRegion = nullptr;
    QPushButton* BPickStyleText = nullptr;
    QGroupBox* GroupBoxShow = nullptr;
    QCheckBox* CheckBoxShowDirection = nullptr;
    QCheckBox* CheckBoxShowNode = nullptr;
    QCheckBox* CheckBoxShowCenteroid = nullptr;
    QGroupBox* GroupBoxStat = nullptr;
    QTextEdit* MemoStat = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    engine::Style FStyle;
    engine::LabelProperties FLabelProps;
    engine::Layer* FLayer = nullptr;
    bool FUpdating = false;

    // The samples of FStyle on the style buttons (symbol, line, region, text), 30 x 30.
    QPixmap Samples[4];

    void UpdateControls();
    bool ValidateValues();
    void BOkClick();
    void BPickLabelClick();
    void BClearCustomLabelsClick();
    void BPickStyleSymbolClick();
    void BPickStyleLineClick();
    void BPickStyleRegionClick();
    void BPickStyleTextClick();
    // The dataset FLabelProps names among FLayer's datasets, or nil.
    engine::Dataset* LabelDataset() const;

protected:
    void showEvent(QShowEvent* Event) override;
};

// Shows the dialog modally and returns its result (tests answer it instead).
extern std::function<int(TFormLayerProperty&)> LayerPropertyExec;
