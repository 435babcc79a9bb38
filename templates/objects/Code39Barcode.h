// Code 39 barcodes of the text object, drawn by our own code from the public symbology: every
// character (and the start and stop character "*") is five bars and four spaces, three of the nine
// wide, with a narrow space between characters. Digits, capital Latin letters, blank and - . $ / + %
// can be encoded; a small letter is encoded as its capital.
//
// Decisions:
// - A narrow element is Module pixels wide and a wide one Module × (1 + Ratio): the ratio 1 of the
//   text object gives the symbology's smallest readable ratio 2:1.
// - A character the symbology lacks is left out of the bars (the text under them shows it).
#pragma once

#include <QPoint>
#include <QString>

class QPainter;

// What the text object encodes: Text padded on the left with "0" to 12 characters, or its first 12.
QString BarcodeText(const QString& Text);
// The bars and spaces of Text with its start and stop characters as a row of modules: "1" a module of
// bar, "0" of space, a narrow element one module and a wide one two.
QString Code39Modules(const QString& Text);

struct TBarcodeLayout {
    QPoint TopLeft;
    int Height = 0; // bars and text, pixels
    int Module = 1; // pixels of a narrow element
    int Ratio = 1;  // a wide element is Module * (1 + Ratio)
};

// Draws the bars of Text from Layout's top left, with Text under them at the bottom right in the
// painter's font and pen; the bars take the height the text leaves (at least one pixel).
void DrawCode39(QPainter& Canvas, const TBarcodeLayout& Layout, const QString& Text);
