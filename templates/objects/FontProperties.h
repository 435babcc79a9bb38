// The font lines of a text-showing object's block: "Font.Color" (a colour text), "Font.Size" (points),
// "Font.Name" and "Да"/"Нет" for "Font.Bold", "Font.Italic", "Font.StrikeOut" and "Font.UnderLine".
//
// Decisions:
// - Reading "Да" adds a style; any other value leaves the font as it is (a template written by hand
//   with "нет" keeps a style the object already had).
// - A size that is not above 0 keeps the font's size.
#pragma once

#include <QFont>
#include <QString>

class TTemplLineWriter;

// Takes Key's value into Font (or Colour, red in the low byte) when Key is one of the seven; true when
// it was.
bool ReadFontProperty(const QString& Key, const QString& Value, QFont& Font, qint32& Colour);
void WriteFontProperties(TTemplLineWriter& F, const QFont& Font, qint32 Colour);
