/*
 * Shows and edits a point object: loading copies its coordinates and style into the dialog, the
 * style hooks draw and pick a symbol, and applying writes the edited point back to the feature.
 */
#include "app/objects/TFormMapFeatureSymbol.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/TFormSymbolPick.h"
#include "engine/view/StyleSamples.h"

#include <QLineEdit>
#include <QVBoxLayout>

TFormMapFeatureSymbol::TFormMapFeatureSymbol(QWidget* Parent)
    : TFormMapFeature(Parent, QStringLiteral("Объект - Точка"), QStringLiteral("BPickStyleSymbol"), nullptr)
{
    setObjectName(QStringLiteral("TFormMapFeatureSymbol"));
    addPointEdits(Body);
    Body->addStretch();
}

void TFormMapFeatureSymbol::LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature,
                                        const QString& CoordUnitText, const QString& /*LengthUnitText*/,
                                        const QString& /*AreaUnitText*/)
{
    // Set during the whole filling and cleared last; a return added in between would leave the
    // dialog marked as loading.
    FLoading = true;
    loadPoint(Feature.Point(), CoordUnitText);
    FStyle = Feature.Style().Clone();
    loadLayer(MapWindow, Feature);
    FLoading = false;
}

void TFormMapFeatureSymbol::drawSample(QPainter& Painter, const QRectF& Rect)
{
    engine::DrawSymbolSample(FStyle, Painter, Rect);
}

bool TFormMapFeatureSymbol::pickStyle(engine::Style& Style)
{
    return PickSymbolStyle(Style, this);
}

// Writes only the point; a style picked in the dialog stays in FStyle as far as this method goes.
void TFormMapFeatureSymbol::applyValues(engine::Feature& Feature, engine::Map& Map)
{
    const engine::Point p = editedPoint();
    UseLocalCoordSys(Map, p);
    Feature.SetPoint(p);
}
