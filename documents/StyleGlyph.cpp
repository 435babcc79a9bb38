/*
 * Paints a style into a small in-memory image that the dialogs use as a button icon.
 */
#include "documents/StyleGlyph.h"

#include "engine/Style.h"
#include "engine/view/StyleSamples.h"

#include <QPainter>

QImage StyleGlyph(const engine::Style& Style, TStyleGlyphKind Kind, const QColor& Background)
{
    QImage glyph(20, 20, QImage::Format_RGB888);
    // A QImage created by size holds undefined pixels, so the fill must precede the drawing.
    glyph.fill(Background);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(1, 1, 17, 17);
    if (Kind == TStyleGlyphKind::Text)
        engine::DrawTextSample(Style, painter, area, QStringLiteral("Aa"));
    else
        engine::DrawSymbolSample(Style, painter, area);
    return glyph;
}
