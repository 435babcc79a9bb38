// One entry of the style palette (customstyles.ini, section STYLES, keys ITEM0 .. ITEM99):
// "kind|style text|caption". Kind is "1" symbol, "2" line, "3" region, "4" text; the style text is
// the whole style (all four groups); the caption is the button's hint. An empty text is an empty
// button; a caption holding "|" reads only up to it.
#pragma once

#include "engine/Style.h"

#include <QString>

struct TStylePaletteEntry {
    QString Kind;
    QString StyleText;
    QString Caption;

    static TStylePaletteEntry FromText(const QString& Text);
    // Empty for an entry with nothing in it, else the three fields joined by "|".
    QString ToText() const;
    bool IsEmpty() const { return Kind.isEmpty() && StyleText.isEmpty() && Caption.isEmpty(); }
    // The style group of the kind: 0 symbol, 1 line, 2 region, 3 text, 4 none.
    int Part() const;
    // The style text read onto a copy of Base; a bad text throws engine::MapEngineError.
    engine::Style BuildStyle(const engine::Style& Base) const;
};
