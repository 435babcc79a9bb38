/*
 * Measures a feature on the map and returns the result as text, with the unit fixed per function.
 * Nothing is cached, so a changed geometry shows at the next call.
 */
#include "cadastre/CatalogueMeasures.h"

#include "cadastre/CadastreSettings.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/settings/MapGlobal.h"
#include "engine/coords/Units.h"

QString CatalogueAreaText(const engine::Feature& Feature, engine::Map& Map)
{
    // Four decimals are kept even when zero: 1234.5 becomes "1234.5000".
    return FormatFloatMask(QStringLiteral("0.0000"), FeatureArea(Feature, Map, engine::unit::SquareMeter));
}

QString CataloguePerimeterText(const engine::Feature& Feature, engine::Map& Map)
{
    return FormatFloatMask(QStringLiteral("0.00"), FeatureLength(Feature, Map, engine::unit::Meter));
}

QString PlotAreaCaption(const engine::Feature& Feature, engine::Map& Map)
{
    // 1234 square metres are 0.1234 hectares, so with GetSqDigital at 2 the number shown is 0.12.
    return CadastreSettings.GetSqStrBefore +
           FloatToStrFixed(CadastreSettings.GetSqDigital, FeatureArea(Feature, Map, engine::unit::Hectare)) +
           CadastreSettings.GetSqStrAfter;
}
