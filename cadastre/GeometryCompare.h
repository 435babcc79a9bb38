// Whether two regions have the same outline vertex for vertex, at the program's four-decimal
// precision, with the fixed answer text shown to the user.
#pragma once

#include <QString>

namespace engine {
class Feature;
}

// True when every part of A runs through the same vertices in the same direction as the part of B
// with the same number (each may start anywhere) and both have as many parts. Message is always set:
// "ошибка в первом объекте", "ошибка во втором объекте", "геометрия не совпадает",
// "ошибка определения геометрии" or "геометрия совпадает".
bool CompareRegionGeometry(const engine::Feature* FeatureA, const engine::Feature* FeatureB,
                           QString& Message);
