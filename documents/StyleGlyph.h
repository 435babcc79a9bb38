// The 20 x 20 style sample of the object-building dialogs' style buttons: the background colour,
// the symbol (or "Aa" in the text style) drawn into the square from (1, 1) to (18, 18).
#pragma once

#include <QColor>
#include <QImage>

namespace engine {
class Style;
}

enum class TStyleGlyphKind { Symbol, Text };

QImage StyleGlyph(const engine::Style& Style, TStyleGlyphKind Kind, const QColor& Background);
