// The picture of a template's page as the screen shows it: the page's ground, the cached pictures
// of the objects on the page at their places, and the lines of the printer's sheets and tiles over
// them. The objects' pictures are shared with the objects (a picture rebuilt later is a new one),
// and Play draws each straight onto the painter: composing a page records nothing anew.
#pragma once

#include <QPicture>
#include <QPoint>
#include <QRect>

#include <utility>
#include <vector>

class QPainter;

struct TPagePicture {
    QPicture Ground;
    std::vector<std::pair<QPoint, QPicture>> Objects; // in drawing order, at their top left (pixels)
    QPicture Lines;
    QRect Bounds; // the page, in pixels

    // Draws the page with Painter's transformation, as drawing one picture of it would.
    void Play(QPainter& Painter) const;
};
