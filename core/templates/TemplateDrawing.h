// The border and fill records of template shapes and the small drawing routines they share: rectangle
// growth, the four-line frame, the border pen width and the picture of a hatched region (the template
// objects print it, the parameter dialog's hatch lists show it as samples). Sizes in pixels of the
// template unit scale (core/templates/TemplateUnits.h).
//
// Decisions:
// - A hatch spacing that the scale rounds to 0 pixels is taken as 1, so that a coarse device never
//   loops for ever.
// - A pen or hatch number outside its table draws no line and no hatch.
// - Colours are drawn through TemplateQColor: system colours in the palette's colours, "clNone" not
//   at all.
#pragma once

#include <QPen>
#include <QPicture>
#include <QPointF>
#include <QRect>
#include <QtGlobal>

class QPainter;

// Border of a template point, line, rectangle or region.
struct TTemplBorder {
    qint32 Color = 0; // red in the low byte
    double Width = 0; // mm
    quint8 Style = 0; // pen style 0..5 (core/templates/TemplateNames.h)
};

// Fill of a template region.
struct TTemplBrush {
    qint32 Color = 0;            // the hatch lines
    quint8 Style = 0;            // hatch pattern 0..10
    qint32 BackColor = 0xFFFFFF; // the solid background
    bool UseBackground = false;
};

// Qt's pen style for a template pen style (clear and unknown numbers: no pen).
Qt::PenStyle TemplPenStyle(int Style);

// Dst := Src enlarged by Delta pixels on every side; a negative Delta shrinks it.
void GrowRect(const QRect& Src, int Delta, QRect& Dst);
// The outline of Rect as four lines with the painter's pen: top left, top right, bottom right, bottom
// left and back; the right and bottom edges lie at left + width and top + height.
void DrawFrame(const QRect& Rect, QPainter& Canvas);
// MmToPxX of the border's width, or 1 when the width is not above 0.
int BorderPenWidth(const TTemplBorder& Border);
// The pen of a border: its colour (core/templates/TemplateColors.h), BorderPenWidth and its style; no pen for
// the colour "clNone".
QPen TemplBorderPen(const TTemplBorder& Border);

// Picture, recorded for a rectangle of Size at (0, 0), drawn stretched into Target (the print and
// bitmap passes draw the cached pictures of the screen pass at the device's scale). Nothing for an
// empty Size or Target. A picture played on a device scales itself by the device's resolution over
// its own; that scale is taken out, so that Target alone decides.
void StretchDrawPicture(QPainter& Canvas, const QRect& Target, const QPicture& Picture, const QSize& Size);
// The scale (x, y) a picture applies by itself when it is played on Device: the device's logical
// resolution over the picture's.
QPointF PicturePlayScale(const QPaintDevice* Device);

// The picture of a template region of Rect's size (Rect starts at 0, 0): the background when the brush
// asks for one, the brush's hatch in its colour, then the border. Alt draws the hatch twice as dense
// with lines 1.3 times as wide. The picture covers Rect and its frame, whose right and bottom lines lie
// at W and H (one pixel more each way).
QPicture CreateRegionMetafile(const TTemplBrush& Brush, const QRect& Rect, const TTemplBorder& Border,
                              bool Alt);
