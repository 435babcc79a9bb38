// Samples of a style's groups drawn into a rectangle of a painter (style buttons, layer lists,
// the style dialogs' previews): the symbol centred, a line across the middle, a square filled and
// bordered, a text such as "Aa" centred; each kept within the rectangle.
#pragma once

#include "engine/Style.h"

class QPainter;
class QRectF;

namespace engine {

void DrawSymbolSample(const Style& style, QPainter& p, const QRectF& r);
void DrawLineSample(const Style& style, QPainter& p, const QRectF& r);
void DrawRegionSample(const Style& style, QPainter& p, const QRectF& r);
void DrawTextSample(const Style& style, QPainter& p, const QRectF& r, const QString& text);

} // namespace engine
