// "Объект - Полилиния": a polyline's vertices, statistics (its length under "Периметр:"), style
// and smoothing, its coordinates copied in three layouts, edited when its layer is the window's
// editable layer.
#pragma once

#include "app/objects/TFormMapFeatureParts.h"

class QCheckBox;

class TFormMapFeaturePLine : public TFormMapFeatureParts {
    Q_OBJECT
public:
    explicit TFormMapFeaturePLine(QWidget* Parent = nullptr);

    void LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature, const QString& CoordUnitText,
                     const QString& LengthUnitText, const QString& AreaUnitText) override;

    QCheckBox* CheckBoxSmooth = nullptr;

protected:
    QStringList measureLines(const engine::Feature& Feature, const QString& LengthUnitText,
                             const QString& AreaUnitText) const override;
    void drawSample(QPainter& Painter, const QRectF& Rect) override;
    bool pickStyle(engine::Style& Style) override;
    void showMode(bool Edit) override;
    void applyValues(engine::Feature& Feature, engine::Map& Map) override;
};
