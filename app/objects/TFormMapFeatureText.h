// "Объект- Текст": a text's anchor point, angle, caption and text style, edited when its layer is
// the window's editable layer.
#pragma once

#include "app/objects/TFormMapFeature.h"

class QPlainTextEdit;
class QSpinBox;

class TFormMapFeatureText : public TFormMapFeature {
    Q_OBJECT
public:
    explicit TFormMapFeatureText(QWidget* Parent = nullptr);

    void LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature, const QString& CoordUnitText,
                     const QString& LengthUnitText, const QString& AreaUnitText) override;

    QSpinBox* EditRotation = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void drawSample(QPainter& Painter, const QRectF& Rect) override;
    bool pickStyle(engine::Style& Style) override;
    void showMode(bool Edit) override;
    // The angle, then the caption, then the point.
    void applyValues(engine::Feature& Feature, engine::Map& Map) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
