// "Параметры слоя": the display and label settings of one division level's layer, edited on the
// table opened in the hidden work map and turned back into the level's layer style text
// (LayerStyleText.h). The set dialog fills it (EditLayerStyle) and reads it back.
#pragma once

#include "engine/LabelProperties.h"
#include "engine/Style.h"

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace engine {
class Dataset;
}

class TFormAdminDivisionLayerProperty : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdminDivisionLayerProperty(QWidget* Parent = nullptr);

    QLabel* LabelLayerName = nullptr;
    QCheckBox* CheckBoxVisible = nullptr;
    QCheckBox* CheckBoxAutoLabel = nullptr;
    QCheckBox* CheckBoxSelectable = nullptr;
    QPushButton* BPickLabel = nullptr;
    QCheckBox* CheckBoxZoomUse = nullptr;
    QLabel* LabelZoomMin = nullptr;
    QLineEdit* EditZoomMin = nullptr;
    QLabel* LabelZoomMax = nullptr;
    QLineEdit* EditZoomMax = nullptr;
    QCheckBox* CheckBoxOverrideStyle = nullptr;
    QGroupBox* GroupBoxStyle = nullptr;
    QPushButton* BPickStyleSymbol = nullptr;
    QPushButton* BPickStyleLine = nullptr;
    QPushButton* BPickStyleRegion = nullptr;
    QPushButton* BPickStyleText = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The samples on the four style buttons (30 x 30, the button face colour behind).
    QPixmap FSymbolGlyph;
    QPixmap FLineGlyph;
    QPixmap FRegionGlyph;
    QPixmap FTextGlyph;
    bool FUpdating = false;
    engine::Style FStyle;
    engine::LabelProperties FLabelProperties;
    // The dataset the label settings offer fields of (nullptr: the table has none).
    engine::Dataset* FDataset = nullptr;
    // The label settings were confirmed during this edit.
    bool FLabelConfirmed = false;

    void UpdateControls();
    bool ValidateZoom();
    void BPickStyleSymbolClick();
    void BPickStyleLineClick();
    void BPickStyleRegionClick();
    void BPickStyleTextClick();
    void BPickLabelClick();
    void BOkClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool validateZoomEdit(QLineEdit* Edit);
    void pickStyle(bool (*Pick)(engine::Style&, QWidget*));
};
