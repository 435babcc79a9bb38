// The layer style text of a division level: a layer's display and label settings as one line kept
// in "division.ini". A layer part of eight items and a label part of fourteen, each item followed
// by "*" except the last of a part, which is followed by "?":
//   visible*selectable*auto labels*zoom range*min zoom*max zoom*uniform style*style text?
//   label style*visible*min*max*label zoom range*line type*offset*along lines*duplicates*
//   overlap*max labels*position*segments*label field?
// Booleans are "1" or "0" (only "1" reads as true); zooms are reals ("." as decimal sign), the
// label zooms written "0.0000"; line type 0 none, 1 line, 2 arrow; positions 0 centre, 1 top left,
// 2 top centre, 3 top right, 4 centre left, 5 centre right, 6 bottom left, 7 bottom centre,
// 8 bottom right; the two styles are whole style texts (core/settings/StyleText.h).
//
// Decisions:
// - A missing item, or a number item that does not read, takes the reader's default (visible,
//   selectable, no auto labels, no zoom range, zooms 0, no uniform style, CurrentStyle; labels
//   visible, no label zoom, line type 0, offset 2, along lines, no duplicates, overlap, at most
//   100, position 0, segments, no field).
// - A value the layer refuses (a style text that does not read, an offset out of range) ends the
//   reading there without a message: what was applied before stays.
// - The label field is taken only when the dataset has it (any case), in the dataset's spelling.
#pragma once

#include "engine/LabelProperties.h"
#include "engine/Style.h"

#include <QString>

namespace engine {
class Dataset;
class Layer;
} // namespace engine

// What a layer style text holds.
struct TLayerStyleValues {
    bool Visible = true;
    bool Selectable = true;
    bool AutoLabel = false;
    bool ZoomUse = false;
    double ZoomMin = 0;
    double ZoomMax = 0;
    bool OverrideStyle = false;
    // False: both style items are written empty (a table without dataset has no styles to edit),
    // so the reader takes CurrentStyle for them.
    bool HasStyles = true;
    engine::Style Style;
    engine::LabelProperties Labels;
    QString LabelField;
};

// The values a layer shows now; LabelField is the layer's label field.
TLayerStyleValues LayerStyleValuesOf(const engine::Layer& Layer);
// The text of Values. A style that cannot be written as text (a font name holding ",") leaves its
// item empty.
QString LayerStyleText(const TLayerStyleValues& Values);
// The label field named at the end of a style text ("" when none).
QString LayerStyleLabelField(const QString& StyleText);

// Applies a style text to Layer (nothing for an empty text); Dataset (may be nullptr) is the
// dataset that gives the label field.
void ApplyLayerStyle(const QString& StyleText, engine::Layer& Layer, const engine::Dataset* Dataset);
