// The border lines that every shape's block holds: "Border.Color" (a colour text), "Border.Width" (mm,
// written "#0.0") and "Border.Style" (a pen style name).
#pragma once

#include "core/templates/TemplateDrawing.h"

#include <QString>

class TTemplLineWriter;

// Takes Key's value into Border when Key is one of the three; true when it was. A value that does not
// parse keeps the field.
bool ReadBorderProperty(const QString& Key, const QString& Value, TTemplBorder& Border);
void WriteBorderProperties(TTemplLineWriter& F, const TTemplBorder& Border);
