/*
 * Paints a page in three layers: ground, then objects, then lines on top.
 */
#include "templates/objects/TPagePicture.h"

#include <QPainter>

void TPagePicture::Play(QPainter& Painter) const
{
    Painter.drawPicture(0, 0, Ground);
    for (const auto& [at, picture] : Objects)
        Painter.drawPicture(at, picture);
    Painter.drawPicture(0, 0, Lines);
}
