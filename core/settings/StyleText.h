// Styles and label properties as the one-line texts the program keeps in its settings, preset layers,
// style palette, workspaces and the DMF library, plus the small style routines that go with them.
//
// Style text: 43 values in four groups (19 symbol, 4 line, 8 region, 12 text), each value followed by
// ","; a one-group text holds only that group's values. Label-property text: 15 values joined by ",".
// Names are stored unquoted, so a font, bitmap or data-field name holding "," cannot be written: the
// writers refuse it (false and LastMessage) instead of storing a text that would read back shifted.
#pragma once

#include "engine/LabelProperties.h"
#include "engine/Style.h"

#include <QFont>
#include <QString>

// Group numbers of StyleToText and TextToStylePart: -1 all four groups (symbol, line, region, text),
// 1 line, 0 region, 3 text, any other value symbol.
inline constexpr int StylePartAll = -1;

// Number of values of a whole style text and of each group.
inline constexpr int StyleTextValueCount = 43;
inline constexpr int LabelTextValueCount = 15;

// The style text of one group or of all four. A style whose symbol font, text font or bitmap name
// contains "," is refused: false, Text empty and the reason in LastMessage. A nil style gives an empty
// text (and true).
bool StyleToText(const engine::Style& Style, int Part, QString& Text);
bool StyleToText(const engine::Style* Style, int Part, QString& Text);

// Style := a copy of BaseStyle (of CurrentStyle when BaseStyle is nil); a text that is neither empty nor
// "-" is applied to the copy value by value. Values missing at the end of a short text keep the base.
// A line or region pattern that does not convert or is not a known pattern is ignored; any other bad
// value throws engine::MapEngineError with the reason, and Style is left unchanged.
void TextToStyle(const QString& Text, const engine::Style* BaseStyle, engine::Style& Style);
engine::Style TextToStyle(const QString& Text, const engine::Style& BaseStyle);

// The reader of a one-group text as StyleToText writes it with Part (1 line, 0 region, 3 text, other
// symbol; -1 reads the whole text like TextToStyle). Same rules as TextToStyle.
void TextToStylePart(const QString& Text, int Part, const engine::Style* BaseStyle, engine::Style& Style);

// Copies one group of members from Source into Dest: 0 symbol, 1 line, 2 region, 3 text (fonts by
// name, size and style). The text rotation of Dest stays: it belongs to the text object, not its style.
// Other values copy nothing.
void CopyStylePart(const engine::Style& Source, engine::Style& Dest, int Part);

// Label-property text of the 15 members after the style. A data-field name containing "," is
// refused: false, Text empty, LastMessage.
bool LabelPropertiesToText(const engine::LabelProperties& Props, QString& Text);
// Props := a copy of Defaults; a text that is neither empty nor "-" is applied value by value (missing
// values keep Defaults). A bad value throws engine::MapEngineError and leaves Props unchanged.
void TextToLabelProperties(const QString& Text, const engine::LabelProperties& Defaults,
                           engine::LabelProperties& Props);

// Point size of a font (a size given in pixels or fractions is rounded to whole points).
int GetOleFontSize(const QFont& Font);
void SetOleFontSize(QFont& Font, int Size);

// The standard conversions of settings and style values, "." as decimal separator whatever the locale.
// Booleans: "True"/"False" in any case or an integer (0 False, any other True). Blanks around the
// text are ignored. False when the text does not convert (Value untouched).
bool TryTextToBool(const QString& S, bool& Value);
bool TryTextToInt(const QString& S, int& Value);
bool TryTextToFloat(const QString& S, double& Value); // finite values only
