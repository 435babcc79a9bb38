// The colour texts of the template files and of the parameter dialog: a colour name ("clRed",
// "clBtnFace", "clNone"), "$" and up to eight hexadecimal digits 00BBGGRR, or a decimal integer.
// Colours are the program's numbers, red in the low byte ("$000000FF" and 255 are red); a number
// with its high byte set is a system colour or "no colour" and is kept as it is.
//
// Decisions:
// - Colour names are compared without regard to case, as the class library that wrote the files did;
//   blanks around the text are ignored.
// - "0x" may stand for "$"; a sign is taken before decimal digits only; a number that does not fit
//   32 bits is not a colour.
// - A system colour (high byte 0xFF, the system's colour index in the low byte) is drawn in the colour
//   the application's palette gives its role ("clBtnFace" the button colour, "clWindow" the base
//   colour), never in the colour of its low bytes; "clNone" draws nothing.
#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// The colour of Text; Default when Text is none of the forms above.
qint32 ReadColorValue(const QString& Text, qint32 Default);
// The text a template file holds for Colour: its name when it has one, else "$" and eight hex digits.
QString ColorValueText(qint32 Colour);
// The colour to draw a template colour with: system colours through the application's palette,
// "clNone" an invalid colour (draw nothing), others from their low three bytes.
QColor TemplateQColor(qint32 Colour);
