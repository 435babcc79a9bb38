// "Объект - Точка": a point symbol's coordinates and symbol style, edited when its layer is the
// window's editable layer.
#pragma once

#include "app/objects/TFormMapFeature.h"

class TFormMapFeatureSymbol : public TFormMapFeature {
    Q_OBJECT
public:
    explicit TFormMapFeatureSymbol(QWidget* Parent = nullptr);

    void LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature, const QString& CoordUnitText,
                     const QString& LengthUnitText, const QString& AreaUnitText) override;

protected:
    void drawSample(QPainter& Painter, const QRectF& Rect) override;
    bool pickStyle(engine::Style& Style) override;
    void showMode(bool Edit) override { showPointEdits(Edit); }
    void applyValues(engine::Feature& Feature, engine::Map& Map) override;
};
