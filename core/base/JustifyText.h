// Justification of a block of text for printed documents: wrapped at the box width with the
// canvas font, blanks added so that every line but a paragraph's last fills the line width.
#pragma once

#include <QString>

class QFont;
class QPainter;
class QPaintDevice;

// Text (paragraphs separated by carriage returns or line feeds) wrapped at BoxWidth device pixels
// when WordWrap is on; every line but the last of each paragraph gets blanks between its words
// until it fills LineWidth pixels of Font on Device (null: the screen). Doubled inner blanks of a
// justified line become one; leading and trailing blanks stay. Lines are joined with "\r".
// BoxHeight is the height of the layout box; it does not cut lines.
QString JustifyText(const QFont& Font, const QPaintDevice* Device, int LineWidth, int BoxWidth, int BoxHeight,
                    bool WordWrap, const QString& Text);
// The same with the painter's font and device.
QString JustifyText(const QPainter& Canvas, int LineWidth, int BoxWidth, int BoxHeight, bool WordWrap,
                    const QString& Text);
