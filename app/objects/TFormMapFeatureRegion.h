// "Объект - Область": a region's vertices, statistics and style, its coordinates copied in four
// layouts or written as GeoJSON, edited when its layer is the window's editable layer.
#pragma once

#include "app/objects/TFormMapFeatureParts.h"

class QFileDialog;

class TFormMapFeatureRegion : public TFormMapFeatureParts {
    Q_OBJECT
public:
    explicit TFormMapFeatureRegion(QWidget* Parent = nullptr);

    void POPUP_COPY_TO_CLIPBOARD4Click();
    // Asks for a file and writes the grid as one GeoJSON MultiPolygon (all parts rings of one
    // polygon, the first the outer ring), replacing the file only once it is whole.
    void JSON1Click();
    // The GeoJSON text of the grid as it stands, one line without a line end.
    QString GeoJsonText() const;

    QFileDialog* SaveDialogFile = nullptr;

protected:
    QStringList measureLines(const engine::Feature& Feature, const QString& LengthUnitText,
                             const QString& AreaUnitText) const override;
    void drawSample(QPainter& Painter, const QRectF& Rect) override;
    bool pickStyle(engine::Style& Style) override;
};
